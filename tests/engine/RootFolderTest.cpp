// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a folder the user named, step by step: links followed to the real path, any
// length, and no step taken onto a mount that may hang.
#include "../support/FolderChain.h"
#include "../support/TempTree.h"
#include "engine/MountInfo.h"
#include "engine/RootFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>

namespace {

using State = RootFolder::State;

struct Case {
  std::string path;
  State state;
  std::string real;  // the path found, for Folder and MayHang
};

// The folder found is the one at path, as the kernel follows it.
void ExpectSameFolder(const RootFolder& found, const std::string& path) {
  struct stat a {
  }, b{};
  ASSERT_EQ(::fstat(found.fd.Get(), &a), 0);
  ASSERT_EQ(::stat(path.c_str(), &b), 0) << path;
  EXPECT_EQ(a.st_dev, b.st_dev);
  EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST(RootFolder, LinksDotsFilesAndMissingSteps) {
  TempTree t;
  const std::string r = t.Root();
  t.Dir("Fotos/2024");
  const std::string file = t.File("Brief.txt", "x");
  ASSERT_EQ(::symlink((r + "Fotos").c_str(), (r + "absolut").c_str()), 0);
  ASSERT_EQ(::symlink("Fotos/2024", (r + "relativ").c_str()), 0);
  ASSERT_EQ(::symlink("relativ", (r + "kette").c_str()), 0);
  ASSERT_EQ(::symlink("../../Fotos", (r + "Fotos/2024/hoch").c_str()), 0);
  ASSERT_EQ(::symlink("schleife", (r + "schleife").c_str()), 0);
  ASSERT_EQ(::symlink("fehlt", (r + "ins-leere").c_str()), 0);
  ASSERT_EQ(::symlink("Brief.txt", (r + "zum-brief").c_str()), 0);
  const Case cases[] = {
      {r + "Fotos", State::Folder, r + "Fotos/"},
      {r + "Fotos/", State::Folder, r + "Fotos/"},
      {r + ".//Fotos/./2024/..//2024", State::Folder, r + "Fotos/2024/"},
      {r + "absolut/2024", State::Folder, r + "Fotos/2024/"},
      {r + "relativ", State::Folder, r + "Fotos/2024/"},
      {r + "kette/hoch/2024/hoch", State::Folder, r + "Fotos/"},
      // ".." after a link leaves the link's target, as the kernel takes it.
      {r + "relativ/..", State::Folder, r + "Fotos/"},
      {"/../..", State::Folder, "/"},
      {"/", State::Folder, "/"},
      {r + "schleife", State::Missing, ""},
      {r + "ins-leere", State::Missing, ""},
      {r + "fehlt", State::Missing, ""},
      {r + "Fotos/fehlt/..", State::Missing, ""},
      {file, State::NotFolder, ""},
      {r + "zum-brief", State::NotFolder, ""},
      {file + "/x", State::Missing, ""},
      {"", State::Missing, ""},
      {"Fotos", State::Missing, ""},  // not absolute
  };
  for (const Case& c : cases) {
    const RootFolder found = FindRootFolder(c.path, nullptr);
    EXPECT_EQ(found.state, c.state) << c.path;
    if (c.state != State::Folder)
      continue;
    EXPECT_EQ(found.path, c.real) << c.path;
    // The folder the kernel finds by the whole path.
    ExpectSameFolder(found, c.path);
  }
}

// The mounts as the text says; the folder standing for the server's mount is an ordinary
// one here, so that any step taken into it would succeed and show.
TEST(RootFolder, NoStepOntoAMountThatMayHangNotEvenThroughALink) {
  TempTree t;
  const std::string r = t.Root();
  t.Dir("Server/Fotos");
  t.Dir("lokal");
  ASSERT_EQ(::symlink((r + "Server/Fotos").c_str(), (r + "lokal/zum-server").c_str()), 0);
  ASSERT_EQ(::symlink("../Server", (r + "lokal/relativ").c_str()), 0);
  const MountInfo mounts(
      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "2 1 0:50 / " +
      r + "Server rw - fuse tavinor-test rw\n");
  const Case cases[] = {
      {r + "Server", State::MayHang, r + "Server/"},
      {r + "Server/Fotos", State::MayHang, r + "Server/Fotos/"},
      {r + "lokal/zum-server", State::MayHang, r + "Server/Fotos/"},
      {r + "lokal/relativ/Fotos/..", State::MayHang, r + "Server/Fotos/../"},
      {r + "lokal/../lokal", State::Folder, r + "lokal/"},
      {r + "Server/../lokal", State::MayHang, r + "Server/../lokal/"},
  };
  for (const Case& c : cases) {
    const RootFolder found = FindRootFolder(c.path, &mounts);
    EXPECT_EQ(found.state, c.state) << c.path;
    EXPECT_EQ(found.path, c.real) << c.path;
    EXPECT_EQ(found.fd.Get() >= 0, c.state == State::Folder) << c.path;
    // Without the mounts, every step is taken.
    const RootFolder all = FindRootFolder(c.path, nullptr);
    EXPECT_EQ(all.state, State::Folder) << c.path;
  }
  // "/" itself on such a mount (a machine booted from the network): nothing is touched.
  const MountInfo networkRoot("1 0 0:20 / / rw - nfs4 server:/root rw\n");
  const RootFolder found = FindRootFolder(r + "lokal", &networkRoot);
  EXPECT_EQ(found.state, State::MayHang);
  EXPECT_EQ(found.path, r + "lokal/");
}

// Paths longer than the kernel takes whole, given whole or with a link on the way.
TEST(RootFolder, PathsLongerThanPathMax) {
  TempTree t;
  const FolderChain chain(t.Root(), 25, std::string(200, 'n'));
  const std::string deep = chain.Path(25);
  ASSERT_GT(deep.size(), size_t(PATH_MAX));
  const int bottom = chain.OpenBottom();
  struct stat there {};
  ASSERT_EQ(::fstat(bottom, &there), 0);
  ASSERT_EQ(::symlinkat(t.Root().c_str(), bottom, "oben"), 0);
  for (const std::string& path : {deep, deep + "oben/" + deep.substr(t.Root().size()) + ".//"}) {
    const RootFolder found = FindRootFolder(path, nullptr);
    ASSERT_EQ(found.state, State::Folder) << path.size();
    EXPECT_EQ(found.path, deep);
    struct stat st {};
    ASSERT_EQ(::fstat(found.fd.Get(), &st), 0);
    EXPECT_EQ(st.st_ino, there.st_ino);
  }
  EXPECT_EQ(FindRootFolder(deep + "fehlt", nullptr).state, State::Missing);
  EXPECT_EQ(FindRootFolder(deep + FolderChain::Files[0], nullptr).state, State::NotFolder);
  ::unlinkat(bottom, "oben", 0);
  ::close(bottom);
}

}  // namespace
