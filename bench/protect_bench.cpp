// SPDX-License-Identifier: GPL-3.0-or-later
// Many protected folders, as the program meets them: a settings file with N of them (half
// of them real folders, half gone), the start that reads it, a search, a protect and a lift
// click on a row, the options page shown, and the end that stores them again. Prints the
// time of each step and the peak memory.
#include "PeakMemory.h"
#include "app/Application.h"
#include "engine/ProtectedFolders.h"
#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class YesDesktop : public ShellDesktop {
public:
  int MessageBox(const QString&, const QString&, int) override { return IDYES; }
};

double Seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string root = argc > 2 ? argv[2] : "/tmp/protect-bench/";
  std::filesystem::remove_all(root);
  const std::string copies = root + "copies/";
  for (int g = 0; g < 10; ++g)
    for (const char* side : {"a/", "b/"}) {
      std::filesystem::create_directories(copies + side);
      std::ofstream(copies + side + std::to_string(g)) << "Inhalt " << g;
    }

  const QString file = QString::fromStdString(root + "Tavinor.reg");
  RegistryStore::SetUserFile(file);
  {
    RegistryStore store(file);
    store.OpenKey("\\Software\\Orv\\Tavinor", true)
        ->WriteInteger(QStringLiteral("SaveSettings"), 1);
    RegistryKey* list = store.OpenKey("\\Software\\Orv\\Tavinor\\ProtectedFolders", true);
    for (long i = 0; i < count; ++i) {
      std::string folder = root + "geschuetzt/" + std::to_string(i / 1000) + "/Ordner " +
                           std::to_string(i) + "/";
      if (i % 2 == 0)
        std::filesystem::create_directories(folder);
      list->WriteString(QString::number(i + 1), QString::fromStdString(folder));
    }
    if (!store.Save())
      return 2;
  }

  YesDesktop desktop;
  SetDesktop(&desktop);
  std::unique_ptr<TApplication> app;
  TMainForm* main = nullptr;
  const double start = Seconds([&] {
    app = std::make_unique<TApplication>();
    main = app->Forms().MainForm;
    main->show();
    QCoreApplication::processEvents();
  });
  const double search = Seconds([&] {
    main->ScanObject().Roots = {QString::fromStdString(copies)};
    main->ScanObject().Execute();
  });
  // A second search: the folders were resolved once; the check only hashes them.
  const double again = Seconds([&] {
    main->ScanObject().Roots = {QString::fromStdString(copies)};
    main->ScanObject().Execute();
  });
  ResultTree& tree = main->Tree();
  const PNode row = tree.FirstChildOf(tree.FirstNode());
  main->ListView->SelectNode(row);
  main->OnIdle();
  const double protect = Seconds([&] { main->ProtectFolderClick(); });
  main->OnIdle();
  const double lift = Seconds([&] { main->UnprotectClick(); });
  const double options = Seconds([&] {
    app->Forms().OptionsForm->show();
    QCoreApplication::processEvents();
  });
  app->Forms().OptionsForm->hide();
  const bool kept = main->Protection().List().size() == size_t(count);
  const double end = Seconds([&] {
    main->close();
    app.reset();
  });
  SetDesktop(nullptr);
  std::printf("protected %ld kept %s start %.3f s search %.3f s again %.3f s protect %.4f s "
              "lift %.4f s options %.3f s end %.3f s peak_mb %ld settings_mb %.1f\n",
              count, kept ? "yes" : "no", start, search, again, protect, lift, options, end,
              peakMb(),
              double(std::filesystem::file_size(root + "Tavinor.reg")) / (1 << 20));
  std::filesystem::remove_all(root);
  return kept ? 0 : 1;
}
