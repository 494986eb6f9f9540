// SPDX-License-Identifier: GPL-3.0-or-later
// The installed desktop applications (freedesktop desktop entries and mimeapps.list):
// which open a file type, which one is the default, and how their Exec lines start them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DesktopApplication {
  QString id;    // desktop file ID: the path below applications/ with '/' turned into '-'
  QString file;  // where the entry was read from
  QString name;  // in the user's language when the entry has it
  QString icon;
  QString exec;  // string escapes already resolved; quoting and field codes left for ExpandExec
  QString workingDir;
  bool terminal = false;
  QStringList mimeTypes;
};

// What an Exec line's field codes stand for when one file is opened.
struct ExecFields {
  QString file;   // %f %F
  QString url;    // %u %U
  QString icon;   // %i, as "--icon" and the icon
  QString name;   // %c
  QString entry;  // %k
};

// Splits an Exec value into the program and its arguments and fills in the field codes;
// each file code yields exactly one argument, whatever the file's name holds. Without a
// file code the file is added at the end, so a careless entry still gets its document.
// Empty when the line has an unclosed quote or names no program.
QStringList ExpandExec(const QString& exec, const ExecFields& fields);

// Resolves a desktop entry's string escapes (\s \n \t \r \\).
QString UnescapeDesktopValue(const QString& value);

// The command that opens file (with its URL) in app: the expanded Exec line, behind the
// terminal emulator for entries that ask for a terminal.
QStringList LaunchCommand(const DesktopApplication& app, const QString& file, const QString& url);

class DesktopApplications {
public:
  // Reads the XDG folders from the environment, with the defaults of the base directory
  // rules for unset variables.
  DesktopApplications();
  // configDirs and dataDirs in falling precedence (the user's own first); desktops are
  // the lower-case names from XDG_CURRENT_DESKTOP.
  DesktopApplications(QStringList configDirs, QStringList dataDirs, QStringList desktops);

  // The applications that open a file of these types, the most specific type first (a
  // type followed by its ancestors); the default comes first, no application twice.
  QList<DesktopApplication> ForTypes(const QStringList& types) const;
  std::optional<DesktopApplication> DefaultFor(const QStringList& types) const;
  // Every installed application, in precedence order.
  const QList<DesktopApplication>& All() const { return apps_; }
  // A MIME type followed by its ancestors (text/x-csrc, text/plain). The catch-all
  // application/octet-stream only when it is the type itself: a hex viewer registered for
  // it must not count as a program for every file.
  static QStringList TypeChain(const QString& mimeType);

private:
  struct Associations {
    QStringList defaults;
    QStringList added;
    QStringList removed;
  };
  void Load();
  void ReadMimeAppsList(const QString& file);
  const DesktopApplication* Find(const QString& id) const;
  QStringList Associated(const QString& type) const;

  QStringList configDirs_;
  QStringList dataDirs_;
  QStringList desktops_;
  QList<DesktopApplication> apps_;  // in precedence order, each ID once
  // Per mimeapps.list file (in precedence order): type → associations.
  QList<QHash<QString, Associations>> lists_;
};
