// SPDX-License-Identifier: GPL-3.0-or-later
// What other programs do to a file behind the program's back, for tests.
#pragma once

#include "engine/FileIdentity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>
#include <string>
#include <string_view>

// A change made by a test must show in the change time, even on a file system whose clock
// runs in coarse steps: the clock is first let pass the file's change time.
inline void LetChangeTimePass(const struct stat& st) {
  for (timespec now{};;) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (Nanoseconds(now) > Nanoseconds(st.st_ctim))
      return;
    const timespec moment{0, 1000000};
    ::nanosleep(&moment, nullptr);
  }
}

// Moves the modification time by the given nanoseconds, keeping size and contents.
inline void ShiftModified(const std::string& path, int64_t nanoseconds) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  int64_t ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + nanoseconds;
  timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Writes new contents over the file and sets its times back, as "cp -p" and "touch -r"
// do: only the change time tells.
inline void RewriteKeepingTimes(const std::string& path, std::string_view contents) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  LetChangeTimePass(st);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  ::close(fd);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Puts another file with the same size and times in the file's place: only the inode tells.
inline void ReplaceKeepingTimes(const std::string& path, std::string_view contents) {
  const std::string other = path + ".other";
  const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
}
