// SPDX-License-Identifier: GPL-3.0-or-later
// What the program tells the window manager about its windows beyond what Qt tells it.
#pragma once

#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

// Qt marks a window that it minimises "start minimised" for the window manager and keeps
// the mark when the desktop restores the window, so a window hidden and shown again
// would come back minimised. Clears the mark; nothing happens outside X11.
void ForgetStartMinimised(QWidget* window);

// Shows a hidden window maximised. A window manager forgets the state of a window that was
// hidden, and one that is slow to see it hidden would drop the state set before showing;
// so the window is shown as it is and maximised once the desktop has put it on screen.
void ShowMaximised(QWidget* window);
// Runs task once the desktop shows the window (at once if it already does). A window
// hidden again before the window manager has put it up may never come back.
void WhenOnScreen(QWidget* window, std::function<void()> task);

// Where a window's inside goes so that the window, frame included, lies within room: the
// size cut to the room that the frame leaves, then the place moved in, the top left last,
// so that the title bar stays on screen even where the window cannot fit.
QRect FitInside(QRect inside, QMargins frame, QRect room);
// Keeps a top-level window within the free area of the screen it goes on (without panels
// and docks), at any scale: a size or a place, designed or stored, that reaches past it
// is cut and moved in, the minimum size too where it is larger. The frame is the window
// manager's, known once the desktop has shown a window; before that the frame of a
// window shown earlier is taken, so a window is fitted again once it is on screen. A
// maximised or full-screen window is left to the window manager.
void KeepOnScreen(QWidget* window);
