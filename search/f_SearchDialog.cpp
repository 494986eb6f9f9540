// Search dialog.
#include "search/f_SearchDialog.h"

TSearchForm::TSearchForm(QWidget* owner) : TTntSubForm(owner) {
  setObjectName(QStringLiteral("SearchForm"));
  setWindowTitle(QStringLiteral("Suchen..."));
  // The dialog stays above other windows, even when another window has the focus.
  setWindowFlag(Qt::WindowStaysOnTopHint);
}
