// The main window's commands that open the summary and the About window.
#include "app/f_Main.h"

#include "app/ShowFormLazy.h"
#include "app/f_Version.h"
#include "results/f_Sum.h"

void TMainForm::SummaryClick() {
  // Shown and filled within the one click, so the window never appears with old figures.
  ShowFormLazy(SumForm, 5, this)->Fill(*scanObject_);
}

void TMainForm::VersionClick() {
  ShowFormLazy(VersionForm, 5, this);
}
