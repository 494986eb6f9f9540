// Colour swatch.
#include "windows/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(QWidget* parent, const QString& name, QColor fill, QRect place)
    : QWidget(parent), fill_(fill) {
  setObjectName(name);
  setGeometry(place);
}

void TColorSwatch::SetFill(QColor fill) {
  fill_ = fill;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fill_);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit Pressed();
}
