// SPDX-License-Identifier: GPL-3.0-or-later
// Entry sequence.
#include "app/Application.h"

#include "engine/MyStructs.h"
#include "platform/TreeList.h"
#include "platform/WindowHints.h"
#include "windows/ShellDialogs.h"
#include "windows/f_Main.h"
#include "windows/Options.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

TApplication::TApplication(Language language) : texts_(language) {
  texts_.Install();
  // The program ends through the main window's close sequence only. The main window is
  // hidden during a search, so closing the progress window would otherwise end it all.
  QApplication::setQuitOnLastWindowClosed(false);
  // Where the desktop offers no program choice or properties window, the program's own.
  shellDialogs_ = std::make_unique<ShellDialogs>();
  SetOwnShellWindows(shellDialogs_.get());
  settings_ = std::make_unique<Options>();
  forms_.Settings = settings_.get();
  main_ = std::make_unique<TMainForm>(forms_);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/tavinor.png")));
  forms_.MainForm = main_.get();
  status_.reset(TTntSubForm::Make<TStatusForm>(main_.get(), forms_, main_->ScanObject()));
  forms_.StatusForm = status_.get();
  main_->ScanObject().SetDisplay(forms_.StatusForm);
  options_.reset(TTntSubForm::Make<TOptionsForm>(main_.get(), forms_, *settings_,
                                                 main_->Protection()));
  forms_.OptionsForm = options_.get();
  QObject::connect(options_.get(), &TOptionsForm::ColoursChanged, main_->ListView->viewport(),
                   qOverload<>(&QWidget::update));
  search_.reset(TTntSubForm::Make<TSearchForm>(main_.get(), forms_, main_->ScanObject()));
  forms_.SearchForm = search_.get();
}

TApplication::~TApplication() {
  main_->ScanObject().SetDisplay(nullptr);
  forms_ = TForms();
  search_.reset();
  options_.reset();
  status_.reset();
  main_.reset();
  SetOwnShellWindows(nullptr);
}

int TApplication::Run(const std::vector<std::string>& folders, const std::string& result) {
  main_->show();
  if (!result.empty())
    WhenOnScreen(main_.get(), [this, result] { main_->OpenResults(result); });
  if (!folders.empty()) {
    QStringList roots;
    for (const std::string& folder : folders)
      roots << PathText(folder);
    // Once the window is up, as a user would press OK on the search dialog: a search
    // hides the window, and one hidden before the desktop showed it may stay away.
    WhenOnScreen(main_.get(), [this, roots] { search_->SearchGivenFolders(roots); });
  }
  return QApplication::exec();
}
