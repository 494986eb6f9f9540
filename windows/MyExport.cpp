// SPDX-License-Identifier: GPL-3.0-or-later
// HTML report.
#include "windows/MyExport.h"

#include "BuildConfig.h"
#include "engine/MyFunctions.h"
#include "engine/MyScanObject.h"
#include "engine/ResultTree.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/ResultListView.h"
#include "windows/f_Main.h"
#include "windows/Options.h"
#include "windows/f_Options.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QSysInfo>

namespace {
// 1 << 20 is 1,048,576 bytes. Add hands the buffer to the file once it holds at least this much,
// so a report of any size needs about one buffer of memory.
constexpr qsizetype BufferSize = qsizetype(1) << 20;

// An empty row across all six columns, written before each group heading to set the groups apart.
const QString Separator =
    QStringLiteral(R"(<tr><td class="EmptyGroup" colspan="6">&nbsp;</td></tr>)");

// Names come from the file system and may hold markup: they are shown as text.
QString Html(const QString& text) {
  // toHtmlEscaped replaces <, >, & and the double quote with entities, so "a<b&c" becomes
  // "a&lt;b&amp;c".
  return text.toHtmlEscaped();
}

// Adds no escaping of its own: callers pass names through Html first and pass formatted numbers
// and dates as they are.
QString Cell(const QString& text) {
  return QStringLiteral(R"(<td nowrap class="File">)") + text + QStringLiteral("</td>");
}
}  // namespace

ReportOptions ReportOptionsOf(const TForms& forms) {
  const TOptionsForm* o = forms.OptionsForm;
  ReportOptions r;
  for (int i = 0; i < o->HTMLHeader->count(); ++i)
    r.Head << o->HTMLHeader->item(i)->text();
  // chosen.Summary may hold fewer ticks than the dialog has labels. A label without a stored tick
  // counts as unticked, so 7 labels and 5 ticks leave the last two off.
  const ExportOptions& chosen = forms.Settings->Export;
  r.Title = chosen.Title;
  r.Protected = chosen.Protected;
  r.W3C = chosen.W3C;
  // The labels are the dialog's, in the program's language.
  for (int i = 0; i < o->ExportSummary->count(); ++i)
    r.Summary.emplace_back(o->ExportSummary->item(i)->text(),
                           size_t(i) < chosen.Summary.size() && chosen.Summary[size_t(i)]);
  const QAbstractItemModel* columns = forms.MainForm->ListView->model();
  for (int c = 0; c < columns->columnCount(); ++c)
    r.ColumnTitles << columns->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return r;
}

// A file that cannot be opened is only recorded in failed_: Add still fills and empties the
// buffer, and Commit then returns false.
ReportFile::ReportFile(const QString& FileName) : file_(FileName) {
  // A folder the user may not write to can still hold a report the user may overwrite:
  // then, and only then, the report is written in place.
  file_.setDirectWriteFallback(true);
  // Written in large pieces of our own: no second buffer in between.
  failed_ = !file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  buffer_.reserve(BufferSize + 4096);
  // FF FE is the UTF-16LE byte-order mark; it goes into the buffer before any line, so it becomes
  // the file's first two bytes.
  buffer_.append("\xFF\xFE", 2);
}

void ReportFile::Add(const QString& line) {
  // Lines "a" and "b" give the bytes FF FE 61 00 0D 00 0A 00 62 00: CR and LF each take two bytes,
  // low byte first.
  if (!first_)
    buffer_.append("\r\0\n\0", 4);
  first_ = false;
  // On a little-endian machine the QString's UTF-16 units are already in file order and are copied
  // as one block of size()*2 bytes. Elsewhere each unit is split by hand, low byte first.
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    buffer_.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
  } else {
    for (const QChar c : line)
      buffer_.append(static_cast<char>(c.unicode() & 0xFF))
          .append(static_cast<char>(c.unicode() >> 8));
  }
  if (buffer_.size() >= BufferSize)
    writeBuffer();
}

// A short write counts as a failure, and after one nothing more is written. The buffer is emptied
// either way, so memory stays bounded while the rest of the report is still built.
void ReportFile::writeBuffer() {
  if (!failed_ && file_.write(buffer_) != buffer_.size())
    failed_ = true;
  buffer_.resize(0);  // keeps the room for the next piece
}

// The last partial buffer is written first. After any failure cancelWriting abandons the save and
// commit is never called; otherwise commit's own result is returned.
bool ReportFile::Commit() {
  writeBuffer();
  if (failed_) {
    file_.cancelWriting();
    return false;
  }
  return file_.commit();
}

// Streams in document order: head lines, the optional title, the header row, one block per node in
// the tree's walk order, then the summary, the badge and the closing tags.
void BuildReport(ReportLines& lines, const ResultTree& tree, const TScanObject& scan,
                 const ReportOptions& options, const QDateTime& now) {
  for (const QString& line : options.Head)
    lines << line;
  if (!options.Title.isEmpty())
    // The user's own text, written as typed: it may hold markup or entities (&copy;).
    lines << QStringLiteral(R"(<h2 style="font-size:24px;">)") + options.Title +
                 QStringLiteral("</h2>");
  lines << QStringLiteral(R"(<table border="0" cellpadding="0" cellspacing="0" class="tb">)")
        << QStringLiteral("<tr>");
  for (const QString& title : options.ColumnTitles)
    lines << QStringLiteral(R"(<td class="FileHeader">)") + Html(title) + QStringLiteral(":</td>");
  lines << QStringLiteral("</tr>");
  // fi is fetched for every node but dereferenced only for kinds that carry a file record. Node
  // kinds without a case add nothing.
  tree.ForEachNode([&](PNode node) {
    const Fi* fi = tree.NodeData(node);
    switch (tree.GetNodeKind(node)) {
    case nkGroup:
      lines << Separator
            << QStringLiteral(R"(<tr><td class="FileGroup" colspan="6">)") +
                   Html(QCoreApplication::translate("MyExport", "Dateien: ")) +
                   FormatCount(tree.ChildCount(node)) + QStringLiteral("</td></tr>");
      break;
    case nkDeniedGroup:
      // The stored name stays German (result files keep it); the report shows it as the
      // result list does.
      if (options.Protected)
        lines << Separator
              << QStringLiteral(R"(<tr><td class="ProtectedGroup" colspan="6">)") +
                     Html(QCoreApplication::translate("TResultListView", "Zugriff verweigert.")) +
                     QStringLiteral("</td></tr>");
      break;
    case nkDenied:
      if (options.Protected)
        WriteFileRow(lines, *fi);
      break;
    case nkDuplicate:
      WriteFileRow(lines, *fi);
      break;
    case nkFolderGroup:
      lines << Separator
            << QStringLiteral(R"(<tr><td class="FileGroup" colspan="6">)") +
                   Html(QCoreApplication::translate("MyExport", "Gleiche Verzeichnisse: ")) +
                   FormatCount(tree.ChildCount(node)) + QStringLiteral("</td></tr>");
      break;
    // A folder copy fills the same six cells as a file row. The third cell holds the folder's file
    // count where a file has its extension, and the fourth, where a file has its creation date,
    // stays empty.
    case nkFolderCopy:
      lines << QStringLiteral("<tr>") << Cell(Html(DisplayText(fi->Name.view())))
            << Cell(FormatSize(fi->Size))
            << Cell(Html(FilesText(scan.Folders().FilesIn(scan.FolderOfRow(node)))))
            << Cell(QString()) << Cell(FormatStamp(fi->Modified))
            << Cell(Html(DisplayText(fi->Dir.view()))) << QStringLiteral("</tr>");
      break;
    default:
      break;
    }
  });
  lines << QStringLiteral("</table>");
  WriteSummary(lines, options, scan, now);
  if (options.W3C)
    lines << QStringLiteral(R"(<p><img src=")") + Html(QStringLiteral(TAVINOR_W3C_BADGE)) +
                 QStringLiteral(R"(" alt="Valid HTML 4.01 Transitional"></p>)");
  lines << QStringLiteral("</body></html>");
}

// Cells come in the order name, size, extension, created, modified, folder; only the texts taken
// from file-system names are escaped.
void WriteFileRow(ReportLines& Lines, const Fi& Record) {
  Lines << QStringLiteral("<tr>") << Cell(Html(DisplayText(Record.Name.view())))
        << Cell(FormatSize(Record.Size)) << Cell(Html(DisplayText(Record.Ext())))
        << Cell(FormatStamp(Record.Created)) << Cell(FormatStamp(Record.Modified))
        << Cell(Html(DisplayText(Record.Dir.view()))) << QStringLiteral("</tr>");
}

void WriteSummary(ReportLines& Lines, const ReportOptions& options, const TScanObject& scan,
                  const QDateTime& now) {
  const bool any = std::any_of(options.Summary.begin(), options.Summary.end(),
                               [](const auto& item) { return item.second; });
  if (!any)
    return;
  // Values are matched to options.Summary by position: the i-th label gets values[i], so the
  // dialog's list must keep this order.
  const QString values[] = {
      FormatSize(scan.SumSizes(nkDuplicate)),
      FormatDuration(static_cast<int32_t>(scan.ElapsedSeconds)),
      FormatCount(scan.CountNodes(nkDuplicate)),
      FormatCount(scan.ComparedCount),
      ReportDateText(now),
      FormatCount(scan.FilesFound),
      QStringLiteral("Tavinor " TAVINOR_VERSION),
  };
  Lines
      << QStringLiteral(R"(<p style="font-size:18px;"><br><b>)") +
             Html(QCoreApplication::translate("MyExport", "Zusammenfassung")) +
             QStringLiteral("</b></p>")
      << QStringLiteral(
             R"(<table border="0" cellpadding="0" cellspacing="0" class="tb" style="width:450px;">)");
  // The loop stops at the shorter of the two lists: with nine labels, only the first seven can
  // appear.
  for (size_t i = 0; i < options.Summary.size() && i < std::size(values); ++i) {
    if (options.Summary[i].second)
      WriteSummaryRow(Lines, options.Summary[i].first, values[i]);
  }
  Lines << QStringLiteral("</table>");
}

void WriteSummaryRow(ReportLines& Lines, const QString& Label, const QString& Value) {
  Lines << QStringLiteral("<tr>")
        << QStringLiteral("<td nowrap><b>") + Html(Label) + QStringLiteral(":</b></td>")
        << QStringLiteral("<td nowrap>") + Html(Value) + QStringLiteral("</td>")
        << QStringLiteral("</tr>");
}

// Hours, minutes, seconds and the day are zero-padded to two digits, so 9:05:03 becomes "09:05:03"
// when the separator is a colon. Day and month names come from the default QLocale at the moment
// of the call.
QString ReportDateText(const QDateTime& when) {
  const QLocale locale;
  const QDate d = when.date();
  const QTime t = when.time();
  const QString sep = TimeSeparator();
  const QString time = QString::asprintf("%02d", t.hour()) + sep +
                       QString::asprintf("%02d", t.minute()) + sep +
                       QString::asprintf("%02d", t.second());
  // Each language orders the parts its own way: %1 weekday, %2 day of the month (two
  // digits), %3 month, %4 year, %5 time.
  return QCoreApplication::translate("MyExport", "%1, %2. %3 %4 um %5")
      .arg(locale.dayName(d.dayOfWeek(), QLocale::LongFormat), QString::asprintf("%02d", d.day()),
           locale.monthName(d.month(), QLocale::LongFormat), QString::number(d.year()), time);
}

// BuildReport writes straight into the ReportFile, whose buffer is flushed as it fills; the result
// depends only on what Commit returns.
bool WriteReport(const QString& FileName, const ResultTree& tree, const TScanObject& scan,
                 const ReportOptions& options, const QDateTime& now) {
  ReportFile file(FileName);
  BuildReport(file, tree, scan, options, now);
  return file.Commit();
}

bool HasReportExtension(const QString& FileName) {
  const qsizetype point = FileName.lastIndexOf(u'.');
  // A '/' after the last point means the point belongs to a folder's name. "a.html/report" and
  // "report." both give false, and "Report.HTM" gives true.
  if (point < 0 || FileName.indexOf(u'/', point) >= 0)
    return false;
  const QString ext = FileName.mid(point);
  return ext.compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0 ||
         ext.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0;
}

void ExportReport(TForms& forms, const QString& FileName) {
  TMainForm& main = *forms.MainForm;
  // A report of a million files takes seconds; the pointer shows that work goes on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool written = WriteReport(FileName, main.Tree(), main.ScanObject(), ReportOptionsOf(forms),
                                   QDateTime::currentDateTime());
  QGuiApplication::restoreOverrideCursor();
  // Only the part after the last '/' is named; a name without '/' is shown whole, since
  // lastIndexOf then gives -1 and mid starts at 0.
  if (!written) {
    MsgBox(QCoreApplication::translate("MyExport", "\"%1\" konnte nicht exportiert werden.")
               .arg(FileName.mid(FileName.lastIndexOf(u'/') + 1)),
           QCoreApplication::translate("MyExport", "Exportieren"), MB_OK | MB_ICONERROR);
    return;
  }
  if (MsgBox(QCoreApplication::translate("MyExport",
                                         "Soll die exportierte Datei nun angezeigt werden?"),
             QCoreApplication::translate("MyExport", "Exportieren"),
             MB_YESNO | MB_ICONQUESTION) == IDYES)
    OpenFile(QFile::encodeName(FileName).toStdString());
}
