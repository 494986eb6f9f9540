// SPDX-License-Identifier: GPL-3.0-or-later
// Storage shared between identical files by the file system (reflinks): the kernel itself
// compares two ranges and, where they are equal, lets both files use the same blocks. Each
// file keeps its name, owner, permissions and times; a later write to one copies the
// block and leaves the other alone.
#pragma once

#include <cstdint>

enum class ShareResult {
  Shared,       // every byte is shared
  Differs,      // the kernel found a range that differs: nothing after it was shared
  Unsupported,  // the file system cannot share blocks
  OtherDevice,  // the two files are on different file systems
  NotWritable,  // the file to share is not open for writing and not the user's
  Failed,       // another error, in error
};

struct ShareOutcome {
  ShareResult result = ShareResult::Failed;
  int error = 0;        // errno for Failed
  uint64_t shared = 0;  // bytes shared before the outcome
};

// Lets file use the blocks of kept (open for reading) for their first size bytes, where
// the user may write file or owns it (the kernel decides, not how file was opened), in steps the
// file system accepts (Btrfs takes at most 16 MiB at once).
ShareOutcome ShareStorage(int kept, int file, uint64_t size);
