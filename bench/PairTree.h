// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of many duplicate groups of two small files, for the benchmarks that work on a
// large result list.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Group g: a/<g/1000>/f<g> and b/<g/1000>/f<g>, 16 bytes that tell the groups apart.
inline void MakePairTree(const std::string& root, long groups) {
  std::filesystem::remove_all(root);
  char content[32];
  for (long g = 0; g < groups; ++g) {
    std::snprintf(content, sizeof content, "%016ld", g % 10000000000000000L);
    for (const char* side : {"a/", "b/"}) {
      const std::string dir = root + side + std::to_string(g / 1000) + "/";
      if (g % 1000 == 0)
        std::filesystem::create_directories(dir);
      const std::string path = dir + "f" + std::to_string(g);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, content, 16) != 16)
        std::exit(2);
      ::close(fd);
    }
  }
}
