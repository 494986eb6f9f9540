// SPDX-License-Identifier: GPL-3.0-or-later
// The user's choices in the options dialog, apart from the dialog: commands read them here,
// the settings store reads and writes them, and the dialog shows and edits them.
#pragma once

#include "engine/SearchFilter.h"

#include <QColor>
#include <QString>
#include <string>
#include <vector>

class QPalette;

// A text colour of the result list: the one chosen, and what stands for the default while
// the palette is dark.
struct ListColour {
  QColor Chosen;
  QColor Default;
  // An invalid colour: the palette's text colour.
  QColor OnDark;

  // A colour the user chose is used as it is, even the default's own.
  QColor InUse(const QPalette& palette) const;
};

// Light text on a dark background.
bool IsDarkPalette(const QPalette& palette);

// What a search leaves out, and how it goes about it.
struct SearchOptions {
  // The size fields' range and their units "Byte", "KB", "MB", "GB".
  static constexpr int MaxNumber = 999999;
  static constexpr int MaxUnit = 3;

  bool SkipSmaller = false;
  int SmallerThan = 1;
  int SmallerUnit = 2;
  bool SkipLarger = false;
  int LargerThan = 4;
  int LargerUnit = 3;
  bool SkipEmpty = false;
  bool SkipHidden = false;
  // Folders (ending in '/') and names, byte for byte.
  std::vector<std::string> Excluded;
  std::vector<std::string> Patterns;
  bool GroupFolders = false;
  bool UseEarlierResults = true;

  // The bytes of n units, each 1024 of the one before.
  static int64_t Bytes(int n, int unit);
  SearchFilter Filter() const;
};

// The report's choices.
struct ExportOptions {
  // The summary's items, in the dialog's order.
  static constexpr int SummaryItems = 7;

  QString Title = DefaultTitle();
  bool Protected = true;
  bool W3C = true;
  // Item i ticked: the report's summary lists value i.
  std::vector<bool> Summary = std::vector<bool>(SummaryItems, true);

  // "Tavinor: Suchergebnisse" in the program's language.
  static QString DefaultTitle();
  // "1101111": one character per summary item, "1" ticked.
  QString SummaryText() const;
  // Unticks the items whose character is "0", when the text has one character per item.
  void SetSummary(const QString& text);
};

struct Options {
  // Unreadable files (stored as "Protected"), duplicates, group headers.
  // "Einstellungen dauerhaft speichern": store the settings at the end of a run.
  bool SaveSettings = false;
  // Delete commands move files to the desktop's trash instead of deleting them for good.
  bool UseTrash = false;
  ListColour Denied{QColor(170, 0, 0), QColor(170, 0, 0), QColor(255, 128, 128)};
  ListColour Duplicate{Qt::black, Qt::black, QColor()};
  ListColour Group{QColor(128, 128, 128), QColor(128, 128, 128), QColor(160, 160, 160)};
  ExportOptions Export;
  SearchOptions Search;
};
