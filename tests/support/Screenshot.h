// Pictures of windows for a person to look at, saved only when TAVINOR_SCREENSHOTS names
// a folder (and a real display is in use).
#pragma once

#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWidget>

inline void Shot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("TAVINOR_SCREENSHOTS");
  if (folder.isEmpty())
    return;
  QTest::qWait(300);  // let the window manager and the painting settle
  const QRect frame = window->frameGeometry();
  window->screen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QDir(folder).filePath(QString::fromLatin1(name)));
}
