// Entry sequence.
#include "app/Application.h"

#include "app/f_Main.h"
#include "engine/f_Status.h"
#include "search/f_SearchDialog.h"
#include "settings/f_Options.h"

#include <QApplication>
#include <QIcon>

TApplication::TApplication() {
  main_ = std::make_unique<TMainForm>(forms_);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/tavinor.png")));
  forms_.MainForm = main_.get();
  forms_.StatusForm = TTntSubForm::Make<TStatusForm>(main_.get(), main_->ScanObject());
  forms_.OptionsForm = TTntSubForm::Make<TOptionsForm>(main_.get());
  forms_.SearchForm = TTntSubForm::Make<TSearchForm>(main_.get());
}

TApplication::~TApplication() {
  // The secondary windows are children of the main window and go with it.
  forms_ = TForms();
}

int TApplication::Run() {
  main_->show();
  return QApplication::exec();
}
