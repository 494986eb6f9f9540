// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a ResultTree in a Qt item view. It stores no text: every cell's text, colour
// and picture come from the program's callbacks, for visible rows only.
#pragma once

#include "engine/ResultTree.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <optional>

class ImageList;

// The answers a tree list asks of the program.
class TreeListCallbacks {
public:
  virtual ~TreeListCallbacks() = default;
  virtual QString GetText(PNode node, int column) = 0;
  // A text colour for the cell, or none for the list's normal colour.
  virtual std::optional<QColor> PaintText(PNode, int) { return std::nullopt; }
  // An index into the list's picture list, or -1 for no picture.
  virtual int GetImageIndex(PNode, int) { return -1; }
  // Marks drawn over the cell's picture: none, or a sum of these.
  enum Overlay { NoOverlay = 0, LinkOverlay = 1, LockOverlay = 2, SharedOverlay = 4 };
  virtual int GetOverlays(PNode, int) { return NoOverlay; }
  // The cell's tooltip, or the empty text for none.
  virtual QString GetHint(PNode, int) { return QString(); }
};

class ResultTreeModel : public QAbstractItemModel, private TreeObserver {
  Q_OBJECT
public:
  ResultTreeModel(ResultTree& tree, QStringList titles, QObject* parent = nullptr);
  ~ResultTreeModel() override;

  void SetCallbacks(TreeListCallbacks* callbacks) { callbacks_ = callbacks; }
  void SetImages(const ImageList* images) { images_ = images; }
  void SetHeaderImages(const ImageList* images) { headerImages_ = images; }
  ResultTree& Tree() { return tree_; }

  PNode NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(PNode node, int column = 0) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
  // The tree's expansion flags may differ from the view's now.
  void ExpansionNeedsSync();
  // A reset is coming; unlike at modelAboutToBeReset, the views have not let go of
  // their rows yet.
  void ResetComing();

private:
  // The picture with its marks; moved right by a check box's room when asked.
  QVariant OverlaidIcon(int image, int overlays, bool inCheckBoxPlace) const;
  void TreeAboutToReset() override;
  void TreeReset() override;
  void NodeAboutToBeInserted(PNode parent, int row) override;
  void NodeInserted() override;
  void NodeAboutToBeRemoved(PNode node) override;
  void NodeRemoved() override;
  void NodeAboutToBeMoved(PNode node, PNode target) override;
  void NodeMoved() override;
  void LayoutAboutToChange() override;
  void LayoutChanged() override;
  void ExpansionChanged() override;

  ResultTree& tree_;
  QStringList titles_;
  TreeListCallbacks* callbacks_ = nullptr;
  const ImageList* images_ = nullptr;
  const ImageList* headerImages_ = nullptr;
  // Pictures with the link mark, made once per picture.
  mutable QHash<int, QVariant> overlaid_;  // by image, overlays and place
  bool moving_ = false;
  QModelIndexList layoutBefore_;
  std::vector<std::pair<PNode, int>> layoutNodes_;
};
