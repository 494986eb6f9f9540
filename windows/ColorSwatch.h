// SPDX-License-Identifier: GPL-3.0-or-later
// A colour swatch: a filled rectangle that shows a colour of the options and sets it;
// pressing any mouse button on it, or Space or Enter while it has the focus, asks to choose
// a new colour.
#pragma once

#include <QColor>
#include <QWidget>

struct ListColour;

class TColorSwatch : public QWidget {
  Q_OBJECT
public:
  // colour: shown, and set by SetFill, for as long as the swatch lives.
  TColorSwatch(QWidget* parent, const QString& name, ListColour& colour, QRect place);

  // The colour in use: the one chosen, or the default as the palette needs it.
  QColor Fill() const;
  void SetFill(QColor fill);

signals:
  void Pressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  ListColour& colour_;
};
