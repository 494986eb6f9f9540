// Real input for user-level tests: pointer and keyboard events made by the X server itself
// (the XTest extension), so they reach windows the way a user's do: through the window
// manager, to whatever window lies under the pointer or holds the focus.
#pragma once

#include <string>
#include <vector>

#include <QPoint>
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
  // Where the window's inside really is on screen, and whether the window manager has
  // put a frame around it (the window is no longer a child of the root); none when the
  // window is gone.
  struct Placement {
    bool framed = false;
    QPoint origin;
  };
  Placement PlacementOf(unsigned long window);
  // The window manager's states of a window (_NET_WM_STATE): "_NET_WM_STATE_MAXIMIZED_VERT"
  // and the like.
  std::vector<std::string> StatesOf(unsigned long window);
  // What the X server says of a window and of the window manager, for a failure message.
  std::string Describe(unsigned long window);

private:
  void button(int number, bool down);
  void key(unsigned int keycode, bool down);
  void sync();

  struct _XDisplay* display_;
};
