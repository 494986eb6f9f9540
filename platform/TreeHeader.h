// SPDX-License-Identifier: GPL-3.0-or-later
// The column header of a tree list: each column's picture right of its title, and a
// click anywhere on the header reported with the column hit (-1 right of the last one).
#pragma once

#include <QHeaderView>

class TreeHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TreeHeader(QWidget* parent = nullptr);

signals:
  void Clicked(int column);

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
