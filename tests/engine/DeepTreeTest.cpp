// SPDX-License-Identifier: GPL-3.0-or-later
// The walk keeps the order of a recursive walk but neither recurses nor holds a folder
// open per level: trees thousands of levels deep are walked whole, with few descriptors.
#include "../support/FolderChain.h"
#include "SearchFixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// The files a recursive walk finds, in its order: each folder's entries as the file
// system lists them, a sub-folder walked where it stands.
void RecursiveWalk(const std::string& dir, Names& out) {
  DIR* d = ::opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    if (e->d_type == DT_DIR)
      RecursiveWalk(dir + name + "/", out);
    else if (e->d_type == DT_REG)
      out.push_back(dir + name);
  }
  ::closedir(d);
}

TEST(DeepTree, FilesComeInTheOrderOfARecursiveWalk) {
  Search s;
  for (const char* top : {"a", "b", "c"})
    for (const char* mid : {"x", "y"}) {
      s.tmp.File(std::string(top) + "/" + mid + "/1.txt", "eins");
      s.tmp.File(std::string(top) + "/" + mid + "/2.txt", "zwei");
      s.tmp.File(std::string(top) + "/" + mid + "/z/tief.txt", "drei");
    }
  for (const char* name : {"a/oben.txt", "b/oben.txt", "wurzel.txt", "zweite.txt"})
    s.tmp.File(name, "vier");
  Names expected;
  RecursiveWalk(s.tmp.Root(), expected);
  s.engine.Stopped = false;  // as Execute does: a resting engine counts as stopped
  s.engine.ScanRoot(QString::fromStdString(s.tmp.Root()));
  Names found;
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n))
    found.push_back(s.tree.NodeData(n)->Path());
  EXPECT_EQ(found, expected);
}

TEST(DeepTree, ThousandsOfLevelsWithFewDescriptors) {
  Search s;
  const FolderChain chain(s.tmp.Root(), 3000);
  // Far fewer descriptors than levels; the search raises its limit to the hard one. The
  // hard limit cannot be raised again, so the search runs in a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
      ::_exit(3);
    s.engine.Roots = {QString::fromStdString(s.tmp.Root())};
    s.engine.Execute();
    const GroupList groups = s.Groups();
    ::_exit(s.engine.FilesFound == 2 && groups.size() == 1 && groups[0].size() == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not one group of the two files, 3: no limit set";
}

// A root whose path is longer than the kernel takes whole, as a relative folder on the
// command line may give, is searched like any other.
TEST(DeepTree, ARootLongerThanPathMaxIsSearched) {
  Search s;
  const FolderChain chain(s.tmp.Root(), 2500);
  const std::string root = chain.Path(2200);
  ASSERT_GT(root.size(), size_t(PATH_MAX));
  s.Run({PathText(root)});
  EXPECT_EQ(s.engine.FilesFound, 2);
  ASSERT_EQ(s.Groups().size(), 1u);
  const std::string bottom = chain.Path(2500);
  Names paths;
  for (PNode n = s.tree.FirstChildOf(s.tree.FirstNode()); n != NoNode; n = s.tree.NextSiblingOf(n))
    paths.push_back(s.tree.NodeData(n)->Path());
  std::sort(paths.begin(), paths.end());
  // Compared whole, not printed: the paths are over 5,000 characters long.
  EXPECT_TRUE(paths == (Names{bottom + "auch unten.txt", bottom + "unten.txt"}));
}

}  // namespace
