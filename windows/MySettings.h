// Copies the settings between the windows' controls and the per-user settings store:
// loaded when the main window is first shown, stored or deleted when it closes.
#pragma once

#include "windows/Forms.h"

#include <QString>
#include <string>

// Applies every stored value to its control. A line of the file that cannot be read, a
// value of the wrong kind, or a column width that is not a number keeps its default and is
// named in one message after the others are read. A file that cannot be read as a whole is
// set aside under another name, with a message, and the defaults stay, except for the
// protected folders that can be read from it; a file in its place keeps them and says so at
// every start until the settings are stored.
void LoadSettings(TForms& forms);
// Writes every value; false, after a message, when the store could not be written. A file
// with lines that cannot be read is set aside first, with a message.
bool StoreSettings(TForms& forms);
// The protected folders, another one with them, still fit into a settings file that the
// program would read again.
bool ProtectedFoldersFit(const class ProtectedFolders& list, const std::string& another);
// Protects folder unless the list could then no longer be stored, which a message says;
// false then.
bool ProtectFolder(class ProtectedFolders& list, const std::string& folder);
// Deletes the program's key with all its subkeys; failures are ignored. A file that stands
// in for a damaged one is left as it is.
void DeleteSettings(TForms& forms);

// "310,85,120,140,140,450,": the result list's column widths by column index.
QString ColumnWidthsToText(TForms& forms);
// Applies such a text when it has one number per column; throws std::runtime_error (with
// the text for the user) at the first item that is not a number.
void ColumnWidthsFromText(TForms& forms, const QString& text);
// "1101111": one character per summary item, "1" ticked.
QString SummaryFlagsToText(TForms& forms);
// Unticks the items whose character is "0", when the text has one character per item.
void SummaryFlagsFromText(TForms& forms, const QString& text);
