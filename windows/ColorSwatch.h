// A colour swatch: a filled rectangle whose fill colour is a setting; pressing any mouse
// button on it, or Space or Enter while it has the focus, asks to choose a new colour.
#pragma once

#include <QColor>
#include <QWidget>

class TColorSwatch : public QWidget {
  Q_OBJECT
public:
  // fill: the colour until another is chosen, made for a light palette; onDark: what
  // stands for it while the palette is dark (an invalid colour: the palette's text colour).
  TColorSwatch(QWidget* parent, const QString& name, QColor fill, QColor onDark, QRect place);

  // The colour in use: the one chosen, or the default as the palette needs it.
  QColor Fill() const;
  // The colour chosen or read from the settings; the default until then.
  QColor StoredFill() const { return fill_; }
  void SetFill(QColor fill);

  // Light text on a dark background.
  static bool IsDark(const QPalette& palette);

signals:
  void Pressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QColor fill_, default_, onDark_;
};
