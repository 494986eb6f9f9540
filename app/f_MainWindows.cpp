// The main window's commands that open the summary and the About window.
#include "app/f_Main.h"

void TMainForm::SummaryClick() {}
void TMainForm::VersionClick() {}
