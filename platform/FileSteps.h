// SPDX-License-Identifier: GPL-3.0-or-later
// The small steps from which removing, trashing and replacing a found file are built. Each
// works through the folder that was checked, never by path, and never over another entry:
// a file is taken out of its name before anything irreversible happens to it, so that a
// file renamed over that name in the last moment is seen and put back.
#pragma once

#include "engine/FileIdentity.h"
#include "engine/MyStructs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A status-change time that a step of the program itself moved (renaming or linking a file
// moves it), so that other listed names of that file are not taken for changed afterwards.
struct OwnChange {
  uint64_t device = 0, inode = 0;
  int64_t changed = 0;
};
using OwnChanges = std::vector<OwnChange>;

// The moments where another program could get in between: right before taking a file out
// of its name, removing it, linking, exchanging names, moving into the trash and sharing
// its storage, right after a link is made, and right before an emptied folder is removed.
enum class FileStep { TakeOut, Unlink, Link, Linked, Exchange, Trash, Share, RemoveFolder };
// Tests act at those moments through this hook; the program sets none.
void SetFileStepHook(std::function<void(FileStep, const Fi&)> hook);
void AtFileStep(FileStep step, const Fi& file);

// A descriptor of the entry name in folder, neither followed nor opened (O_PATH): it keeps
// hold of that file whatever is renamed over the name afterwards. -1 with errno on failure.
Descriptor PinEntry(int folder, const std::string& name);
// The state of a pinned file.
bool StatPinned(int pinned, struct stat& st);
// The entry name in folder is the pinned file.
bool NameHolds(int folder, const std::string& name, int pinned);

// Renames name in folder to a new private name beside it, never over another entry;
// returns that name, or the empty text with errno set.
std::string TakeOut(int folder, const std::string& name);
// Renames from in fromFolder to to in toFolder, never over another entry.
bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);
// Renames from back to to, in folder, never over another entry.
bool PutBack(int folder, const std::string& from, const std::string& to);
// A new private name for a file of the program's own in a folder: ".tavinor-<pid>-<n>".
std::string PrivateName();
// Removes name from folder only while its file has another name besides, so that a
// clean-up can never be the loss of a file; true when it was removed.
bool RemoveSpareName(int folder, const std::string& name);

// A pinned file across the program's own steps on it, so that a change by another program
// at or between them is never taken for the program's own: right before each step the file
// must be as the last step left it, and right after it only its change time and the step's
// own change of the link count may have moved. The state is read right after the step,
// before anything else may act, and only that state is ever taken as the program's own.
class StepWitness {
public:
  // checked: the pinned file's state when it was found to be the recorded file.
  StepWitness(int pinned, const struct stat& checked);
  // Right before a step: still as the last step left it (or as checked). When not, nothing
  // is proven from then on.
  bool Ready();
  // Right after a step that moved the link count by links. False when anything else moved;
  // nothing is proven from then on. now: the file's state, where the caller has just read
  // it through a name proven to lead to the pinned file.
  bool Stepped(int links, const struct stat* now = nullptr);
  // The file has one name only, as the last step left it.
  bool LastName() const { return last_.st_nlink == 1; }
  bool Proven() const { return proven_; }
  // The file's state after the program's own steps, to be adopted by its other listed
  // names; nothing while no step was taken, nothing proven or the file has no name left.
  void NoteOwn(OwnChanges& changes) const;
  int Pinned() const { return pinned_; }

private:
  int pinned_;
  struct stat last_;
  bool proven_ = true, stepped_ = false;
};
