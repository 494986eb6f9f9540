// SPDX-License-Identifier: GPL-3.0-or-later
// A failure list of any length: what was done, then the files that were not, grouped by
// why, in a list that scrolls, with a button that copies it all as text.
#pragma once

#include "platform/FailureReport.h"

#include <QDialog>

class QTreeWidget;

class FailureDialog : public QDialog {
  Q_OBJECT
public:
  explicit FailureDialog(const FailureReport& report, QWidget* parent = nullptr);

private:
  QTreeWidget* list_ = nullptr;
};
