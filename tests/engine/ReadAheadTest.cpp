// SPDX-License-Identifier: GPL-3.0-or-later
// The read-ahead helper: what it hands over is the file asked for, a hint the comparison
// overtook is dropped, nothing it opened is left open, and a FIFO put in a file's place
// holds nothing up.
#include "../support/FileRecord.h"
#include "../support/TempTree.h"
#include "engine/ReadAhead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

size_t OpenDescriptors() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                              std::filesystem::directory_iterator()));
}

TEST(ReadAhead, HandsOverTheFileAskedForAndLeavesNothingOpen) {
  TempTree tmp;
  const std::string folder = tmp.Dir("files");
  std::vector<Fi> files;
  for (int i = 0; i < 40; ++i) {
    // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on "f" + text.
    std::string name = "f";
    name += std::to_string(i);
    tmp.File("files/" + name, "Inhalt " + std::to_string(i));
    files.push_back(RecordOf(folder, name));
  }
  ::unlink((folder + "f7").c_str());  // gone before the helper comes to it
  ::unlink((folder + "f9").c_str());
  ASSERT_EQ(::mkfifo((folder + "f9").c_str(), 0600), 0);  // a FIFO in a file's place
  const size_t before = OpenDescriptors();
  size_t handedOver = 0;
  {
    ReadAhead ahead(64);
    for (const Fi& f : files)
      ahead.Hint(&f, 4096);
    ahead.Hint(&files[0], 4096);  // a second hint for a file is dropped
    // The helper needs a moment; what it has not come to yet, Take drops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t i = 0; i < files.size(); i += 2) {
      struct stat st {};
      const int fd = ahead.Take(&files[i], st);
      if (fd < 0)
        continue;
      ++handedOver;
      struct stat now {};
      ASSERT_EQ(::fstat(fd, &now), 0);
      EXPECT_EQ(now.st_ino, files[i].Inode) << i;
      EXPECT_EQ(st.st_ino, files[i].Inode) << i;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      ::close(fd);
    }
    struct stat st {};
    EXPECT_EQ(ahead.Take(&files[7], st), -1) << "a file that is gone";
    EXPECT_EQ(ahead.Take(&files[9], st), -1) << "a FIFO is no file to read";
    EXPECT_EQ(ahead.Take(&files[0], st), -1) << "taken once";
  }  // the odd files were never taken
  EXPECT_GT(handedOver, 0u);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
