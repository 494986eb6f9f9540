// SPDX-License-Identifier: GPL-3.0-or-later
// Removing or replacing files that a search found, only while each is still the file the
// search saw: deleted for good, moved to the trash, replaced by a hard link to a copy, or
// made to share its storage with a copy.
// Every step goes through the folder that was checked, and the file is taken out of its
// name before anything irreversible happens, so that a file put under that name in the
// last moment is seen and put back instead of lost.
#pragma once

#include "engine/FileIdentity.h"
#include "engine/MyStructs.h"
#include "platform/FileReasons.h"
#include "platform/FileSteps.h"
#include "platform/Trash.h"

enum class Removal { Delete, Trash };

// What came of linking or sharing a file with a target: done, refused because of the file
// itself (changed, gone, its folder refuses), or refused because of the target, when
// another copy might still do.
enum class StepResult { Done, FileRefused, TargetRefused };

// The file steps of one command. It keeps the folders it opened: a folder once found to
// be the walk's stays that folder, whatever is renamed or linked in its place afterwards.
class FileOperations {
public:
  FileOperations();

  FolderHandles& Folders() { return folders_; }

  // Deletes file for good or moves it to its trash. Refused, returning false with the
  // reason, when a symbolic link stands anywhere on the
  // folder's path, when the folder is no longer the one the walk saw, when the entry is
  // not the recorded regular file, unchanged (inode, size, modification and change time),
  // or when the system or the trash refuses.
  bool Remove(const Fi& file, Removal how, Refusal& why);

  // Replaces file by a hard link to target, a copy of it in the same file system: both
  // must be the recorded files, unchanged, with the same owner, group, permissions and
  // extended attributes (ACLs among them), neither of them unchangeable or append-only:
  // all that is asked before anything changes. The link is made from the checked target under
  // a temporary name, proved to be that target, and exchanged with the copy's name in one
  // step; what was taken out of that name must be the checked copy, or the exchange is
  // undone. Nothing is left behind on failure, and the target must stay as it was at
  // every step, or the file is put back.
  StepResult ReplaceByLink(const Fi& file, const Fi& target, Refusal& why);

  // Lets file share its blocks with target, a copy of it in the same file system (a
  // reflink): both must be the recorded files, unchanged, each opened through its checked
  // folder and proved to be that file; the kernel then compares every range before it
  // shares it. The file keeps its name, inode, owner, permissions and times. Refused,
  // with the reason, where the file system cannot share blocks, the user may not write the
  // file, or a range differs (what was shared before it stays shared: those bytes are
  // equal). shared tells, as the file system reports it
  // afterwards, whether the blocks of file and of target are shared now.
  // SharedStorageKey of each: 0 where nothing is shared.
  struct SharedNow {
    uint64_t file = 0, target = 0;
  };
  StepResult ShareStorage(const Fi& file, const Fi& target, SharedNow& shared, Refusal& why);

  // Removes the folder named name in parent while it is the folder the walk saw (device and
  // inode) and empty: the system removes no folder that holds anything, so whatever came
  // into it stays (refused with FolderNotEmpty). parent without an identity (above a root
  // of the search) is opened by its path, never through a link.
  bool RemoveEmptyFolder(const SharedFolder& parent, const SharedFolder& folder, Refusal& why);
  // The symbolic link name in folder holds target now.
  bool LinkHolds(const SharedFolder& folder, const std::string& name, const std::string& target);
  // Removes the symbolic link name in folder while it holds target: it is taken out of its
  // name first and put back when what was taken out is anything else.
  bool RemoveLink(const SharedFolder& folder, const std::string& name, const std::string& target,
                  Refusal& why);

  // Change times that the last call's own steps gave files that keep a name, whether it
  // succeeded or not, each proven to be the steps' own: other names of those files are
  // still unchanged copies.
  const OwnChanges& Changes() const { return changes_; }

private:
  // The folder of file, checked, and a descriptor of the file itself while it is the
  // recorded one, unchanged (its state in st); false with the reason otherwise.
  bool check(const Fi& file, int& folder, Descriptor& pinned, struct stat& st, Refusal& why);
  // The file, pinned in folder, opened for reading through its name and proved to be the
  // pinned file, unchanged; -1 otherwise.
  Descriptor openChecked(const Fi& file, int folder, int pinned);
  StepResult placeLink(const Fi& file, int folder, const std::string& link, StepWitness& copy,
                       StepWitness& target, Refusal& why);

  FolderHandles folders_;
  TrashCan trash_;
  OwnChanges changes_;
};
