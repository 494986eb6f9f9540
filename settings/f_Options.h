// The options dialog: its controls are the program's settings.
#pragma once

#include "app/TntSubForms.h"

class QCheckBox;
class TColorSwatch;

class TOptionsForm : public TTntSubForm {
  Q_OBJECT
public:
  explicit TOptionsForm(QWidget* owner);

  // "Einstellungen dauerhaft speichern": store the settings at the end of a run.
  QCheckBox* SaveSettings = nullptr;
  // Text colours of the result list: unreadable files, duplicates, group headers.
  TColorSwatch* SProtected = nullptr;
  TColorSwatch* SDuplicate = nullptr;
  TColorSwatch* SGroup = nullptr;
};
