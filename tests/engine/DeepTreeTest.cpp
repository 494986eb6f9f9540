// The walk keeps the order of a recursive walk but neither recurses nor holds a folder
// open per level: trees thousands of levels deep are walked whole, with few descriptors.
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

// A chain of folders "d", made and removed relative to the folder above or below, since
// its paths are longer than the kernel takes whole.
class Chain {
public:
  Chain(const std::string& root, int levels) : root_(root), levels_(levels) {
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < levels; ++level) {
      ::mkdirat(folder, "d", 0755);
      folder = down(folder);
    }
    for (const char* name : {"unten.txt", "auch unten.txt"}) {
      const int fd = ::openat(folder, name, O_WRONLY | O_CREAT, 0644);
      EXPECT_EQ(::write(fd, "ganz unten", 10), 10);
      ::close(fd);
    }
    ::close(folder);
  }
  ~Chain() {
    int folder = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < levels_; ++level)
      folder = down(folder);
    ::unlinkat(folder, "unten.txt", 0);
    ::unlinkat(folder, "auch unten.txt", 0);
    for (int level = 0; level < levels_; ++level) {
      const int up = ::openat(folder, "..", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = up;
      ::unlinkat(folder, "d", AT_REMOVEDIR);
    }
    ::close(folder);
  }

private:
  static int down(int folder) {
    const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
    ::close(folder);
    return next;
  }
  std::string root_;
  int levels_;
};

TEST(DeepTree, ThousandsOfLevelsWithFewDescriptors) {
  Search s;
  const Chain chain(s.tmp.Root(), 3000);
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

}  // namespace
