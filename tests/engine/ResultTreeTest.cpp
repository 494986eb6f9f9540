// SPDX-License-Identifier: GPL-3.0-or-later
// The node store: order, structure changes, sorting, release of records, queries.
#include "engine/MyScanObject.h"
#include "engine/NodeCompare.h"
#include "engine/ResultTree.h"

#include <gtest/gtest.h>

namespace {

// Appends a node under parent, or at the top level when parent is NoNode, and fills in its name
// and size; the node is returned so later calls can hang children under it.
PNode Add(ResultTree& t, PNode parent, const char* name, int64_t size = 0) {
  const PNode n = t.AppendChild(parent);
  t.NodeData(n)->Name = SharedBytes(name);
  t.NodeData(n)->Size = size;
  return n;
}

// Lists every node's name in the order NextNode gives, each followed by a space; the tests compare
// against this string, trailing space included.
std::string Walk(const ResultTree& t) {
  std::string out;
  for (PNode n = t.FirstNode(); n != NoNode; n = t.NextNode(n))
    out += std::string(t.NodeData(n)->Name.view()) + " ";
  return out;
}

// Lists one level only: for NoNode it starts at the first top-level node, otherwise at the
// parent's first child, then follows siblings.
std::string Children(const ResultTree& t, PNode parent) {
  std::string out;
  for (PNode n = parent == NoNode ? t.FirstNode() : t.FirstChildOf(parent); n != NoNode;
       n = t.NextSiblingOf(n))
    out += std::string(t.NodeData(n)->Name.view()) + " ";
  return out;
}

// Tree: a holds a1 (with a1x, a1y) and a2; b stands alone; c holds c1. Pre-order puts each parent
// before its children and keeps siblings in the order they were appended.
TEST(ResultTree, NextNodeWalksAllLevelsInPreOrder) {
  ResultTree t;
  const PNode a = Add(t, NoNode, "a");
  const PNode a1 = Add(t, a, "a1");
  Add(t, a1, "a1x");
  Add(t, a1, "a1y");
  Add(t, a, "a2");
  Add(t, NoNode, "b");
  const PNode c = Add(t, NoNode, "c");
  Add(t, c, "c1");
  EXPECT_EQ(Walk(t), "a a1 a1x a1y a2 b c c1 ");
  EXPECT_EQ(t.ChildCount(a), 2u);
  EXPECT_EQ(t.ChildCount(NoNode), 3u);
  EXPECT_EQ(t.ParentOf(a1), a);
  EXPECT_EQ(t.ParentOf(a), NoNode);
}

// NodeData on NoNode gives nullptr rather than a record.
TEST(ResultTree, NewNodesStartEmpty) {
  ResultTree t;
  const PNode n = t.AppendChild();
  const Fi* fi = t.NodeData(n);
  EXPECT_TRUE(fi->Name.empty());
  EXPECT_TRUE(fi->Dir.empty());
  EXPECT_EQ(fi->Size, 0);
  EXPECT_EQ(t.GetNodeKind(n), nkPlain);
  EXPECT_EQ(t.GetCheckType(n), ctNone);
  EXPECT_EQ(t.NodeData(NoNode), nullptr);
}

// Each InsertFirst goes ahead of every existing top-level node, so the later insert ends up before
// the earlier one.
TEST(ResultTree, InsertFirstTwiceLeavesTheSecondInFront) {
  ResultTree t;
  Add(t, NoNode, "old");
  const PNode first = t.InsertFirst();
  t.NodeData(first)->Name = SharedBytes("first");
  const PNode second = t.InsertFirst();
  t.NodeData(second)->Name = SharedBytes("second");
  EXPECT_EQ(Children(t, NoNode), "second first old ");
  EXPECT_EQ(t.FirstNode(), second);
}

TEST(ResultTree, MoveUnderKeepsRecordKindAndCheckState) {
  ResultTree t;
  const PNode group = Add(t, NoNode, "group");
  const PNode f = Add(t, NoNode, "f", 42);
  Add(t, f, "child");
  t.SetNodeKind(f, nkDenied);
  t.SetCheckType(f, ctCheckBox);
  t.SetCheckState(f, csCheckedNormal);
  const PNode header = Add(t, NoNode, "header");
  Add(t, header, "h1");

  // f lands after h1, as the last child of header, and its own child moves with it; size, kind and
  // check state stay on the node.
  t.MoveUnder(f, header);
  EXPECT_EQ(Children(t, NoNode), "group header ");
  EXPECT_EQ(Children(t, header), "h1 f ");
  EXPECT_EQ(Walk(t), "group header h1 f child ");
  EXPECT_EQ(t.NodeData(f)->Size, 42);
  EXPECT_EQ(t.GetNodeKind(f), nkDenied);
  EXPECT_EQ(t.GetCheckState(f), csCheckedNormal);
  EXPECT_EQ(t.ParentOf(f), header);

  // header is now f's parent, so putting header under f would make a cycle; the walk must stay
  // exactly as before.
  t.MoveUnder(header, f);  // into its own subtree: refused
  EXPECT_EQ(Walk(t), "group header h1 f child ");
  (void)group;
}

TEST(ResultTree, RemoveNodeReleasesTheWholeSubtree) {
  ResultTree t;
  std::vector<PNode> freed;
  t.OnFreeNode = [&](PNode n) { freed.push_back(n); };
  const PNode g = Add(t, NoNode, "g");
  SharedFolder shared("kept elsewhere/");
  const PNode m1 = Add(t, g, "m1");
  t.NodeData(m1)->Dir = shared;
  const PNode m2 = Add(t, g, "m2");
  const PNode other = Add(t, NoNode, "other");

  // OnFreeNode runs once for g, m1 and m2. shared still reads the same afterwards: the release
  // drops only the node's own hold on the folder.
  t.RemoveNode(g);
  EXPECT_EQ(freed.size(), 3u);
  EXPECT_EQ(t.TotalCount(), 1u);
  EXPECT_FALSE(t.IsValid(g));
  EXPECT_FALSE(t.IsValid(m1));
  EXPECT_FALSE(t.IsValid(m2));
  EXPECT_EQ(t.NodeData(m1), nullptr);
  EXPECT_EQ(Walk(t), "other ");
  EXPECT_EQ(t.FirstNode(), other);
  EXPECT_EQ(shared.view(), "kept elsewhere/");

  // A released slot comes back empty.
  const PNode again = t.AppendChild();
  EXPECT_TRUE(t.NodeData(again)->Name.empty());
  EXPECT_EQ(t.ChildCount(again), 0u);
  // The tree counts other and again; removing by the old handle of g must not touch either, even
  // if again reuses g's slot.
  t.RemoveNode(g);  // a stale reference does nothing
  EXPECT_EQ(t.TotalCount(), 2u);
}

TEST(ResultTree, ClearTreeRemovesEverything) {
  ResultTree t;
  int freed = 0;
  t.OnFreeNode = [&](PNode) { ++freed; };
  const PNode g = Add(t, NoNode, "g");
  Add(t, g, "m");
  Add(t, NoNode, "h");
  // All three nodes are released, and the emptied tree accepts new nodes as before.
  t.ClearTree();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(t.FirstNode(), NoNode);
  EXPECT_EQ(t.TotalCount(), 0u);
  EXPECT_FALSE(t.IsValid(g));
  Add(t, NoNode, "new");
  EXPECT_EQ(Walk(t), "new ");
}

TEST(ResultTree, SortIsStableInBothDirectionsAndKeepsChildrenUnderParents) {
  ResultTree t;
  Add(t, NoNode, "b1", 2);
  const PNode a1 = Add(t, NoNode, "a1", 1);
  Add(t, NoNode, "b2", 2);
  Add(t, NoNode, "a2", 1);
  Add(t, NoNode, "b3", 2);
  Add(t, a1, "x", 9);
  Add(t, a1, "y", 3);
  Add(t, a1, "z", 9);

  // Ascending by size gives a1, a2 (size 1) then b1, b2, b3 (size 2), each run kept in insertion
  // order. Descending puts the size-2 run first but keeps b1 b2 b3 in order, so it is not a plain
  // reversal. The children of a1 are sorted as well: by size 3, 9, 9 gives y x z, and descending
  // gives x z y.
  t.SortByColumn(colSize, SortDirection::Ascending);
  EXPECT_EQ(Children(t, NoNode), "a1 a2 b1 b2 b3 ");
  EXPECT_EQ(Children(t, a1), "y x z ");
  t.SortByColumn(colSize, SortDirection::Descending);
  EXPECT_EQ(Children(t, NoNode), "b1 b2 b3 a1 a2 ");
  EXPECT_EQ(Children(t, a1), "x z y ");
  EXPECT_EQ(Walk(t), "b1 b2 b3 a1 x z y a2 ");
}

// Files sort by the extension of their names; headers and folders show no type, so a
// dot in their names (the denied files' header, a folder "photos.2024") moves nothing.
TEST(ResultTree, SortByTypeLooksAtFilesOnly) {
  ResultTree t;
  auto add = [&](PNode parent, const char* name, NodeKind kind) {
    const PNode n = Add(t, parent, name, 1);
    t.SetNodeKind(n, kind);
    return n;
  };
  const PNode group = add(NoNode, "", nkGroup);
  add(NoNode, "Zugriff verweigert.", nkDeniedGroup);
  add(NoNode, "", nkGroup);
  const PNode folders = add(NoNode, "", nkFolderGroup);
  add(folders, "music.a", nkFolderCopy);
  add(folders, "photos.2024", nkFolderCopy);
  add(group, "x.zip", nkDuplicate);
  add(group, "y.abc", nkDuplicate);
  add(group, "z", nkDuplicate);

  // Top-level headers keep their order even though one name has a dot, and folder copies are not
  // reordered. Among duplicates, z has no extension and comes first, then abc, then zip.
  t.SortByColumn(colType, SortDirection::Ascending);
  EXPECT_EQ(Children(t, NoNode), "  Zugriff verweigert.  ");
  EXPECT_EQ(Children(t, folders), "music.a photos.2024 ");
  EXPECT_EQ(Children(t, group), "z y.abc x.zip ");
}

TEST(ResultTree, LongSortedListsWalkInTheSameOrderBothWays) {
  ResultTree t;
  for (int i = 0; i < 600; ++i) {
    // Sizes (i*7919)%613 repeat and mix, and every 50th node gets a child: 600 top-level nodes
    // plus 12 children make 612.
    const PNode n = Add(t, NoNode, "n", (i * 7919) % 613);
    if (i % 50 == 0)
      Add(t, n, "child", 1000 - i);
  }
  t.SortByColumn(colSize, SortDirection::Descending);
  std::vector<PNode> linked, walked;
  for (PNode n = t.FirstNode(); n != NoNode; n = t.NextNode(n))
    linked.push_back(n);
  t.ForEachNode([&](PNode n) { walked.push_back(n); });
  EXPECT_EQ(walked, linked);
  EXPECT_EQ(walked.size(), 612u);
  // Removing the first node also removes its child if it has one, so ForEachNode must then visit
  // exactly that many fewer nodes.
  const size_t removed = 1 + t.ChildCount(linked[0]);
  t.RemoveNode(linked[0]);  // the kept order must not outlive a change
  walked.clear();
  t.ForEachNode([&](PNode n) { walked.push_back(n); });
  EXPECT_EQ(walked.size(), linked.size() - removed);
  EXPECT_EQ(walked.front(), t.FirstNode());
}

TEST(ResultTree, SortUsesTheProgramsComparisonWhenGiven) {
  ResultTree t;
  Add(t, NoNode, "B");
  Add(t, NoNode, "a");
  Add(t, NoNode, "C");
  // By default a sorts ahead of B, so the comparison is not plain byte order.
  t.SortByColumn(colName, SortDirection::Ascending);
  EXPECT_EQ(Children(t, NoNode), "a B C ");
  int calls = 0;
  // The hook negates the text comparison, which reverses the order to C B a; calls above zero
  // shows the hook was used instead of the built-in order.
  t.CompareNodes = [&](PNode x, PNode y, int) {
    ++calls;
    return -CompareText(t.NodeData(x)->Name.view(), t.NodeData(y)->Name.view());
  };
  t.SortByColumn(colName, SortDirection::Ascending);
  EXPECT_EQ(Children(t, NoNode), "C B a ");
  EXPECT_GT(calls, 0);
}

TEST(ResultTree, RowsFollowStructureChanges) {
  ResultTree t;
  const PNode a = Add(t, NoNode, "a");
  const PNode b = Add(t, NoNode, "b");
  // RowOf is the index among siblings. InsertFirst pushes b from 1 to 2, removing a brings it back
  // to 1, and asking for index 2 of the two remaining rows gives NoNode.
  EXPECT_EQ(t.RowOf(b), 1);
  EXPECT_EQ(t.ChildAt(NoNode, 0), a);
  const PNode f = t.InsertFirst();
  EXPECT_EQ(t.RowOf(b), 2);
  EXPECT_EQ(t.ChildAt(NoNode, 0), f);
  t.RemoveNode(a);
  EXPECT_EQ(t.RowOf(b), 1);
  EXPECT_EQ(t.ChildAt(NoNode, 2), NoNode);
}

TEST(ResultTree, InitNotificationRunsOncePerNode) {
  ResultTree t;
  int inits = 0;
  PNode seen = NoNode;
  t.OnInitNode = [&](PNode n) {
    ++inits;
    seen = n;
  };
  // AppendChild does not run OnInitNode; only the first EnsureInit runs it, and a second call does
  // nothing.
  const PNode n = t.AppendChild();
  EXPECT_EQ(inits, 0);
  t.EnsureInit(n);
  t.EnsureInit(n);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(seen, n);
}

TEST(ScanObjectQueries, EmptyTree) {
  ResultTree t;
  TScanObject scan;
  scan.SetTree(&t);
  // The array starts filled, so an empty result shows CollectNodes clears it first.
  PNodeArray nodes{1, 2, 3};
  scan.CollectNodes(nodes, nkDuplicate);
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(scan.CountNodes(nkDuplicate), 0);
  EXPECT_EQ(scan.SumSizes(nkDuplicate), 0);
}

TEST(ScanObjectQueries, FindNodesOnEveryLevelInTreeOrder) {
  ResultTree t;
  TScanObject scan;
  scan.SetTree(&t);
  const PNode g1 = Add(t, NoNode, "g1", 10);
  t.SetNodeKind(g1, nkGroup);
  const PNode d1 = Add(t, g1, "d1", 10);
  const PNode d2 = Add(t, g1, "d2", 10);
  // A size of 5<<32 does not fit in 32 bits; the sum 20 + 21474836480 checks that SumSizes adds in
  // 64 bits.
  const PNode g2 = Add(t, NoNode, "g2", int64_t(5) << 32);
  t.SetNodeKind(g2, nkGroup);
  const PNode d3 = Add(t, g2, "d3", int64_t(5) << 32);
  for (PNode d : {d1, d2, d3})
    t.SetNodeKind(d, nkDuplicate);

  PNodeArray nodes;
  scan.CollectNodes(nodes, nkDuplicate);
  EXPECT_EQ(nodes, (PNodeArray{d1, d2, d3}));
  EXPECT_EQ(scan.CountNodes(nkDuplicate), 3);
  EXPECT_EQ(scan.CountNodes(nkGroup), 2);
  EXPECT_EQ(scan.SumSizes(nkDuplicate), 20 + (int64_t(5) << 32));
  scan.CollectNodes(nodes, nkGroup);
  EXPECT_EQ(nodes, (PNodeArray{g1, g2}));
}

TEST(ScanObjectQueries, SortByShowsTheArrowOnTheSortedColumnOnly) {
  ResultTree t;
  TScanObject scan;
  scan.SetTree(&t);
  // There are six columns. At first only column 1 carries image 0; sorting descending on column 3
  // moves the image there as 1, and the column's previous image is reset to -1.
  EXPECT_EQ(t.Header.Images, (std::vector<int>{-1, 0, -1, -1, -1, -1}));
  scan.SortBy(3, SortDirection::Descending);
  EXPECT_EQ(t.Header.Images, (std::vector<int>{-1, -1, -1, 1, -1, -1}));
  EXPECT_EQ(t.Header.SortColumn, 3);
  scan.SortBy(1, SortDirection::Ascending);
  EXPECT_EQ(t.Header.Images, (std::vector<int>{-1, 0, -1, -1, -1, -1}));
  EXPECT_EQ(t.Header.Direction, SortDirection::Ascending);
}

}  // namespace
