// SPDX-License-Identifier: GPL-3.0-or-later
// Tavinor: finds duplicate files.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/ProcessPriority.h"

#include <unistd.h>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Before Qt starts: help, the version and a wrong argument need no window, nor a screen.
  // Allocated: a working folder may be longer than PATH_MAX.
  char* cwd = ::getcwd(nullptr, 0);
  const Language language = DesktopLanguage();
  const ProgramTexts texts(language);
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            cwd ? cwd : "", texts);
  std::free(cwd);
  switch (line.action) {
  case CommandLine::Action::Help:
    std::fputs(HelpText(texts).c_str(), stdout);
    return 0;
  case CommandLine::Action::Version:
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  case CommandLine::Action::Error:
    std::fputs(line.error.c_str(), stderr);
    return 2;
  case CommandLine::Action::Start:
    break;
  }
  // Before Qt starts its threads, so that every thread inherits the idle priority.
  LowerProcessPriority();
  // The folders are ours; Qt's own options are Qt's, as in every Qt program. Qt keeps
  // its arguments for as long as it runs.
  std::vector<std::string> qtArguments = line.qtOptions;
  std::vector<char*> qtArgv{argv[0]};
  for (std::string& argument : qtArguments)
    qtArgv.push_back(argument.data());
  qtArgv.push_back(nullptr);
  int qtArgc = int(qtArgv.size()) - 1;
  QApplication app(qtArgc, qtArgv.data());
  QApplication::setApplicationName(QStringLiteral("Tavinor"));
  QApplication::setOrganizationName(QStringLiteral("Orv"));
  QApplication::setDesktopFileName(QStringLiteral(TAVINOR_DESKTOP_ID));
  TApplication tavinor(language);
  return tavinor.Run(line.folders, line.open);
}
