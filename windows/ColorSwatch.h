// A colour swatch: a filled rectangle whose fill colour is a setting; pressing any mouse
// button on it asks to choose a new colour.
#pragma once

#include <QColor>
#include <QWidget>

class TColorSwatch : public QWidget {
  Q_OBJECT
public:
  TColorSwatch(QWidget* parent, const QString& name, QColor fill, QRect place);

  QColor Fill() const { return fill_; }
  void SetFill(QColor fill);

signals:
  void Pressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QColor fill_;
};
