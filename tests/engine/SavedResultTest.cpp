// SPDX-License-Identifier: GPL-3.0-or-later
// A result taken from the tree and shown again in another run: the groups, ticks and figures
// come back as the search left them, protection is that of the run that shows them, and a
// proof that waits on a server is stopped with the list untouched.
#include "../support/DeadMount.h"
#include "../support/FileRecord.h"
#include "SearchFixture.h"
#include "engine/NodeCompare.h"
#include "engine/ProtectedFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Paths = std::vector<std::vector<std::string>>;

Paths GroupPaths(const ResultTree& tree) {
  Paths groups;
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g)) {
    groups.emplace_back();
    for (PNode n = tree.FirstChildOf(g); n != NoNode; n = tree.NextSiblingOf(n))
      groups.back().push_back(tree.NodeData(n)->Path());
  }
  return groups;
}

PNode RowOf(const ResultTree& tree, const std::string& path) {
  PNode found = NoNode;
  tree.ForEachNode([&](PNode n) {
    if (tree.GetNodeKind(n) == nkDuplicate && tree.NodeData(n)->Path() == path)
      found = n;
  });
  return found;
}

// Two copies of a large file in a/ and b/, three of a small one in a/, b/ and c/, searched
// with b/ protected; a/'s large copy and c/'s small one ticked.
struct FirstRun {
  FirstRun() {
    for (const char* folder : {"a/", "b/"})
      s.tmp.File(std::string(folder) + "gross.bin", std::string(5000, 'g'));
    for (const char* folder : {"a/", "b/", "c/"})
      s.tmp.File(std::string(folder) + "klein.txt", "klein");
    protection.SetList({s.tmp.Root() + "b/"});
    s.engine.Protected = &protection;
    s.Run({QString::fromStdString(s.tmp.Root())});
    for (const char* path : {"a/gross.bin", "c/klein.txt"})
      s.tree.SetCheckState(RowOf(s.tree, s.tmp.Root() + path), csCheckedNormal);
  }
  std::string path(const char* relative) const { return s.tmp.Root() + relative; }
  Search s;
  ProtectedFolders protection;
};

TEST(SavedResult, ShownAgainAsTheSearchLeftItWithTheProtectionOfNow) {
  FirstRun first;
  const Paths found = GroupPaths(first.s.tree);
  ASSERT_EQ(found.size(), 2u);
  SavedResult saved = first.s.engine.ResultToSave();
  EXPECT_EQ(saved.FilesFound, 5);
  EXPECT_EQ(saved.ComparedCount, first.s.engine.ComparedCount);
  ASSERT_EQ(saved.Groups.size(), 2u);
  for (const SavedGroup& g : saved.Groups)
    for (const SavedMember& m : g.Members) {
      const std::string path = m.Record.Path();
      EXPECT_EQ(m.Protected, path.find("/b/") != std::string::npos) << path;
      EXPECT_EQ(m.Ticked, path == first.path("a/gross.bin") || path == first.path("c/klein.txt"))
          << path;
    }

  // Another run: another list, c/ protected instead of b/; the groups come in any order.
  Search second;
  second.Put("alt.txt", "alt");
  second.Put("alt.txt", "alt");
  second.Run();
  second.engine.ElapsedSeconds = 0;
  ProtectedFolders now;
  now.SetList({first.path("c/")});
  second.engine.Protected = &now;
  saved.ElapsedSeconds = 4711;
  std::reverse(saved.Groups.begin(), saved.Groups.end());
  EXPECT_EQ(second.engine.ShowSaved(saved), 0);

  const ResultTree& t = second.tree;
  EXPECT_EQ(GroupPaths(t), found) << "largest first, members in their order";
  for (PNode g = t.FirstNode(); g != NoNode; g = t.NextSiblingOf(g)) {
    EXPECT_EQ(t.GetNodeKind(g), nkGroup);
    EXPECT_TRUE(t.IsExpanded(g));
    for (PNode n = t.FirstChildOf(g); n != NoNode; n = t.NextSiblingOf(n)) {
      EXPECT_EQ(t.GetNodeKind(n), nkDuplicate);
      EXPECT_EQ(t.NodeData(n)->Size, t.NodeData(g)->Size);
      EXPECT_EQ(t.NodeData(n)->Ext().size(), 4u);
    }
  }
  EXPECT_EQ(t.GetCheckState(RowOf(t, first.path("a/gross.bin"))), csCheckedNormal);
  const PNode small = RowOf(t, first.path("c/klein.txt"));
  EXPECT_EQ(t.GetCheckType(small), ctNone) << "protected now: no check box";
  EXPECT_EQ(t.GetCheckState(small), csUncheckedNormal) << "protected now: never ticked";
  EXPECT_EQ(t.GetCheckType(RowOf(t, first.path("b/gross.bin"))), ctCheckBox);
  EXPECT_EQ(t.CheckedCount(), 1u);
  EXPECT_EQ(t.Header.SortColumn, colSize);
  EXPECT_EQ(t.Header.Direction, SortDirection::Ascending);
  EXPECT_EQ(second.engine.FilesFound, 5);
  EXPECT_EQ(second.engine.ComparedCount, first.s.engine.ComparedCount);
  EXPECT_EQ(second.engine.ElapsedSeconds, 4711);
  EXPECT_EQ(second.engine.ProtectedBy(small), first.path("c/"));
  EXPECT_TRUE(second.engine.Stopped);
}

TEST(SavedResult, ShowingSaysHowManyMembersLeft) {
  FirstRun first;
  const SavedResult saved = first.s.engine.ResultToSave();
  std::filesystem::remove(first.path("a/klein.txt"));
  std::filesystem::remove(first.path("b/gross.bin"));
  EXPECT_EQ(first.s.engine.ShowSaved(saved), 2);
  EXPECT_EQ(GroupPaths(first.s.tree),
            (Paths{{first.path("b/klein.txt"), first.path("c/klein.txt")}}));
}

// The proof of a folder on a server that never answers waits on its own thread: the windows
// stay alive, Stop ends the wait, and the list is as it was.
TEST(SavedResult, AProofThatWaitsOnAServerIsStoppedAndChangesNothing) {
  FirstRun first;
  Search& s = first.s;
  SavedResult saved = s.engine.ResultToSave();
  const DeadMount server(s.tmp.Dir("Server"));
  if (!server.Mounted())
    GTEST_SKIP() << "mounting FUSE needs root and /dev/fuse";
  // A member whose folder lies there, recorded before the server stopped answering.
  SavedMember far = saved.Groups[0].Members[0];
  far.Record.Dir = SharedFolder(server.Dir() + "Fotos/", 999, 999);
  saved.Groups[0].Members.push_back(far);
  const Paths before = GroupPaths(s.tree);
  int events = 0;
  s.display.onEvents = [&] {
    if (++events == 5)
      s.engine.Stopped = true;
  };
  EXPECT_EQ(s.engine.ShowSaved(saved), -1);
  EXPECT_EQ(events, 5);
  EXPECT_EQ(GroupPaths(s.tree), before);
  EXPECT_EQ(s.tree.CheckedCount(), 2u);
  EXPECT_TRUE(s.engine.Stopped);
  EXPECT_FALSE(server.Cut()) << "the proof held up the windows until the watchdog came";
}

}  // namespace
