// A comparer of size groups.
#include "engine/GroupComparer.h"

#include "engine/ReadAhead.h"
#include "engine/SizeGroups.h"

#include <algorithm>

FileBudget ShareOpenFiles(uint64_t limit, bool twoWanted, size_t cap) {
  // Kept free for the rest of the program, the comparison's folders among them.
  constexpr uint64_t Reserve = 64;
  static_assert(OpenFiles::FolderKeep < Reserve);
  const uint64_t budget = limit > 2 * Reserve ? limit - Reserve : limit / 4;
  FileBudget b;
  b.ahead = budget >= 4 * Reserve ? size_t(std::min<uint64_t>(budget / 8, 512)) : 0;
  b.two = twoWanted && budget - b.ahead >= 4 * Reserve;
  // Half for files, half for their folders: a folder kept open spares every later file
  // in it the lookup of the whole path.
  const uint64_t share = (budget - b.ahead) / (b.two ? 2 : 1);
  b.each = size_t(std::clamp<uint64_t>(share / 2, 16, cap));
  b.folders = size_t(std::clamp<uint64_t>(share - std::min<uint64_t>(share, b.each), 16, 65536));
  return b;
}

GroupComparer::GroupComparer(const FileBudget& budget, size_t maxPiece, size_t firstPiece,
                             ReadAhead& readAhead)
    : readAhead_(readAhead),
      firstPiece_(firstPiece),
      files_(budget.each, budget.folders, &readAhead),
      comparer_(files_, maxPiece, firstPiece) {
  comparer_.SetReadAhead(&readAhead);
}

void GroupComparer::Compare(SizeGroups& groups, size_t group, const ContentComparer::Hooks& hooks) {
  members_.clear();
  for (size_t i = groups.First(group); i < groups.First(group + 1); ++i)
    members_.push_back({groups.File(i)});
  hintGroupsAhead(groups, group);
  groups.Finish(group, comparer_.Compare(members_, groups.SizeOf(group), hooks));
}

void GroupComparer::hintGroupsAhead(const SizeGroups& groups, size_t group) {
  // Members of the groups hinted ahead of the one being compared.
  static constexpr size_t Window = 256;
  if (!comparer_.Cold()) {
    hintedUpTo_ = group;
    return;
  }
  size_t ahead = 0;
  for (size_t g = group + 1; g < groups.Count() && ahead < Window; ++g) {
    ahead += groups.First(g + 1) - groups.First(g);
    if (g <= hintedUpTo_)
      continue;
    const int64_t length = std::min<int64_t>(groups.SizeOf(g), int64_t(firstPiece_));
    for (size_t i = groups.First(g); i < groups.First(g + 1); ++i)
      readAhead_.Hint(groups.File(i), length);
    hintedUpTo_ = g;
  }
}
