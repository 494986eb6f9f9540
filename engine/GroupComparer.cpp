// SPDX-License-Identifier: GPL-3.0-or-later
// A comparer of size groups.
#include "engine/GroupComparer.h"

#include "engine/ReadAhead.h"
#include "engine/SizeGroups.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

FileBudget ShareOpenFiles(uint64_t limit, bool twoWanted, size_t cap) {
  // Kept free for the rest of the program, the comparison's folders among them.
  constexpr uint64_t Reserve = 64;
  static_assert(OpenFiles::FolderKeep < Reserve);
  const uint64_t budget = limit > 2 * Reserve ? limit - Reserve : limit / 4;
  FileBudget b;
  b.ahead = budget >= 4 * Reserve ? size_t(std::min<uint64_t>(budget / 8, 512)) : 0;
  b.two = twoWanted && budget - b.ahead >= 4 * Reserve;
  const uint64_t comparers = b.two ? 2 : 1;
  b.closing = budget - b.ahead >= 8 * Reserve ? 32 : 0;
  // Half for files, half for their folders: a folder kept open spares every later file
  // in it the lookup of the whole path.
  const uint64_t share = (budget - b.ahead - comparers * b.closing) / comparers;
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
  comparer_.SetDeferredCloses(budget.closing);
}

void GroupComparer::Compare(SizeGroups& groups, size_t group, const ContentComparer::Hooks& hooks) {
  hintGroupsAhead(groups, group);
  groups.Finish(group, compareKnowing(groups, group, hooks));
}

std::vector<int> GroupComparer::compareMembers(const SizeGroups& groups, size_t group,
                                               const std::vector<size_t>& which, bool trusted,
                                               const ContentComparer::Hooks& hooks) {
  const size_t first = groups.First(group);
  members_.clear();
  for (size_t i : which) {
    const ProvenClass proven = groups.Proven(first + i);
    members_.push_back({groups.File(first + i), trusted ? proven.search : 0});
  }
  ContentComparer::Hooks mapped = hooks;
  if (hooks.comparing)
    mapped.comparing = [&](size_t a, size_t b) { hooks.comparing(which[a], which[b]); };
  std::vector<int> outcome = comparer_.Compare(members_, groups.SizeOf(group), mapped);
  for (size_t j = 0; j < outcome.size(); ++j)
    if (comparer_.ChangedSince(j))
      outcome[j] = Changed;
  return outcome;
}

std::vector<int> GroupComparer::compareKnowing(const SizeGroups& groups, size_t group,
                                               const ContentComparer::Hooks& hooks) {
  const size_t first = groups.First(group), n = groups.First(group + 1) - first;
  auto readAll = [&] {
    std::vector<size_t> all(n);
    std::iota(all.begin(), all.end(), size_t(0));
    return compareMembers(groups, group, all, false, hooks);
  };
  // The members to read: new ones, and the first member of each proven class.
  std::vector<size_t> read;
  std::vector<size_t> readAs(n);  // each member's index in read, through its class's first
  // The read member that stands for each proven class: looked up in a list while the
  // group is small, as most are, and in a map past that.
  struct ClassHash {
    size_t operator()(const ProvenClass& c) const { return size_t(c.number * 31 + c.search); }
  };
  std::vector<std::pair<ProvenClass, size_t>> few;
  std::unordered_map<ProvenClass, size_t, ClassHash> many;
  auto standIn = [&](ProvenClass proven) -> std::pair<size_t, bool> {
    if (many.empty()) {
      for (const auto& [c, j] : few)
        if (c == proven)
          return {j, false};
      if (few.size() < 16) {
        few.emplace_back(proven, read.size());
        return {read.size(), true};
      }
      many.insert(few.begin(), few.end());
    }
    const auto [it, added] = many.emplace(proven, read.size());
    return {it->second, added};
  };
  size_t classes = 0;
  uint32_t search = 0;
  bool oneSearch = true;
  for (size_t i = 0; i < n; ++i) {
    const ProvenClass proven = groups.Proven(first + i);
    if (!proven) {
      readAs[i] = read.size();
      read.push_back(i);
      continue;
    }
    oneSearch = oneSearch && (search == 0 || search == proven.search);
    search = proven.search;
    const auto [j, added] = standIn(proven);
    if (added) {
      read.push_back(i);
      ++classes;
    }
    readAs[i] = j;
  }
  if (classes == 0)
    return readAll();

  std::vector<int> result;
  if (read.size() == classes && oneSearch) {
    // Nothing new: the classes stand as proven, without a read.
    result.assign(read.size(), ContentComparer::Unique);
  } else {
    result = compareMembers(groups, group, read, true, hooks);
    // A proven member that cannot be read or changed cannot speak for its class: the
    // whole group is read as if nothing were known.
    for (size_t j = 0; j < read.size(); ++j) {
      if (groups.Proven(first + read[j]) &&
          (result[j] == ContentComparer::Denied || result[j] == Changed))
        return readAll();
      if (result[j] == ContentComparer::Open)
        break;
    }
  }
  if (hooks.settled && n > read.size())
    hooks.settled(n - read.size());

  // Each read member's class spreads to the members it stands for; classes are numbered
  // again in the order of their earliest member, and a class of one is no class.
  std::vector<int> label(read.size());
  int next = 0;
  std::vector<int> ofOutcome(read.size(), -1);  // outcomes are below the members read
  for (size_t j = 0; j < read.size(); ++j) {
    const int o = result[j];
    if (o >= 0) {
      if (ofOutcome[size_t(o)] < 0)
        ofOutcome[size_t(o)] = next++;
      label[j] = ofOutcome[size_t(o)];
    } else if (o == ContentComparer::Unique) {
      label[j] = next++;
    } else {
      label[j] = o;  // Denied, Changed or Open: only for itself
    }
  }
  std::vector<int> outcome(n);
  std::vector<int> members(size_t(next), 0);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = readAs[i];
    const bool own = read[j] == i;
    const int l = label[j];
    if (l < 0) {
      outcome[i] = own ? l : ContentComparer::Open;
      continue;
    }
    outcome[i] = l;
    ++members[size_t(l)];
  }
  std::vector<int> renumbered(size_t(next), -1);
  int id = 0;
  for (size_t i = 0; i < n; ++i) {
    const int l = outcome[i];
    if (l < 0)
      continue;
    if (members[size_t(l)] < 2) {
      outcome[i] = ContentComparer::Unique;
      continue;
    }
    if (renumbered[size_t(l)] < 0)
      renumbered[size_t(l)] = id++;
    outcome[i] = renumbered[size_t(l)];
  }
  return outcome;
}

void GroupComparer::hintGroupsAhead(const SizeGroups& groups, size_t group) {
  // Members of the groups hinted ahead of the one being compared.
  static constexpr size_t Window = 256;
  static constexpr int64_t WholeAhead = int64_t(64) << 10;
  if (!comparer_.Cold()) {
    hintedUpTo_ = group;
    return;
  }
  size_t ahead = 0;
  for (size_t g = group + 1; g < groups.Count() && ahead < Window; ++g) {
    ahead += groups.First(g + 1) - groups.First(g);
    if (g <= hintedUpTo_)
      continue;
    // A small file is asked for whole: on a cold disk one request for all of it costs about
    // what one for its first block does, and whatever matches there is read on.
    const int64_t size = groups.SizeOf(g);
    const int64_t length = size <= WholeAhead ? size : std::min<int64_t>(size, int64_t(firstPiece_));
    for (size_t i = groups.First(g); i < groups.First(g + 1); ++i)
      if (!groups.Proven(i))  // proven members are read only where they stand for others
        readAhead_.Hint(groups.File(i), length);
    hintedUpTo_ = g;
  }
}
