// SPDX-License-Identifier: GPL-3.0-or-later
// A file is only ever the file the walk saw: one field of its state that differs makes it
// another; replaced or rewritten while it is compared or before its group is made, read
// short in the middle, or its piece's hash shared with another piece, it is no one's copy;
// mounts are not entered, a file mounted over another is not listed, and path length does
// not matter.
#include "../support/FileChanges.h"
#include "../support/FileRecord.h"
#include "SearchFixture.h"
#include "engine/ContentComparer.h"
#include "engine/FileIdentity.h"
#include "engine/PieceReads.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Writes a byte in place and puts the access and modification times back: only the change
// time tells. A coarse file-system clock is first let pass the file's change time, or the
// change time could stay as it was.
void RewriteKeepingTimes(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  LetChangeTimePass(st);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "?", 1, 0), 1);
  ::close(fd);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A time later by some nanoseconds.
timespec Later(timespec t, int64_t nanoseconds) {
  const int64_t n = Nanoseconds(t) + nanoseconds;
  return timespec{time_t(n / 1000000000), long(n % 1000000000)};
}

// The state of a file against its record: one field that differs makes it another file,
// except the change time, which only the unchanged file keeps.
TEST(FileIdentity, AStateDifferingInOneFieldIsNotTheRecordedFile) {
  TempTree tmp;
  const std::string folder = tmp.Dir("f");
  tmp.File("f/a", "Inhalt");
  const Fi fi = RecordOf(folder, "a");
  struct stat recorded {};
  ASSERT_EQ(::lstat((folder + "a").c_str(), &recorded), 0);
  struct Case {
    const char* what;
    std::function<void(struct stat&)> change;
    bool same, asRecorded;
  } cases[] = {
      {"nothing", [](struct stat&) {}, true, true},
      {"device", [](struct stat& st) { ++st.st_dev; }, false, false},
      {"inode", [](struct stat& st) { ++st.st_ino; }, false, false},
      {"size", [](struct stat& st) { ++st.st_size; }, false, false},
      {"modification time, 2 ms later",
       [](struct stat& st) { st.st_mtim = Later(st.st_mtim, 2000000); }, false, false},
      {"change time, 1 ns later", [](struct stat& st) { st.st_ctim = Later(st.st_ctim, 1); }, true,
       false},
      {"a FIFO", [](struct stat& st) { st.st_mode = S_IFIFO | (st.st_mode & 07777); }, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat st = recorded;
    c.change(st);
    EXPECT_EQ(IsSameFile(st, fi), c.same);
    EXPECT_EQ(IsAsRecorded(st, fi), c.asRecorded);
  }
}

// Of three identical files A, B, C, file B is changed after ten pieces of the comparison:
// its descriptor reads on from the file the walk saw, its name no longer leads there.
TEST(FileIdentity, AMemberReplacedOrRewrittenWhileComparedIsInNoGroup) {
  struct Case {
    const char* what;
    std::function<void(const std::string& b, const std::string& root)> change;
  } cases[] = {
      {"another file of the same size renamed over it",
       [](const std::string& b, const std::string& root) {
         WriteTestFile(root + "other", {"other", MiB, 3});
         ASSERT_EQ(::rename((root + "other").c_str(), b.c_str()), 0);
       }},
      {"written in place where it was read already",
       [](const std::string& b, const std::string&) {
         const int fd = ::open(b.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "?", 1, 0), 1);
         ::close(fd);
       }},
      {"written in place where it was read already, its times put back",
       [](const std::string& b, const std::string&) { RewriteKeepingTimes(b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Search s;
    s.engine.MaxPiece = s.engine.FirstPiece = 4096;
    s.Put({"A", MiB, 7});
    const std::string b = s.Put({"B", MiB, 7});
    s.Put({"C", MiB, 7});
    int pieces = 0;
    s.display.onEvents = [&] {
      if (s.display.fileOne == "A" && ++pieces == 10)
        c.change(b, s.tmp.Root());
    };
    s.Run();
    EXPECT_GE(pieces, 10) << "the group was being compared";
    EXPECT_EQ(s.Groups(), (GroupList{{"A", "C"}}));
    EXPECT_TRUE(s.Denied().empty());
  }
}

// The file watched, and what is done to it right after its last piece was read.
ino_t watchedFile = 0;
off_t watchedSize = 0;
std::function<void()> afterLastPiece;
ssize_t ChangeAfterLastPiece(int fd, void* buffer, size_t length, off_t offset) {
  const ssize_t got = ::pread(fd, buffer, length, offset);
  struct stat st {};
  if (afterLastPiece && got > 0 && offset + got == watchedSize && ::fstat(fd, &st) == 0 &&
      st.st_ino == watchedFile)
    std::exchange(afterLastPiece, nullptr)();
  return got;
}

// Two identical files, one of them changed when all its bytes were read but before the
// pair is a group: the bytes read say nothing about the file now.
TEST(FileIdentity, APairWithAMemberChangedAfterItsBytesWereReadIsNoGroup) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
  } cases[] = {
      {"written in place",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "?", 1, 0), 1);
         ::close(fd);
       }},
      {"written in place, its times put back", RewriteKeepingTimes},
      {"another file with the same bytes and times renamed over it",
       [](const std::string& path) {
         struct stat st {};
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         const std::string other = path + ".neu";
         std::filesystem::copy_file(path, other);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       }},
      {"grown",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "!", 1), 1);
         ::close(fd);
       }},
      {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
  };
  for (const bool first : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(first ? "A " : "B ") + c.what);
      Search s;
      const std::string a = s.Put("A", "gleicher Inhalt"), b = s.Put("B", "gleicher Inhalt");
      const std::string& changed = first ? a : b;
      struct stat st {};
      ASSERT_EQ(::stat(changed.c_str(), &st), 0);
      watchedFile = st.st_ino;
      watchedSize = st.st_size;
      afterLastPiece = [&] { c.change(changed); };
      PieceReads::SetReadFunction(ChangeAfterLastPiece);
      s.Run();
      PieceReads::SetReadFunction(nullptr);
      EXPECT_FALSE(afterLastPiece) << "the file was not changed";
      afterLastPiece = nullptr;
      EXPECT_TRUE(s.Groups().empty());
      EXPECT_TRUE(s.Denied().empty());
    }
}

// Reads of one file stop half-way into a piece in the middle of it, as a failing disk's
// do; what was read before stays in the buffer, zeros like the expected bytes. After that
// short read, the file's reads fail; or only the rest of that piece is lost (it reads as
// the file's end) and later pieces read as if nothing had happened.
ino_t failingFile = 0;
bool failedOnce = false;
bool laterReadsFail = true;
bool restLost = false;
ssize_t FailInTheMiddle(int fd, void* buffer, size_t length, off_t offset) {
  struct stat st {};
  if (offset >= 64 * KiB && ::fstat(fd, &st) == 0 && st.st_ino == failingFile) {
    if (!failedOnce) {
      failedOnce = true;
      return ::pread(fd, buffer, length / 2, offset);
    }
    if (laterReadsFail) {
      errno = EIO;
      return -1;
    }
    if (!restLost) {
      restLost = true;
      return 0;
    }
  }
  return ::pread(fd, buffer, length, offset);
}

TEST(FileIdentity, AReadThatStopsInTheMiddleIsADifference) {
  for (const bool later : {true, false})
    for (const size_t members : {size_t(2), size_t(3)}) {
      SCOPED_TRACE(std::to_string(members) + " members, later reads " +
                   (later ? "fail" : "succeed"));
      Search s;
      s.engine.MaxPiece = 64 * KiB;
      s.Put({"A", MiB, 0});
      const std::string b = s.Put({"B", MiB, 0});
      if (members == 3)
        s.Put({"C", MiB, 0});
      struct stat st {};
      ASSERT_EQ(::stat(b.c_str(), &st), 0);
      failingFile = st.st_ino;
      failedOnce = restLost = false;
      laterReadsFail = later;
      PieceReads::SetReadFunction(FailInTheMiddle);
      s.Run();
      PieceReads::SetReadFunction(nullptr);
      EXPECT_TRUE(failedOnce);
      EXPECT_EQ(s.Groups(), members == 3 ? (GroupList{{"A", "C"}}) : GroupList());
      EXPECT_TRUE(s.Denied().empty());
    }
}

// The hash of pieces of 16 bytes, inverted for its first word: a second piece with the
// same hash as a given one.
uint64_t rotl(uint64_t v, int r) {
  return (v << r) | (v >> (64 - r));
}
uint64_t rotr(uint64_t v, int r) {
  return (v >> r) | (v << (64 - r));
}
uint64_t inverse(uint64_t odd) {
  uint64_t x = odd;
  for (int i = 0; i < 6; ++i)
    x *= 2 - odd * x;
  return x;
}
std::string Colliding(const std::string& piece) {
  constexpr uint64_t K1 = 0x9E3779B97F4A7C15ULL, K2 = 0xC2B2AE3D27D4EB4FULL;
  uint64_t w0, w1;
  std::memcpy(&w0, piece.data(), 8);
  std::memcpy(&w1, piece.data() + 8, 8);
  const uint64_t a0 = 16 * K1, b0 = ~uint64_t(16);
  auto laneA = [&](uint64_t w) { return rotl(rotl((a0 ^ w) * K1, 29) * K1, 29); };
  auto laneB = [&](uint64_t w) { return rotl((b0 ^ w) * K2, 31); };
  const uint64_t otherW1 = w1 ^ 0x0101010101010101ULL;
  const uint64_t wantedA = laneA(w0) ^ rotl(laneB(w1), 17) ^ rotl(laneB(otherW1), 17);
  const uint64_t otherW0 = (rotr(rotr(wantedA, 29) * inverse(K1), 29) * inverse(K1)) ^ a0;
  std::string other(16, '\0');
  std::memcpy(other.data(), &otherW0, 8);
  std::memcpy(other.data() + 8, &otherW1, 8);
  return other;
}

TEST(FileIdentity, PiecesWithTheSameHashAreToldApartByTheirBytes) {
  const std::string a = "sechzehn Zeichen";
  const std::string b = Colliding(a);
  ASSERT_NE(a, b);
  ASSERT_EQ(HashPiece(a.data(), 16), HashPiece(b.data(), 16)) << "the hash has changed";
  Search s;
  s.Put("A", a);
  s.Put("B", b);
  s.Put("C", a);
  s.Run();
  EXPECT_EQ(s.Groups(), (GroupList{{"A", "C"}}));
}

// A private mount namespace for this test process (each test runs in a process of its
// own), so that mounts are seen by nobody else and go when the process ends.
bool PrivateMounts() {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

TEST(FileIdentity, AMountInsideTheFolderIsNotEntered) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  Search s;
  s.Put("A", "gleich");
  const std::string inside = s.tmp.Dir("eingehängt");
  ASSERT_EQ(::mount("tavinor-test", inside.c_str(), "tmpfs", 0, nullptr), 0)
      << std::strerror(errno);
  s.tmp.File("eingehängt/B", "gleich");
  s.Run({QString::fromStdString(s.tmp.Root())});
  EXPECT_EQ(s.engine.FilesFound, 1);
  EXPECT_TRUE(s.Groups().empty());
  ::umount2(inside.c_str(), MNT_DETACH);
}

TEST(FileIdentity, AFileMountedOverAnotherIsNotItsOwnCopy) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  Search s;
  const std::string x = s.tmp.File("x", "Inhalt");
  const std::string over = s.tmp.File("darunter", "anders");
  ASSERT_EQ(::mount(x.c_str(), over.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  s.Run({QString::fromStdString(s.tmp.Root())});
  EXPECT_TRUE(s.Groups().empty());
  EXPECT_EQ(s.engine.FilesFound, 1);
  ::umount2(over.c_str(), MNT_DETACH);
}

// A folder of the same file system, bound over a folder inside the tree: the walk does
// not enter it, or files outside the search would be listed.
TEST(FileIdentity, ABindMountInsideTheFolderIsNotEntered) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  Search s;
  TempTree outside;
  outside.File("B", "gleich");
  s.tmp.File("A", "gleich");
  const std::string inside = s.tmp.Dir("eingebunden");
  ASSERT_EQ(::mount(outside.Root().c_str(), inside.c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  s.Run({QString::fromStdString(s.tmp.Root())});
  EXPECT_EQ(s.engine.FilesFound, 1);
  EXPECT_TRUE(s.Groups().empty());
  ::umount2(inside.c_str(), MNT_DETACH);
}

// The entries of a folder in the order the file system lists them (the walk's order).
Names ListingOrder(const std::string& folder) {
  Names names;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, ".."))
      names.push_back(e->d_name);
  ::closedir(d);
  return names;
}

// While the walk is inside a folder, the folder is moved out of the tree: its parent's
// later entries are still listed, from the parent, not from the folder's new place.
TEST(FileIdentity, AFolderMovedOutDuringTheWalkLeavesTheRestListed) {
  Search s;
  TempTree outside;
  outside.File("elsewhere", "x");  // what ".." would lead to after the move
  const std::string root = s.tmp.Dir("w");
  for (int i = 0; i < 3; ++i)
    s.tmp.File("w/A/a" + std::to_string(i), "a");
  // Files after the folder in the listing order, however the file system orders names.
  Names after;
  for (int i = 0; after.empty() || i < 4; ++i) {
    s.tmp.File("w/f" + std::to_string(i), "f");
    const Names order = ListingOrder(root);
    after.assign(std::find(order.begin(), order.end(), "A") + 1, order.end());
  }
  bool moved = false;
  s.display.onEvents = [&] {
    PNode last = s.tree.FirstNode();
    while (s.tree.NextSiblingOf(last) != NoNode)
      last = s.tree.NextSiblingOf(last);
    if (!moved && last != NoNode && s.tree.NodeData(last)->Dir.view() == root + "A/") {
      moved = true;
      std::filesystem::rename(root + "A", outside.Root() + "A");
    }
  };
  s.engine.Stopped = false;
  s.engine.ScanRoot(QString::fromStdString(root));
  ASSERT_TRUE(moved);
  const Names listed = s.Listed();
  for (const std::string& name : after) {
    if (name != "A") {
      EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), root + name)) << name;
    }
  }
  EXPECT_FALSE(std::binary_search(listed.begin(), listed.end(), outside.Root() + "elsewhere"));
}

// The record keeps the change time that the comparison saw at its first open, not the
// walk's: the bytes compared are those of that moment.
TEST(FileIdentity, TheRecordKeepsTheChangeTimeOfTheFirstOpen) {
  Search s;
  s.Put("A", "gleich");
  const std::string b = s.Put("B", "gleich");
  s.WalkOwnRoots();
  s.engine.GroupBySize();
  ASSERT_EQ(::chmod(b.c_str(), 0600), 0);  // only the change time moves
  s.FinishPhases();
  ASSERT_EQ(s.Groups(), (GroupList{{"A", "B"}}));
  struct stat st {};
  ASSERT_EQ(::stat(b.c_str(), &st), 0);
  const PNode group = s.tree.FirstNode();
  EXPECT_EQ(s.tree.NodeData(s.tree.LastChildOf(group))->Changed, Nanoseconds(st.st_ctim));
}

}  // namespace
