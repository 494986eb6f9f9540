// Temporary trees for tests.
#include "TempTree.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

TempTree::TempTree() {
  if (!dir_.isValid())
    throw std::runtime_error("no temporary folder");
}

std::string TempTree::Root() const {
  return dir_.path().toStdString() + "/";
}

std::string TempTree::Dir(std::string_view relative) {
  const std::string path = Root() + std::string(relative);
  std::filesystem::create_directories(path);
  return path.back() == '/' ? path : path + "/";
}

std::string TempTree::File(std::string_view relative, std::string_view contents) {
  const std::string path = Root() + std::string(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    throw std::runtime_error("cannot create " + path);
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
  return path;
}
