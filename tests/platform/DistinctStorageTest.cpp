// SPDX-License-Identifier: GPL-3.0-or-later
// Two names are two copies only where their storages are proven apart: not through an overlay
// and the folders it is made of, nor through a network or FUSE mount of this machine or of an
// unknown server, nor through two mounts of one server.
#include "../support/FileRecord.h"
#include "../support/TempTree.h"
#include "platform/DistinctStorage.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// A file as a record holds it, on the device major:minor.
Fi Record(const std::string& folder, unsigned major, unsigned minor, uint64_t inode) {
  Fi fi;
  fi.Name = SharedBytes(std::string("a.txt"));
  fi.Dir = SharedFolder(folder, makedev(major, minor), 1);
  fi.Inode = inode;
  return fi;
}

// A mountinfo line for a mount of type on point from source.
std::string Line(int id, const char* numbers, const char* point, const char* type,
                 const char* source, const char* options = "rw") {
  return std::to_string(id) + " 1 " + numbers + " / " + point + " rw,relatime - " + type + " " +
         source + " " + options + "\n";
}

TEST(DistinctStorage, OnlyMountsOfAnotherKnownServerAreProofOfASecondCopy) {
  const std::string text =
      Line(20, "254:0", "/", "ext4", "/dev/vda", "rw") +
      Line(21, "8:17", "/media/usb", "ext4", "/dev/sdb1") +
      Line(22, "0:50", "/mnt/local", "nfs4", "localhost:/export") +
      Line(23, "0:51", "/mnt/loop", "nfs", "127.0.0.1:/srv") +
      Line(24, "0:52", "/mnt/named", "nfs", "Werkbank:/export") +
      Line(25, "0:53", "/mnt/address", "nfs", "192.168.1.7:/export") +
      Line(26, "0:54", "/mnt/server", "nfs", "fileserver:/export") +
      Line(27, "0:55", "/mnt/server2", "nfs", "fileserver:/other") +
      Line(28, "0:56", "/mnt/share", "cifs", "//fileserver/share") +
      Line(29, "0:57", "/mnt/ownshare", "cifs", "//127.0.0.1/share") +
      Line(30, "0:58", "/mnt/sshself", "fuse.sshfs", "ich@localhost:/home") +
      Line(31, "0:59", "/mnt/sshremote", "fuse.sshfs", "ich@remote.example:/home") +
      Line(32, "0:60", "/mnt/bound", "fuse", "/home/ich") +
      Line(33, "8:33", "/mnt/windows", "fuseblk", "/dev/sdc1") +
      Line(34, "0:61", "/mnt/vm", "virtiofs", "hostshare") +
      Line(35, "0:62", "/mnt/btrfs", "btrfs", "/dev/sdd1");
  DistinctStorage storage{MountInfo(text), {"werkbank", "192.168.1.7"}};
  const Fi home = Record("/home/ich/", 254, 0, 100);
  struct Case {
    Fi other;
    SameStorage expected;
  } cases[] = {
      {Record("/home/ich/b/", 254, 0, 101), SameStorage::No},
      {Record("/home/ich/b/", 254, 0, 100), SameStorage::SameFile},
      {Record("/media/usb/", 8, 17, 100), SameStorage::No},
      {Record("/mnt/local/", 0, 50, 100), SameStorage::ThisMachine},
      {Record("/mnt/loop/", 0, 51, 100), SameStorage::ThisMachine},
      {Record("/mnt/named/", 0, 52, 7), SameStorage::ThisMachine},
      {Record("/mnt/address/", 0, 53, 7), SameStorage::ThisMachine},
      {Record("/mnt/server/", 0, 54, 7), SameStorage::No},
      {Record("/mnt/share/", 0, 56, 7), SameStorage::No},
      {Record("/mnt/ownshare/", 0, 57, 7), SameStorage::ThisMachine},
      {Record("/mnt/sshself/", 0, 58, 7), SameStorage::ThisMachine},
      {Record("/mnt/sshremote/", 0, 59, 7), SameStorage::No},
      {Record("/mnt/bound/", 0, 60, 100), SameStorage::ThisMachine},
      {Record("/mnt/windows/", 8, 33, 7), SameStorage::No},
      {Record("/mnt/vm/", 0, 61, 7), SameStorage::ThisMachine},
      // A sub-volume has a device that the mount table does not list.
      {Record("/mnt/btrfs/snapshot/", 0, 63, 7), SameStorage::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.other.Dir.view()));
    EXPECT_EQ(storage.Compare(home, c.other), c.expected);
    EXPECT_EQ(storage.Compare(c.other, home), c.expected);
  }
  // One server mounted twice may show one file in both places.
  EXPECT_EQ(storage.Compare(Record("/mnt/server/", 0, 54, 7), Record("/mnt/server2/", 0, 55, 8)),
            SameStorage::ThisMachine);
  EXPECT_EQ(storage.Compare(Record("/mnt/server/", 0, 54, 7), Record("/mnt/share/", 0, 56, 8)),
            SameStorage::ThisMachine);
}

TEST(DistinctStorage, TheServerOfAMountsSource) {
  const std::pair<const char*, const char*> cases[] = {
      {"fileserver:/export", "fileserver"},
      {"[fe80::1]:/export", "fe80::1"},
      {"//NAS/Fotos", "nas"},
      {"ich@remote.example:/home", "remote.example"},
      {"ich@remote.example:", "remote.example"},
      {"https://dav.example/remote.php", "dav.example"},
      {"/home/ich", ""},
      {"hostshare", ""},
      {"/dev/sdb1", ""},
  };
  for (const auto& [source, server] : cases)
    EXPECT_EQ(DistinctStorage::ServerOf(source), server) << source;
}

// A real overlay over two lower folders and an upper one, searched beside its own layers.
class Overlay : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "mounting needs root";
    lower = t.Dir("L"), lower2 = t.Dir("L2"), upper = t.Dir("U"), merged = t.Dir("M");
    t.Dir("W");
    t.File("L/only.dat", "gleich");
    t.File("L2/deep/second.dat", "gleich");
    const std::string options =
        "lowerdir=" + lower + ":" + lower2 + ",upperdir=" + upper + ",workdir=" + t.Root() + "W";
    ASSERT_EQ(::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()), 0);
    t.File("M/written.dat", "gleich");  // through the overlay: it lies in the upper folder
    t.File("P/written.dat", "gleich");  // a copy of its own
  }
  void TearDown() override {
    if (!merged.empty())
      ::umount2(merged.c_str(), MNT_DETACH);
  }
  TempTree t;
  std::string lower, lower2, upper, merged;
};

TEST_F(Overlay, ANameIsTheFileOfTheLayerItShows) {
  DistinctStorage storage = DistinctStorage::OfThisProcess();
  auto compare = [&](const char* a, const char* b) {
    const std::string pa = t.Root() + a, pb = t.Root() + b;
    const size_t sa = pa.rfind('/') + 1, sb = pb.rfind('/') + 1;
    return storage.Compare(RecordOf(pa.substr(0, sa), pa.substr(sa)),
                           RecordOf(pb.substr(0, sb), pb.substr(sb)));
  };
  EXPECT_EQ(compare("L/only.dat", "M/only.dat"), SameStorage::Overlay);
  EXPECT_EQ(compare("M/only.dat", "L/only.dat"), SameStorage::Overlay);
  EXPECT_EQ(compare("L2/deep/second.dat", "M/deep/second.dat"), SameStorage::Overlay);
  EXPECT_EQ(compare("U/written.dat", "M/written.dat"), SameStorage::Overlay);
  EXPECT_EQ(compare("P/written.dat", "M/written.dat"), SameStorage::No);
  EXPECT_EQ(compare("P/written.dat", "L/only.dat"), SameStorage::No);
}

}  // namespace
