// SPDX-License-Identifier: GPL-3.0-or-later
// The settings between runs: the options, the windows' places and the protected folders,
// read from the per-user settings store when the main window is first shown, stored or
// deleted when it closes. No window is touched here; the windows show what was read.
#pragma once

#include <string>

class ProtectedFolders;
struct Options;
struct WindowPlaces;

// Reads every stored value into its record. A line of the file that cannot be read, a
// value of the wrong kind, or a column width that is not a number keeps its default and is
// named in one message after the others are read. A file that cannot be read as a whole is
// set aside under another name, with a message, and the defaults stay, except for the
// protected folders that can be read from it; a file in its place keeps them and says so at
// every start until the settings are stored.
void LoadSettings(Options& options, WindowPlaces& places, ProtectedFolders& protection);
// Writes every value; false, after a message, when the store could not be written. A file
// with lines that cannot be read is set aside first, with a message.
bool StoreSettings(const Options& options, const WindowPlaces& places,
                   const ProtectedFolders& protection);
// The settings, with another protected folder, still fit into a settings file that the
// program would read again.
bool SettingsFit(const Options& options, const ProtectedFolders& list, const std::string& another);
// Protects folder unless the settings could then no longer be stored, which a message says;
// false then.
bool ProtectFolder(const Options& options, ProtectedFolders& list, const std::string& folder);
// Deletes the program's key with all its subkeys; failures are ignored. A file that stands
// in for a damaged one is left as it is.
void DeleteSettings();
