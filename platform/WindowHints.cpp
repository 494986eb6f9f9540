// SPDX-License-Identifier: GPL-3.0-or-later
// Window manager hints through the X connection that Qt uses.
#include "platform/WindowHints.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Runs its task at the first sight of its window on screen, then goes.
class OnFirstExpose : public QObject {
public:
  OnFirstExpose(QWidget* window, std::function<void()> task)
      : QObject(window), window_(window), task_(std::move(task)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      // After the expose is handled: the task may hide the window again.
      QTimer::singleShot(0, window_, std::move(task_));
      deleteLater();
    }
    return false;
  }

private:
  QWidget* window_;
  std::function<void()> task_;
};

}  // namespace

void ShowMaximised(QWidget* window) {
  // Qt still counts the hidden window as maximised and would not ask again.
  window->setWindowState(Qt::WindowNoState);
  WhenOnScreen(window, [window] { window->setWindowState(Qt::WindowMaximized); });
  window->show();
}

void WhenOnScreen(QWidget* window, std::function<void()> task) {
  if (window->windowHandle() && window->windowHandle()->isExposed()) {
    task();
    return;
  }
  window->winId();
  window->windowHandle()->installEventFilter(new OnFirstExpose(window, std::move(task)));
}

void ForgetStartMinimised(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window->testAttribute(Qt::WA_WState_Created))
    return;
  // The offscreen platform answers too, without a connection.
  xcb_connection_t* connection = x11->connection();
  if (!connection)
    return;
  const auto id = xcb_window_t(window->winId());
  // WM_HINTS: flags, input, initial state, ...; the state counts when flag 2 is set.
  constexpr uint32_t StateHint = 2, NormalState = 1;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
      nullptr);
  if (!reply)
    return;
  uint32_t hints[9] = {};
  const int length = xcb_get_property_value_length(reply);
  if (reply->format == 32 && length >= 12) {
    std::memcpy(hints, xcb_get_property_value(reply),
                std::min<size_t>(size_t(length), sizeof hints));
    if ((hints[0] & StateHint) && hints[2] != NormalState) {
      hints[2] = NormalState;
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS,
                          XCB_ATOM_WM_HINTS, 32, uint32_t(length / 4), hints);
      xcb_flush(connection);
    }
  }
  std::free(reply);
}

QRect FitInside(QRect inside, QMargins frame, QRect room) {
  const QSize most(room.width() - frame.left() - frame.right(),
                   room.height() - frame.top() - frame.bottom());
  const QSize size = inside.size().boundedTo(most);
  int x = std::min(inside.x(), room.right() + 1 - frame.right() - size.width());
  int y = std::min(inside.y(), room.bottom() + 1 - frame.bottom() - size.height());
  x = std::max(x, room.left() + frame.left());
  y = std::max(y, room.top() + frame.top());
  return {QPoint(x, y), size};
}

namespace {
// The frame of the window shown last: the desktop gives its windows alike frames.
QMargins lastFrame;

// The frame the window manager says it gives the window (_NET_FRAME_EXTENTS), in the
// program's units; none while it has said nothing. Qt learns it as well, but on a busy
// desktop now and then never.
QMargins toldFrame(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window->testAttribute(Qt::WA_WState_Created))
    return {};
  xcb_connection_t* connection = x11->connection();
  if (!connection)
    return {};
  static constexpr char Name[] = "_NET_FRAME_EXTENTS";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, sizeof Name - 1, Name), nullptr);
  if (!atom)
    return {};
  const xcb_atom_t extents = atom->atom;
  std::free(atom);
  if (extents == XCB_ATOM_NONE)
    return {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL,
                       0, 4),
      nullptr);
  if (!reply)
    return {};
  QMargins frame;
  if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
    uint32_t edges[4];  // left, right, top, bottom, in the screen's pixels
    std::memcpy(edges, xcb_get_property_value(reply), sizeof edges);
    const qreal ratio = window->devicePixelRatio();
    const auto units = [&](uint32_t pixels) { return int(std::ceil(pixels / ratio)); };
    frame = QMargins(units(edges[0]), units(edges[2]), units(edges[1]), units(edges[3]));
  }
  std::free(reply);
  return frame;
}
}  // namespace

namespace {
// KeepOnScreen; with frameKnown, only once the window manager has told the frame.
void keepOnScreen(QWidget* window, bool frameKnown);
}  // namespace

void KeepOnScreen(QWidget* window) {
  keepOnScreen(window, false);
}

namespace {
void keepOnScreen(QWidget* window, bool frameKnown) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
    return;
  // The screen that holds the window's middle, else the one it was made for.
  const QRect inside = window->geometry();
  const QScreen* screen = QGuiApplication::screenAt(inside.center());
  if (!screen)
    screen = window->screen();
  if (!screen)
    return;
  QRect room = screen->availableGeometry();
  // At a fractional scale the program's units fall between the screen's pixels, and each
  // place and frame is rounded: one unit at each edge keeps the frame on screen.
  if (const qreal ratio = screen->devicePixelRatio(); ratio != std::floor(ratio))
    room.adjust(1, 1, -1, -1);
  // Qt's frame, where it knows one: on a busy desktop it now and then gives an empty
  // outline, which no frame can be taken from.
  const QRect outside = window->frameGeometry();
  QMargins frame;
  if (outside.contains(inside))
    frame = QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                     outside.right() - inside.right(), outside.bottom() - inside.bottom());
  // Shown, but the window manager has not told its frame yet (a busy desktop tells it after
  // the first paint): fitted without one, the title bar could end above the screen. Looked
  // at again until it is known, for a few seconds at most, and fitted then.
  if (frame.isNull() && window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint))
    frame = toldFrame(window);
  if (frame.isNull() && window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
    const int tries = window->property("tavinorFrameTries").toInt();
    if (tries < 60) {
      window->setProperty("tavinorFrameTries", tries + 1);
      QTimer::singleShot(50, window, [window] { keepOnScreen(window, true); });
    }
    if (frameKnown)
      return;
  }
  if (frame.isNull())
    frame = lastFrame;
  else
    lastFrame = frame;
  const QSize most(room.width() - frame.left() - frame.right(),
                   room.height() - frame.top() - frame.bottom());
  if (!most.isValid())
    return;
  // A designed least size yields to the screen: beyond it, a window's buttons would be out
  // of reach.
  const QSize least = window->minimumSize(), largest = window->maximumSize();
  if (least.width() > most.width() || least.height() > most.height()) {
    window->setMinimumSize(least.boundedTo(most));
    // A window of one size keeps one size: it gains no resize handle.
    window->setMaximumSize(least.width() == largest.width() ? window->minimumWidth()
                                                             : largest.width(),
                           least.height() == largest.height() ? window->minimumHeight()
                                                               : largest.height());
  }
  const QRect fitted = FitInside(inside, frame, room);
  if (fitted != inside)
    window->setGeometry(fitted);
}
}  // namespace
