// SPDX-License-Identifier: GPL-3.0-or-later
// Lets many copies share their storage through the main window's own command: makes, in a
// folder on a file system with reflinks (Btrfs, XFS), G groups of one file and C copies
// of it, each group with contents of its own; searches the folder, ticks all but the
// first member of every group and runs the command with its question answered Yes.
// Prints the command's time, the space it freed (free space before and after, each after
// a sync) and the search's time with its marking of shared blocks. With COLD=1 in the
// environment the page cache is emptied before the command (needs root), so that the
// kernel's comparison reads from the disk.
#include "PeakMemory.h"
#include "app/Application.h"
#include "platform/MyShell.h"
#include "windows/f_Main.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

class YesDesktop : public ShellDesktop {
public:
  int MessageBox(const QString&, const QString&, int) override { return IDYES; }
};

void MakeTree(const std::string& root, long groups, long copies, size_t size) {
  std::filesystem::remove_all(root);
  std::mt19937_64 random(1);
  std::string content(size, '\0');
  for (long g = 0; g < groups; ++g) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
      const uint64_t v = random();
      content.replace(i, 8, reinterpret_cast<const char*>(&v), 8);
    }
    const std::string dir = root + std::to_string(g) + "/";
    std::filesystem::create_directories(dir);
    for (long c = 0; c <= copies; ++c) {
      const std::string path = dir + "f" + std::to_string(c);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, content.data(), size) != ssize_t(size))
        std::exit(2);
      ::close(fd);
    }
  }
}

// Free bytes of the file system once everything written has reached it.
double FreeMiB(const std::string& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ::syncfs(fd);
  ::close(fd);
  struct statvfs fs {};
  ::statvfs(root.c_str(), &fs);
  return double(fs.f_bavail) * double(fs.f_frsize) / (1 << 20);
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: share-bench FOLDER [GROUPS [COPIES [BYTES]]]\n");
    return 1;
  }
  std::string root = argv[1];
  if (root.back() != '/')
    root += '/';
  const long groups = argc > 2 ? std::atol(argv[2]) : 1000;
  const long copies = argc > 3 ? std::atol(argv[3]) : 10;
  const size_t size = argc > 4 ? size_t(std::atol(argv[4])) : size_t(1) << 20;
  MakeTree(root + "tree/", groups, copies, size);
  const double freeBefore = FreeMiB(root);

  YesDesktop desktop;
  SetDesktop(&desktop);
  TApplication tavinor;
  TMainForm* main = tavinor.Forms().MainForm;
  TScanObject& scan = main->ScanObject();
  scan.Roots = {QString::fromStdString(root + "tree/")};
  auto t0 = std::chrono::steady_clock::now();
  scan.Execute();
  const double searchSeconds = Since(t0);
  main->SelectAllButNotFirst();
  const int64_t ticked = main->Tree().CheckedCount();

  if (qEnvironmentVariableIntValue("COLD") == 1) {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0 || ::write(fd, "3", 1) != 1)
      std::fprintf(stderr, "the page cache could not be emptied\n");
    ::close(fd);
  }
  t0 = std::chrono::steady_clock::now();
  main->ShareStorageClick();
  const double seconds = Since(t0);
  const int64_t left = main->Tree().CheckedCount();
  const double freeAfter = FreeMiB(root);

  // A second search finds the shared blocks and marks the rows.
  t0 = std::chrono::steady_clock::now();
  scan.Roots = {QString::fromStdString(root + "tree/")};
  scan.Execute();
  const double markedSearchSeconds = Since(t0);
  int64_t marked = 0;
  main->Tree().ForEachNode([&](PNode n) { marked += scan.SharesBlocks(*main->Tree().NodeData(n)); });
  // The marking's own share of that search.
  t0 = std::chrono::steady_clock::now();
  scan.Stopped = false;
  scan.MarkSharedBlocks();
  const double markSeconds = Since(t0);

  std::printf(
      "files %ld ticked %lld shared %lld seconds %.2f freed_mib %.0f of %.0f "
      "(free %.0f -> %.0f MiB) peak_mb %ld\n"
      "search %.2f s; search with %lld rows marked shared %.2f s, the marking %.3f s\n",
      groups * (copies + 1), static_cast<long long>(ticked), static_cast<long long>(ticked - left),
      seconds, freeAfter - freeBefore, double(ticked) * double(size) / (1 << 20), freeBefore,
      freeAfter, peakMb(), searchSeconds, static_cast<long long>(marked), markedSearchSeconds,
      markSeconds);
  SetDesktop(nullptr);
  std::filesystem::remove_all(root + "tree/");
  return 0;
}
