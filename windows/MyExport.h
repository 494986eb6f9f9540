// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML report: the result tree as an HTML 4.01 document in UTF-16 with byte-order
// mark. The document is built as a list of lines and written in one piece.
#pragma once

#include "engine/MyStructs.h"
#include "windows/Forms.h"

#include <QByteArray>
#include <QDateTime>
#include <QSaveFile>
#include <QStringList>
#include <utility>
#include <vector>

class ResultTree;
class TScanObject;

// Where a report's lines go, one by one: a report of millions of files is never held in
// memory as a whole.
class ReportLines {
public:
  virtual ~ReportLines() = default;
  virtual void Add(const QString& line) = 0;
  ReportLines& operator<<(const QString& line) {
    Add(line);
    return *this;
  }
};

// The lines kept as a list.
class ReportLineList final : public ReportLines {
public:
  void Add(const QString& line) override { Lines << line; }
  QStringList Lines;
};

// The report file: UTF-16LE after a byte-order mark, CR LF between lines and none after the
// last. The lines go to a temporary file beside FileName, which replaces it only on Commit:
// an old report stays whole when writing fails. Only where no temporary file can be made
// in the folder is FileName written in place.
class ReportFile final : public ReportLines {
public:
  explicit ReportFile(const QString& FileName);
  void Add(const QString& line) override;
  // False when the file could not be created or written.
  bool Commit();

private:
  void writeBuffer();

  QSaveFile file_;
  QByteArray buffer_;
  bool first_ = true;
  bool failed_ = false;
};

// What a report takes from the options dialog and the result list, read at the moment
// of the export.
struct ReportOptions {
  QStringList Head;
  QString Title;
  bool Protected = true;
  bool W3C = true;
  // The summary items in list order: label and tick.
  std::vector<std::pair<QString, bool>> Summary;
  // The result list's column titles by column index, whatever order they are shown in.
  QStringList ColumnTitles;
};
ReportOptions ReportOptionsOf(const TForms& forms);

// The whole document, from the tree in its current order.
void BuildReport(ReportLines& Lines, const ResultTree& tree, const TScanObject& scan,
                 const ReportOptions& options, const QDateTime& now);
// The eight lines of one file's row.
void WriteFileRow(ReportLines& Lines, const Fi& Record);
// The summary paragraph and table; nothing when no item is ticked.
void WriteSummary(ReportLines& Lines, const ReportOptions& options, const TScanObject& scan,
                  const QDateTime& now);
// The four lines of one summary row; label and value are plain text.
void WriteSummaryRow(ReportLines& Lines, const QString& Label, const QString& Value);
// "Mittwoch, 27. März 2019 um 14:05:09": day and month names of the default locale.
QString ReportDateText(const QDateTime& when);

// Builds the document into the file; false when it could not be written.
bool WriteReport(const QString& FileName, const ResultTree& tree, const TScanObject& scan,
                 const ReportOptions& options, const QDateTime& now);

// True when the name ends in ".html" or ".htm", in any case, after its last '/'.
bool HasReportExtension(const QString& FileName);

// Builds and writes the report of the main window's tree, reports a failure, and offers
// to show the report.
void ExportReport(TForms& forms, const QString& FileName);
