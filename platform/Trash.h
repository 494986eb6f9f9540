// The desktop's trash, as the freedesktop.org trash specification keeps it: a file goes to
// the trash of its own file system (the user's home trash on the home's, a ".Trash-<uid>"
// folder at the top of any other), never copied across file systems. GIO does the work,
// as the GNOME desktop itself does. No Qt here: GLib's headers and Qt's keywords clash.
#pragma once

#include <string>

// Moves the file at path to its trash, where the desktop's trash can restore it from. On
// failure, reason says why in German (UTF-8), without a final full stop.
bool MoveToTrash(const std::string& path, std::string* reason);
