// Removing or replacing files that a search found, only while each is still the file the
// search saw: deleted for good, moved to the trash, replaced by a hard link to a copy, or
// made to share its storage with a copy.
// Every step goes through the folder that was checked, and the file is taken out of its
// name before anything irreversible happens, so that a file put under that name in the
// last moment is seen and put back instead of lost.
#pragma once

#include "engine/FoundFiles.h"
#include "engine/MyStructs.h"
#include "platform/FileSteps.h"
#include "platform/Trash.h"

#include <QString>

enum class Removal { Delete, Trash };

// What came of replacing a copy by a link: done, refused because of the copy itself
// (changed, gone, its folder refuses), or refused because of the target, when another
// copy might still do.
enum class LinkResult { Linked, CopyRefused, TargetRefused };

// The file steps of one command. It keeps the folders it opened: a folder once found to
// be the walk's stays that folder, whatever is renamed or linked in its place afterwards.
class FileOperations {
public:
  FileOperations();

  FolderHandles& Folders() { return folders_; }

  // Deletes file for good or moves it to its trash. Refused, returning false with the
  // reason in German (no final full stop), when a symbolic link stands anywhere on the
  // folder's path, when the folder is no longer the one the walk saw, when the entry is
  // not the recorded regular file, unchanged (inode, size, modification and change time),
  // or when the system or the trash refuses.
  bool Remove(const Fi& file, Removal how, QString* reason);

  // Replaces file by a hard link to target, a copy of it in the same file system: both
  // must be the recorded files, unchanged, with the same owner, group, permissions and
  // extended attributes (ACLs among them). The link is made from the checked target under
  // a temporary name, proved to be that target, and exchanged with the copy's name in one
  // step; what was taken out of that name must be the checked copy, or the exchange is
  // undone. Nothing is left behind on failure.
  LinkResult ReplaceByLink(const Fi& file, const Fi& target, QString* reason);

  // Lets file share its blocks with target, a copy of it in the same file system (a
  // reflink): both must be the recorded files, unchanged, each opened through its checked
  // folder and proved to be that file; the kernel then compares every range before it
  // shares it. The file keeps its name, inode, owner, permissions and times. Refused,
  // returning false with the reason in German, where the file system cannot share
  // blocks, the user may not write the file, or a range differs (what was shared before
  // it stays shared: those bytes are equal). shared tells, as the file system reports it
  // afterwards, whether the blocks of file and of target are shared now.
  struct SharedNow {
    bool file = false, target = false;
  };
  bool ShareStorage(const Fi& file, const Fi& target, SharedNow& shared, QString* reason);

  // Change times that the last successful step moved on files that keep a name: other
  // names of those files are still unchanged copies.
  const OwnChanges& Changes() const { return changes_; }

private:
  // The folder of file, checked, and a descriptor of the file itself while it is the
  // recorded one, unchanged (its state in st); false with the reason otherwise.
  bool check(const Fi& file, int& folder, Descriptor& pinned, struct stat& st, QString* reason);
  // The file, pinned in folder, opened for reading through its name and proved to be the
  // pinned file, unchanged; -1 otherwise.
  Descriptor openChecked(const Fi& file, int folder, int pinned);
  LinkResult placeLink(const Fi& file, int folder, int pinnedFile, const std::string& link,
                       QString* reason);

  FolderHandles folders_;
  TrashCan trash_;
  OwnChanges changes_;
};
