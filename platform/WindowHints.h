// What the program tells the window manager about its windows beyond what Qt tells it.
#pragma once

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
