// SPDX-License-Identifier: GPL-3.0-or-later
// The shared layout of the size groups.
#include "engine/SizeGroups.h"

#include "engine/ResultTree.h"

#include <algorithm>

void SizeGroups::AddGroup(int64_t size) {
  sizes_.push_back(size);
  starts_.push_back(nodes_.size());
}

void SizeGroups::Reserve(size_t members) {
  nodes_.reserve(members);
}

void SizeGroups::AddMember(PNode node, ProvenClass proven) {
  if (proven && proven_.size() < nodes_.size())
    proven_.resize(nodes_.size());
  nodes_.push_back(node);
  if (proven || !proven_.empty())
    proven_.push_back(proven);
}

// Through the tree rather than a pointer kept per member: at a million files the
// pointers alone would be 8 MB.
Fi* SizeGroups::File(size_t member) const {
  return &tree_.Record(nodes_[member]);
}

void SizeGroups::Seal() {
  starts_.push_back(nodes_.size());
  outcome_.assign(nodes_.size(), 0);
  finished_ = std::make_unique<std::atomic<bool>[]>(sizes_.size());
  next_ = 0;
}

size_t SizeGroups::Take() {
  return std::min(next_.fetch_add(1, std::memory_order_relaxed), Count());
}

void SizeGroups::Finish(size_t group, const std::vector<int>& outcome) {
  std::copy(outcome.begin(), outcome.end(), outcome_.begin() + std::ptrdiff_t(First(group)));
  // Release: whoever sees the group finished sees its outcome and the records it changed.
  finished_[group].store(true, std::memory_order_release);
  Wake();
}

bool SizeGroups::Finished(size_t group) const {
  return finished_[group].load(std::memory_order_acquire);
}

void SizeGroups::WaitForAny(std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  const uint64_t seen = finishes_;
  changed_.wait_for(lock, most, [&] { return finishes_ != seen; });
}

void SizeGroups::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++finishes_;
  }
  changed_.notify_all();
}
