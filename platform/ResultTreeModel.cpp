// SPDX-License-Identifier: GPL-3.0-or-later
// The item-model adapter of the node store.
#include "platform/ResultTreeModel.h"

#include "platform/ImageList.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// The model registers as the tree's observer, and the destructor unregisters it, so the tree must
// outlive the model.
ResultTreeModel::ResultTreeModel(ResultTree& tree, QStringList titles, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), titles_(std::move(titles)) {
  tree_.SetObserver(this);
}

ResultTreeModel::~ResultTreeModel() {
  tree_.SetObserver(nullptr);
}

// The internal id holds the PNode itself. An index from another model, or one whose node is no
// longer valid, gives NoNode.
PNode ResultTreeModel::NodeOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this)
    return NoNode;
  const PNode n = PNode(index.internalId());
  return tree_.IsValid(n) ? n : NoNode;
}

QModelIndex ResultTreeModel::IndexOf(PNode node, int column) const {
  // No index is handed out while the tree is updating.
  if (node == NoNode || !tree_.IsValid(node) || tree_.IsUpdating())
    return {};
  return createIndex(tree_.RowOf(node), column, quintptr(node));
}

QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // While the tree is updating, views see an empty tree, because rowCount also gives 0 then.
  if (tree_.IsUpdating() || column < 0 || column >= columnCount() || row < 0)
    return {};
  // Only column 0 has children, as in a tree view.
  if (parent.isValid() && parent.column() != 0)
    return {};
  const PNode p = parent.isValid() ? NodeOf(parent) : NoNode;
  if (parent.isValid() && p == NoNode)
    return {};
  const PNode child = const_cast<ResultTree&>(tree_).ChildAt(p, row);
  return child == NoNode ? QModelIndex() : createIndex(row, column, quintptr(child));
}

QModelIndex ResultTreeModel::parent(const QModelIndex& child) const {
  const PNode n = NodeOf(child);
  if (n == NoNode || tree_.IsUpdating())
    return {};
  const PNode p = tree_.ParentOf(n);
  // A node whose parent is NoNode is at the top level, which the invalid index stands for.
  return p == NoNode ? QModelIndex() : IndexOf(p);
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const {
  if (tree_.IsUpdating())
    return 0;
  if (!parent.isValid())
    return int(tree_.ChildCount(NoNode));
  if (parent.column() != 0)
    return 0;
  const PNode n = NodeOf(parent);
  return n == NoNode ? 0 : int(tree_.ChildCount(n));
}

int ResultTreeModel::columnCount(const QModelIndex&) const {
  return int(titles_.size());
}

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const {
  const PNode n = NodeOf(index);
  if (n == NoNode)
    return {};
  // The node is made ready before any callback is asked about it.
  tree_.EnsureInit(n);
  switch (role) {
  case Qt::DisplayRole:
    return callbacks_ ? callbacks_->GetText(n, index.column()) : QString();
  case Qt::ForegroundRole:
    if (callbacks_)
      if (auto colour = callbacks_->PaintText(n, index.column()))
        return *colour;
    return {};
  case Qt::DecorationRole:
    if (callbacks_ && images_) {
      const int i = callbacks_->GetImageIndex(n, index.column());
      if (i < 0)
        return {};
      // With marks, the picture comes from the cache. It is shifted only in column 0 on a row
      // without a check box.
      if (const int overlays = callbacks_->GetOverlays(n, index.column()))
        return OverlaidIcon(i, overlays, index.column() == 0 && tree_.GetCheckType(n) == ctNone);
      return images_->Icon(i);
    }
    return {};
  case Qt::ToolTipRole:
    if (callbacks_) {
      const QString hint = callbacks_->GetHint(n, index.column());
      if (!hint.isEmpty())
        return hint;
    }
    return {};
  case Qt::CheckStateRole:
    // Any check state other than csCheckedNormal shows as unchecked.
    if (index.column() == 0 && tree_.GetCheckType(n) == ctCheckBox)
      return tree_.GetCheckState(n) == csCheckedNormal ? Qt::Checked : Qt::Unchecked;
    return {};
  default:
    return {};
  }
}

QVariant ResultTreeModel::OverlaidIcon(int image, int overlays, bool inCheckBoxPlace) const {
  // The key packs the image, the overlays (three bits) and the place flag. For example, image 3
  // with overlays 5 in the check box's place gives (3*8+5)*2+1 = 59.
  const int key = (image * 8 + overlays) * 2 + inCheckBoxPlace;
  auto it = overlaid_.find(key);
  if (it != overlaid_.end())
    return *it;
  // Drawn for the screen's density: 16 by 16 in the list's units, more pixels on a
  // high-density screen, where the marks are painted at their finer detail.
  const qreal density = qApp->devicePixelRatio();
  QPixmap picture = images_->Icon(image).pixmap(QSize(16, 16), density);
  // When there is no picture for the index, the marks are drawn on a transparent square.
  if (picture.isNull()) {
    picture = QPixmap(QSize(16, 16) * density);
    picture.setDevicePixelRatio(density);
    picture.fill(Qt::transparent);
  }
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  if (overlays & TreeListCallbacks::LinkOverlay) {
    // A small arrow in a box at the lower left, as desktops mark a link.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    p.setPen(QPen(QColor(0, 90, 200), 1.3));
    p.drawLine(QPointF(2.2, 13.8), QPointF(6, 10.2));
    p.drawLine(QPointF(6, 10.2), QPointF(3.6, 10.2));
    p.drawLine(QPointF(6, 10.2), QPointF(6, 12.6));
  }
  if (overlays & TreeListCallbacks::SharedOverlay) {
    // Two overlapping sheets in a box at the upper right: storage shared with other files.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 0.5, 7, 7));
    p.setPen(QPen(QColor(0, 120, 95), 1));
    p.setBrush(QColor(150, 220, 200));
    p.drawRect(QRectF(9.5, 1.5, 3, 3));
    p.drawRect(QRectF(11.5, 3.5, 3, 3));
  }
  if (overlays & TreeListCallbacks::LockOverlay) {
    // A padlock at the lower right: shackle, then body.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 60, 60), 1.4));
    p.drawArc(QRectF(10, 7, 5, 6), 0, 180 * 16);
    p.drawLine(QPointF(10, 10), QPointF(10, 11));
    p.drawLine(QPointF(15, 10), QPointF(15, 11));
    p.setPen(QPen(QColor(110, 80, 0), 1));
    p.setBrush(QColor(230, 180, 30));
    p.drawRect(QRectF(8.5, 10.5, 8, 5.5));
  }
  p.end();
  if (!inCheckBoxPlace)
    return *overlaid_.insert(key, QIcon(picture));
  // A row without its check box among rows with one: the picture moves right by the
  // room of a check box, as the list lays it out, so that the names stay in line. A
  // pixmap, unlike an icon, is drawn at its own size.
  QStyle* style = QApplication::style();
  // For example, an indicator width of 13 and a margin of 2 give a room of 13+2*3 = 19, making a
  // picture 35 by 16 units.
  const int room = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                   2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  // Sized in the list's units like the picture, not in its device pixels.
  QPixmap wide((QSizeF(room + 16, 16) * density).toSize());
  wide.setDevicePixelRatio(density);
  wide.fill(Qt::transparent);
  QPainter(&wide).drawPixmap(room, 0, picture);
  // The result is cached as a pixmap, not as an icon.
  return *overlaid_.insert(key, wide);
}

bool ResultTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const PNode n = NodeOf(index);
  if (n == NoNode || role != Qt::CheckStateRole || tree_.GetCheckType(n) != ctCheckBox)
    return false;
  // Any value other than Checked, partly checked included, unchecks the node.
  const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
  tree_.SetCheckState(n, checked ? csCheckedNormal : csUncheckedNormal);
  // Only this cell's check state is reported as changed.
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ResultTreeModel::flags(const QModelIndex& index) const {
  const PNode n = NodeOf(index);
  if (n == NoNode)
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0 && tree_.GetCheckType(n) == ctCheckBox)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ResultTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size())
    return {};
  if (role == Qt::DisplayRole)
    return titles_[section];
  if (role == Qt::DecorationRole && headerImages_) {
    const auto& images = tree_.Header.Images;
    // A section beyond Header.Images, or a negative image index, gives no icon.
    if (size_t(section) < images.size() && images[size_t(section)] >= 0)
      return headerImages_->Icon(images[size_t(section)]);
  }
  return {};
}

void ResultTreeModel::TreeAboutToReset() {
  // ResetComing comes before beginResetModel, so receivers can still read the views' rows.
  emit ResetComing();
  beginResetModel();
}

void ResultTreeModel::TreeReset() {
  endResetModel();
}

void ResultTreeModel::NodeAboutToBeInserted(PNode parent, int row) {
  beginInsertRows(IndexOf(parent), row, row);
}

void ResultTreeModel::NodeInserted() {
  endInsertRows();
}

// The row and parent are read now, while the node is still in the tree.
void ResultTreeModel::NodeAboutToBeRemoved(PNode node) {
  const int row = tree_.RowOf(node);
  beginRemoveRows(IndexOf(tree_.ParentOf(node)), row, row);
}

void ResultTreeModel::NodeRemoved() {
  endRemoveRows();
}

void ResultTreeModel::NodeAboutToBeMoved(PNode node, PNode target) {
  const int row = tree_.RowOf(node);
  // The destination row is the target's current child count, so the node goes after its last
  // child. beginMoveRows gives false for a move Qt refuses, such as one into the node's own
  // subtree; moving_ makes NodeMoved end only a move that began.
  moving_ = beginMoveRows(IndexOf(tree_.ParentOf(node)), row, row, IndexOf(target),
                          int(tree_.ChildCount(target)));
}

void ResultTreeModel::NodeMoved() {
  if (moving_)
    endMoveRows();
  moving_ = false;
}

void ResultTreeModel::LayoutAboutToChange() {
  emit layoutAboutToBeChanged();
  // Each persistent index is recorded with its node and column, so that after the change it maps
  // to the node's new row. A node that is gone by then maps to an invalid index.
  layoutBefore_ = persistentIndexList();
  layoutNodes_.clear();
  layoutNodes_.reserve(size_t(layoutBefore_.size()));
  for (const QModelIndex& i : layoutBefore_)
    layoutNodes_.emplace_back(NodeOf(i), i.column());
}

void ResultTreeModel::LayoutChanged() {
  QModelIndexList after;
  after.reserve(layoutBefore_.size());
  for (const auto& [node, column] : layoutNodes_)
    after.push_back(IndexOf(node, column));
  changePersistentIndexList(layoutBefore_, after);
  layoutBefore_.clear();
  layoutNodes_.clear();
  // layoutChanged is emitted only after the persistent indexes point to their new rows.
  emit layoutChanged();
}

void ResultTreeModel::ExpansionChanged() {
  emit ExpansionNeedsSync();
}
