// SPDX-License-Identifier: GPL-3.0-or-later
// Proving a saved result before it is shown: every member must still be the very file
// that was saved, unchanged, as the commands on the list take it to be.
#pragma once

#include "engine/SavedResult.h"

#include <atomic>
#include <cstdint>

struct ProofOutcome {
  // False when stop came first; the result is then not to be shown.
  bool Complete = false;
  // Members that changed or vanished since the result was saved and left their groups.
  int64_t Changed = 0;
};

// Keeps in each group the members that are still as recorded: reached through their
// recorded folder, which must still be that folder, with the recorded device, inode, size,
// modification and change time (one look each, folder by folder). A group left with fewer
// than two members goes. Members whose blocks are shared with other files are marked, as
// after a search. Runs on the calling thread and, for a large result, a few more; stop is
// asked between members. Touches nothing but result, so it may run on any thread.
ProofOutcome ProveSavedResult(SavedResult& result, const std::atomic<bool>& stop);
