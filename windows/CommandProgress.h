// SPDX-License-Identifier: GPL-3.0-or-later
// A command on many files that may run for seconds: a wait pointer at once; the windows keep
// painting but take no input; after about a second a progress window counts the files and
// offers "Abbrechen", which stops the command after the file at hand.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class CommandProgress {
public:
  // window: the main window; list: the result list, empty to the view while its tree is
  // changed, which keeps its last picture meanwhile. total: the files the command does; 0
  // for work that counts none.
  CommandProgress(QWidget* window, QWidget* list, const QString& caption, int64_t total);
  ~CommandProgress();
  CommandProgress(const CommandProgress&) = delete;
  CommandProgress& operator=(const CommandProgress&) = delete;

  // Keeps the windows alive; false once the user cancelled.
  bool Tick();
  // One more file done, then Tick.
  bool Step() {
    ++done_;
    return Tick();
  }
  bool Cancelled() const { return cancelled_; }
  // Milliseconds before the progress window shows; tests make it 0.
  static inline qint64 ShowAfter = 1000;

private:
  void show();

  QWidget* window_;
  QWidget* list_;
  QString caption_;
  int64_t total_, done_ = 0;
  QElapsedTimer clock_;
  qint64 next_ = 50;
  bool busy_ = false;
  bool cancelled_ = false;
  std::unique_ptr<QProgressDialog> dialog_;
};
