// SPDX-License-Identifier: GPL-3.0-or-later
// The main window after a search: command state, status bar, cell texts, colours,
// sorting by header clicks, and opening files.
#include "../support/AppFixture.h"
#include "engine/NodeCompare.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

namespace {

// Fixture for the main window tests; tree, list, main and desktop come from AppFixture, and each
// test first fills tree with files and then searches it.
class MainWindow : public AppFixture {
protected:
  void Search() { SearchFolder(tree); }
  // Three identical files and two identical larger ones.
  void SearchTwoGroups() {
    // The small files hold 4 bytes each, so all five files total 3*4 + 2*5000 = 10012 bytes.
    // two.TXT's upper-case extension lets the type sort compare .txt with .TXT.
    tree.File("a/one.txt", "same");
    tree.File("b/two.TXT", "same");
    tree.File("c/three.txt", "same");
    tree.File("a/big.bin", std::string(5000, 'x'));
    tree.File("b/big2.bin", std::string(5000, 'x'));
    Search();
  }
  // Reads the text the list model gives for one column of a node, which is what the view shows.
  QString Cell(PNode n, int column) { return list->Model().IndexOf(n, column).data().toString(); }
  // Item's result is used without a check, so every name passed here must name an existing action.
  bool Enabled(const char* name) { return main->Item(QString::fromLatin1(name))->isEnabled(); }
};

// Commands on one file: the test expects them enabled only while the selected row is a file that
// still exists.
const char* const FileItems[] = {"MOpen",     "MProperty", "MDelete",     "POpenFolder",    "POpen",
                                 "PProperty", "PDelete",   "TOpenButton", "TPropertyButton"};
// Commands that need rows in the list, whether or not any row is selected.
const char* const RowItems[] = {"MExport",       "MFullCollapse", "MFullExpand", "MSummary",
                                "TExportButton", "TDeleteButton", "MSaveResults"};
// Commands enabled only while a group header is selected.
const char* const GroupItems[] = {"PUnSelectGroup", "PSelectGroup"};
// Commands expected to be enabled in every state, even with an empty list.
const char* const AlwaysItems[] = {
    "MScan",        "MExit",          "MOptions",     "MHomepage",
    "MVersion",     "MFile",          "MView",        "MHelp",
    "MResult_Item", "PSelect",        "PUnSelectAll", "PSelectAllButNotFirst",
    "TFindButton",  "TVersionButton", "TExitButton",  "MOpenResults"};

// Each change is followed by OnIdle before the check, because the test reads the enabled states
// after that call.
TEST_F(MainWindow, CommandStateFollowsTheList) {
  auto expect = [&](bool rows, bool file, bool group, const char* when) {
    for (const char* n : FileItems)
      EXPECT_EQ(Enabled(n), file) << n << " " << when;
    for (const char* n : RowItems)
      EXPECT_EQ(Enabled(n), rows) << n << " " << when;
    for (const char* n : GroupItems)
      EXPECT_EQ(Enabled(n), group) << n << " " << when;
    for (const char* n : AlwaysItems)
      EXPECT_TRUE(Enabled(n)) << n << " " << when;
  };
  main->OnIdle();
  expect(false, false, false, "empty list");

  SearchTwoGroups();
  // Rows exist but none is selected, so only RowItems should be enabled.
  list->SelectNode(NoNode);
  main->OnIdle();
  expect(true, false, false, "no selection");

  // With the largest files first, the first top-level node is the header of the 5000-byte group.
  const PNode group = main->Tree().FirstNode();
  list->SelectNode(group);
  main->OnIdle();
  expect(true, false, true, "group header");

  const PNode member = main->Tree().FirstChildOf(group);
  list->SelectNode(member);
  main->OnIdle();
  expect(true, true, false, "existing file");

  // The file goes without any change of selection, so OnIdle alone must notice it is missing and
  // disable the file commands.
  std::filesystem::remove(main->Tree().NodeData(member)->Path());
  main->OnIdle();
  expect(true, false, false, "file deleted meanwhile");
}

TEST_F(MainWindow, StatusBarAndCellTextsAfterASearch) {
  SearchTwoGroups();
  // Every file in a group is counted: 3 + 2 = 5.
  EXPECT_EQ(main->StatusPanel0->text(), "5  Duplikate");
  EXPECT_EQ(main->StatusPanel1->text(), FormatSize(3 * 4 + 2 * 5000));
  // Largest files first.
  const PNode big = main->Tree().FirstNode();
  // A group header shows only its member count, in the name column; the loop requires every other
  // column to be empty.
  EXPECT_EQ(Cell(big, colName), "Dateien: 2");
  for (int c = 1; c < ResultColumnCount; ++c)
    EXPECT_EQ(Cell(big, c), "") << c;
  const PNode small = main->Tree().NextSiblingOf(big);
  EXPECT_EQ(Cell(small, colName), "Dateien: 3");
  const PNode first = main->Tree().FirstChildOf(small);
  const Fi* fi = main->Tree().NodeData(first);
  // The expected cells are built with the same helpers, so this checks which field lands in which
  // column, not how it is formatted.
  EXPECT_EQ(Cell(first, colName), DisplayText(fi->Name.view()));
  EXPECT_EQ(Cell(first, colSize), "4 Byte");
  EXPECT_EQ(Cell(first, colType), DisplayText(fi->Ext()));
  EXPECT_EQ(Cell(first, colModified), FormatStamp(fi->Modified));
  EXPECT_EQ(Cell(first, colDir), DisplayText(fi->Dir.view()));
  // Files come out of a search unticked.
  EXPECT_EQ(list->Model().IndexOf(first).data(Qt::CheckStateRole).value<Qt::CheckState>(),
            Qt::Unchecked);
}

TEST_F(MainWindow, StatusBarOfASearchThatFoundNothing) {
  tree.File("only.txt", "x");
  Search();
  // A lone file forms no group, so both panels show zero.
  EXPECT_EQ(main->StatusPanel0->text(), "0  Duplikate");
  EXPECT_EQ(main->StatusPanel1->text(), "0 Byte");
}

TEST_F(MainWindow, RowsTakeTheSwatchColoursExceptTheSelectedOne) {
  SearchTwoGroups();
  TOptionsForm* options = app.Forms().OptionsForm;
  // The swatches change after the search, so the colours must be read when data() is called, not
  // stored when the rows were made.
  options->SDuplicate->SetFill(QColor(1, 2, 3));
  options->SGroup->SetFill(QColor(4, 5, 6));
  const PNode group = main->Tree().FirstNode();
  const PNode member = main->Tree().FirstChildOf(group);
  auto colour = [&](PNode n) {
    return list->Model().IndexOf(n, colDir).data(Qt::ForegroundRole).value<QColor>();
  };
  EXPECT_EQ(colour(group), QColor(4, 5, 6));
  EXPECT_EQ(colour(member), QColor(1, 2, 3));
  list->SelectNode(member);
  // The selected row has no foreground colour of its own, so the view's selection colours apply.
  EXPECT_FALSE(list->Model().IndexOf(member).data(Qt::ForegroundRole).isValid());
}

// CompareText folds only ASCII letters and compares every other byte as it is. In UTF-8 Ä begins
// with 0xC3, above 'Z' (0x5A), so Z.txt sorts first. Ä and ä differ in their second byte (0x84 and
// 0xA4). A lone high byte is equal on both sides.
TEST(NameOrder, FoldsOnlyAsciiLettersOnTheFilesOwnBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc.txt", "ABC.TXT", 0}, {"a.txt", "B.txt", -1}, {"Z.txt", "Ä.txt", -1},
      {"Ä.txt", "ä.txt", -1},    {"abc", "abcd", -1},    {"", "", 0},
      {"caf\xe9", "CAF\xe9", 0},
  };
  for (const Case& c : cases) {
    const int r = CompareText(c.a, c.b);
    // (r > 0) - (r < 0) reduces any result to -1, 0 or 1, so only the sign is compared.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareText(c.b, c.a);
    // Swapping the arguments must swap the sign.
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST_F(MainWindow, HeaderClicksFlipTheDirectionOnEveryClick) {
  SearchTwoGroups();
  ResultTree& t = main->Tree();
  auto names = [&](PNode group) {
    QStringList out;
    // Lists the group's file names in tree order.
    for (PNode n = t.FirstChildOf(group); n != NoNode; n = t.NextSiblingOf(n))
      out << DisplayText(t.NodeData(n)->Name.view());
    return out;
  };
  // The second top-level node is the group of the three 4-byte files.
  const PNode three = t.NextSiblingOf(t.FirstNode());
  emit list->HeaderClicked(colName);  // first click after a search: descending
  EXPECT_EQ(t.Header.Direction, SortDirection::Descending);
  // Images has one entry per column. The sorted column gets 1 for descending and 0 for ascending,
  // and every other column gets -1.
  EXPECT_EQ(t.Header.Images, (std::vector<int>{1, -1, -1, -1, -1, -1}));
  // Descending with case folded: two > three > one.
  EXPECT_EQ(names(three), (QStringList{"two.TXT", "three.txt", "one.txt"}));
  emit list->HeaderClicked(colType);  // another column: ascending
  EXPECT_EQ(t.Header.Images, (std::vector<int>{-1, -1, 0, -1, -1, -1}));
  EXPECT_EQ(names(three), (QStringList{"two.TXT", "three.txt", "one.txt"}));  // .txt = .TXT: stable
  emit list->HeaderClicked(-1);  // right of the last column: only flips
  EXPECT_EQ(t.Header.Direction, SortDirection::Descending);
  // The arrow is left as it was, even though the direction has flipped.
  EXPECT_EQ(t.Header.Images, (std::vector<int>{-1, -1, 0, -1, -1, -1}));
  // The direction flips from descending back to ascending, so the order is one, three, two.
  emit list->HeaderClicked(colName);
  EXPECT_EQ(t.Header.Direction, SortDirection::Ascending);
  EXPECT_EQ(names(three), (QStringList{"one.txt", "three.txt", "two.TXT"}));
}

TEST_F(MainWindow, EnterOpensADuplicateAndNothingElse) {
  SearchTwoGroups();
  const PNode group = main->Tree().FirstNode();
  const PNode member = main->Tree().FirstChildOf(group);
  list->setFocus();
  list->SelectNode(group);
  // desktop.documents records each open request, so an empty list means the header opened nothing.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(desktop.documents.empty());
  list->SelectNode(member);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(desktop.documents.size(), 1u);
  // What is opened is the node's full path.
  EXPECT_EQ(desktop.documents[0], main->Tree().NodeData(member)->Path());
}

TEST_F(MainWindow, OpeningAMissingFileNamesOnlyTheFile) {
  SearchTwoGroups();
  const PNode member = main->Tree().FirstChildOf(main->Tree().FirstNode());
  const std::string path = main->Tree().NodeData(member)->Path();
  // The row stays selected while its file is gone.
  std::filesystem::remove(path);
  list->SelectNode(member);
  main->FileOpenClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const QString name = DisplayText(main->Tree().NodeData(member)->Name.view());
  // The message names only the file name, not its folder.
  const QString text = "Die Datei \"" + name + "\" konnte nicht gefunden werden.";
  EXPECT_EQ(desktop.boxes[0].text, text);
  EXPECT_EQ(desktop.boxes[0].caption, "Explorer");
  EXPECT_EQ(desktop.boxes[0].flags, MB_ICONERROR);
  // Properties on the same missing file gives the same text under its own caption, and nothing is
  // opened.
  main->FilePropertyClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text, text);
  EXPECT_EQ(desktop.boxes[1].caption, "Eigenschaften");
  EXPECT_TRUE(desktop.documents.empty());
}

TEST_F(MainWindow, OpenFolderShowsTheFilesFolder) {
  SearchTwoGroups();
  const PNode member = main->Tree().FirstChildOf(main->Tree().FirstNode());
  list->SelectNode(member);
  main->OpenFolderClick();
  ASSERT_EQ(desktop.folders.size(), 1u);
  // The folder opened is the Dir the node holds from the search.
  EXPECT_EQ(desktop.folders[0], std::string(main->Tree().NodeData(member)->Dir.view()));
  list->SelectNode(main->Tree().FirstNode());
  main->OpenFolderClick();  // a group header has no folder
  EXPECT_EQ(desktop.folders.size(), 1u);
}

TEST_F(MainWindow, CommandsCarryTheirCaptionsAndShortcuts) {
  // The expected captions keep their trailing spaces and are compared exactly.
  struct Expect {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
  } items[] = {
      {"MProperty", "Eigenschaften      ", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"POpenFolder", "Ordner öffnen             ", QKeySequence(Qt::Key_F2)},
      {"PSelectGroup", "Gruppe aufheben    ", QKeySequence(Qt::Key_F6)},
      {"PUnSelectGroup", "Gruppe setzen", QKeySequence(Qt::Key_F5)},
      {"MScan", "Suchen...", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"PSelectAllButNotFirst", "Alle, außer 1.Element", {}},
      {"N4", "", {}},  // a separator: a text would show as a section title
  };
  for (const Expect& e : items) {
    QAction* a = main->Item(QString::fromLatin1(e.name));
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
    EXPECT_EQ(a->shortcut(), e.shortcut) << e.name;
    // An action must be a separator exactly when its expected caption is empty.
    EXPECT_EQ(a->isSeparator(), *e.caption == 0) << e.name;
  }
  // The menu is found by object name; its title keeps the padding spaces and the & accelerator.
  EXPECT_EQ(main->findChild<QMenu*>("MFile")->title(), "  &Datei  ");
}

// A folder dropped from a file manager is taken as a copy, even where the manager proposes a
// move (Shift held): the folder is only read, and a manager that honours a move could take
// it as gone. A source that offers only a move is refused. The folder taken is searched
// and shown on the search dialog's folder page.
TEST_F(MainWindow, ADroppedFolderIsTakenAsACopyAndShownInTheSearchDialog) {
  tree.File("Fotos/a.jpg", "gleich");
  tree.File("Fotos/b.jpg", "gleich");
  // cleanPath gives the same form of the folder that SelectedFolder is compared with at the end.
  const QString folder = QDir::cleanPath(QString::fromStdString(tree.Root() + "Fotos"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(folder)});
  // Only a move offered means the drop is refused. Copy, move and link offered means it is
  // accepted as a copy.
  const struct {
    Qt::DropActions offered;
    bool taken;
  } cases[] = {{Qt::MoveAction, false},
               {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, true}};
  for (const auto& c : cases) {
    // Shift makes Qt propose a move; the assertion below pins this, so the copy seen later comes
    // from the window.
    QDragEnterEvent enter(QPoint(50, 50), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(main, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    QDragMoveEvent move(QPoint(60, 60), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    // The move event starts with the enter's acceptance, as it would partway through a real drag.
    move.setAccepted(enter.isAccepted());
    QCoreApplication::sendEvent(main, &move);
    QDropEvent drop(QPointF(60, 60), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(main, &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    if (c.taken) {
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
      EXPECT_EQ(move.dropAction(), Qt::CopyAction);
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    QCoreApplication::processEvents();  // the search starts once the drop has ended
    // The two jpg files have the same content, so an accepted drop finds 2 duplicates and a
    // refused one finds none.
    EXPECT_EQ(scan->CountNodes(nkDuplicate), c.taken ? 2 : 0);
  }
  // The dialog is shown only after both cases, so its page and folder can only come from the
  // accepted drop.
  TSearchForm* search = app.Forms().SearchForm;
  search->show();
  EXPECT_EQ(search->PageControl->currentIndex(), 1);
  EXPECT_EQ(search->SelectedFolder(), folder);
}

}  // namespace
