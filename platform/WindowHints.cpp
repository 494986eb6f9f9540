// Window manager hints through the X connection that Qt uses.
#include "platform/WindowHints.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
