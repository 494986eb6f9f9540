// Removes or replaces a file that a search found, but only while it is still the file the
// search saw: deleted for good, moved to the trash, or replaced by a hard link to a copy.
#pragma once

#include "engine/FoundFiles.h"
#include "engine/MyStructs.h"

#include <QString>

enum class Removal { Delete, Trash };

// Deletes file (its Dir and Name) for good or moves it to its trash. Refused, returning
// false with the reason in German (no final full stop) when the system gives one, when a
// symbolic link stands anywhere on the folder's path, when the folder is no longer the
// one the walk saw, when the entry is no longer the recorded regular file (its inode, size
// and modification time), or when the system or the trash refuses. folders keeps the
// folders of one command open: a folder once found to be the walk's stays that folder,
// whatever is renamed or linked in its place afterwards.
bool RemoveFoundFile(const Fi& file, FolderHandles& folders, Removal how,
                     QString* reason = nullptr);

// Replaces file by a hard link to kept, a copy of it: a link under a temporary name beside
// file, file checked once more, then the link renamed over it; on any failure the
// temporary name goes and file stays as it was. Both must still be the recorded files.
// False with the reason in German (no final full stop) otherwise.
bool ReplaceByLink(const Fi& file, const Fi& kept, FolderHandles& folders,
                   QString* reason = nullptr);
