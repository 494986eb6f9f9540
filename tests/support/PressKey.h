// SPDX-License-Identifier: GPL-3.0-or-later
// Key presses that reach a window's shortcuts: those work only in the active window, which
// a test has to make active itself (after a modal dialog, focus may stay elsewhere).
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Activates target's window, focuses target and presses key; false when the window could
// not be made active.
inline bool PressKeyIn(QWidget* target, Qt::Key key) {
  QWidget* window = target->window();
  QApplication::setActiveWindow(window);
  if (!QTest::qWaitForWindowActive(window))
    return false;
  target->setFocus();
  QTest::keyClick(target, key);
  return true;
}
