// SPDX-License-Identifier: GPL-3.0-or-later
// Real input for user-level tests: pointer and keyboard events made by the X server itself
// (the XTest extension), so they reach windows the way a user's do: through the window
// manager, to whatever window lies under the pointer or holds the focus.
#pragma once

#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class XInput {
public:
  // Opens a connection of its own to $DISPLAY; usable from one thread.
  XInput();
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // at is in screen coordinates.
  void MoveTo(QPoint at);
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton);
  void DoubleClick(QPoint at);
  // Turns the mouse wheel over at: positive notches scroll down, negative ones up.
  void Wheel(QPoint at, int notches);
  // Presses at from, moves to to in steps, releases there: a drag.
  void Drag(QPoint from, QPoint to);
  // A key by its X key symbol (XK_Escape, XK_F5, 's') with the modifiers held.
  void Key(unsigned long keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Types ASCII text key by key.
  void Type(const QString& text);

  // What a taskbar does when its button is clicked: asks the window manager to bring the
  // window back and activate it.
  void Activate(unsigned long window);
  // True when the window is mapped and shown on screen (not minimised, not hidden).
  bool Viewable(unsigned long window);
  // Where the window's inside really is on screen, in the screen's pixels; whether the
  // window manager has put a frame around it (the window is no longer a child of the
  // root), whether it is shown, and whether it bypasses the window manager (a menu); none
  // when the window is gone.
  struct Placement {
    bool framed = false;
    bool viewable = false;
    bool unmanaged = false;
    QPoint origin;
  };
  Placement PlacementOf(unsigned long window);
  // Where the window lies on screen with the frame the window manager put around it, in
  // the screen's pixels; empty when the window is gone.
  QRect OutlineOf(unsigned long window);
  // The desktop's free area (_NET_WORKAREA: the screen without panels), in its pixels.
  QRect WorkArea();
  // The window that a click at this place (in Qt's units) goes to: the innermost one
  // shown there.
  unsigned long WindowAt(QPoint at);
  // The window manager's states of a window (_NET_WM_STATE): "_NET_WM_STATE_MAXIMIZED_VERT"
  // and the like.
  std::vector<std::string> StatesOf(unsigned long window);
  // The windows the window manager lists as its clients (_NET_CLIENT_LIST) that belong to
  // the process pid (_NET_WM_PID).
  std::vector<unsigned long> ClientsOf(long pid);
  // What the X server says of a window and of the window manager, for a failure message.
  std::string Describe(unsigned long window);
  // Whether another client holds the pointer, for a failure message.
  std::string DescribePointer();

  // Changes a property of the root window that only tests use, and returns how many times
  // it has been changed: every client that watches the root learns of it after every
  // event the server made before, so a client that has seen the change has been sent all
  // of those.
  unsigned long Mark();
  // The property Mark changes.
  unsigned long MarkAtom();
  // The major opcode of an X extension ("XInputExtension"), which marks its events; 0 when
  // the server has none such.
  int ExtensionOpcode(const char* name);

private:
  void button(int number, bool down);
  void key(unsigned int keycode, bool down);
  void sync();

  struct _XDisplay* display_;
  unsigned long marks_ = 0;
};
