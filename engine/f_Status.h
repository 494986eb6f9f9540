// The progress window of a search: elapsed time, percentage, the pair being compared,
// and Pause, Stop and Schließen.
#pragma once

#include "app/TntSubForms.h"

class TScanObject;

class TStatusForm : public TTntSubForm {
  Q_OBJECT
public:
  TStatusForm(QWidget* owner, TScanObject& scan);

  // Tells a running search to stop and lifts a pause; harmless when none runs.
  void StopClick();

private:
  TScanObject& scan_;
};
