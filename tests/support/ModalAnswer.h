// SPDX-License-Identifier: GPL-3.0-or-later
// Answers a modal dialog that a command opens and waits in. The answer must come from
// within the dialog's own event loop: given while the dialog is being shown, before its
// loop runs, it would close the dialog and leave the loop waiting for ever.
#pragma once

#include <QApplication>
#include <QThread>
#include <QTimer>

// Calls answer(dialog) once a modal dialog of class T is open and its event loop runs.
template <class T, class Answer>
void WhenModalOpens(QObject* owner, Answer answer) {
  const int outside = QThread::currentThread()->loopLevel();
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, outside] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || QThread::currentThread()->loopLevel() <= outside)
      return;
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start();
}
