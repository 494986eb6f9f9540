// The options dialog: its controls are the program's settings.
#pragma once

#include "app/TntSubForms.h"

class QCheckBox;

class TOptionsForm : public TTntSubForm {
  Q_OBJECT
public:
  explicit TOptionsForm(QWidget* owner);

  // "Einstellungen dauerhaft speichern": store the settings at the end of a run.
  QCheckBox* SaveSettings = nullptr;
};
