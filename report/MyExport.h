// The HTML report: the result tree as an HTML 4.01 document in UTF-16 with byte-order
// mark. The document is built as a list of lines and written in one piece.
#pragma once

#include "app/Forms.h"
#include "engine/MyStructs.h"

#include <QDateTime>
#include <QStringList>
#include <utility>
#include <vector>

class ResultTree;
class TScanObject;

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
QStringList BuildReport(const ResultTree& tree, const TScanObject& scan,
                        const ReportOptions& options, const QDateTime& now);
// The eight lines of one file's row.
void WriteFileRow(QStringList& Lines, const Fi& Record);
// The summary paragraph and table; nothing when no item is ticked.
void WriteSummary(QStringList& Lines, const ReportOptions& options, const TScanObject& scan,
                  const QDateTime& now);
// The four lines of one summary row; label and value are plain text.
void WriteSummaryRow(QStringList& Lines, const QString& Label, const QString& Value);
// "Mittwoch, 27. März 2019 um 14:05:09": day and month names of the default locale.
QString ReportDateText(const QDateTime& when);

// Writes the lines joined by CR LF, in UTF-16LE after a byte-order mark, to a temporary
// file beside FileName that then replaces it: an old report stays whole when writing
// fails. False on failure.
bool WriteReportFile(const QString& FileName, const QStringList& Lines);

// True when the name ends in ".html" or ".htm", in any case, after its last '/'.
bool HasReportExtension(const QString& FileName);

// Builds and writes the report of the main window's tree, reports a failure, and offers
// to show the report.
void ExportReport(TForms& forms, const QString& FileName);
