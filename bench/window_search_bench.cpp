// SPDX-License-Identifier: GPL-3.0-or-later
// The search as the program runs it: the main window, the progress window refreshed every
// 50 ms and the list filled at the end, on the platform the environment gives (a desktop
// with DISPLAY, else offscreen). Prints the wall time and what was found, to be set beside
// tavinor-bench on the same folders.
#include "PeakMemory.h"
#include "app/Application.h"
#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "windows/f_Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window-search-bench FOLDER...\n");
    return 2;
  }
  // Settings of its own, so that the user's protected folders and filters stay out.
  QTemporaryDir settings;
  RegistryStore::SetUserFile(QDir(settings.path()).filePath(QStringLiteral("Tavinor.reg")));
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  main->show();
  QCoreApplication::processEvents();
  for (int i = 1; i < argc; ++i)
    main->ScanObject().Roots.push_back(QFile::decodeName(argv[i]));
  const auto start = std::chrono::steady_clock::now();
  main->ScanObject().Execute();
  QCoreApplication::processEvents();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const TScanObject& scan = main->ScanObject();
  std::printf(
      "candidates %lld\nduplicate_groups %lld\nduplicate_files %lld\nwall_seconds %.3f\n"
      "peak_mb %ld\n",
      static_cast<long long>(scan.CandidateCount), static_cast<long long>(scan.CountNodes(nkGroup)),
      static_cast<long long>(scan.CountNodes(nkDuplicate)), wall, peakMb());
  main->close();
  return 0;
}
