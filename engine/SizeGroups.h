// SPDX-License-Identifier: GPL-3.0-or-later
// The size groups of one search, laid out for the comparison: every member's node and
// record, group after group. Comparers on two threads take the groups in order, one at a
// time, and leave each outcome here; the search applies the outcomes in group order, so
// the result is the same whichever thread compared a group.
#pragma once

#include "engine/MyStructs.h"
#include "engine/ProvenClasses.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ResultTree;

class SizeGroups {
public:
  // The members' records are read from the tree, which must outlive the groups.
  explicit SizeGroups(ResultTree& tree) : tree_(tree) {}

  // Room for this many members ahead, so that building does not copy the layout.
  void Reserve(size_t members);
  // Building, before any comparer runs: a group, then its members.
  void AddGroup(int64_t size);
  // proven: what an earlier search proved of the file, if it may be taken over.
  void AddMember(PNode node, ProvenClass proven = {});
  // Ends the building; from here on the layout does not change.
  void Seal();

  size_t Count() const { return sizes_.size(); }
  size_t Members() const { return nodes_.size(); }
  int64_t SizeOf(size_t group) const { return sizes_[group]; }
  // Members of a group are First(group) .. First(group + 1) - 1.
  size_t First(size_t group) const { return starts_[group]; }
  PNode Node(size_t member) const { return nodes_[member]; }
  Fi* File(size_t member) const;
  ProvenClass Proven(size_t member) const {
    return member < proven_.size() ? proven_[member] : ProvenClass{};
  }

  // The next group nobody has taken yet, or Count() when all are taken.
  size_t Take();
  // Stores a group's outcome (one per member, as ContentComparer gives it, or Changed).
  void Finish(size_t group, const std::vector<int>& outcome);
  bool Finished(size_t group) const;
  int Outcome(size_t member) const { return outcome_[member]; }
  // Waits until a group is finished or Wake is called, at most for the time given.
  void WaitForAny(std::chrono::milliseconds most);
  void Wake();

private:
  ResultTree& tree_;
  std::vector<int64_t> sizes_;
  std::vector<size_t> starts_;
  std::vector<PNode> nodes_;
  std::vector<ProvenClass> proven_;  // up to the last member that has one
  std::vector<int> outcome_;
  std::unique_ptr<std::atomic<bool>[]> finished_;
  std::atomic<size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t finishes_ = 0;  // guarded by mutex_
};
