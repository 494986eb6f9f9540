// SPDX-License-Identifier: GPL-3.0-or-later
// A saved result in a file of its own: an SQLite database that says it is Tavinor's
// (application_id) and of which format (user_version). The tables are described in the
// README ("Saved results"); names and folders are kept as the file system's bytes.
#pragma once

#include "engine/SavedResult.h"

#include <cstdint>
#include <string>

// "Tvnr": a file that carries another id is not a result of this program.
constexpr int32_t ResultFileApplicationId = 0x54766E72;
// The format; a file of another one is refused as a whole.
constexpr int32_t ResultFileVersion = 1;

enum class ResultFileError {
  None,
  Unreadable,    // it cannot be opened or read (see SystemError)
  NotAResult,    // not SQLite, or another application's database
  OtherVersion,  // a result of another format
  Damaged,       // a table or column missing, a value that cannot be, a broken page
  NotSealed,     // not saved by this user's Tavinor, or changed since (ResultSeal.h)
};

struct ResultFileContents {
  ResultFileError Error = ResultFileError::None;
  int SystemError = 0;  // errno, for Unreadable
  SavedResult Result;   // empty unless Error is None
};

// Writes result to path, as a whole or not at all: into a new temporary file in path's
// folder, in one transaction, flushed to the disk and then renamed over path, so that a
// file there is never half overwritten. The file is readable by its owner only (it names
// files). 0 when done, else the errno of the step that failed; nothing is left then.
int WriteResultFile(const std::string& path, const SavedResult& result);

// Reads the whole file at path and checks every value before anything is returned: a file
// that is not such a result, or not whole, gives its error and an empty result.
ResultFileContents ReadResultFile(const std::string& path);
