// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: icon, name and version, and a short notice; as tall as its content.
#pragma once

#include "windows/TntSubForms.h"

class QLabel;
class QPushButton;

class TVersionForm : public TTntSubForm {
  Q_OBJECT
public:
  explicit TVersionForm(QWidget* owner);

  void CloseClick();

  QLabel* Logo;
  QLabel* InfoLabel;
  QLabel* CopyrightLabel;
  QPushButton* Button;

protected:
  void FormCreate() override;
  void FormPaint() override;

private:
  // The notice is wrapped at this width; set by FormCreate.
  int copyrightLimit_ = 0;
};
