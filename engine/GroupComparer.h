// SPDX-License-Identifier: GPL-3.0-or-later
// One comparer of size groups with its own open files and buffers: the search runs one on
// its own thread and, for a large search, a second one on the other core.
#pragma once

#include "engine/ContentComparer.h"
#include "engine/OpenFiles.h"

#include <cstdint>
#include <vector>

class ReadAhead;
class SizeGroups;

// How the comparison shares the process's open files: one or two comparers, the files
// and the folders each may hold open, and the files opened ahead. A small limit is not
// split.
struct FileBudget {
  bool two;
  size_t each;
  size_t folders;
  size_t ahead;
  size_t closing = 0;  // files each comparer may leave for its next call to close
};
FileBudget ShareOpenFiles(uint64_t limit, bool twoWanted, size_t cap);

class GroupComparer {
public:
  // budget: the files and folders this comparer may hold open at once.
  GroupComparer(const FileBudget& budget, size_t maxPiece, size_t firstPiece, ReadAhead& readAhead);

  // Compares one of the groups and leaves its outcome there. The hooks' member indices
  // count from the group's first member. Members with a proven class are read only where
  // a file new to that proof may equal them: one member of each class is compared with
  // the new files, and the others follow it.
  void Compare(SizeGroups& groups, size_t group, const ContentComparer::Hooks& hooks);
  // An outcome beside ContentComparer's: the member was not, or no longer, the file the
  // walk saw (it counts as identical to no other).
  static constexpr int Changed = -4;
  uint64_t BytesRead() const { return comparer_.BytesRead(); }

private:
  // Compares members (indices from the group's first) and gives their outcomes.
  std::vector<int> compareMembers(const SizeGroups& groups, size_t group,
                                  const std::vector<size_t>& which, bool trusted,
                                  const ContentComparer::Hooks& hooks);
  std::vector<int> compareKnowing(const SizeGroups& groups, size_t group,
                                  const ContentComparer::Hooks& hooks);

  // While reads wait for the disk, the first pieces of the next groups are hinted.
  void hintGroupsAhead(const SizeGroups& groups, size_t group);

  ReadAhead& readAhead_;
  size_t firstPiece_;
  OpenFiles files_;
  ContentComparer comparer_;
  std::vector<ContentComparer::Member> members_;
  size_t hintedUpTo_ = 0;  // the last group whose members were hinted
};
