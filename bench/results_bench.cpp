// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening a large result as the program does it: makes a folder of N groups of
// two files, searches it, ticks all but the first member of every group and saves the
// result; then a new start of the program opens it, from the command to the list painted,
// with every file proven. Prints the time of each step, the file's size and the peak memory.
// With COLD=1 (root), the kernel's caches of folders and inodes are emptied before the open,
// as after a restart of the machine.
#include "PairTree.h"
#include "PeakMemory.h"
#include "app/Application.h"
#include "engine/ResultProof.h"
#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "platform/ResultFile.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

class SilentDesktop : public ShellDesktop {
public:
  int MessageBox(const QString& text, const QString&, int) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    return IDOK;
  }
};

double Seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DropCaches() {
  ::sync();
  std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const long groups = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string root = argc > 2 ? argv[2] : "/tmp/results-bench/";
  const std::string file = root + "Ergebnis.tavinor";
  MakePairTree(root + "tree/", groups);
  ::sync();
  QTemporaryDir settings;
  RegistryStore::SetUserFile(QDir(settings.path()).filePath(QStringLiteral("Tavinor.reg")));
  SilentDesktop desktop;
  SetDesktop(&desktop);

  double save = 0;
  {
    TApplication tavinor;
    TMainForm* main = tavinor.Forms().MainForm;
    main->show();
    TScanObject& scan = main->ScanObject();
    scan.Roots = {QString::fromStdString(root + "tree/")};
    scan.Execute();
    main->SelectAllButNotFirst();
    save = Seconds([&] { main->SaveResults(file); });
  }
  const long savedMb = peakMb();

  // The parts of the open on their own: reading the file, and the proof on one thread.
  const bool cold = qEnvironmentVariable("COLD") == QLatin1String("1");
  if (cold)
    DropCaches();
  ResultFileContents contents;
  const double read = Seconds([&] { contents = ReadResultFile(file); });
  std::atomic<bool> stop{false};
  ProofOutcome proof;
  const double prove = Seconds([&] { proof = ProveSavedResult(contents.Result, stop); });
  contents = ResultFileContents();

  // A new start of the program, and the open as the menu runs it.
  TApplication tavinor;
  TMainForm* main = tavinor.Forms().MainForm;
  main->show();
  QCoreApplication::processEvents();
  if (cold)
    DropCaches();
  const double open = Seconds([&] {
    main->OpenResults(file);
    QCoreApplication::processEvents();
    main->ListView->viewport()->repaint();
  });
  const TScanObject& scan = main->ScanObject();
  std::printf(
      "groups %ld files %lld ticked %u%s\n"
      "save_seconds %.2f file_mb %.1f\n"
      "read_seconds %.2f prove_seconds %.2f changed %lld\n"
      "open_seconds %.2f (from the command to the list painted)\n"
      "peak_mb %ld (after the save: %ld)\n",
      groups, static_cast<long long>(scan.CountNodes(nkDuplicate)), main->Tree().CheckedCount(),
      cold ? " cold" : "", save, double(std::filesystem::file_size(file)) / (1 << 20), read, prove,
      static_cast<long long>(proof.Changed), open, peakMb(), savedMb);
  SetDesktop(nullptr);
  std::filesystem::remove_all(root);
  return 0;
}
