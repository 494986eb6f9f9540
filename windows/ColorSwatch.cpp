// SPDX-License-Identifier: GPL-3.0-or-later
// Colour swatch.
#include "windows/ColorSwatch.h"

#include "windows/Options.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// The ListColour is held by reference, so it must outlive the swatch; StrongFocus lets Tab and
// clicks give the swatch the focus that keyPressEvent needs.
TColorSwatch::TColorSwatch(QWidget* parent, const QString& name, ListColour& colour, QRect place)
    : QWidget(parent), colour_(colour) {
  setObjectName(name);
  setGeometry(place);
  setFocusPolicy(Qt::StrongFocus);
}

// Worked out on each call from the shared ListColour, so a change made elsewhere shows at the next
// paint.
QColor TColorSwatch::Fill() const {
  return colour_.InUse(palette());
}

// Writes straight into the options' colour, then schedules a repaint so the new fill shows.
void TColorSwatch::SetFill(QColor fill) {
  colour_.Chosen = fill;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Fill());
  p.setPen(palette().color(QPalette::Dark));
  // Shrunk by one so the one-pixel border lands on the widget's last row and column instead of
  // outside it.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    // A frame in the highlight colour, on a white inner line so it shows on any fill.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(rect().adjusted(3, 3, -4, -4));
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

// Other keys go to QWidget, which ignores them so they travel on to the parent.
void TColorSwatch::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Space:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    event->accept();
    emit Pressed();
    break;
  default:
    QWidget::keyPressEvent(event);
  }
}

// Any mouse button counts; accepting keeps the press from reaching the parent.
void TColorSwatch::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit Pressed();
}
