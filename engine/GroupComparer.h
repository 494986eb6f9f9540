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
};
FileBudget ShareOpenFiles(uint64_t limit, bool twoWanted, size_t cap);

class GroupComparer {
public:
  // budget: the files and folders this comparer may hold open at once.
  GroupComparer(const FileBudget& budget, size_t maxPiece, size_t firstPiece, ReadAhead& readAhead);

  // Compares one of the groups and leaves its outcome there. The hooks' member indices
  // count from the group's first member.
  void Compare(SizeGroups& groups, size_t group, const ContentComparer::Hooks& hooks);
  uint64_t BytesRead() const { return comparer_.BytesRead(); }

private:
  // While reads wait for the disk, the first pieces of the next groups are hinted.
  void hintGroupsAhead(const SizeGroups& groups, size_t group);

  ReadAhead& readAhead_;
  size_t firstPiece_;
  OpenFiles files_;
  ContentComparer comparer_;
  std::vector<ContentComparer::Member> members_;
  size_t hintedUpTo_ = 0;  // the last group whose members were hinted
};
