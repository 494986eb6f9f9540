// Answers a modal dialog that a command opens and waits in: the test cannot act while the
// dialog's own loop runs, so the answer waits on a timer until the dialog is up.
#pragma once

#include <QApplication>
#include <QTimer>

// Calls answer(dialog) once, as soon as a modal dialog of class T is open.
template <class T, class Answer>
void WhenModalOpens(QObject* owner, Answer answer) {
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start();
}
