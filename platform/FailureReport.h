// SPDX-License-Identifier: GPL-3.0-or-later
// What a command on many files could not do: the files, each with why, under a head text,
// and what the command did do. Shown by the desktop (ShellDesktop::ShowFailures).
#pragma once

#include <QString>
#include <vector>

struct FailureReport {
  QString caption;
  QString outcome;  // what was done, e.g. "10 Dateien gelöscht, 20,00 MB frei"
  QString head;     // "Folgende Dateien konnten nicht gelöscht werden:"
  struct Line {
    QString path;    // for the user (DisplayText)
    QString reason;  // for the user; empty where none is known
  };
  std::vector<Line> lines;
  // The lines list their reasons ("path (reason)"); otherwise the paths alone.
  bool reasonsInList = true;

  // The head and the lines as one message box said them.
  QString ListText() const;
  // What the copy button puts on the clipboard: the outcome, the head and the lines.
  QString PlainText() const;
};
