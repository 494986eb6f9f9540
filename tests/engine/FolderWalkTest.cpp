// SPDX-License-Identifier: GPL-3.0-or-later
// Two threads share the walk; the list must not show how they shared it.
#include "SearchFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>

namespace {

// Folders of folders with files, copies of whole folders, links, a FIFO and names the
// filter leaves out: everything the walk tells in its order.
void MakeMixedTree(TempTree& tmp, const std::string& root) {
  for (const char* top : {"a", "b", "c", "d", "e"})
    for (const char* mid : {"x", "y", "z"}) {
      const std::string dir = root + top + "/" + mid + "/";
      // Each x is a copy of the others; y holds a file and z a folder the filter leaves out.
      tmp.File(dir + "1.txt", std::string("eins ") + mid);
      tmp.File(dir + "2.txt", std::string(mid) + (*mid == 'x' ? "" : top));
      if (*mid == 'z')
        tmp.File(dir + "tief/3.txt", "drei");
      if (*mid == 'y')
        tmp.File(dir + "skip.tmp", "gefiltert");
      EXPECT_EQ(::symlink("1.txt", (tmp.Root() + dir + "link").c_str()), 0);
    }
  ::mkfifo((tmp.Root() + root + "c/y/fifo").c_str(), 0600);
  tmp.File(root + "oben.txt", "drei");
}

// Each row of the list after a search, in list order: its kind and path.
Names Rows(const Search& s) {
  Names out;
  s.tree.ForEachNode([&](PNode n) {
    out.push_back(std::to_string(int(s.tree.GetNodeKind(n))) + " " +
                  s.tree.NodeData(n)->Path());
  });
  return out;
}

}  // namespace

TEST(FolderWalk, HowTheWalkIsSharedChangesNothingInTheList) {
  struct Way {
    const char* name;
    int helpers;
    bool handOver;
  };
  const Way ways[] = {{"one thread", 0, false}, {"two threads", 1, false},
                      {"handed over at every folder", 1, true}};
  TempTree tree;
  MakeMixedTree(tree, "r/");
  const QString root = QString::fromStdString(tree.Root() + "r");
  Names walked, listed;
  uint64_t handOvers = 0;
  for (int round = 0; round < 8; ++round)
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      Search s;
      s.engine.WalkHelpers = way.helpers;
      s.engine.HandOverEachFolder = way.handOver;
      s.engine.GroupFolders = true;
      s.engine.Filter.FilePatterns = {"*.tmp"};
      s.engine.Filter.ExcludedFolders = {"tief"};
      s.engine.Stopped = false;
      s.engine.ScanRoot(root);
      handOvers += s.engine.WalkHandOvers;
      const Names order = Rows(s);
      if (walked.empty())
        walked = order;
      EXPECT_EQ(order, walked);
      s.Run({root});
      s.ExpectFinalShape();
      const Names rows = Rows(s);
      if (listed.empty())
        listed = rows;
      EXPECT_EQ(rows, listed);
    }
  // 5 x 3 x 2 files, 5 x 2 more and oben.txt: the filter is made by a whole search only.
  EXPECT_EQ(walked.size(), 41u);
  EXPECT_GT(handOvers, 0u);
  // Folder copies were found, so what the walk saw of each folder arrived whole.
  EXPECT_NE(std::count_if(listed.begin(), listed.end(),
                          [](const std::string& r) { return r.rfind(std::to_string(int(nkFolderCopy)), 0) == 0; }),
            0);
}

// A folder handed over is opened again by its path: where another folder has taken that
// path meanwhile, the rest is not listed rather than listed from the wrong folder.
TEST(FolderWalk, AFolderReplacedBeforeItIsHandedOverLeavesItsRestOut) {
  Search s;
  for (const char* sub : {"a", "b", "c", "d"})
    s.tmp.File(std::string("r/") + sub + "/datei.txt", sub);
  const std::string root = s.tmp.Root() + "r/";
  std::string handed;
  s.engine.HandOverEachFolder = true;
  s.engine.BeforeHandOver = [&](const std::string& path) {
    if (!handed.empty())
      return;
    handed = path;
    ASSERT_EQ(std::rename((s.tmp.Root() + "r").c_str(), (s.tmp.Root() + "alt").c_str()), 0);
    s.tmp.File("r/c/neu.txt", "neu");
  };
  // The walk takes the folders in the order the file system lists them.
  Names subs;
  DIR* d = ::opendir(root.c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.')
      subs.emplace_back(e->d_name);
  ::closedir(d);
  ASSERT_EQ(subs.size(), 4u);
  s.engine.Stopped = false;
  s.engine.ScanRoot(QString::fromStdString(root));
  ASSERT_EQ(handed, root) << "the first hand-over is a sub-folder of the root";
  Names found;
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n))
    found.push_back(s.tree.NodeData(n)->Path());
  // The first sub-folder is left out. What the search's thread walked through the folder
  // it holds open keeps the path the walk saw; what it handed over later is left out as
  // well. Nothing comes from the new folder, nothing twice, all in the walk's order.
  Names expected;
  for (size_t i = 1; i < subs.size(); ++i)
    expected.push_back(root + subs[i] + "/datei.txt");
  auto at = expected.begin();
  for (const std::string& path : found) {
    at = std::find(at, expected.end(), path);
    ASSERT_NE(at, expected.end()) << ::testing::PrintToString(found);
    ++at;
  }
}
