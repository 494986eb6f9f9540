// SPDX-License-Identifier: GPL-3.0-or-later
// Searches a folder tree that is one chain of folders N levels deep (100,000 by default),
// with two identical files at the bottom and one more on every thousandth level; prints
// what the search found, its time and the peak memory. The tree is made and removed with
// calls relative to a folder, since its paths are far longer than the kernel takes whole.
#include "PeakMemory.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void put(int folder, const char* name, const char* content) {
  const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, content, std::char_traits<char>::length(content)) < 0)
    std::exit(2);
  ::close(fd);
}

// Goes one level down, closing the level left.
int down(int folder) {
  const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
  ::close(folder);
  return next;
}

void make(const std::string& root, long levels) {
  ::mkdir(root.c_str(), 0755);
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (long level = 0; level < levels && folder >= 0; ++level) {
    if (level % 1000 == 999)
      put(folder, "stufe.txt", "eine Stufe");
    ::mkdirat(folder, "d", 0755);
    folder = down(folder);
  }
  put(folder, "unten.txt", "ganz unten");
  put(folder, "unten (Kopie).txt", "ganz unten");
  ::close(folder);
}

// Down to the bottom, then up again removing each level's files and the level below.
void remove(const std::string& root, long levels) {
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (long level = 0; level < levels && folder >= 0; ++level)
    folder = down(folder);
  for (long level = levels; level >= 0 && folder >= 0; --level) {
    for (const char* name : {"unten.txt", "unten (Kopie).txt", "stufe.txt"})
      ::unlinkat(folder, name, 0);
    ::unlinkat(folder, "d", AT_REMOVEDIR);
    const int up = ::openat(folder, "..", O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = level > 0 ? up : (::close(up), -1);
  }
  ::rmdir(root.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long levels = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string root = argc > 2 ? argv[2] : "/tmp/deep-bench";
  make(root, levels);
  ResultTree tree;
  SilentDisplay display;
  TScanObject scan;
  scan.SetTree(&tree);
  scan.SetDisplay(&display);
  scan.Roots = {QString::fromStdString(root)};
  const auto t0 = std::chrono::steady_clock::now();
  scan.Execute();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("levels %ld files_found %lld duplicate_groups %lld seconds %.2f peak_mb %ld\n",
              levels, static_cast<long long>(scan.FilesFound),
              static_cast<long long>(scan.CountNodes(nkGroup)), seconds, peakMb());
  remove(root, levels);
  return 0;
}
