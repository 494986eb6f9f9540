// The step that user-level tests share: a search of a folder run as the search dialog
// runs it, with the progress window put away and the commands refreshed afterwards.
#pragma once

#include "../support/TempTree.h"
#include "app/Application.h"
#include "app/f_Main.h"
#include "engine/f_Status.h"

inline void SearchFolder(TApplication& app, const TempTree& tree) {
  TMainForm* main = app.Forms().MainForm;
  main->ScanObject().Roots = {QString::fromStdString(tree.Root())};
  main->ScanObject().Execute();
  app.Forms().StatusForm->hide();
  main->OnIdle();  // as the idle handler does once the event loop waits
}
