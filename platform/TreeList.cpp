// SPDX-License-Identifier: GPL-3.0-or-later
// The tree list control: keeps the view's expansion in step with the tree's flags.
#include "platform/TreeList.h"

#include "platform/TreeHeader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Relative luminance and contrast as the WCAG define them.
double Luminance(const QColor& c) {
  const auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour between back and ink nearest to back that stands out from it by 4.5:1 (a
// control's edge needs 3:1; the rest is room for the screen's rounding), or ink when
// nothing between them does.
QColor EdgeColour(const QColor& back, const QColor& ink) {
  for (int step = 1; step <= 16; ++step) {
    const double t = step / 16.0;
    const QColor c = QColor::fromRgbF(float(back.redF() + (ink.redF() - back.redF()) * t),
                                      float(back.greenF() + (ink.greenF() - back.greenF()) * t),
                                      float(back.blueF() + (ink.blueF() - back.blueF()) * t));
    if (Contrast(c, back) >= 4.5)
      return c;
  }
  return ink;
}

// How the style draws a check box on a background: the part of the indicator's place it
// covers, in the screen's pixels, and whether that part's edge stands out from the
// background by 3:1 all round (corners aside).
struct BoxLook {
  QRect drawn;
  bool standsOut = false;
};

BoxLook LookOf(const QStyle* style, QStyleOptionViewItem option, QSize size, qreal ratio,
               const QColor& back) {
  QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(back);
  {
    QPainter p(&image);
    // As the item's drawing hands the box to the style.
    option.rect = QRect(QPoint(), size);
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off |
                      QStyle::State_NoChange);
    option.state |= option.checkState == Qt::Checked          ? QStyle::State_On
                    : option.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &p, option.widget);
  }
  BoxLook look;
  const QRgb plain = back.rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != plain)
        look.drawn |= QRect(x, y, 1, 1);
  if (look.drawn.width() < 4 || look.drawn.height() < 4)
    return look;
  const auto out = [&](int x, int y) { return Contrast(image.pixelColor(x, y), back) >= 3; };
  const int corner = int(std::ceil(3 * ratio));
  look.standsOut = true;
  const QRect& d = look.drawn;
  for (int x = d.left() + corner; x <= d.right() - corner && look.standsOut; ++x)
    look.standsOut = out(x, d.top()) && out(x, d.bottom());
  for (int y = d.top() + corner; y <= d.bottom() - corner && look.standsOut; ++y)
    look.standsOut = out(d.left(), y) && out(d.right(), y);
  return look;
}

}  // namespace

void PaintCheckBoxEdge(QPainter* painter, const QStyleOptionViewItem& option) {
  if (!(option.features & QStyleOptionViewItem::HasCheckIndicator))
    return;
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
  const bool selected = option.state & QStyle::State_Selected;
  const QColor back =
      option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
  const QColor ink =
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // What the style draws is looked at once per look: a style whose edge stands out keeps
  // its box as it is; otherwise the edge is drawn over the box it drew.
  using Key = std::tuple<const QStyle*, QRgb, qint64, int, int, int, qreal>;
  static std::map<Key, BoxLook> looks;
  const Key key{style,      back.rgb(),   option.palette.cacheKey(), int(option.checkState),
                box.width(), box.height(), ratio};
  auto it = looks.find(key);
  if (it == looks.end()) {
    if (looks.size() > 64)
      looks.clear();
    it = looks.emplace(key, LookOf(style, option, box.size(), ratio, back)).first;
  }
  const BoxLook& look = it->second;
  if (look.standsOut || look.drawn.isEmpty())
    return;
  const QRectF drawn(box.x() + look.drawn.x() / ratio, box.y() + look.drawn.y() / ratio,
                     look.drawn.width() / ratio, look.drawn.height() / ratio);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(EdgeColour(back, ink), 1));
  painter->drawRect(drawn.adjusted(0.5, 0.5, -0.5, -0.5));
  painter->restore();
}

namespace {
// Every row the same height, whatever its content.
class RowHeight : public QStyledItemDelegate {
public:
  RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    PaintCheckBoxEdge(painter, o);
  }

protected:
  // The list draws no focus rectangle; the selection shows where the user is.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
  }

private:
  int height_;
};
}  // namespace

TreeList::TreeList(ResultTree& tree, const QStringList& titles, QWidget* parent)
    : QTreeView(parent), tree_(tree), model_(tree, titles) {
  auto* header = new TreeHeader(this);
  setHeader(header);
  // setHeader leaves the sections unclickable and the first one fixed in place.
  header->setSectionsClickable(true);
  header->setFirstSectionMovable(true);
  setModel(&model_);
  connect(header, &TreeHeader::Clicked, this, &TreeList::HeaderClicked);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Showing the focus on all columns would draw a focus band over the current row.
  setAllColumnsShowFocus(false);
  connect(&model_, &ResultTreeModel::ExpansionNeedsSync, this, &TreeList::syncExpansion);
  connect(&model_, &ResultTreeModel::ResetComing, this, &TreeList::rememberView);
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    syncExpansion();
    restoreView();
  });
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    if (!syncing_)
      tree_.SetExpanded(model_.NodeOf(i), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    if (!syncing_)
      tree_.SetExpanded(model_.NodeOf(i), false);
  });
}

PNode TreeList::FirstSelected() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? NoNode : model_.NodeOf(rows.first());
}

PNode TreeList::FocusedNode() const {
  return model_.NodeOf(currentIndex());
}

void TreeList::SelectNode(PNode node) {
  const QModelIndex i = model_.IndexOf(node);
  if (!i.isValid()) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TreeList::FullExpand() {
  tree_.ExpandAll();
}

void TreeList::FullCollapse() {
  tree_.CollapseAll();
}

void TreeList::Repaint() {
  viewport()->update();
}

void TreeList::SetRowHeight(int height) {
  setItemDelegate(new RowHeight(height, this));
}

void TreeList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

void TreeList::keyPressEvent(QKeyEvent* event) {
  // Shift+F10 is the desktops' other key for the context menu: it opens where the Menu
  // key opens it, at the current row.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QPoint at = inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    QCoreApplication::sendEvent(this, &menu);
    return;
  }
  QTreeView::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    emit KeyTyped(13);
  else if (!event->text().isEmpty())
    emit KeyTyped(event->text().front().unicode());
}

void TreeList::rememberView() {
  const QModelIndex current = currentIndex();
  kept_ = {model_.NodeOf(current), std::max(current.column(), 0),  visualRect(current).top(),
           FirstSelected(),        horizontalScrollBar()->value(), verticalScrollBar()->value(),
           tree_.NodesCreated()};
}

void TreeList::restoreView() {
  // Once nodes were created, a remembered id may name another row.
  if (tree_.IsUpdating() || tree_.NodesCreated() != kept_.nodesCreated)
    return;
  executeDelayedItemsLayout();  // the scroll range must be known before the position
  if (tree_.IsValid(kept_.selected))
    selectionModel()->select(model_.IndexOf(kept_.selected),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  horizontalScrollBar()->setValue(kept_.scrollX);
  verticalScrollBar()->setValue(kept_.scrollY);
  if (!tree_.IsValid(kept_.current))
    return;
  const QModelIndex current = model_.IndexOf(kept_.current, kept_.currentColumn);
  selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  // The current row stays where the user saw it, though rows above it may have gone.
  const int shift = visualRect(current).top() - kept_.currentTop;
  const int step = verticalScrollMode() == ScrollPerItem ? std::max(rowHeight(current), 1) : 1;
  verticalScrollBar()->setValue(verticalScrollBar()->value() + shift / step);
}

void TreeList::syncExpansion() {
  if (tree_.IsUpdating())
    return;
  syncing_ = true;
  bool all = true, none = true;
  for (PNode n = tree_.FirstNode(); n != NoNode; n = tree_.NextNode(n)) {
    if (tree_.ChildCount(n) == 0)
      continue;
    (tree_.IsExpanded(n) ? none : all) = false;
  }
  if (all)
    expandAll();
  else if (none)
    collapseAll();
  else
    for (PNode n = tree_.FirstNode(); n != NoNode; n = tree_.NextNode(n))
      if (tree_.ChildCount(n) > 0)
        setExpanded(model_.IndexOf(n), tree_.IsExpanded(n));
  syncing_ = false;
}
