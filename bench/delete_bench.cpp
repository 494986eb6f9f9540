// Deletes many copies through the main window's own command: makes a folder of N groups
// of two files, searches it, ticks all but the first member of every group and deletes
// the ticked files with the questions answered Yes. Prints the deletion's time and the
// peak memory.
#include "PeakMemory.h"
#include "app/Application.h"
#include "platform/MyShell.h"
#include "windows/f_Main.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Group g: a/<g/1000>/f<g> and b/<g/1000>/f<g>, 16 bytes that tell the groups apart.
void MakeTree(const std::string& root, long groups) {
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const long groups = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string root = argc > 2 ? argv[2] : "/tmp/delete-bench/";
  MakeTree(root, groups);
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
