// SPDX-License-Identifier: GPL-3.0-or-later
// The program's ways into the desktop: file existence, opening documents and folders,
// the program choice, properties, file icons, message boxes and windows made on first
// use. Paths are the file system's own bytes.
#pragma once

#include "platform/DesktopApplications.h"
#include "platform/FailureReport.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class ImageList;
class QWidget;

// Message box flags and answers, as the program's commands use them.
constexpr int MB_OK = 0;
constexpr int MB_YESNO = 4;
constexpr int MB_ICONERROR = 16;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONWARNING = 48;
constexpr int MB_ICONINFORMATION = 64;
constexpr int MB_DEFBUTTON2 = 256;  // No is the default answer
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ShellOpen's answer when the desktop has no program for the file's type.
constexpr int SE_ERR_NOASSOC = 31;
// ShellOpen's answers up to this one are failures; above it the target was opened.
constexpr int ShellOpenFailedAtMost = 32;

// What the shell routines ask of the desktop. The program uses the real desktop; tests
// install their own to answer message boxes and to see what would have been started.
class ShellDesktop {
public:
  virtual ~ShellDesktop() = default;
  // Shows a message box owned by the active window; the pressed button (IDOK, IDYES, IDNO).
  virtual int MessageBox(const QString& text, const QString& caption, int flags);
  // Opens a document or folder with the desktop's default program; false when there is
  // no default program for its type.
  virtual bool OpenDocument(const std::string& path);
  // Opens a web address in the browser.
  virtual bool OpenAddress(const QString& address);
  // Shows a folder in the file manager.
  virtual bool ShowFolder(const std::string& path);
  // Lets the user pick a program for the file and starts it.
  virtual void ChooseProgram(const std::string& path);
  // Shows the file's properties dialog.
  virtual void ShowItemProperties(const std::string& path);
  // Shows what a command could not do, and returns when the user has read it.
  virtual void ShowFailures(const FailureReport& report);
};

// The program's own windows for what a desktop may lack: the choice of a program and a
// properties window. The windows layer provides them at start-up; without them, the
// choice is never offered and no properties are shown.
class OwnShellWindows {
public:
  virtual ~OwnShellWindows() = default;
  struct Choice {
    QStringList command;  // the program and its arguments for the file; empty for none
    QString workingDir;   // where the program wants to start; empty for anywhere
  };
  // Lets the user pick a program for the file: forType are the programs for its type,
  // the default first; all are every installed one.
  virtual Choice ChooseProgram(const std::string& path, const QList<DesktopApplication>& forType,
                               const QList<DesktopApplication>& all) = 0;
  // Shows the file's properties and returns at once.
  virtual void ShowProperties(const std::string& path) = 0;
  // Shows a failure list that fits the screen however long it is; returns once it is read.
  virtual void ShowFailures(const FailureReport& report) = 0;
};
// Installs the program's own windows (nullptr for none).
void SetOwnShellWindows(OwnShellWindows* windows);

// The desktop in use; the program's own when none was installed.
ShellDesktop& Desktop();
// Installs a desktop for tests (nullptr restores the real one).
void SetDesktop(ShellDesktop* desktop);

// True when path names an existing file that is not a folder; a file whose attributes
// may not be read counts when its folder lists it.
bool FileExistsW(const std::string& path);
// FileExistsW's last resort: true when the path's folder lists the name as something
// other than a folder.
bool ListedAsFile(const std::string& path);
// Opens target (a file, a folder, a web address); above ShellOpenFailedAtMost on success,
// SE_ERR_NOASSOC when the desktop has no program for it, 2 when it does not exist, 0 for
// other failures. The desktop's default programs take no argument text, so unlike its
// Windows namesake it has no parameters.
int ShellOpen(const std::string& target);
// Opens a file with its program, or lets the user choose one; reports a missing file.
void OpenFile(const std::string& path);
void OpenWith(const std::string& path);
bool ShowProperties(const std::string& path);
// Index of the path's small icon in the icon list of the program (0 when none is found).
// Files are told apart by the MIME type of their name (and the execute bit when the name
// says nothing), never by their contents; one icon per type, so millions of files share
// a few pictures.
int SystemIconIndex(const std::string& path);
// The picture of a group of folders that are copies: two folders, one behind the other.
int FolderCopiesIconIndex();
// The icon list behind SystemIconIndex.
ImageList& SystemImageList();
// The folder whose icon stands for group headers: the user's home folder.
std::string WindowsDir();
int MsgBox(const QString& text, const QString& caption, int flags);
// The file name of a path as shown: the part after its last '/'.
QString FileNameOf(const std::string& path);
// The file:// address of a path, its bytes percent-encoded so that any name survives.
QString FileUrlOf(const std::string& path);
