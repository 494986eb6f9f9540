// The program's entry sequence: the four long-lived windows in their order, then the
// event loop until the main window closes.
#pragma once

#include "windows/Forms.h"

#include <memory>
#include <string>
#include <vector>

class TApplication {
public:
  TApplication();
  ~TApplication();

  // Shows the main window, searches the folders (if any) or opens the saved result (if
  // given), and runs the event loop; the exit code.
  int Run(const std::vector<std::string>& folders = {}, const std::string& result = {});
  TForms& Forms() { return forms_; }

private:
  // Qt's own dialogs and menus (file and colour choosers, edit menus) in German too.
  std::unique_ptr<class QTranslator> qtTexts_;
  std::unique_ptr<class ShellDialogs> shellDialogs_;
  TForms forms_;
  std::unique_ptr<class TMainForm> main_;
  std::unique_ptr<class TStatusForm> status_;
  std::unique_ptr<class TOptionsForm> options_;
  std::unique_ptr<class TSearchForm> search_;
};
