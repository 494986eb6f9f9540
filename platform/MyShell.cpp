// SPDX-License-Identifier: GPL-3.0-or-later
// Shell routines on a freedesktop desktop: the file manager over D-Bus, the desktop's
// default programs, and the program's own windows where the desktop has none.
#include "platform/MyShell.h"

#include "engine/FileIdentity.h"
#include "engine/MyStructs.h"
#include "platform/DesktopApplications.h"
#include "platform/ImageList.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace {

constexpr int ShellSuccess = ShellOpenFailedAtMost + 10;
constexpr int ShellFileNotFound = 2;

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

ShellDesktop* installed = nullptr;

QString DecodedPath(const std::string& path) {
  return QFile::decodeName(path.c_str());
}

QUrl FileUrl(const std::string& path) {
  return QUrl::fromEncoded(FileUrlOf(path).toLatin1());
}

bool FileManagerAvailable(const QDBusConnection& bus) {
  if (!bus.isConnected() || !bus.interface())
    return false;
  if (bus.interface()->isServiceRegistered(FileManagerService).value())
    return true;
  // File managers are usually started by the bus on the first call.
  const QDBusReply<QStringList> names = bus.interface()->activatableServiceNames();
  return names.isValid() && names.value().contains(FileManagerService);
}

// Calls a FileManager1 method without waiting for the file manager to start; fallback
// runs when the call fails. False when there is no file manager to ask.
bool CallFileManager(const QString& method, const std::string& path,
                     std::function<void()> fallback) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!FileManagerAvailable(bus))
    return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      FileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), FileManagerService,
      method);
  call << QStringList{FileUrlOf(path)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                   [fallback = std::move(fallback)](QDBusPendingCallWatcher* done) {
                     if (done->isError())
                       fallback();
                     done->deleteLater();
                   });
  return true;
}

OwnShellWindows* ownWindows = nullptr;

void ShowOwnProperties(const std::string& path) {
  if (ownWindows)
    ownWindows->ShowProperties(path);
}

QStringList TypeChainOf(const std::string& path) {
  return DesktopApplications::TypeChain(QMimeDatabase().mimeTypeForFile(DecodedPath(path)).name());
}

// "https:", "mailto:": a scheme of at least two characters, so that a drive-letter-like
// "c:" stays a file name.
bool HasScheme(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(uchar(target[0])))
    return false;
  for (size_t i = 1; i < colon; ++i)
    if (!std::isalnum(uchar(target[i])) && target[i] != '+' && target[i] != '-' && target[i] != '.')
      return false;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One icon per MIME type (and one for folders), added to SystemImageList on first use.
class IconCache {
public:
  int IndexOf(const std::string& path) {
    const QString name = DecodedPath(path);
    struct stat st {};
    const bool known = ::stat(path.c_str(), &st) == 0;
    const bool folder = known && S_ISDIR(st.st_mode);
    QMimeType type;
    QString key = QStringLiteral("inode/directory");
    if (!folder) {
      // By name only: reading contents would cost a disk access per row shown.
      type = mimes_.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
      // A program has no extension to tell it by, but its mode does.
      if (type.isDefault() && known && S_ISREG(st.st_mode) && (st.st_mode & 0111))
        type = mimes_.mimeTypeForName(QStringLiteral("application/x-executable"));
      key = type.name();
    }
    const auto cached = indices_.constFind(key);
    if (cached != indices_.cend())
      return *cached;
    QIcon icon;
    if (folder) {
      icon = provider_.icon(QAbstractFileIconProvider::Folder);
    } else {
      icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
      if (icon.isNull())
        icon = provider_.icon(QFileInfo(name));
      if (icon.isNull())  // without an icon theme: the style's plain file
        icon = provider_.icon(QAbstractFileIconProvider::File);
    }
    const QPixmap picture = icon.isNull() ? QPixmap() : icon.pixmap(16, 16);
    const int index = picture.isNull() ? 0 : SystemImageList().Add(picture);
    indices_.insert(key, index);
    return index;
  }

private:
  QMimeDatabase mimes_;
  QFileIconProvider provider_;
  QHash<QString, int> indices_;
};

}  // namespace

int ShellDesktop::MessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box(QApplication::activeWindow());
  // Above the progress window, which stays on top: hidden under it, the box would block
  // the program out of sight.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowTitle(caption);
  box.setText(text);
  // Paths and addresses in a message can be copied.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  switch (flags & 0xF0) {
  case MB_ICONERROR:
    box.setIcon(QMessageBox::Critical);
    break;
  case MB_ICONQUESTION:
    box.setIcon(QMessageBox::Question);
    break;
  case MB_ICONWARNING:
    box.setIcon(QMessageBox::Warning);
    break;
  case MB_ICONINFORMATION:
    box.setIcon(QMessageBox::Information);
    break;
  default:
    break;
  }
  if ((flags & 0x0F) == MB_YESNO) {
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("MyShell", "Ja"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("MyShell", "Nein"), QMessageBox::NoRole);
    box.setDefaultButton(flags & MB_DEFBUTTON2 ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? IDYES : IDNO;
  }
  QPushButton* ok =
      box.addButton(QCoreApplication::translate("MyShell", "OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return IDOK;
}

bool ShellDesktop::OpenDocument(const std::string& path) {
  const std::optional<DesktopApplication> program =
      DesktopApplications().DefaultFor(TypeChainOf(path));
  if (!program)
    return false;
  // The desktop's own opener knows sandboxes and portals; starting the default program
  // ourselves is for systems without one. A failure after that passes silently, as a
  // failed start does on the other platforms.
  if (!QDesktopServices::openUrl(FileUrl(path)))
    StartProgram(LaunchCommand(*program, PathText(path), FileUrlOf(path)), program->workingDir);
  return true;
}

bool ShellDesktop::OpenAddress(const QString& address) {
  // Through the desktop entry that handles the address's scheme, as xdg-open would, but
  // so that a desktop without a browser is noticed instead of failing out of sight.
  const QString scheme = QUrl(address).scheme();
  const DesktopApplications apps;
  for (const DesktopApplication& app :
       apps.ForTypes({QStringLiteral("x-scheme-handler/") + scheme})) {
    const QStringList command = LaunchCommand(app, address, address);
    if (!command.isEmpty() && StartProgram(command, app.workingDir))
      return true;
  }
  // The browser the user names outside the desktop entries (the first of a list).
  const QString browser = qEnvironmentVariable("BROWSER").section(u':', 0, 0);
  return !browser.isEmpty() && StartProgram({browser, address});
}

bool ShellDesktop::ShowFolder(const std::string& path) {
  const QUrl url = FileUrl(path);
  if (CallFileManager(QStringLiteral("ShowFolders"), path,
                      [url] { QDesktopServices::openUrl(url); }))
    return true;
  return QDesktopServices::openUrl(url);
}

void ShellDesktop::ChooseProgram(const std::string& path) {
  if (!ownWindows)
    return;
  const DesktopApplications apps;
  const OwnShellWindows::Choice choice =
      ownWindows->ChooseProgram(path, apps.ForTypes(TypeChainOf(path)), apps.All());
  if (choice.command.isEmpty())
    return;
  if (!StartProgram(choice.command, choice.workingDir))
    MsgBox(
        QCoreApplication::translate("MyShell", "Das Programm \"%1\" konnte nicht gestartet werden.")
            .arg(choice.command.value(0)),
        QCoreApplication::translate("MyShell", "Öffnen mit"), MB_ICONERROR);
}

void ShellDesktop::ShowItemProperties(const std::string& path) {
  if (!CallFileManager(QStringLiteral("ShowItemProperties"), path,
                       [path] { ShowOwnProperties(path); }))
    ShowOwnProperties(path);
}

void ShellDesktop::ShowFailures(const FailureReport& report) {
  if (ownWindows)
    ownWindows->ShowFailures(report);
  else
    MessageBox(report.ListText(), report.caption, MB_ICONERROR);
}

void SetOwnShellWindows(OwnShellWindows* windows) {
  ownWindows = windows;
}

ShellDesktop& Desktop() {
  static ShellDesktop real;
  return installed ? *installed : real;
}

void SetDesktop(ShellDesktop* desktop) {
  installed = desktop;
}

bool FileExistsW(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR)
    return false;
  if (errno == ENAMETOOLONG) {
    // Too long for the kernel in one piece: the folder is reached step by step.
    const size_t slash = path.rfind('/');
    const Descriptor folder(OpenFolderNoLinks(path.substr(0, slash + 1)));
    const std::string name = path.substr(slash + 1);
    return folder.Get() >= 0 && ::fstatat(folder.Get(), name.c_str(), &st, 0) == 0 &&
           !S_ISDIR(st.st_mode);
  }
  // Denied access to the attributes does not mean the file is gone: ask for the entry
  // itself, then the folder.
  if (::lstat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode);
  return ListedAsFile(path);
}

bool ListedAsFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return false;
  bool file = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (name != entry->d_name)
      continue;
    file = entry->d_type != DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat own {};
      file = ::fstatat(::dirfd(dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0 ||
             !S_ISDIR(own.st_mode);
    }
    break;
  }
  ::closedir(dir);
  return file;
}

int ShellOpen(const std::string& target) {
  if (IsDirectory(target))
    return Desktop().ShowFolder(target) ? ShellSuccess : 0;
  if (FileExistsW(target))
    return Desktop().OpenDocument(target) ? ShellSuccess : SE_ERR_NOASSOC;
  if (HasScheme(target))
    return Desktop().OpenAddress(QString::fromStdString(target)) ? ShellSuccess : 0;
  return ShellFileNotFound;
}

void OpenFile(const std::string& path) {
  if (!FileExistsW(path)) {
    MsgBox(QCoreApplication::translate("MyShell", "Die Datei \"%1\" konnte nicht gefunden werden.")
               .arg(FileNameOf(path)),
           QCoreApplication::translate("MyShell", "Explorer"), MB_ICONERROR);
    return;
  }
  if (ShellOpen(path) == SE_ERR_NOASSOC)
    OpenWith(path);
}

void OpenWith(const std::string& path) {
  Desktop().ChooseProgram(path);
}

bool ShowProperties(const std::string& path) {
  if (!FileExistsW(path))
    return false;
  Desktop().ShowItemProperties(path);
  return true;
}

ImageList& SystemImageList() {
  static ImageList list = [] {
    ImageList icons(16, 16);
    icons.Add(QPixmap());  // index 0: no icon
    return icons;
  }();
  return list;
}

int SystemIconIndex(const std::string& path) {
  static IconCache cache;
  return cache.IndexOf(path);
}

int FolderCopiesIconIndex() {
  static const int index = [] {
    const QPixmap folder = QFileIconProvider().icon(QAbstractFileIconProvider::Folder).pixmap(12, 12);
    if (folder.isNull())
      return 0;
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(4, 0, folder);
    painter.drawPixmap(0, 4, folder);
    painter.end();
    return SystemImageList().Add(picture);
  }();
  return index;
}

std::string WindowsDir() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
    return user->pw_dir;
  return "/";
}

int MsgBox(const QString& text, const QString& caption, int flags) {
  return Desktop().MessageBox(text, caption, flags);
}

QString FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return DisplayText(slash == std::string::npos ? path : std::string_view(path).substr(slash + 1));
}

QString FileUrlOf(const std::string& path) {
  QByteArray absolute = QByteArray::fromStdString(path);
  if (!absolute.startsWith('/'))
    absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
  return QStringLiteral("file://") + QString::fromLatin1(absolute.toPercentEncoding("/"));
}
