// SPDX-License-Identifier: GPL-3.0-or-later
// Secondary window base.
#include "windows/TntSubForms.h"

#include "platform/WindowHints.h"

#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>

TTntSubForm::TTntSubForm(QWidget* owner) : QWidget(nullptr, Qt::Dialog), owner_(owner) {
  // Escape closes the window whichever of its controls has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TTntSubForm::SetUpDialog(const QString& name, const QString& title) {
  CentreOverOwnerOnFirstShow();
  setObjectName(name);
  setWindowTitle(title);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
}

void TTntSubForm::showEvent(QShowEvent* event) {
  // A spontaneous show is a restore from the taskbar, not an opening of the window.
  if (!event->spontaneous()) {
    if (centreOnFirstShow_ && owner_) {
      centreOnFirstShow_ = false;
      QRect frame = frameGeometry();
      frame.moveCenter(owner_->frameGeometry().center());
      move(frame.topLeft());
    }
    // Inside the screen, title bar and all, also where the owner reaches past it or a
    // stored place lies on a screen that is gone; again once the frame is known.
    KeepOnScreen(this);
    WhenOnScreen(this, [this] { KeepOnScreen(this); });
  }
  QWidget::showEvent(event);
}

void TTntSubForm::paintEvent(QPaintEvent* event) {
  PaintStep();
  QWidget::paintEvent(event);
}

void TTntSubForm::PaintStep() {
  FormPaint();
  applyMessageFont();
}

namespace {
// Takes family and size of from, keeps the style of to; false when nothing changes.
bool takeNameAndSize(QFont& to, const QFont& from) {
  if (to.family() == from.family() && to.pointSizeF() == from.pointSizeF())
    return false;
  to.setFamily(from.family());
  if (from.pointSizeF() > 0)
    to.setPointSizeF(from.pointSizeF());
  else
    to.setPixelSize(from.pixelSize());
  return true;
}
}  // namespace

void TTntSubForm::applyMessageFont() {
  const QFont message = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QFont own = font();
  if (takeNameAndSize(own, message))
    setFont(own);
  for (QObject* child : findChildren<QObject*>()) {
    if (auto* label = qobject_cast<QLabel*>(child)) {
      QFont f = label->font();
      if (takeNameAndSize(f, own))
        label->setFont(f);
    } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
      const int margin = edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
      if (edit->textMargins().left() != margin)
        edit->setTextMargins(margin, 0, margin, 0);
    }
  }
}
