// SPDX-License-Identifier: GPL-3.0-or-later
// A record of a file made as the walk makes it, for tests that call the file steps
// directly.
#pragma once

#include "engine/FileIdentity.h"
#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

inline Fi RecordOf(const std::string& folder, const std::string& name) {
  struct stat dir {}, file {};
  EXPECT_EQ(::stat(folder.c_str(), &dir), 0);
  EXPECT_EQ(::lstat((folder + name).c_str(), &file), 0);
  Fi fi;
  fi.Name = SharedBytes(name);
  fi.Dir = SharedFolder(folder, dir.st_dev, dir.st_ino);
  fi.Size = file.st_size;
  fi.Modified = FileTimeToLocalDateTime(FileTime{file.st_mtim.tv_sec, file.st_mtim.tv_nsec});
  fi.Inode = file.st_ino;
  fi.Changed = Nanoseconds(file.st_ctim);
  return fi;
}
