// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop for tests: records what the program asks of it and answers message boxes.
#pragma once

#include "platform/MyShell.h"

#include <QString>
#include <string>
#include <vector>

// Records what the shell routines ask of the desktop instead of asking a real one.
class FakeDesktop : public ShellDesktop {
public:
  struct Box {
    QString text;
    QString caption;
    int flags;
  };
  int MessageBox(const QString& text, const QString& caption, int flags) override {
    boxes.push_back({text, caption, flags});
    return realMessageBoxes ? ShellDesktop::MessageBox(text, caption, flags) : answer;
  }
  bool OpenDocument(const std::string& path) override {
    documents.push_back(path);
    return hasProgram;
  }
  bool OpenAddress(const QString& address) override {
    addresses.push_back(address);
    return browser;
  }
  bool ShowFolder(const std::string& path) override {
    folders.push_back(path);
    return true;
  }
  void ChooseProgram(const std::string& path) override { chosen.push_back(path); }
  void ShowItemProperties(const std::string& path) override { properties.push_back(path); }
  // Seen as the message box of the list: its head and lines.
  void ShowFailures(const FailureReport& report) override {
    failures.push_back(report);
    boxes.push_back({report.ListText(), report.caption, MB_ICONERROR});
    if (realMessageBoxes)
      ShellDesktop::ShowFailures(report);
  }

  bool Untouched() const {
    return boxes.empty() && documents.empty() && addresses.empty() && folders.empty() &&
           chosen.empty() && properties.empty();
  }

  int answer = IDOK;
  // Shows the real message boxes, for a test that answers them with real input.
  bool realMessageBoxes = false;
  bool hasProgram = true;
  bool browser = true;  // a browser takes web addresses
  std::vector<Box> boxes;
  std::vector<std::string> documents;
  std::vector<QString> addresses;
  std::vector<std::string> folders;
  std::vector<std::string> chosen;
  std::vector<std::string> properties;
  std::vector<FailureReport> failures;
};
