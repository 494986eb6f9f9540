// SPDX-License-Identifier: GPL-3.0-or-later
// The item-model adapter: empty while the tree is being rebuilt, one reset at the end,
// consistent signals for changes outside the bracket.
#include "platform/ResultTreeModel.h"
#include "platform/TreeList.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Gives the model each node's stored name as its text in every column, so index data can be
// compared with plain strings.
class Names : public TreeListCallbacks {
public:
  explicit Names(ResultTree& t) : t_(t) {}
  QString GetText(PNode n, int) override { return DisplayText(t_.NodeData(n)->Name.view()); }
  ResultTree& t_;
};

// Appends a child under parent, or at top level for NoNode, names it and returns it.
PNode Add(ResultTree& t, PNode parent, const char* name) {
  const PNode n = t.AppendChild(parent);
  t.NodeData(n)->Name = SharedBytes(name);
  return n;
}

TEST(ResultTreeModel, BracketShowsAnEmptyTreeAndResetsOnce) {
  ResultTree tree;
  ResultTreeModel model(tree, {"Name"});
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

  // Nested brackets: 200 nodes are added (100 groups with one member each). The model stays empty
  // and emits no reset until the outer EndUpdate. It then resets once and sends no rowsInserted.
  tree.BeginUpdate();
  tree.BeginUpdate();
  for (int i = 0; i < 100; ++i)
    Add(tree, Add(tree, NoNode, "g"), "m");
  EXPECT_EQ(model.rowCount(), 0);
  tree.EndUpdate();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(resets.count(), 0);
  tree.EndUpdate();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserts.count(), 0);
  EXPECT_EQ(model.rowCount(), 100);
  EXPECT_EQ(model.rowCount(model.index(7, 0)), 1);
}

TEST(ResultTreeModel, ChangesOutsideTheBracketKeepTheModelConsistent) {
  ResultTree tree;
  ResultTreeModel model(tree, {"Name", "Size"});
  Names names(tree);
  model.SetCallbacks(&names);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  const PNode b = Add(tree, NoNode, "b");
  const PNode a = Add(tree, NoNode, "a");
  Add(tree, b, "b1");
  const PNode b2 = Add(tree, b, "b2");
  const PNode first = tree.InsertFirst();
  tree.NodeData(first)->Name = SharedBytes("first");
  QPersistentModelIndex held(model.IndexOf(b2));
  EXPECT_EQ(held.data().toString(), "b2");

  // Sorting descending by name puts first, b, a at the top and b2 before b1 under b. held
  // therefore moves to row 0 but still shows b2.
  tree.SortByColumn(0, SortDirection::Descending);
  EXPECT_EQ(model.index(0, 0).data().toString(), "first");
  EXPECT_EQ(held.data().toString(), "b2");
  EXPECT_EQ(held.row(), 0);

  // Moving a under b gives b three children. Removing b then invalidates held and leaves only
  // first at top level.
  tree.MoveUnder(a, b);
  EXPECT_EQ(model.rowCount(model.IndexOf(b)), 3);
  tree.RemoveNode(b);
  EXPECT_FALSE(held.isValid());
  EXPECT_EQ(model.rowCount(), 1);
  tree.ClearTree();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(ResultTreeModel, CheckBoxesOnlyWhereTheNodeHasOne) {
  ResultTree tree;
  ResultTreeModel model(tree, {"Name"});
  const PNode plain = Add(tree, NoNode, "p");
  const PNode boxed = Add(tree, NoNode, "d");
  // Only a node given a check type reports a CheckStateRole value. setData on a plain node is
  // refused and changes nothing.
  tree.SetCheckType(boxed, ctCheckBox);
  EXPECT_FALSE(model.IndexOf(plain).data(Qt::CheckStateRole).isValid());
  EXPECT_EQ(model.IndexOf(boxed).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_TRUE(model.setData(model.IndexOf(boxed), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(tree.GetCheckState(boxed), csCheckedNormal);
  EXPECT_FALSE(model.setData(model.IndexOf(plain), Qt::Checked, Qt::CheckStateRole));
}

TEST(TreeList, ExpandAllReachesTheViewAfterTheBracket) {
  ResultTree tree;
  TreeList list(tree, {"Name"});
  tree.BeginUpdate();
  const PNode g = Add(tree, NoNode, "g");
  Add(tree, g, "m");
  // ExpandAll inside the bracket reaches the view only after EndUpdate, and there g shows as
  // expanded.
  tree.ExpandAll();
  tree.EndUpdate();
  EXPECT_TRUE(list.isExpanded(list.Model().IndexOf(g)));
  list.FullCollapse();
  EXPECT_FALSE(list.isExpanded(list.Model().IndexOf(g)));
  list.SelectNode(g);
  EXPECT_EQ(list.FirstSelected(), g);
  EXPECT_EQ(list.FocusedNode(), g);
  // Clearing the tree drops both the selection and the focus to NoNode.
  tree.ClearTree();
  EXPECT_EQ(list.FirstSelected(), NoNode);
  EXPECT_EQ(list.FocusedNode(), NoNode);
}

}  // namespace
