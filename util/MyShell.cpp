// Shell routines (placeholder until the desktop integration lands).
#include "util/MyShell.h"

#include "platform/ImageList.h"

#include <QFileIconProvider>
#include <sys/stat.h>

// Message boxes are answered with IDOK without showing anything; the open and show calls below
// report false and the rest do nothing.
int ShellDesktop::MessageBox(const QString&, const QString&, int) { return IDOK; }
bool ShellDesktop::OpenDocument(const std::string&) { return false; }
bool ShellDesktop::OpenAddress(const QString&) { return false; }
bool ShellDesktop::ShowFolder(const std::string&) { return false; }
void ShellDesktop::ChooseProgram(const std::string&) {}
void ShellDesktop::ShowItemProperties(const std::string&) {}

namespace {
// Set by SetDesktop; while null, Desktop hands out its own function-local instance instead.
ShellDesktop* installed = nullptr;
}

// Returns the installed object when one is set, otherwise one static ShellDesktop created on first
// use; MsgBox goes through here, so installing another desktop changes what message boxes return.
ShellDesktop& Desktop() {
  static ShellDesktop real;
  return installed ? *installed : real;
}

// Only the pointer is stored, so the object must outlive its use; passing nullptr goes back to the
// built-in desktop.
void SetDesktop(ShellDesktop* desktop) { installed = desktop; }

// True only when stat succeeds and the path is not a directory; a missing or unreadable path gives
// false.
bool FileExistsW(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int ShellOpen(const std::string&, const QString&) { return SE_ERR_NOASSOC; }
void OpenFile(const std::string&) {}
void OpenWith(const std::string&) {}
bool ShowProperties(const std::string& path) { return FileExistsW(path); }

ImageList& SystemImageList() {
  static ImageList list;
  return list;
}

int SystemIconIndex(const std::string&) { return 0; }
std::string WindowsDir() { return "/"; }
int MsgBox(const QString& text, const QString& caption, int flags) {
  return Desktop().MessageBox(text, caption, flags);
}
// Takes everything after the last slash, or the whole path when there is none: "a/b.txt" gives
// "b.txt", and a trailing slash gives an empty name.
QString FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return QString::fromUtf8(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}
