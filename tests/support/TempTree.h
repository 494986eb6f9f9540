// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for a test, with helpers to create files and folders in it.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <string_view>

class TempTree {
public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  // The folder's path, ending with '/'.
  std::string Root() const;
  // Creates the file (and its folders) with the given contents; returns its full path.
  std::string File(std::string_view relative, std::string_view contents);
  std::string Dir(std::string_view relative);
  // The contents of any file; empty when it cannot be read.
  static std::string Contents(const std::string& path);
  // The inode number of a file; 0 when there is none.
  static unsigned long InodeOf(const std::string& path);

private:
  QTemporaryDir dir_;
};
