// Deletes a file that a search found, but only while it is still the file the search saw.
#pragma once

#include "engine/MyStructs.h"

// Removes the directory entry of file (its Dir and Name) for good. Refused, returning
// false, when the entry is no longer a regular file (a folder, a symbolic link, a FIFO
// ...), when its size or modification time differs from the record (it is then no longer
// known to be a copy), when its folder has become a symbolic link, or when the system
// refuses the deletion. A link is never followed to its target.
bool DeleteFoundFile(const Fi& file);
