// Shared storage on real file systems made for the test: Btrfs and XFS with reflinks, on
// loop devices mounted in a private mount namespace. Needs root and the mkfs programs;
// skipped otherwise. The folder of the tests (ext4 or tmpfs) cannot share blocks.
#include "../support/TempTree.h"
#include "platform/Reflink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

// A file system of its own, in an image file, mounted until the end of the test.
class LoopMount {
public:
  LoopMount(const std::string& folder, const std::string& mkfs) : dir_(folder + "mnt/") {
    if (::geteuid() != 0)
      return;
    static const bool privateMounts =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateMounts)
      return;
    const std::string image = folder + "fs.img";
    ::mkdir(dir_.c_str(), 0755);
    mounted_ = std::system(("truncate -s 400M '" + image + "' && " + mkfs + " '" + image +
                            "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + dir_ + "'")
                               .c_str()) == 0;
  }
  ~LoopMount() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Dir() const { return dir_; }

private:
  std::string dir_;
  bool mounted_ = false;
};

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

struct FileSystem {
  const char* name;
  const char* mkfs;
};

// Each test on a file system of its own, made and mounted before it.
class SharedStorage : public ::testing::TestWithParam<FileSystem> {
protected:
  void SetUp() override {
    fs_ = std::make_unique<LoopMount>(tmp.Root(), GetParam().mkfs);
    if (!fs_->Mounted())
      GTEST_SKIP() << "needs root, a private mount namespace and " << GetParam().mkfs;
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
  struct stat before {};
  ASSERT_EQ(::stat(copy.c_str(), &before), 0);
  {
    Opened a(kept), b(copy, O_RDWR);
    EXPECT_FALSE(HasSharedBlocks(b.fd));
    const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
    EXPECT_EQ(out.result, ShareResult::Shared) << out.error;
    EXPECT_EQ(out.shared, bytes.size());
    ::fsync(b.fd);
    EXPECT_TRUE(HasSharedBlocks(a.fd));
    EXPECT_TRUE(HasSharedBlocks(b.fd));
  }
  struct stat after {};
  ASSERT_EQ(::stat(copy.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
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
  Opened a(kept), b(other, O_RDWR);
  const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
  EXPECT_EQ(out.result, ShareResult::Differs);
  EXPECT_EQ(Read(other), bytes);
}

TEST_P(SharedStorage, AFileOnAnotherFileSystemIsRefused) {
  const std::string bytes = RandomBytes(65536, 3);
  Write(Mounted() + "kept", bytes);
  const std::string outside = tmp.File("outside", bytes);
  Opened a(Mounted() + "kept"), b(outside, O_RDWR);
  EXPECT_EQ(ShareStorage(a.fd, b.fd, bytes.size()).result, ShareResult::OtherDevice);
  EXPECT_EQ(Read(outside), bytes);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SharedStorage,
                         ::testing::Values(FileSystem{"Btrfs", "mkfs.btrfs -q -f"},
                                           FileSystem{"Xfs", "mkfs.xfs -q -f -m reflink=1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedStorage, AFileSystemWithoutReflinksChangesNothing) {
  // The tests' own folder: ext4 or tmpfs here, neither shares blocks.
  TempTree tmp;
  const std::string bytes = RandomBytes(65536, 4);
  const std::string kept = tmp.File("kept", bytes), copy = tmp.File("copy", bytes);
  Opened a(kept), b(copy, O_RDWR);
  const ShareOutcome out = ShareStorage(a.fd, b.fd, bytes.size());
  EXPECT_EQ(out.result, ShareResult::Unsupported) << out.error;
  EXPECT_EQ(out.shared, 0u);
  EXPECT_FALSE(HasSharedBlocks(b.fd));
  EXPECT_EQ(Read(copy), bytes);
}

}  // namespace
