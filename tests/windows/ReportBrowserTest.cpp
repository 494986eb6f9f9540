// SPDX-License-Identifier: GPL-3.0-or-later
// The exported report as a real browser shows it: headless Chromium opens the file and the
// test reads back what it parsed and laid out, not the file's text. With
// TAVINOR_SCREENSHOTS=folder the page as Chromium renders it is saved as a picture.
#include "ReportFixture.h"
#include "windows/MyExport.h"
#include "windows/f_Options.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>

namespace {

// Loads report.html in a frame and, once it has loaded, puts what the browser made of it
// into its own page: every table's rows with each cell's shown text, class and number of
// child elements, the headings, the number of images and the look of each kind of cell.
// Percent-encoded, so the dumped page's own escaping cannot change it. The report runs no
// scripts: injected markup still shows as elements, but an injected alert would stall the
// headless browser.
const char* const Probe = R"html(<!DOCTYPE html>
<html><head><title>probe</title>
<script>
function probe(frame) {
  var d = frame.contentDocument;
  if (!d || d.URL.indexOf('report.html') < 0)
    return;
  function cells(row) {
    return Array.from(row.cells).map(function (c) {
      return {text: c.innerText, cls: c.className, elements: c.children.length};
    });
  }
  var look = {};
  d.querySelectorAll('td[class]').forEach(function (c) {
    var s = getComputedStyle(c);
    look[c.className] = {background: s.backgroundColor,
                         border: s.borderTopWidth + ' ' + s.borderTopStyle};
  });
  var shown = {
    title: d.title,
    charset: d.characterSet,
    headings: Array.from(d.querySelectorAll('h2')).map(function (h) {
      return {text: h.innerText, elements: h.children.length};
    }),
    tables: Array.from(d.querySelectorAll('table')).map(function (t) {
      return Array.from(t.rows).map(cells);
    }),
    images: d.images.length,
    look: look
  };
  document.getElementById('shown').textContent = encodeURIComponent(JSON.stringify(shown));
}
</script></head>
<body><pre id="shown"></pre>
<iframe src="report.html" sandbox="allow-same-origin" onload="probe(this)"></iframe>
</body></html>
)html";

// Runs Chromium headless on a fresh profile and returns what it printed; a failure when it
// does not end within a minute or ends with an error.
QByteArray RunChromium(const QString& program, const QStringList& args) {
  QTemporaryDir profile;
  QProcess chromium;
  chromium.start(program,
                 QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update",
                             "--disable-sync", "--user-data-dir=" + profile.path()} +
                     args);
  if (!chromium.waitForFinished(60000)) {
    chromium.kill();
    chromium.waitForFinished();
    ADD_FAILURE() << "Chromium did not end within a minute: " << args.join(' ').toStdString();
    return {};
  }
  EXPECT_EQ(chromium.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(chromium.exitCode(), 0) << chromium.readAllStandardError().right(2000).toStdString();
  return chromium.readAllStandardOutput();
}

using Row = std::vector<std::pair<std::string, std::string>>;  // each cell's class and text

class ReportBrowser : public Report {
protected:
  // The report exported the way the command writes it, as Chromium shows it.
  QJsonObject Shown() {
    desktop.answer = IDNO;
    ExportReport(app.Forms(), Path("report.html"));
    EXPECT_EQ(desktop.boxes.size(), 1u);  // only the question whether to show it
    QFile probe(Path("probe.html"));
    EXPECT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write(Probe);
    probe.close();
    const QByteArray dom =
        RunChromium(chromium, {"--allow-file-access-from-files", "--dump-dom", Url("probe.html")});
    const QRegularExpressionMatch found =
        QRegularExpression(R"(<pre id="shown">([^<]+)</pre>)").match(QString::fromUtf8(dom));
    EXPECT_TRUE(found.hasMatch()) << "the report did not load in the frame:\n"
                                  << dom.left(2000).toStdString();
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(found.captured(1).toLatin1()).toUtf8())
        .object();
  }
  QString Url(const char* name) {
    return QUrl::fromLocalFile(Path(name)).toString(QUrl::FullyEncoded);
  }
  static std::vector<Row> Rows(const QJsonValue& table) {
    std::vector<Row> rows;
    for (const QJsonValue& row : table.toArray()) {
      rows.emplace_back();
      for (const QJsonValue& cell : row.toArray())
        rows.back().emplace_back(cell["cls"].toString().toStdString(),
                                 cell["text"].toString().toStdString());
    }
    return rows;
  }

  QString chromium = QStandardPaths::findExecutable("chromium");
};

TEST_F(ReportBrowser, ShowsTheRowsAsTextInTreeOrder) {
  if (chromium.isEmpty())
    GTEST_SKIP() << "chromium is not on PATH (scripts/install-deps installs it)";
  Group({"a&b.txt", "kopie.txt"}, 1536);
  File(Group({}, 5), "<img src=x onerror=alert(1)>.txt", R"(/a & "b" <b>fett</b>/)", 5,
       nkDuplicate);
  DeniedGroup({"privat.doc"});
  scan->ElapsedSeconds = 3725;
  scan->ComparedCount = 1234;
  scan->FilesFound = 98765;
  options()->ExportTitle->setText("A & B &copy; <i>x</i>");
  options()->ExportW3C->setChecked(false);  // the badge would be fetched from the network
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QDateTime before = QDateTime::currentDateTime();
  const QJsonObject shown = Shown();
  const QDateTime after = QDateTime::currentDateTime();
  QStringList exportTimes;
  for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1); t = t.addSecs(1))
    exportTimes << ReportDateText(t);
  QLocale::setDefault(QLocale::system());
  ASSERT_FALSE(shown.isEmpty());

  // The byte-order mark wins over the head's iso-8859-1.
  EXPECT_EQ(shown["charset"].toString().toStdString(), "UTF-16LE");
  EXPECT_EQ(shown["title"].toString().toStdString(), "Report");
  ASSERT_EQ(shown["headings"].toArray().size(), 1);
  // The title as the user typed it; names and folders below stay text.
  EXPECT_EQ(shown["headings"][0]["text"].toString().toStdString(), "A & B © x");
  EXPECT_EQ(shown["headings"][0]["elements"].toInt(), 1);
  EXPECT_EQ(shown["images"].toInt(), 0);

  const QJsonArray tables = shown["tables"].toArray();
  ASSERT_EQ(tables.size(), 2);
  auto file = [](std::string name, std::string size, std::string ext, std::string dir) {
    Row row;
    for (std::string text : {name, size, ext, std::string("27.03.2019, 12:00:00"),
                             std::string("27.03.2019, 18:00:00"), dir})
      row.emplace_back("File", text);
    return row;
  };
  const Row separator{{"EmptyGroup", "\u00a0"}};
  const std::vector<Row> expected{
      {{"FileHeader", "Name:"},
       {"FileHeader", "Größe:"},
       {"FileHeader", "Typ:"},
       {"FileHeader", "Erstellt:"},
       {"FileHeader", "Geändert:"},
       {"FileHeader", "Verzeichnis:"}},
      separator,
      {{"FileGroup", "Dateien: 2"}},
      file("a&b.txt", "1,50 KB", ".txt", "/daten/"),
      file("kopie.txt", "1,50 KB", ".txt", "/daten/"),
      separator,
      {{"FileGroup", "Dateien: 1"}},
      file("<img src=x onerror=alert(1)>.txt", "5 Byte", ".txt", R"(/a & "b" <b>fett</b>/)"),
      separator,
      {{"ProtectedGroup", "Zugriff verweigert."}},
      file("privat.doc", "", ".doc", "/geheim/"),
  };
  EXPECT_EQ(Rows(tables[0]), expected);
  // No name became markup.
  for (const QJsonValue& row : tables[0].toArray())
    for (const QJsonValue& cell : row.toArray())
      EXPECT_EQ(cell["elements"].toInt(), 0) << cell["text"].toString().toStdString();

  std::vector<Row> summary = Rows(tables[1]);
  ASSERT_EQ(summary.size(), 7u);
  EXPECT_TRUE(exportTimes.contains(QString::fromStdString(summary[4].at(1).second)))
      << summary[4].at(1).second;
  summary[4].at(1).second = "(export time)";
  const std::vector<Row> expectedSummary{{{"", "Belegter Speicherplatz:"}, {"", "3,00 KB"}},
                                         {{"", "Dauer:"}, {"", "01:02:05"}},
                                         {{"", "Duplikate:"}, {"", "3"}},
                                         {{"", "Durchsuchte Dateien:"}, {"", "1.234"}},
                                         {{"", "Erstellt am:"}, {"", "(export time)"}},
                                         {{"", "Gefundene Dateien:"}, {"", "98.765"}},
                                         {{"", "Version:"}, {"", "Tavinor 1.2.3.0"}}};
  EXPECT_EQ(summary, expectedSummary);

  // The head's style sheet applies: grey group rows, a pink header for unreadable files.
  const QJsonObject look = shown["look"].toObject();
  EXPECT_EQ(look["FileGroup"]["background"].toString().toStdString(), "rgb(192, 192, 192)");
  EXPECT_EQ(look["ProtectedGroup"]["background"].toString().toStdString(), "rgb(255, 190, 185)");
  EXPECT_EQ(look["File"]["border"].toString().toStdString(), "1px solid");
  EXPECT_EQ(look["EmptyGroup"]["border"].toString().toStdString(), "0px none");

  const QString folder = qEnvironmentVariable("TAVINOR_SCREENSHOTS");
  if (!folder.isEmpty()) {
    const QString picture = QDir(folder).filePath("report-chromium.png");
    QFile::remove(picture);
    RunChromium(chromium,
                {"--screenshot=" + picture, "--window-size=1100,800", Url("report.html")});
    EXPECT_EQ(QImage(picture).size(), QSize(1100, 800)) << picture.toStdString();
  }
}

}  // namespace
