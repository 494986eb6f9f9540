// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary trees for tests.
#include "TempTree.h"

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The constructor throws when QTemporaryDir could not make its folder; automatic removal is turned
// off, so the folder is removed only by the destructor below.
TempTree::TempTree() {
  if (!dir_.isValid())
    throw std::runtime_error("no temporary folder");
  // Qt removes by decoded names and leaves behind those that are not UTF-8.
  dir_.setAutoRemove(false);
}

TempTree::~TempTree() {
  std::error_code ignored;
  // The error_code overload reports failures instead of throwing, so a destructor that cannot
  // remove everything never throws; any failure is dropped.
  std::filesystem::remove_all(Root(), ignored);
}

std::string TempTree::Root() const {
  return dir_.path().toStdString() + "/";
}

std::string TempTree::Dir(std::string_view relative) {
  const std::string path = Root() + std::string(relative);
  std::filesystem::create_directories(path);
  // The result always ends with '/': Dir("x") gives Root()+"x/", Dir("x/") stays as it is, and
  // Dir("") is Root() itself.
  return path.back() == '/' ? path : path + "/";
}

std::string TempTree::File(std::string_view relative, std::string_view contents) {
  const std::string path = Root() + std::string(relative);
  // Creates the parent folders first: File("a/b.txt", ...) makes Root()+"a". Mode "wb" truncates a
  // file that already exists and writes the bytes unchanged, NULs included.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    throw std::runtime_error("cannot create " + path);
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
  return path;
}

std::string TempTree::Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

unsigned long TempTree::InodeOf(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links; any failure gives 0.
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
