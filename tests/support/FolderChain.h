// SPDX-License-Identifier: GPL-3.0-or-later
// A chain of folders of one name, each inside the one before, with two equal files at the
// bottom; made and removed relative to the folder above or below, since its paths may be
// longer than the kernel takes whole.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

class FolderChain {
public:
  FolderChain(const std::string& root, int levels, const std::string& name = "d")
      : root_(root), levels_(levels), name_(name) {
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels; ++level) {
      ::mkdirat(folder, name_.c_str(), 0755);
      folder = down(folder);
    }
    for (const char* file : Files) {
      const int fd = ::openat(folder, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      EXPECT_EQ(::write(fd, "ganz unten", 10), 10);
      ::close(fd);
    }
    ::close(folder);
  }
  ~FolderChain() {
    int folder = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels_; ++level)
      folder = down(folder);
    for (const char* file : Files)
      ::unlinkat(folder, file, 0);
    for (int level = 0; level < levels_; ++level) {
      const int up = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      folder = up;
      ::unlinkat(folder, name_.c_str(), AT_REMOVEDIR);
    }
    ::close(folder);
  }
  FolderChain(const FolderChain&) = delete;
  FolderChain& operator=(const FolderChain&) = delete;

  // The path of the folder that many levels down, ending with '/'.
  std::string Path(int levels) const {
    std::string path = root_.back() == '/' ? root_ : root_ + '/';
    for (int level = 0; level < levels; ++level)
      path.append(name_).push_back('/');
    return path;
  }
  // The bottom folder, open (O_PATH).
  int OpenBottom() const {
    int folder = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels_; ++level)
      folder = down(folder);
    return folder;
  }

  static constexpr const char* Files[] = {"unten.txt", "auch unten.txt"};

private:
  int down(int folder) const {
    const int next = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    return next;
  }
  std::string root_;
  int levels_;
  std::string name_;
};
