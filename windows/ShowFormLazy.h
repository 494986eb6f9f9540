// SPDX-License-Identifier: GPL-3.0-or-later
// One instance per form variable: created on first use, then hidden, shown modally or shown.
#pragma once

#include "windows/TntSubForms.h"

#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

namespace showformlazy_detail {
// Ends a modal loop once its window is really hidden; a minimised window still counts
// as visible and keeps the loop running.
class HideWatcher : public QObject {
public:
  HideWatcher(QWidget* window, QEventLoop& loop) : window_(window), loop_(loop) {
    window_->installEventFilter(this);
  }
  ~HideWatcher() override { window_->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide && !window_->isVisible())
      loop_.quit();
    return false;
  }

private:
  QWidget* window_;
  QEventLoop& loop_;
};
}  // namespace showformlazy_detail

// Modes, numbered as the Windows show commands they stand for: hide, show modally (returns
// once the window is hidden), show without blocking (an open window comes to the front).
// Any other mode only creates the window.
constexpr int LazyHide = 0;
constexpr int LazyShowModal = 1;
constexpr int LazyShow = 5;

template <class T, class... Args>
T* ShowFormLazy(std::unique_ptr<T>& form, int mode, QWidget* owner, Args&&... args) {
  if (!form)
    form.reset(TTntSubForm::Make<T>(owner, std::forward<Args>(args)...));
  T* window = form.get();
  switch (mode) {
  case LazyHide:
    window->hide();
    break;
  case LazyShowModal: {
    // Modality only takes effect when a window is shown, so an open one is shown anew.
    const Qt::WindowModality before = window->windowModality();
    if (window->isVisible())
      window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    showformlazy_detail::HideWatcher watcher(window, loop);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible())
      loop.exec();
    window->setWindowModality(before);
    break;
  }
  case LazyShow:
    window->show();
    window->raise();
    window->activateWindow();
    break;
  default:
    break;
  }
  return window;
}
