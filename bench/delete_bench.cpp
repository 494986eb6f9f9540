// SPDX-License-Identifier: GPL-3.0-or-later
// Deletes many copies through the main window's own command: makes a folder of N groups
// of two files, searches it, ticks all but the first member of every group and deletes
// the ticked files with the questions answered Yes. Prints the deletion's time and the
// peak memory.
#include "PairTree.h"
#include "PeakMemory.h"
#include "app/Application.h"
#include "platform/MyShell.h"
#include "windows/f_Main.h"

#include <unistd.h>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class YesDesktop : public ShellDesktop {
public:
  int MessageBox(const QString&, const QString&, int) override { return IDYES; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const long groups = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string root = argc > 2 ? argv[2] : "/tmp/delete-bench/";
  MakePairTree(root, groups);
  // As a user's files are: on the disk, not in fresh writes still waiting to go there.
  ::sync();

  YesDesktop desktop;
  SetDesktop(&desktop);
  TApplication tavinor;
  TMainForm* main = tavinor.Forms().MainForm;
  TScanObject& scan = main->ScanObject();
  scan.Roots = {QString::fromStdString(root)};
  const auto search = std::chrono::steady_clock::now();
  scan.Execute();
  const double searchSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - search).count();
  main->SelectAllButNotFirst();
  const int64_t before = scan.CountNodes(nkDuplicate);

  const auto t0 = std::chrono::steady_clock::now();
  main->DeleteSelectedClick();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("groups %ld files %lld deleted %lld seconds %.2f peak_mb %ld (search %.2f s)\n",
              groups, static_cast<long long>(before),
              static_cast<long long>(before - scan.CountNodes(nkDuplicate)), seconds, peakMb(),
              searchSeconds);
  SetDesktop(nullptr);
  std::filesystem::remove_all(root);
  return 0;
}
