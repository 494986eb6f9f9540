// Progress window.
#include "engine/f_Status.h"

#include "engine/MyScanObject.h"

TStatusForm::TStatusForm(QWidget* owner, TScanObject& scan) : TTntSubForm(owner), scan_(scan) {
  setObjectName(QStringLiteral("StatusForm"));
  // Kept above other windows, so that progress and the Stop button stay visible during a search.
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TStatusForm::StopClick() {
  scan_.Stopped = true;
  scan_.Paused = false;
}
