// Colour swatch.
#include "windows/ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(QWidget* parent, const QString& name, QColor fill, QColor onDark,
                           QRect place)
    : QWidget(parent), fill_(fill), default_(fill), onDark_(onDark) {
  setObjectName(name);
  setGeometry(place);
  setFocusPolicy(Qt::StrongFocus);
}

bool TColorSwatch::IsDark(const QPalette& palette) {
  return palette.color(QPalette::Base).lightnessF() < palette.color(QPalette::Text).lightnessF();
}

QColor TColorSwatch::Fill() const {
  // A colour the user chose is used as it is, even the default's own.
  if (fill_ != default_ || !IsDark(palette()))
    return fill_;
  return onDark_.isValid() ? onDark_ : palette().color(QPalette::Text);
}

void TColorSwatch::SetFill(QColor fill) {
  fill_ = fill;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Fill());
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    // A frame in the highlight colour, on a white inner line so it shows on any fill.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(rect().adjusted(3, 3, -4, -4));
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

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

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit Pressed();
}
