// Window manager hints through the X connection that Qt uses.
#include "platform/WindowHints.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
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
