// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML report: its lines for the options that change it, the file's bytes, the
// export command's dialog and messages.
#include "../support/ModalAnswer.h"
#include "ReportFixture.h"
#include "windows/HTMLHeader.h"
#include "windows/MyExport.h"
#include "windows/f_Options.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <csignal>

namespace {

// Builds the report for one duplicate group of two 1536-byte files and one unreadable group, then
// checks every line after the 67-line head. The numbers follow from the inputs: 1536 bytes show as
// "1,50 KB", two of them occupy 3072 bytes, which is "3,00 KB", and 3725 seconds are 1 h 2 min 5
// s, so "01:02:05".
TEST_F(Report, ASmallReportLineByLine) {
  Group({"a&b.txt", "kopie.txt"}, 1536);
  DeniedGroup({"privat.doc"});
  scan->ElapsedSeconds = 3725;
  scan->ComparedCount = 1234;
  scan->FilesFound = 98765;
  options()->ExportW3C->setChecked(false);
  // The German locale is set only around the build, so "1.234" and "1,50 KB" use its separators;
  // restoring the system locale keeps later tests independent of this one.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QStringList lines = Build();
  QLocale::setDefault(QLocale::system());
  // Guards the slices below: mid(0, 67) must really cover the whole designed head.
  ASSERT_GE(lines.size(), 67);
  EXPECT_EQ(lines.mid(0, 67), DesignedHTMLHeader());
  // Each file row is eight lines: the opening tr, six cells in the header's column order, the
  // closing tr. Both dates come from the fixture's fixed Created and Modified values.
  auto row = [](QString name, QString size, QString ext, QString dir) {
    const QString td = QStringLiteral(R"(<td nowrap class="File">)");
    return QStringList{"<tr>",
                       td + name + "</td>",
                       td + size + "</td>",
                       td + ext + "</td>",
                       td + "27.03.2019, 12:00:00</td>",
                       td + "27.03.2019, 18:00:00</td>",
                       td + dir + "</td>",
                       "</tr>"};
  };
  // A spacer row with class EmptyGroup comes before each group's header row, and the header row
  // counts the group's files.
  QStringList expected = {
      R"(<h2 style="font-size:24px;">Tavinor: Suchergebnisse</h2>)",
      R"(<table border="0" cellpadding="0" cellspacing="0" class="tb">)",
      "<tr>",
      R"(<td class="FileHeader">Name:</td>)",
      R"(<td class="FileHeader">Größe:</td>)",
      R"(<td class="FileHeader">Typ:</td>)",
      R"(<td class="FileHeader">Erstellt:</td>)",
      R"(<td class="FileHeader">Geändert:</td>)",
      R"(<td class="FileHeader">Verzeichnis:</td>)",
      "</tr>",
      R"(<tr><td class="EmptyGroup" colspan="6">&nbsp;</td></tr>)",
      R"(<tr><td class="FileGroup" colspan="6">Dateien: 2</td></tr>)",
  };
  // The file name's ampersand is escaped, while the unreadable group's header text is written as
  // stored; the unreadable file, whose size the fixture sets to -1, gets an empty size cell.
  expected
      << row("a&amp;b.txt", "1,50 KB", ".txt", "/daten/")
      << row("kopie.txt", "1,50 KB", ".txt", "/daten/")
      << R"(<tr><td class="EmptyGroup" colspan="6">&nbsp;</td></tr>)"
      << R"(<tr><td class="ProtectedGroup" colspan="6">Zugriff verweigert.</td></tr>)"
      << row("privat.doc", "", ".doc", "/geheim/") << "</table>"
      << R"(<p style="font-size:18px;"><br><b>Zusammenfassung</b></p>)"
      << R"(<table border="0" cellpadding="0" cellspacing="0" class="tb" style="width:450px;">)";
  // The date is the fixture's fixed now, so it can be spelled out; the duplicates count is the two
  // files of the only duplicate group.
  const std::pair<const char*, const char*> summary[] = {
      {"Belegter Speicherplatz", "3,00 KB"},
      {"Dauer", "01:02:05"},
      {"Duplikate", "2"},
      {"Durchsuchte Dateien", "1.234"},
      {"Erstellt am", "Mittwoch, 27. März 2019 um 14:05:09"},
      {"Gefundene Dateien", "98.765"},
      {"Version", "Tavinor 1.2.3.0"}};
  for (const auto& [label, value] : summary)
    expected << "<tr>" << QStringLiteral("<td nowrap><b>%1:</b></td>").arg(QString::fromUtf8(label))
             << QStringLiteral("<td nowrap>%1</td>").arg(QString::fromUtf8(value)) << "</tr>";
  // The badge is off, so the summary table is followed directly by the end of the page.
  expected << "</table>"
           << "</body></html>";
  EXPECT_EQ(lines.mid(67), expected);
}

// An empty title writes no heading at all, and any other title is copied as typed, unlike file
// names, which are escaped.
TEST_F(Report, TitleLine) {
  Group({"x", "y"}, 1);
  const std::pair<QString, QStringList> cases[] = {
      {"", {}},
      // The user's own text, as typed: markup and entities included.
      {"A & B", {R"(<h2 style="font-size:24px;">A & B</h2>)"}},
      {"&copy; <i>ich</i>", {R"(<h2 style="font-size:24px;">&copy; <i>ich</i></h2>)"}},
      {"Über \"alles\"", {R"(<h2 style="font-size:24px;">Über "alles"</h2>)"}},
  };
  for (const auto& [title, line] : cases) {
    options()->ExportTitle->setText(title);
    const QStringList body = Body();
    // Counts the heading lines, so the empty title must give none and every other exactly one.
    EXPECT_EQ(body.filter("<h2").size(), line.size()) << title.toStdString();
    if (!line.isEmpty())
      EXPECT_EQ(body.first(), line.first());
    else
      EXPECT_TRUE(body.first().startsWith("<table")) << body.first().toStdString();
  }
}

// With both groups there are two spacer rows; unticking ExportProtected drops the unreadable group
// together with its spacer, its header and its file. Body rebuilds the report on each call, so the
// option takes effect.
TEST_F(Report, UnreadableFilesOnlyWhileTicked) {
  Group({"x", "y"}, 1);
  DeniedGroup({"geheim.txt"});
  EXPECT_EQ(Body().filter("EmptyGroup").size(), 2);
  EXPECT_EQ(Body().filter("geheim.txt").size(), 1);
  options()->ExportProtected->setChecked(false);
  const QStringList body = Body();
  EXPECT_EQ(body.filter("EmptyGroup").size(), 1);
  EXPECT_TRUE(body.filter("ProtectedGroup").isEmpty());
  EXPECT_TRUE(body.filter("geheim.txt").isEmpty());
}

TEST_F(Report, SummaryFollowsTheTicksAndTheBadgeItsBox) {
  Group({"x", "y"}, 1);
  // After this command no summary heading is written and the result table stays the only table,
  // while the badge still appears because ExportW3C is still ticked.
  options()->PMarkNon->trigger();
  QStringList body = Body();
  EXPECT_TRUE(body.filter("Zusammenfassung").isEmpty());
  EXPECT_EQ(body.filter("<table").size(), 1);
  EXPECT_EQ(body.filter("valid-html401").size(), 1);

  // Ticking only the seventh item brings back a summary table with just its row, and unticking
  // ExportW3C removes the badge's image.
  options()->ExportSummary->item(6)->setCheckState(Qt::Checked);
  options()->ExportW3C->setChecked(false);
  body = Body();
  EXPECT_EQ(body.filter("<table").size(), 2);
  EXPECT_EQ(body.filter("<td nowrap><b>").size(), 1);
  EXPECT_EQ(body.filter("<td nowrap><b>").first(), "<td nowrap><b>Version:</b></td>");
  EXPECT_TRUE(body.filter("<img").isEmpty());
  // The labels are the items' texts.
  options()->ExportSummary->item(6)->setText("Programm");
  EXPECT_EQ(Body().filter("<td nowrap><b>").first(), "<td nowrap><b>Programm:</b></td>");
}

// The badge paragraph is the line just before the closing line, so the body needs at least two
// lines before indexing.
TEST_F(Report, BadgeLine) {
  Group({"x", "y"}, 1);
  const QStringList body = Body();
  ASSERT_GE(body.size(), 2);
  EXPECT_EQ(
      body[body.size() - 2],
      R"(<p><img src="https://www.w3.org/Icons/valid-html401" alt="Valid HTML 4.01 Transitional"></p>)");
}

// A group of 1000 files shows its count as "1.000", with no locale set by this test.
TEST_F(Report, AThousandFilesGroupRowGroupsTheDigits) {
  const PNode group = Group({}, 7);
  for (int i = 0; i < 1000; ++i)
    File(group, std::to_string(i) + ".f", "/d/", 7, nkDuplicate);
  EXPECT_EQ(Body().filter("FileGroup").first(),
            R"(<tr><td class="FileGroup" colspan="6">Dateien: 1.000</td></tr>)");
}

// Markup characters in names and folders are written as entities, so the browser shows them as
// text.
TEST_F(Report, HostileNamesAreText) {
  File(Group({}, 5), "<img src=x onerror=alert(1)>.txt", "/a\"<b>/", 5, nkDuplicate);
  const QStringList body = Body();
  EXPECT_TRUE(
      body.contains(R"(<td nowrap class="File">&lt;img src=x onerror=alert(1)&gt;.txt</td>)"));
  EXPECT_TRUE(body.contains(R"(<td nowrap class="File">/a&quot;&lt;b&gt;/</td>)"));
}

// What the user has on screen: groups collapsed, sorted by name, the folder column dragged
// to the front. The report follows the sort, lists collapsed members, keeps column order.
TEST_F(Report, FollowsTheSortButNotTheColumnOrderOnScreen) {
  tree.File("z/b.txt", "11");
  tree.File("y/a.txt", "11");
  tree.File("x/c.txt", "11");
  SearchFolder(tree);
  main->FullCollapseClick();
  // Drags the folder column to the front on screen only; the last check shows the report's header
  // still starts with Name.
  list->header()->moveSection(5, 0);
  // Picks the file-name cells: the type column also ends in ".txt", but its cell is exactly
  // ">.txt</td>", so the second condition excludes it. The two section calls take the text between
  // the first '>' and the next '<'.
  auto names = [&] {
    QStringList found;
    for (const QString& line : Body())
      if (line.endsWith(".txt</td>") && !line.endsWith(">.txt</td>"))
        found << line.section('>', 1).section('<', 0, 0);
    return found;
  };
  // The direction the first click gives is not fixed here, so the check below accepts either
  // order, as long as the second click reverses the first.
  emit list->HeaderClicked(0);  // by name, ascending: the first click flips the direction
  const QStringList first = names();
  emit list->HeaderClicked(0);
  const QStringList second = names();
  // The three files hold the same bytes, so they form one group; the group is collapsed, yet all
  // three members are listed.
  ASSERT_EQ(first.size(), 3);
  EXPECT_TRUE((first == QStringList{"a.txt", "b.txt", "c.txt"} &&
               second == QStringList{"c.txt", "b.txt", "a.txt"}) ||
              (second == QStringList{"a.txt", "b.txt", "c.txt"} &&
               first == QStringList{"c.txt", "b.txt", "a.txt"}))
      << first.join(' ').toStdString() << " / " << second.join(' ').toStdString();
  EXPECT_EQ(Body().filter("FileHeader").first(), R"(<td class="FileHeader">Name:</td>)");
}

// Weekday and month are written out in German, and day and time fields keep two digits: the 7th
// becomes "07" and midnight "00:00:00".
TEST(ReportDate, GermanNamesAndTwoDigits) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReportDateText(QDateTime(QDate(2019, 3, 27), QTime(14, 5, 9))),
            "Mittwoch, 27. März 2019 um 14:05:09");
  EXPECT_EQ(ReportDateText(QDateTime(QDate(2024, 1, 7), QTime(0, 0, 0))),
            "Sonntag, 07. Januar 2024 um 00:00:00");
  QLocale::setDefault(QLocale::system());
}

// Writes the lines as a report file; false when that failed.
bool WriteReportFile(const QString& file, const QStringList& lines) {
  // Lines are streamed into the report, and only Commit's result says whether the file was
  // written.
  ReportFile report(file);
  for (const QString& line : lines)
    report << line;
  return report.Commit();
}

TEST(ReportFile, Utf16WithByteOrderMarkAndCrLfBetweenLines) {
  QTemporaryDir dir;
  const QString file = dir.filePath("r.html");
  // The expected bytes are the mark FF FE followed by UTF-16LE text, with CR LF between lines but
  // none after the last one.
  ASSERT_TRUE(WriteReportFile(file, {"<html>", "Größe €", "</body></html>"}));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString text = QStringLiteral("<html>\r\nGröße €\r\n</body></html>");
  EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2) +
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  // The finished report must be readable by other users.
  EXPECT_TRUE(f.permissions() & QFileDevice::ReadOther);
}

TEST(ReportFile, AFailedWriteLeavesTheOldReportWhole) {
  QTemporaryDir dir;
  const QString file = dir.filePath("r.html");
  ASSERT_TRUE(WriteReportFile(file, {"alt"}));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  // A full disk, as the kernel reports it for a file over the size limit.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = WriteReportFile(file, QStringList(30000, QString(100, 'x')));
  // Limit and signal handler are restored before any expectation, so later tests write normally.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  // No temporary file is left beside the untouched old report.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.html"});
}

// A report the user may overwrite, in a folder where the user may not make a file: the
// temporary file cannot be made there, so the report is written in place.
TEST(ReportFile, AFolderTheUserMayNotWriteTakesTheReportInPlace) {
  QTemporaryDir dir;
  const QString file = dir.filePath("r.html");
  ASSERT_TRUE(WriteReportFile(file, {"alt"}));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  QProcess writer;
  if (::geteuid() == 0) {
    // Root may write anywhere: the writer runs as nobody, who owns the report only.
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    writer.setChildProcessModifier([] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
    });
  } else {
    // A non-root user cannot make any new file in a folder set to 0555.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
  }
  // Started from the folder, which nobody may read, unlike the build's.
  const QString program = dir.filePath("report_writer");
  ASSERT_TRUE(QFile::copy(REPORT_WRITER, program));
  writer.start(program, {file});
  ASSERT_TRUE(writer.waitForFinished(30000));
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  EXPECT_EQ(writer.exitCode(), 0);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The writer's report begins with the byte-order mark and then "<h" in UTF-16LE.
  EXPECT_TRUE(f.readAll().startsWith(QByteArray("\xFF\xFE<\0h\0", 6)));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"r.html", "report_writer"}));
}

// The extension counts only at the very end of the last path component, in any case; a bare ".htm"
// qualifies, while a trailing dot or extra letters do not.
TEST(ReportName, HtmlOrHtmInAnyCaseAfterTheLastSlash) {
  const std::pair<const char*, bool> cases[] = {
      {"/t/Bericht", false},       {"/t/Bericht.HTM", true},     {"/t/Bericht.Html", true},
      {"/t/Bericht.txt", false},   {"/t/a.html/Bericht", false}, {"/t/.htm", true},
      {"/t/Bericht.html.", false}, {"/t/Bericht.htmlx", false}};
  for (const auto& [name, has] : cases)
    EXPECT_EQ(HasReportExtension(QString::fromUtf8(name)), has) << name;
}

// The export command, with the save dialog answered the way a user would.
class ExportCommand : public Report {
protected:
  // Once the save dialog is open: records the name it proposes and its title, then types
  // name and saves (or cancels when name is empty).
  void AnswerSaveDialog(const QString& name) {
    WhenModalOpens<QFileDialog>(main, [this, name](QFileDialog* dialog) {
      // Records what the dialog proposes, its title and its filters on every opening, so a test
      // can compare successive exports.
      proposed << QFileInfo(dialog->selectedFiles().value(0)).fileName();
      titles << dialog->windowTitle();
      filters << dialog->nameFilters();
      // An empty name cancels, as a user closing the dialog would.
      if (name.isEmpty()) {
        dialog->reject();
        return;
      }
      // The dialog's own question about an existing file would open from within accept, so
      // accept runs outside this handler. The name goes in right before it: the dialog
      // selects the proposed file once its folder is listed, which puts that name back in
      // the edit, and an existing name brings up the dialog's own question.
      QTimer::singleShot(0, dialog, [dialog, name] {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        static_cast<QDialog*>(dialog)->accept();
      });
    });
  }
  bool Exists(const char* name) { return QFile::exists(Path(name)); }

  QStringList proposed;
  QStringList titles;
  QStringList filters;
};

TEST_F(ExportCommand, ExtensionRuleAndTheNameProposedNext) {
  tree.File("a", "1");
  tree.File("b", "1");
  SearchFolder(tree);
  desktop.answer = IDNO;
  // A missing or different extension gets ".html" appended, ".HTM" is kept, and after each export
  // the dialog proposes the name saved last.
  const std::pair<const char*, const char*> cases[] = {{"Bericht", "Bericht.html"},
                                                       {"Bericht.HTM", "Bericht.HTM"},
                                                       {"Bericht.txt", "Bericht.txt.html"}};
  for (const auto& [typed, saved] : cases) {
    AnswerSaveDialog(Path(typed));
    main->ExportClick();
    EXPECT_TRUE(Exists(saved)) << saved;
  }
  // The typed ".txt" name is extended, never written as typed.
  EXPECT_FALSE(Exists("Bericht.txt"));
  AnswerSaveDialog({});
  main->ExportClick();
  EXPECT_EQ(proposed,
            (QStringList{"Report.html", "Bericht.html", "Bericht.HTM", "Bericht.txt.html"}));
  EXPECT_EQ(titles.first(), "Exportieren...");
  EXPECT_EQ(filters, QStringList(4, "HTML (*.html *.htm)"));
  // Each successful export asked whether to show the report; No opened nothing.
  ASSERT_EQ(desktop.boxes.size(), 3u);
  EXPECT_EQ(desktop.boxes[0].text, "Soll die exportierte Datei nun angezeigt werden?");
  EXPECT_EQ(desktop.boxes[0].caption, "Exportieren");
  EXPECT_EQ(desktop.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(desktop.documents.empty());
}

TEST_F(ExportCommand, AnAppendedNameThatExistsIsConfirmedFirst) {
  tree.File("a", "1");
  tree.File("b", "1");
  SearchFolder(tree);
  const std::string old = tree.File("Bericht.txt.html", "alt");
  desktop.answer = IDNO;
  // The appended name exists, so the command asks with a warning; No leaves the old file unchanged
  // and, since nothing is exported, no question about showing the report follows.
  AnswerSaveDialog(Path("Bericht.txt"));
  main->ExportClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].flags, MB_YESNO | MB_ICONWARNING);
  QFile f(QString::fromStdString(old));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "alt");
}

TEST_F(ExportCommand, YesOpensTheReportAndAFailureSaysSo) {
  tree.File("a", "1");
  tree.File("b", "1");
  SearchFolder(tree);
  desktop.answer = IDYES;
  ExportReport(app.Forms(), Path("r.html"));
  ASSERT_EQ(desktop.documents.size(), 1u);
  EXPECT_EQ(desktop.documents[0], tree.Root() + "r.html");

  desktop.boxes.clear();
  // The folder does not exist, so the export fails; the error box names only the file, and no
  // further document is opened.
  ExportReport(app.Forms(), Path("fehlt/Bericht.html"));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "\"Bericht.html\" konnte nicht exportiert werden.");
  EXPECT_EQ(desktop.boxes[0].caption, "Exportieren");
  EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(desktop.documents.size(), 1u);
}

// With an empty result list the command does nothing: the save dialog is never shown, and
// processEvents gives any queued dialog its chance to open before the checks.
TEST_F(ExportCommand, AnEmptyListDoesNothing) {
  AnswerSaveDialog(Path("r.html"));
  main->ExportClick();
  QCoreApplication::processEvents();
  EXPECT_TRUE(proposed.isEmpty());
  EXPECT_TRUE(desktop.Untouched());
}

}  // namespace

// Folders that are copies stand above the file groups, and their files count once.
TEST_F(Report, FolderCopiesAboveTheFileGroupsCountedOnce) {
  // A and B are identical folders of a 1024-byte and a 2048-byte file, and C/x copies x, so the
  // folder pair and a file group of the three x files are expected.
  for (const char* side : {"A/", "B/"}) {
    tree.File(std::string(side) + "x", std::string(1024, 'x'));
    tree.File(std::string(side) + "s/y", std::string(2048, 'y'));
  }
  tree.File("C/x", std::string(1024, 'x'));
  scan->GroupFolders = true;
  SearchFolder(tree);
  // Leaves only the duplicates row in the summary, so its value can be found right after its
  // label.
  for (int i = 0; i < options()->ExportSummary->count(); ++i)
    options()->ExportSummary->item(i)->setCheckState(Qt::Unchecked);
  options()->ExportSummary->item(2)->setCheckState(Qt::Checked);  // "Duplikate"
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QStringList body = Body();
  QLocale::setDefault(QLocale::system());
  const auto at = [&](const QString& text) { return body.indexOf(text); };
  const qsizetype folders =
      at(R"(<tr><td class="FileGroup" colspan="6">Gleiche Verzeichnisse: 2</td></tr>)");
  ASSERT_GE(folders, 0) << body.join('\n').toStdString();
  EXPECT_LT(folders, at(R"(<tr><td class="FileGroup" colspan="6">Dateien: 3</td></tr>)"));
  // Each folder row shows its two files and 1024 + 2048 = 3072 bytes, shown as "3,00 KB".
  EXPECT_EQ(body.filter(R"(<td nowrap class="File">2 Dateien</td>)").size(), 2);
  EXPECT_EQ(body.filter(R"(<td nowrap class="File">3,00 KB</td>)").size(), 2);
  // Five distinct files are duplicates: A/x, A/s/y, B/x, B/s/y and C/x. A/x and B/x appear in both
  // the folder group and the file group but are counted once.
  EXPECT_EQ(body.mid(body.indexOf("<td nowrap><b>Duplikate:</b></td>") + 1, 1),
            QStringList{"<td nowrap>5</td>"});
}
