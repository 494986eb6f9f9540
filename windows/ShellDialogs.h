// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own "Öffnen mit" and "Eigenschaften" windows, for desktops whose file
// manager offers neither.
#pragma once

#include "platform/DesktopApplications.h"
#include "platform/MyShell.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <string>

class QCheckBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QListWidget;

// Lists the programs for a file's type and lets the user pick one of them or any
// executable; the caller starts Command().
class OpenWithDialog : public QDialog {
  Q_OBJECT
public:
  // forType: the programs for the file's type, the default first; all: every installed one.
  OpenWithDialog(const std::string& path, QList<DesktopApplication> forType,
                 QList<DesktopApplication> all, QWidget* parent = nullptr);
  // The chosen program and its arguments for the file; empty when none is chosen.
  QStringList Command() const;
  // The folder the chosen program wants to start in, empty for any.
  QString WorkingDir() const;
  // Adds an executable chosen outside the list and selects it.
  void AddProgram(const QString& executable);

private:
  void Fill();
  void ChooseOtherProgram();
  const DesktopApplication* Selected() const;

  std::string path_;
  QList<DesktopApplication> forType_;
  QList<DesktopApplication> all_;
  QList<DesktopApplication> own_;    // picked with "Anderes Programm..."
  QList<DesktopApplication> shown_;  // what the list rows stand for, row by row
  QListWidget* list_ = nullptr;
  QCheckBox* showAll_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// A file's name, folder, type, size, times, owner and permissions.
class PropertiesDialog : public QDialog {
  Q_OBJECT
public:
  explicit PropertiesDialog(const std::string& path, QWidget* parent = nullptr);
  // The text shown beside a label ("Größe", "Berechtigungen", ...); empty for none.
  QString Field(const QString& label) const;

private:
  void AddField(const QString& label, const QString& text);
  QFormLayout* form_ = nullptr;
  QHash<QString, QLabel*> fields_;
};

// "rwxr-x---" for the permission bits of a mode, with s/S and t/T for the special bits.
QString PermissionText(unsigned mode);

// The two windows above, and the failure list, as the shell routines' own windows: the
// choice and the failure list wait for the user, the properties window does not.
class ShellDialogs : public OwnShellWindows {
public:
  Choice ChooseProgram(const std::string& path, const QList<DesktopApplication>& forType,
                       const QList<DesktopApplication>& all) override;
  void ShowProperties(const std::string& path) override;
  void ShowFailures(const FailureReport& report) override;
};
