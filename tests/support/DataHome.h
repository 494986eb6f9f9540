// SPDX-License-Identifier: GPL-3.0-or-later
// Points $XDG_DATA_HOME, and with it the home trash, at a folder of the test for as long
// as it lives.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class DataHome {
public:
  explicit DataHome(const std::string& folder) {
    if (const char* was = std::getenv("XDG_DATA_HOME"))
      was_ = was;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~DataHome() {
    if (was_)
      ::setenv("XDG_DATA_HOME", was_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

private:
  std::optional<std::string> was_;
};
