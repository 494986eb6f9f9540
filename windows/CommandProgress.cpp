// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a command on many files.
#include "windows/CommandProgress.h"

#include "engine/MyFunctions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

CommandProgress::CommandProgress(QWidget* window, QWidget* list, const QString& caption,
                                 int64_t total)
    : window_(window), list_(list), caption_(caption), total_(total) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  clock_.start();
  // Shorter commands show only the wait pointer.
  next_ = std::min<qint64>(next_, ShowAfter);
}

CommandProgress::~CommandProgress() {
  dialog_.reset();
  if (busy_) {
    list_->setUpdatesEnabled(true);
    window_->setEnabled(true);
  }
  QApplication::restoreOverrideCursor();
}

bool CommandProgress::Tick() {
  if (dialog_ && dialog_->wasCanceled())
    cancelled_ = true;
  if (cancelled_ || clock_.elapsed() < next_)
    return !cancelled_;
  next_ = clock_.elapsed() + 50;
  if (!busy_) {
    busy_ = true;
    list_->setUpdatesEnabled(false);
    window_->setEnabled(false);
  }
  if (!dialog_ && clock_.elapsed() >= ShowAfter)
    show();
  // Without a total (a look over the groups before the files) it only shows it is busy.
  if (dialog_ && total_ > 0) {
    dialog_->setValue(int(std::min<int64_t>(done_, dialog_->maximum())));
    dialog_->setLabelText(QCoreApplication::translate("CommandProgress", "%1 von %2 Dateien")
                              .arg(FormatCount(done_), FormatCount(total_)));
  }
  QCoreApplication::processEvents();
  if (dialog_ && dialog_->wasCanceled())
    cancelled_ = true;
  return !cancelled_;
}

void CommandProgress::show() {
  dialog_ = std::make_unique<QProgressDialog>(window_);
  dialog_->setObjectName(QStringLiteral("CommandProgress"));
  dialog_->setWindowTitle(caption_);
  dialog_->setCancelButtonText(QCoreApplication::translate("CommandProgress", "Abbrechen"));
  dialog_->setRange(0, int(std::clamp<int64_t>(total_, 0, INT_MAX)));
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  // The progress window is the one window that takes input now: the main window stays
  // disabled, and so would a window of its own.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setEnabled(true);
  dialog_->show();
}
