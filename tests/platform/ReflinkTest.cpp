// SPDX-License-Identifier: GPL-3.0-or-later
// Shared storage on real file systems made for the test: Btrfs and XFS with reflinks, and
// ext4 and tmpfs, which cannot share blocks, mounted in a private mount namespace. Needs
// root and the mkfs programs; skipped otherwise.
#include "../support/LoopMount.h"
#include "../support/TempTree.h"
#include "engine/ReflinkQuery.h"
#include "platform/Reflink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string s(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t v = random();
    s.replace(i, 8, reinterpret_cast<const char*>(&v), 8);
  }
  return s;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Opened {
  explicit Opened(const std::string& path, int flags = O_RDONLY)
      : fd(::open(path.c_str(), flags)) {}
  ~Opened() {
    if (fd >= 0)
      ::close(fd);
  }
  int fd;
};

// Each test on a file system of its own, made and mounted before it.
class SharedStorage : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    fs_ = std::make_unique<LoopMount>(tmp.Root(), GetParam());
    if (!fs_->Mounted())
      GTEST_SKIP() << "needs root, a private mount namespace and " << GetParam();
  }
  const std::string& Mounted() const { return fs_->Dir(); }

  TempTree tmp;

private:
  std::unique_ptr<LoopMount> fs_;
};

TEST_P(SharedStorage, IdenticalFilesShareTheirBlocksAndStayIndependent) {
  // Larger than one request of Btrfs, and not a whole number of blocks.
  const std::string bytes = RandomBytes((size_t(20) << 20) + 1000, 1);
  const std::string kept = Mounted() + "kept", copy = Mounted() + "copy";
  Write(kept, bytes);
  Write(copy, bytes);
  ASSERT_EQ(::chmod(copy.c_str(), 0640), 0);
  ASSERT_EQ(::chown(copy.c_str(), 1234, 5678), 0);
  struct stat before {}, keptBefore {};
  ASSERT_EQ(::stat(copy.c_str(), &before), 0);
  ASSERT_EQ(::stat(kept.c_str(), &keptBefore), 0);
  {
    // Read-only is enough: the kernel asks whether the user may write the file.
    Opened a(kept), b(copy);
    EXPECT_TRUE(MayShareBlocks(b.fd));
    EXPECT_FALSE(HasSharedBlocks(b.fd));
    const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
    EXPECT_EQ(out.result, ShareResult::Shared) << out.error;
    EXPECT_EQ(out.shared, bytes.size());
    EXPECT_TRUE(HasSharedBlocks(a.fd));
    EXPECT_TRUE(HasSharedBlocks(b.fd));
  }
  // Neither file changes in anything the search records or the user sees.
  for (const auto& [path, was] : {std::pair{copy, before}, std::pair{kept, keptBefore}}) {
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    EXPECT_EQ(now.st_nlink, 1u);
    for (const auto& [a, b] : {std::pair{now.st_mtim, was.st_mtim}, {now.st_ctim, was.st_ctim}}) {
      EXPECT_EQ(a.tv_sec, b.tv_sec) << path;
      EXPECT_EQ(a.tv_nsec, b.tv_nsec) << path;
    }
  }
  EXPECT_EQ(Read(copy), bytes);
  // A write to one leaves the other as it was.
  {
    Opened b(copy, O_WRONLY);
    ASSERT_EQ(::pwrite(b.fd, "X", 1, 5000), 1);
  }
  EXPECT_EQ(Read(kept), bytes);
  EXPECT_NE(Read(copy), bytes);
}

TEST_P(SharedStorage, ARangeThatDiffersIsReportedAndTheFilesKeepTheirBytes) {
  std::string bytes = RandomBytes(size_t(1) << 20, 2);
  const std::string kept = Mounted() + "kept", other = Mounted() + "other";
  Write(kept, bytes);
  bytes[bytes.size() - 10] ^= 1;
  Write(other, bytes);
  Opened a(kept), b(other);
  const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
  EXPECT_EQ(out.result, ShareResult::Differs);
  EXPECT_EQ(Read(other), bytes);
  EXPECT_FALSE(HasSharedBlocks(b.fd));
}

// Sharing changes the blocks under a file: only for a user who may write it or owns it.
TEST_P(SharedStorage, AFileTheUserMayNotWriteIsRefused) {
  const std::string bytes = RandomBytes(65536, 5);
  const std::string kept = Mounted() + "kept", theirs = Mounted() + "theirs";
  Write(kept, bytes);
  Write(theirs, bytes);
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 1234, 1234), 0);
  Opened a(kept), b(theirs);
  const pid_t child = ::fork();
  if (child == 0) {
    // Another user without any power over files.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(99);
    ::_exit(int(ShareStorage(a.fd, b.fd, bytes.size()).result));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), int(ShareResult::NotWritable));
  EXPECT_FALSE(HasSharedBlocks(b.fd));
}

TEST_P(SharedStorage, AFileOnAnotherFileSystemIsRefused) {
  const std::string bytes = RandomBytes(65536, 3);
  Write(Mounted() + "kept", bytes);
  const std::string outside = tmp.File("outside", bytes);
  Opened a(Mounted() + "kept"), b(outside);
  EXPECT_EQ(ShareStorage(a.fd, b.fd, bytes.size()).result, ShareResult::OtherDevice);
  EXPECT_EQ(Read(outside), bytes);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SharedStorage, ::testing::Values("btrfs", "xfs"),
                         [](const auto& info) { return std::string(info.param); });

// File systems that cannot share blocks say so, and nothing changes.
class NoSharedStorage : public SharedStorage {};

TEST_P(NoSharedStorage, AFileSystemWithoutReflinksChangesNothing) {
  const std::string bytes = RandomBytes(65536, 4);
  const std::string kept = Mounted() + "kept", copy = Mounted() + "copy";
  Write(kept, bytes);
  Write(copy, bytes);
  Opened a(kept), b(copy);
  EXPECT_FALSE(MayShareBlocks(b.fd));
  const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
  EXPECT_EQ(out.result, ShareResult::Unsupported) << out.error;
  EXPECT_EQ(out.shared, 0u);
  EXPECT_FALSE(HasSharedBlocks(b.fd));
  EXPECT_EQ(Read(copy), bytes);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NoSharedStorage, ::testing::Values("ext4", "tmpfs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
