// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry sequence: the four long-lived windows in their order, then the
// event loop until the main window closes.
#pragma once

#include "app/ProgramLanguage.h"
#include "windows/Forms.h"

#include <memory>
#include <string>
#include <vector>

class TApplication {
public:
  // In the desktop's language unless told otherwise.
  explicit TApplication(Language language = DesktopLanguage());
  ~TApplication();

  // Shows the main window, searches the folders (if any) or opens the saved result (if
  // given), and runs the event loop; the exit code.
  int Run(const std::vector<std::string>& folders = {}, const std::string& result = {});
  TForms& Forms() { return forms_; }

private:
  // Ours and Qt's own (file and colour choosers, edit menus), in one language.
  ProgramTexts texts_;
  std::unique_ptr<class ShellDialogs> shellDialogs_;
  // Made once the program's language is installed: its defaults are texts in it.
  std::unique_ptr<struct Options> settings_;
  TForms forms_;
  std::unique_ptr<class TMainForm> main_;
  std::unique_ptr<class TStatusForm> status_;
  std::unique_ptr<class TOptionsForm> options_;
  std::unique_ptr<class TSearchForm> search_;
};
