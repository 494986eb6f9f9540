// SPDX-License-Identifier: GPL-3.0-or-later
// A result as it is kept between runs: the duplicate groups in their order with their
// members' records, and the figures of the search that found them.
#pragma once

#include "engine/MyStructs.h"

#include <cstdint>
#include <vector>

struct SavedMember {
  // As the search recorded it: folder with its identity, name, inode, size, times.
  Fi Record;
  bool Ticked = false;
  // Lay in a protected folder when saved. Only a note: the protected folders of the run
  // that opens the result decide.
  bool Protected = false;
  // Where its blocks lie when they are shared (SharedStorageKey), as the proof found it.
  uint64_t SharedStorage = 0;
};

struct SavedGroup {
  int64_t Size = 0;
  std::vector<SavedMember> Members;  // in list order
};

struct SavedResult {
  // What the summary and the report tell about the search.
  int64_t FilesFound = 0;
  int64_t ComparedCount = 0;
  int64_t ElapsedSeconds = 0;
  std::vector<SavedGroup> Groups;
};
