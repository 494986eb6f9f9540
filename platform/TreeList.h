// SPDX-License-Identifier: GPL-3.0-or-later
// A tree list control on a ResultTree: a QTreeView with the selection, focus and
// expansion operations the program's windows use.
#pragma once

#include "engine/ResultTree.h"
#include "platform/ResultTreeModel.h"

#include <QTreeView>

class QPainter;
class QStyleOptionViewItem;

// Draws the edge of a row's check box, once the style has drawn the box, in a colour that
// stands out from the row's background by 4.5:1: some styles draw it barely darker than a
// dark palette's base. For the delegates of lists with check boxes.
void PaintCheckBoxEdge(QPainter* painter, const QStyleOptionViewItem& option);

class TreeList : public QTreeView {
  Q_OBJECT
public:
  TreeList(ResultTree& tree, const QStringList& titles, QWidget* parent = nullptr);

  ResultTree& Tree() { return tree_; }
  ResultTreeModel& Model() { return model_; }

  PNode FirstSelected() const;
  PNode FocusedNode() const;
  // Selects and focuses node (NoNode clears both).
  void SelectNode(PNode node);
  void FullExpand();
  void FullCollapse();
  // Redraws the visible rows after changes the tree does not announce (ticks, colours).
  void Repaint();
  void SetRowHeight(int height);

signals:
  void DoubleClicked();
  // A character typed while the list has the focus (Enter is 13).
  void KeyTyped(int key);
  // A click on the header: the column's index, -1 when no column was hit.
  void HeaderClicked(int column);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void syncExpansion();
  // The reset that ends an update bracket would lose the focus, selection and scroll
  // position; they come back for the rows that are still there.
  void rememberView();
  void restoreView();

  struct ViewState {
    PNode current = NoNode;
    int currentColumn = 0;
    int currentTop = 0;  // where the current row was in the viewport
    PNode selected = NoNode;
    int scrollX = 0, scrollY = 0;
    uint64_t nodesCreated = 0;
  };

  ResultTree& tree_;
  ResultTreeModel model_;
  bool syncing_ = false;
  ViewState kept_;
};
