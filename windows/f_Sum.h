// SPDX-License-Identifier: GPL-3.0-or-later
// The summary window: the figures of the last search and of the current result list.
#pragma once

#include "windows/TntSubForms.h"

class QPlainTextEdit;
class QPushButton;
class TScanObject;

class TSumForm : public TTntSubForm {
  Q_OBJECT
public:
  explicit TSumForm(QWidget* owner);

  // Replaces the text with the six lines for scan and its result list as they are now.
  void Fill(const TScanObject& scan);
  void OKClick();

  QPlainTextEdit* Memo;
  QPushButton* ButtonOK;
};
