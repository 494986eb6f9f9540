// A temporary folder for a test, with helpers to create files and folders in it.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <string_view>

class TempTree {
public:
  TempTree();
  // The folder's path, ending with '/'.
  std::string Root() const;
  // Creates the file (and its folders) with the given contents; returns its full path.
  std::string File(std::string_view relative, std::string_view contents);
  std::string Dir(std::string_view relative);

private:
  QTemporaryDir dir_;
};
