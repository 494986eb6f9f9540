// The options page "Suche": what a search leaves out. Its controls are the settings; the
// search takes the filter they make when it starts.
#pragma once

#include "engine/SearchFilter.h"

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
  explicit SearchFilterPage(QWidget* parent = nullptr);

  SearchFilter Filter() const;
  // The excluded folders and names, byte for byte, in the list's order.
  std::vector<std::string> Excluded() const;
  void SetExcluded(const std::vector<std::string>& entries);
  void AddExcluded(const std::string& entry);
  // One pattern per line; empty lines are no patterns.
  std::vector<std::string> Patterns() const;
  void SetPatterns(const std::vector<std::string>& patterns);
  // The bytes of n units ("Byte", "KB", "MB", "GB", each 1024 of the one before).
  static int64_t Bytes(int n, int unit);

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
  void AddFolderClick();
  void AddNameClick();
  void RemoveClick();
  void UpdateSummary();
  void ClearSearchDataClick();

  QString lastFolder_;
};
