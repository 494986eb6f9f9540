// SPDX-License-Identifier: GPL-3.0-or-later
// The options page "Suche": what a search leaves out. It shows a record of search options
// and keeps it up to date with every change the user makes.
#pragma once

#include "windows/Options.h"

#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class SearchFilterPage : public QWidget {
  Q_OBJECT
public:
  // options: shown now, and changed with every edit until the page goes.
  explicit SearchFilterPage(SearchOptions& options, QWidget* parent = nullptr);

  // Shows the record again, after it was changed elsewhere.
  void Show();
  void AddExcluded(const std::string& entry);

  QCheckBox* SkipSmaller;
  QSpinBox* SmallerThan;
  QComboBox* SmallerUnit;
  QCheckBox* SkipLarger;
  QSpinBox* LargerThan;
  QComboBox* LargerUnit;
  QCheckBox* SkipEmpty;
  QCheckBox* SkipHidden;
  QListWidget* ExcludedFolders;
  QPushButton* AddExcludedFolder;
  QPushButton* AddExcludedName;
  QPushButton* RemoveExcluded;
  QPlainTextEdit* FilePatterns;
  // One line of what is left out, empty while nothing is; where the sizes leave out every
  // file, it says so instead.
  QLabel* Summary;
  // A search lists folders whose whole contents are copies above the file groups.
  QCheckBox* GroupFolders;
  // A search takes over what earlier searches proved of files unchanged since.
  QCheckBox* UseEarlierResults;
  QPushButton* ClearSearchData;

signals:
  // The summary line changed: another filter is set.
  void SummaryChanged();

private:
  // What the controls show, read back into the record.
  void Edited();
  // The excluded folders and names, byte for byte, in the list's order.
  std::vector<std::string> Excluded() const;
  // One pattern per line; empty lines are no patterns.
  std::vector<std::string> Patterns() const;
  void AddFolderClick();
  void AddNameClick();
  void RemoveClick();
  void UpdateSummary();
  void ClearSearchDataClick();

  SearchOptions& options_;
  // Set while the record is shown, when the controls' changes are no edits.
  bool showing_ = false;
  QString lastFolder_;
};
