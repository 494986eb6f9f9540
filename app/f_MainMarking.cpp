// The main window's commands that tick duplicates and delete files.
#include "app/f_Main.h"

void TMainForm::FileDeleteClick() {}
void TMainForm::DeleteSelectedClick() {}
void TMainForm::GroupSelectClick() {}
void TMainForm::GroupUnSelectClick() {}
void TMainForm::SelectAllButNotFirst() {}
void TMainForm::UnSelectAllClick() {}
