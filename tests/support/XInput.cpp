// SPDX-License-Identifier: GPL-3.0-or-later
// Real input through the XTest extension.
#include "XInput.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {
// Blocks the calling thread; the input methods below use it between steps so the receiving program
// can react before the next event.
void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace

// XOpenDisplay(nullptr) takes the display name from $DISPLAY; without a connection the object
// cannot exist.
XInput::XInput() : display_(XOpenDisplay(nullptr)) {
  if (!display_)
    throw std::runtime_error("no X display for real input");
}

XInput::~XInput() {
  XCloseDisplay(display_);
}

// XSync flushes the request buffer and waits until the server has handled every request, so a
// faked event has taken effect before the caller goes on.
void XInput::sync() {
  XSync(display_, False);
}

void XInput::MoveTo(QPoint at) {
  // Places are in Qt's units; the X server counts the screen's pixels (more of them on a
  // scaled screen).
  const qreal scale = qApp ? qApp->devicePixelRatio() : 1;
  // Screen -1 means the screen the pointer is on. Example: (100,50) at a ratio of 1.5 becomes
  // (150,75).
  XTestFakeMotionEvent(display_, -1, qRound(at.x() * scale), qRound(at.y() * scale), CurrentTime);
  sync();
  pause(40);  // enter and hover effects, as a hand that stops before it clicks
}

void XInput::button(int number, bool down) {
  XTestFakeButtonEvent(display_, unsigned(number), down ? True : False, CurrentTime);
  sync();
}

void XInput::Click(QPoint at, Qt::MouseButton button) {
  // Right gives X button 3 and Middle gives 2; every other Qt button, including Left, gives 1.
  const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
  MoveTo(at);
  this->button(number, true);
  pause(20);
  this->button(number, false);
  pause(20);
}

void XInput::DoubleClick(QPoint at) {
  MoveTo(at);
  // Two press/release pairs: each button is down for 10 ms, with 30 ms after each release.
  for (int i = 0; i < 2; ++i) {
    button(1, true);
    pause(10);
    button(1, false);
    pause(30);
  }
}

void XInput::Wheel(QPoint at, int notches) {
  MoveTo(at);
  const int number = notches > 0 ? 5 : 4;  // X reports the wheel as buttons 4 and 5
  // Zero notches send nothing after the move; -3 sends button 4 three times.
  for (int i = 0; i < std::abs(notches); ++i) {
    button(number, true);
    button(number, false);
    pause(30);
  }
}

void XInput::Drag(QPoint from, QPoint to) {
  MoveTo(from);
  button(1, true);
  // Twelve moves; QPoint division rounds. From (0,0) to (100,0), step 1 goes to (8,0) (100/12 =
  // 8.33), and step 12 lands exactly on to. Each MoveTo waits 40 ms, so the button stays down for
  // about half a second.
  constexpr int Steps = 12;
  for (int i = 1; i <= Steps; ++i)
    MoveTo(from + (to - from) * i / Steps);
  button(1, false);
  pause(40);
}

void XInput::key(unsigned int keycode, bool down) {
  XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
  sync();
}

void XInput::Key(unsigned long keysym, Qt::KeyboardModifiers modifiers) {
  // XKeysymToKeycode returns 0 when no key in the current keymap produces the symbol.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0)
    throw std::runtime_error("no key for a key symbol");
  // A symbol on the second level of its key (capitals, '_') needs Shift.
  if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
      XkbKeycodeToKeysym(display_, code, 0, 1) == keysym)
    modifiers |= Qt::ShiftModifier;
  // Room for three keycodes, because each of Control, Alt and Shift is added at most once. They
  // are pressed in that order and released in reverse.
  unsigned int held[3];
  int count = 0;
  if (modifiers & Qt::ControlModifier)
    held[count++] = XKeysymToKeycode(display_, XK_Control_L);
  if (modifiers & Qt::AltModifier)
    held[count++] = XKeysymToKeycode(display_, XK_Alt_L);
  if (modifiers & Qt::ShiftModifier)
    held[count++] = XKeysymToKeycode(display_, XK_Shift_L);
  for (int i = 0; i < count; ++i)
    key(held[i], true);
  key(code, true);
  pause(15);
  key(code, false);
  for (int i = count - 1; i >= 0; --i)
    key(held[i], false);
  pause(25);
}

void XInput::Type(const QString& text) {
  // Each UTF-16 unit is passed as a key symbol; for ASCII the symbol values equal the character
  // codes, so 'A' is XK_A, which Key then types with Shift.
  for (const QChar c : text)
    Key(c.unicode());
}

void XInput::Activate(unsigned long window) {
  // An EWMH _NET_ACTIVE_WINDOW client message; sending it to the root with the substructure masks
  // makes it reach the window manager, which selects those events on the root.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // the request comes from a pager or taskbar
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  sync();
}

XInput::Placement XInput::PlacementOf(unsigned long window) {
  Placement placement;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // XQueryTree is needed only for the parent; the child list is freed at once.
  if (!XQueryTree(display_, window, &root, &parent, &children, &count))
    return placement;
  if (children)
    XFree(children);
  int x = 0, y = 0;
  Window child = 0;
  // Translating (0,0) into root coordinates gives where the window's inside starts, not its frame.
  if (!XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child))
    return placement;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes))
    return placement;
  // Each early return leaves the defaults: all flags false, origin (0,0).
  placement.framed = parent != root;
  placement.viewable = attributes.map_state == IsViewable;
  placement.unmanaged = attributes.override_redirect;
  placement.origin = QPoint(x, y);
  return placement;
}

QRect XInput::OutlineOf(unsigned long window) {
  // The frame is the window's ancestor that is a child of the root.
  Window top = window;
  // Climbs parent by parent until the parent is the root (or 0); top is then the frame, or the
  // window itself when nothing has reparented it.
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, top, &root, &parent, &children, &count))
      return {};
    if (children)
      XFree(children);
    if (parent == root || parent == 0)
      break;
    top = parent;
  }
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // For a child of the root, x and y are screen positions, and width and height exclude the
  // border: 800x600 with a border of 1 gives 802x602.
  if (!XGetGeometry(display_, top, &root, &x, &y, &width, &height, &border, &depth))
    return {};
  return QRect(x, y, int(width + 2 * border), int(height + 2 * border));
}

namespace {
// A property of 32-bit items of a window; empty when it has none.
std::vector<unsigned long> items32(Display* display, Window window, const char* name, Atom kind) {
  std::vector<unsigned long> values;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 4096 items from offset 0 without deleting them. Xlib returns format-32 data as an
  // array of C longs, which is why it is read as unsigned long on every platform.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, kind,
                         &type, &format, &items, &after, &data) == Success &&
      data && format == 32) {
    const auto* list = reinterpret_cast<const unsigned long*>(data);
    values.assign(list, list + items);
  }
  if (data)
    XFree(data);
  return values;
}
}  // namespace

QRect XInput::WorkArea() {
  const std::vector<unsigned long> area =
      items32(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
  // _NET_WORKAREA holds four numbers per desktop (x, y, width, height); only the first desktop's
  // are used.
  if (area.size() < 4)
    return {};
  return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

std::vector<unsigned long> XInput::ClientsOf(long pid) {
  std::vector<unsigned long> found;
  // A client may go while it is looked at: an answer here, not a fault that ends the process.
  XSync(display_, False);
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (unsigned long window :
       items32(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW)) {
    // The first item of _NET_WM_PID is the owner; windows without the property are skipped.
    const std::vector<unsigned long> owner = items32(display_, window, "_NET_WM_PID", XA_CARDINAL);
    if (!owner.empty() && long(owner[0]) == pid)
      found.push_back(window);
  }
  // A second sync before the handler is restored makes the errors of the property reads arrive
  // while they are still ignored.
  XSync(display_, False);
  XSetErrorHandler(previous);
  return found;
}

unsigned long XInput::WindowAt(QPoint at) {
  const qreal scale = qApp ? qApp->devicePixelRatio() : 1;
  const int x = qRound(at.x() * scale), y = qRound(at.y() * scale);
  const Window root = DefaultRootWindow(display_);
  Window inner = root, child = 0;
  int ix = 0, iy = 0;
  // Each translation from the root into inner names the child of inner that holds the point; the
  // loop ends at the innermost one and returns the root when no window is there.
  while (XTranslateCoordinates(display_, root, inner, x, y, &ix, &iy, &child) && child != None)
    inner = child;
  return inner;
}

std::vector<std::string> XInput::StatesOf(unsigned long window) {
  std::vector<std::string> states;
  const Atom property = XInternAtom(display_, "_NET_WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 64 atoms; each name costs a round trip and is freed after it is copied.
  if (XGetWindowProperty(display_, window, property, 0, 64, False, XA_ATOM, &type, &format, &items,
                         &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      char* name = XGetAtomName(display_, atoms[i]);
      if (name) {
        states.emplace_back(name);
        XFree(name);
      }
    }
  }
  if (data)
    XFree(data);
  return states;
}

std::string XInput::Describe(unsigned long window) {
  // A window that is gone is an answer here, not a fault that ends the process.
  XSync(display_, False);
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes a{};
  // Gives, for example, "map state 2, has the keyboard, window manager running" (2 is IsViewable).
  std::string out = XGetWindowAttributes(display_, window, &a)
                        ? std::string("map state ") + std::to_string(a.map_state) +
                              (a.override_redirect ? ", override-redirect" : "")
                        : std::string("no attributes");
  // The window manager announces itself on a window of its own, which lives while it runs.
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool alive = false;
  // The window manager counts as running only when the window named in this root property can
  // still report its attributes; a stale id fails, and its error is ignored.
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data && items == 1) {
    const Window wm = *reinterpret_cast<Window*>(data);
    XWindowAttributes wa{};
    alive = XGetWindowAttributes(display_, wm, &wa) != 0;
  }
  if (data)
    XFree(data);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, window, &root, &parent, &children, &count) && children)
    XFree(children);
  // The parent is compared because a window manager's frame may hold the focus; otherwise the
  // focus window's id is given in decimal.
  out += focus == window   ? ", has the keyboard"
         : focus == parent ? ", its frame has the keyboard"
                           : ", keyboard on window " + std::to_string(focus);
  XSync(display_, False);
  XSetErrorHandler(previous);
  return out + (alive ? ", window manager running" : ", no window manager");
}

unsigned long XInput::MarkAtom() {
  // only_if_exists is False, so the atom is created when it does not exist yet and is the same on
  // every call.
  return XInternAtom(display_, "_TAVINOR_TEST_MARK", False);
}

int XInput::ExtensionOpcode(const char* name) {
  int opcode = 0, event = 0, error = 0;
  // Returns the major opcode, or 0 when the server lacks the extension.
  return XQueryExtension(display_, name, &opcode, &event, &error) ? opcode : 0;
}

unsigned long XInput::Mark() {
  // The counter goes up before it is written; the first call stores and returns 1. Format-32 data
  // is passed to Xlib as long, hence the long copy.
  const long count = long(++marks_);
  XChangeProperty(display_, DefaultRootWindow(display_), MarkAtom(), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&count), 1);
  sync();
  return marks_;
}

std::string XInput::DescribePointer() {
  // A grab of its own, let go at once, says whether another client has the pointer.
  const int grabbed = XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (grabbed == GrabSuccess)
    XUngrabPointer(display_, CurrentTime);
  sync();
  switch (grabbed) {
  case GrabSuccess:
    return "the pointer is free";
  case AlreadyGrabbed:
    return "another client holds the pointer";
  case GrabFrozen:
    return "the pointer is frozen by another client";
  default:
    // Other codes, such as GrabNotViewable or GrabInvalidTime, are reported as their number.
    return "the pointer cannot be grabbed (" + std::to_string(grabbed) + ")";
  }
}

bool XInput::Viewable(unsigned long window) {
  XWindowAttributes attributes{};
  // Returns false when the attributes cannot be read.
  if (!XGetWindowAttributes(display_, window, &attributes))
    return false;
  return attributes.map_state == IsViewable;
}
