// Deletes a file that a search found, but only while it is still the file the search saw.
#pragma once

#include "engine/FoundFiles.h"
#include "engine/MyStructs.h"

// Removes the directory entry of file (its Dir and Name) for good. Refused, returning
// false, when a symbolic link stands anywhere on the folder's path, when the folder is
// no longer the one the walk saw, when the entry is no longer the recorded regular file
// (its inode, size and modification time), or when the system refuses the deletion.
// folders keeps the folders of one command open: a folder once found to be the walk's
// stays that folder, whatever is renamed or linked in its place afterwards.
bool DeleteFoundFile(const Fi& file, FolderHandles& folders);
