// SPDX-License-Identifier: GPL-3.0-or-later
// Tree list header.
#include "platform/TreeHeader.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// PictureSize is the side of the square picture in pixels; Gap is the space between the label's
// text and the picture.
constexpr int PictureSize = 16;
constexpr int Gap = 4;
}  // namespace

TreeHeader::TreeHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSectionsMovable(true);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Each click on a section is passed on as Clicked with that section's logical index.
  connect(this, &QHeaderView::sectionClicked, this, &TreeHeader::Clicked);
}

void TreeHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid())
    return;
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = rect;
  opt.section = logicalIndex;
  opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
  opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  opt.state |= QStyle::State_Enabled;
  const QIcon picture =
      model()->headerData(logicalIndex, orientation(), Qt::DecorationRole).value<QIcon>();
  painter->save();
  style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
  QStyleOptionHeader label = opt;
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
  label.rect = rect.adjusted(margin, 0, -margin, 0);
  style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
  if (!picture.isNull()) {
    const int textWidth = fontMetrics().horizontalAdvance(opt.text);
    // The picture sits just after the text but never past the section's right edge. For a section
    // from 0 to 99, label left 4 and text 120 wide: min(4+120+4, 99-16) = 83.
    const int x = std::min(label.rect.left() + textWidth + Gap, rect.right() - PictureSize);
    const QRect place(x, rect.top() + (rect.height() - PictureSize) / 2, PictureSize, PictureSize);
    picture.paint(painter, place);
  }
  painter->restore();
}

QSize TreeHeader::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  // Each section is widened by the picture and its gap so both fit beside the text, and is made at
  // least 21 pixels tall.
  return {size.width() + PictureSize + Gap, std::max(size.height(), 21)};
}

void TreeHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  // Every click sorts, the second of a quick pair too; a double click on a section's
  // edge still fits the column to its contents.
  const QPoint at = event->position().toPoint();
  const int column = logicalIndexAt(at);
  // A point one grip margin to the left or right that falls in another section, or in none, means
  // the click was on an edge.
  const QPoint grip(style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this), 0);
  const bool onEdge =
      column >= 0 && (logicalIndexAt(at - grip) != column || logicalIndexAt(at + grip) != column);
  if (onEdge)
    QHeaderView::mouseDoubleClickEvent(event);
  else
    mousePressEvent(event);
}

void TreeHeader::mouseReleaseEvent(QMouseEvent* event) {
  // This is read before the base class handles the release. A left release outside every section
  // emits Clicked(-1).
  const bool outside = logicalIndexAt(event->position().toPoint()) < 0;
  QHeaderView::mouseReleaseEvent(event);
  if (outside && event->button() == Qt::LeftButton)
    emit Clicked(-1);
}
