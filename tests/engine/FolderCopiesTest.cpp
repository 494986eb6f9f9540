// SPDX-License-Identifier: GPL-3.0-or-later
// Folders whose whole contents are copies, found from a real search: a table of trees.
#include "SearchFixture.h"
#include "engine/NodeCompare.h"

#include <unistd.h>

namespace {

// A tree to build under the search's root: files with their contents, and then, in that
// order, empty folders, hard links (name, existing name) and symbolic links (name, target).
struct TreeCase {
  // Streamed after each failed check, so a failure names the case it came from.
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> emptyFolders;
  std::vector<std::pair<std::string, std::string>> hardLinks, symlinks;
  // Passed to the engine's file filter. In the "*.tmp" case the left-out file is not listed, yet
  // the case still expects no group, so it keeps A from being a copy of B.
  std::vector<std::string> filePatterns;
  // Compared as a whole with FolderGroups' result, so members and groups must be written in the
  // same sorted order it produces.
  GroupList expected;  // folders relative to the root, each group sorted
};

// The folder groups of the list, each as its members' folders relative to root, sorted.
GroupList FolderGroups(const ResultTree& tree, const std::string& root) {
  GroupList groups;
  // Only the top-level rows are read, and rows of any kind other than folder groups are skipped.
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g)) {
    if (tree.GetNodeKind(g) != nkFolderGroup)
      continue;
    Names members;
    for (PNode m = tree.FirstChildOf(g); m != NoNode; m = tree.NextSiblingOf(m)) {
      EXPECT_EQ(tree.GetNodeKind(m), nkFolderCopy);
      // The root ends in a separator, since files are made as root + "A/x". Cutting root.size()
      // characters turns, for example, "<root>A/s" into "A/s".
      members.push_back(tree.NodeData(m)->Path().substr(root.size()));
    }
    std::sort(members.begin(), members.end());
    groups.push_back(members);
  }
  // Sorting the groups as well makes the comparison independent of the order the list shows them
  // in.
  std::sort(groups.begin(), groups.end());
  return groups;
}

}  // namespace

TEST(FolderCopies, OnlyWholeFoldersThatAreCopiesAndOnlyTheHighest) {
  const std::vector<TreeCase> cases = {
      {"an exact copy",
       {{"A/x", "one"}, {"A/y", "two"}, {"A/s/z", "three"}, {"B/x", "one"}, {"B/y", "two"},
        {"B/s/z", "three"}},
       {}, {}, {}, {},
       {{"A", "B"}}},
      {"a copy inside a copy is shown by the outer pair",
       {{"A/x", "one"}, {"A/s/t/y", "two"}, {"B/x", "one"}, {"B/s/t/y", "two"}},
       {}, {}, {}, {},
       {{"A", "B"}}},
      {"one file more",
       {{"A/x", "one"}, {"A/y", "two"}, {"B/x", "one"}, {"B/y", "two"}, {"B/z", "one"}},
       {}, {}, {}, {},
       {}},
      {"one byte different",
       {{"A/x", "abc1"}, {"A/y", "same"}, {"B/x", "abc2"}, {"B/y", "same"}},
       {}, {}, {}, {},
       {}},
      {"the same contents under another name",
       {{"A/x", "one"}, {"B/w", "one"}},
       {}, {}, {}, {},
       {}},
      {"an empty folder on one side only",
       {{"A/x", "one"}, {"B/x", "one"}},
       {"A/e"}, {}, {}, {},
       {}},
      {"an empty folder on both sides",
       {{"A/x", "one"}, {"B/x", "one"}},
       {"A/e", "B/e"}, {}, {}, {},
       {{"A", "B"}}},
      {"hard links across",
       {{"A/x", "one"}, {"A/y", "two"}, {"B/y", "two"}},
       {}, {{"B/x", "A/x"}}, {}, {},
       {{"A", "B"}}},
      {"the same link on both sides, not followed",
       {{"A/x", "one"}, {"B/x", "one"}},
       {}, {}, {{"A/l", "/nowhere"}, {"B/l", "/nowhere"}}, {},
       {{"A", "B"}}},
      {"links to different places",
       {{"A/x", "one"}, {"B/x", "one"}},
       {}, {}, {{"A/l", "x"}, {"B/l", "../A/x"}}, {},
       {}},
      {"three copies",
       {{"A/x", "one"}, {"A/s/y", "two"}, {"B/x", "one"}, {"B/s/y", "two"}, {"C/x", "one"},
        {"C/s/y", "two"}},
       {}, {}, {}, {},
       {{"A", "B", "C"}}},
      {"copies beside each other inside copies are listed too",
       {{"P/a/x", "one"}, {"P/b/x", "one"}, {"Q/a/x", "one"}, {"Q/b/x", "one"}},
       {}, {}, {}, {},
       {{"P", "Q"}, {"P/a", "P/b", "Q/a", "Q/b"}}},
      {"a file the search leaves out may differ",
       {{"A/x", "one"}, {"A/y.tmp", "left out"}, {"B/x", "one"}},
       {}, {}, {}, {"*.tmp"},
       {}},
      {"a sub-folder that differs leaves only the equal parts",
       {{"A/x", "one"}, {"A/s/y", "two"}, {"B/x", "one"}, {"B/s/y", "2"}, {"A/t/z", "three"},
        {"B/t/z", "three"}},
       {}, {}, {}, {},
       {{"A/t", "B/t"}}},
  };
  // A fresh Search for each case keeps each tree and result list apart from the others.
  for (const TreeCase& c : cases) {
    Search s;
    const std::string root = s.tmp.Root();
    for (const auto& [name, contents] : c.files)
      s.tmp.File(name, contents);
    for (const std::string& folder : c.emptyFolders)
      s.tmp.Dir(folder);
    for (const auto& [name, existing] : c.hardLinks)
      ASSERT_EQ(::link((root + existing).c_str(), (root + name).c_str()), 0) << c.what;
    for (const auto& [name, target] : c.symlinks)
      ASSERT_EQ(::symlink(target.c_str(), (root + name).c_str()), 0) << c.what;
    s.engine.Filter.FilePatterns = c.filePatterns;
    // Set before Run; without it no folder groups are made at all.
    s.engine.GroupFolders = true;
    s.Run({QString::fromStdString(root)});
    EXPECT_EQ(FolderGroups(s.tree, root), c.expected) << c.what;
    s.ExpectFinalShape();
  }
}

TEST(FolderCopies, TheirFiguresAndLinksAndTheListWithoutTheOption) {
  Search s;
  const std::string root = s.tmp.Root();
  // 1000 bytes here plus the 24 bytes of y give the 1024 that each folder and the group report
  // below.
  s.tmp.File("A/x", std::string(1000, 'x'));
  s.tmp.File("A/s/y", std::string(24, 'y'));
  s.tmp.File("B/s/y", std::string(24, 'y'));
  // B/x is made as a second name for A/x rather than as a file of its own.
  ASSERT_EQ(::link((root + "A/x").c_str(), (root + "B/x").c_str()), 0);
  s.Run({QString::fromStdString(root)});
  // Without the option the list is as it always was.
  EXPECT_EQ(s.engine.CountNodes(nkFolderGroup), 0);
  // One group for x under its two names and one for y.
  EXPECT_EQ(s.Groups().size(), 2u);

  s.engine.GroupFolders = true;
  s.Run({QString::fromStdString(root)});
  const PNode group = s.tree.FirstNode();
  ASSERT_EQ(s.tree.GetNodeKind(group), nkFolderGroup) << "folder groups come first";
  EXPECT_EQ(s.tree.NodeData(group)->Size, 1024);
  EXPECT_EQ(s.Groups().size(), 2u) << "the file groups stay as they are";
  // A/x, B/x, A/s/y and B/s/y, each counted once although it also sits inside a copied folder.
  EXPECT_EQ(s.engine.CountNodes(nkDuplicate), 4) << "a folder's files are counted once";
  int64_t linked = 0;
  for (PNode m = s.tree.FirstChildOf(group); m != NoNode; m = s.tree.NextSiblingOf(m)) {
    // Maps the member's row to the folder index that Folders() answers for.
    const uint32_t folder = s.engine.FolderOfRow(m);
    EXPECT_EQ(s.engine.Folders().FilesIn(folder), 2);
    EXPECT_EQ(s.tree.NodeData(m)->Size, 1024);
    EXPECT_EQ(s.tree.GetCheckType(m), ctCheckBox);
    // Summed over both members: only one of the two folders reports x as linked.
    linked += s.engine.Folders().LinkedIn(folder);
  }
  EXPECT_EQ(linked, 1) << "x is one file under two names";

  // A sort by any column keeps them on top.
  s.engine.SortBy(colName, SortDirection::Descending);
  EXPECT_EQ(s.tree.GetNodeKind(s.tree.FirstNode()), nkFolderGroup);
  s.engine.SortBy(colSize, SortDirection::Ascending);
  EXPECT_EQ(s.tree.GetNodeKind(s.tree.FirstNode()), nkFolderGroup);
}
