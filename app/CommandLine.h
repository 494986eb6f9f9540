// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: folders to search at once, a saved result to open, or a request for
// help or the version.
#pragma once

#include "app/ProgramLanguage.h"

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Start, Help, Version, Error };
  Action action = Action::Start;
  std::vector<std::string> folders;  // absolute, as given otherwise
  std::string open;                  // a saved result (--open), absolute; empty for none
  std::string error;                 // in the program's language, for standard error
  // Qt's own options (-style X, -platform X, -display X, -reverse ...) as given, values
  // included, in their order: for QApplication, as every Qt program takes them.
  std::vector<std::string> qtOptions;
};

// Reads the arguments after the program's name. Relative folders and files are taken from
// workingDir (none when it is empty); an argument that is no folder, a result file that is
// missing or a folder, --open given twice or with folders, or an option it does not know, is
// an error, told in the language of texts. Qt's options pass through, with one dash or two. Folders and files on a mount that may hang are
// taken unseen.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDir, const ProgramTexts& texts);

// What --help and --version print.
std::string HelpText(const ProgramTexts& texts);
std::string VersionText();
