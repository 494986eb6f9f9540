// What the program tells the window manager about its windows beyond what Qt tells it.
#pragma once

class QWidget;

// Qt marks a window that it minimises "start minimised" for the window manager and keeps
// the mark when the desktop restores the window, so a window hidden and shown again
// would come back minimised. Clears the mark; nothing happens outside X11.
void ForgetStartMinimised(QWidget* window);
