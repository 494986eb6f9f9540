// SPDX-License-Identifier: GPL-3.0-or-later
// Results saved and opened from the main window: the list comes back with its ticks and
// figures and the commands work on it; changed files are counted in one line; a file that
// is no such result, or a save that fails, is named in a message and the list stays.
#include "../support/AppFixture.h"
#include "../support/DeadMount.h"
#include "../support/FileChanges.h"
#include "platform/ResultFile.h"
#include "windows/f_Sum.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>

namespace {

class SavedResults : public AppFixture {
protected:
  // Two copies of a picture, three of a text; the picture in b/ ticked.
  void SetUp() override {
    AppFixture::SetUp();
    for (const char* folder : {"a/", "b/"})
      tree.File(std::string(folder) + "Bild.png", std::string(5000, 'p'));
    for (const char* folder : {"a/", "b/", "c/"})
      tree.File(std::string(folder) + "Text.txt", "Text");
    SearchFolder(tree);
    main->Tree().SetCheckState(Row("b/Bild.png"), csCheckedNormal);
    file = tree.Root() + "Ergebnis.tavinor";
  }
  PNode Row(const std::string& relative) {
    const std::string path = tree.Root() + relative;
    PNode found = NoNode;
    main->Tree().ForEachNode([&](PNode n) {
      if (main->Tree().GetNodeKind(n) == nkDuplicate && main->Tree().NodeData(n)->Path() == path)
        found = n;
    });
    return found;
  }
  // Each row as the list shows it: path, or size for a group, and a tick.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const ResultTree& t = main->Tree();
    t.ForEachNode([&](PNode n) {
      rows.push_back(t.GetNodeKind(n) == nkGroup
                         ? std::to_string(t.NodeData(n)->Size)
                         : t.NodeData(n)->Path() +
                               (t.GetCheckState(n) == csCheckedNormal ? " [x]" : ""));
    });
    return rows;
  }
  // Another list in its place: a search of another folder.
  void SearchElsewhere() {
    TempTree other;
    other.File("x/eins", "gleich");
    other.File("y/eins", "gleich");
    SearchFolder(other);
  }

  std::string file;
};

TEST_F(SavedResults, OpenedAgainTheListIsAsSavedAndTheCommandsWorkOnIt) {
  const std::vector<std::string> saved = Rows();
  const QString figures[] = {main->StatusPanel0->text(), main->StatusPanel1->text()};
  scan->ElapsedSeconds = 65;
  ASSERT_TRUE(main->SaveResults(file));
  SearchElsewhere();
  ASSERT_NE(Rows(), saved);

  main->OpenResults(file);
  EXPECT_TRUE(desktop.boxes.empty()) << desktop.boxes[0].text.toStdString();
  EXPECT_EQ(Rows(), saved);
  EXPECT_EQ(main->StatusPanel0->text(), figures[0]);
  EXPECT_EQ(main->StatusPanel1->text(), figures[1]);
  EXPECT_TRUE(main->isEnabled());
  main->SummaryClick();
  const QString summary = main->SumForm->Memo->toPlainText();
  EXPECT_TRUE(summary.contains("Gefundene Dateien: 5")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("Dauer: 00:01:05")) << summary.toStdString();

  // The ticked copy is deleted as after a search; the one that stays is proven again then.
  main->OnIdle();
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_FALSE(std::filesystem::exists(tree.Root() + "b/Bild.png"));
  EXPECT_TRUE(std::filesystem::exists(tree.Root() + "a/Bild.png"));
  EXPECT_EQ(Row("b/Bild.png"), NoNode);
}

TEST_F(SavedResults, FilesChangedSinceTheSaveAreCountedInOneLine) {
  ASSERT_TRUE(main->SaveResults(file));
  RewriteKeepingTimes(tree.Root() + "c/Text.txt", "TEXT");
  main->OpenResults(file);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "1 Datei hat sich seit dem Speichern verändert und wurde entfernt.");
  EXPECT_EQ(desktop.boxes[0].caption, "Ergebnisse öffnen");
  EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(Row("c/Text.txt"), NoNode);
  EXPECT_EQ(main->StatusPanel0->text(), "4  Duplikate");

  std::filesystem::remove(tree.Root() + "a/Bild.png");
  std::filesystem::remove(tree.Root() + "b/Text.txt");
  main->OpenResults(file);
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            "3 Dateien haben sich seit dem Speichern verändert und wurden entfernt.");
  // The picture's group lost a member, the text's two: neither is a group any more.
  EXPECT_EQ(Rows(), std::vector<std::string>{});
}

TEST_F(SavedResults, AFileThatIsNoSuchResultLeavesTheListAsItIs) {
  ASSERT_TRUE(main->SaveResults(file));
  const auto copy = [&](const char* name, const char* sql) {
    const std::string path = tree.Root() + name;
    std::filesystem::copy_file(file, path);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
  };
  const std::string text = tree.File("Notiz.tavinor", "Bild.png\n");
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {text, "Die Datei „%1“ ist kein gespeichertes Tavinor-Ergebnis."},
      {copy("neu.tavinor", "PRAGMA user_version = 2"),
       "Die Datei „%1“ wurde von einer anderen Version von Tavinor gespeichert."},
      {copy("kaputt.tavinor", "DROP TABLE folders"),
       "Die Datei „%1“ ist beschädigt und kann nicht geöffnet werden."},
      {tree.Root() + "fehlt.tavinor", "Die Datei „%1“ gibt es nicht."},
  };
  SearchElsewhere();
  main->Tree().SetCheckState(main->Tree().FirstChildOf(main->Tree().FirstNode()), csCheckedNormal);
  const std::vector<std::string> before = Rows();
  const QString counted = main->StatusPanel0->text();
  for (const auto& c : cases) {
    desktop.boxes.clear();
    main->OpenResults(c.path);
    ASSERT_EQ(desktop.boxes.size(), 1u) << c.path;
    EXPECT_EQ(desktop.boxes[0].text, QString(c.message).arg(QString::fromStdString(c.path)));
    EXPECT_EQ(desktop.boxes[0].caption, "Ergebnisse öffnen");
    EXPECT_EQ(desktop.boxes[0].flags, MB_ICONERROR);
    EXPECT_EQ(Rows(), before) << c.path;
    EXPECT_EQ(main->StatusPanel0->text(), counted);
  }
}

// A result on a server that never answers: the windows stay alive while the file is read,
// and ending the program ends the wait with the list as it was.
TEST_F(SavedResults, AResultOnAServerThatNeverAnswersHoldsUpNothing) {
  const DeadMount server(tree.Dir("Server"));
  if (!server.Mounted())
    GTEST_SKIP() << "mounting FUSE needs root and /dev/fuse";
  const std::vector<std::string> before = Rows();
  bool waited = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    waited = !main->isEnabled();
    main->close();
  });
  user.start(50);
  main->OpenResults(server.Dir() + "Ergebnis.tavinor");
  EXPECT_TRUE(waited) << "the window was not alive while it waited";
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(scan->Stopped);
  EXPECT_FALSE(server.Cut()) << "the program waited on the server";
}

TEST_F(SavedResults, ASaveThatFailsSaysWhyAndLeavesNothing) {
  const std::string nowhere = tree.Root() + "fehlt/Ergebnis.tavinor";
  EXPECT_FALSE(main->SaveResults(nowhere));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            QString("Die Ergebnisse konnten nicht in „%1“ gespeichert werden: das Verzeichnis "
                    "gibt es nicht.")
                .arg(QString::fromStdString(nowhere)));
  EXPECT_EQ(desktop.boxes[0].caption, "Ergebnisse speichern");
  EXPECT_FALSE(std::filesystem::exists(tree.Root() + "fehlt"));
}

TEST_F(SavedResults, TheFileMenuKeepsThemBetweenSearchAndTheFileCommands) {
  QStringList items;
  for (QAction* a : main->findChild<QMenu*>("MFile")->actions())
    items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items.mid(0, 6), (QStringList{"Suchen...", "-", "Ergebnisse speichern...",
                                          "Ergebnisse öffnen...", "-", "Öffnen"}));
  main->Tree().ClearTree();
  main->OnIdle();
  EXPECT_FALSE(main->Item("MSaveResults")->isEnabled()) << "nothing to save";
  EXPECT_TRUE(main->Item("MOpenResults")->isEnabled());
}

}  // namespace
