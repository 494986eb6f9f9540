// SPDX-License-Identifier: GPL-3.0-or-later
// The program keeps what the user left: a maximised window stays maximised through a
// search, names show as they are on disk, and the search dialog's folder is the folder
// the user picked.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "engine/MyStructs.h"
#include "engine/NodeCompare.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

namespace {

bool Maximised(UserSession& s) {
  const std::vector<std::string> states =
      s.Input().StatesOf(s.Gui([&] { return s.Main()->winId(); }));
  const auto has = [&](const char* state) {
    return std::find(states.begin(), states.end(), state) != states.end();
  };
  return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

TEST(UserAsLeft, AMaximisedWindowStaysMaximisedThroughASearch) {
  TempTree tree;
  for (const char* name : {"a/Lied.mp3", "b/Lied.mp3"})
    tree.File(name, std::string(3000, 'l'));
  UserSession s;
  s.Run([&] {
    s.ClickMaximiseBox(s.Main());
    ASSERT_TRUE(s.WaitFor([&] { return Maximised(s); })) << "the title bar's button did nothing";
    const QSize screen = s.Gui([&] { return s.Main()->screen()->availableSize(); });
    s.SearchAndCloseProgress(tree.Root());
    EXPECT_TRUE(s.WaitFor([&] { return Maximised(s); })) << "back at its normal size";
    EXPECT_GT(s.Gui([&] { return s.Main()->width(); }), screen.width() * 9 / 10);
    s.Shot(s.Main(), "maximised-after-search.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

// The group's member whose path is the given one.
PNode MemberAt(UserSession& s, PNode group, const std::string& path) {
  return s.Gui([&] {
    const ResultTree& t = s.Main()->Tree();
    for (PNode n = t.FirstChildOf(group); n != NoNode; n = t.NextSiblingOf(n))
      if (t.NodeData(n)->Path() == path)
        return n;
    return NoNode;
  });
}

QString Shown(UserSession& s, PNode node, int column) {
  return s.Gui([&] {
    ResultTreeModel& model = s.Main()->ListView->Model();
    return model.data(model.IndexOf(node, column), Qt::DisplayRole).toString();
  });
}

// A line break and bytes that are not UTF-8 show as escapes, the tooltip gives the bytes,
// and opening, showing the folder and linking reach the file under its real name.
TEST(UserAsLeft, UnusualNamesShowWholeAndCommandsReachTheirBytes) {
  TempTree tree;
  const std::string broken = tree.File("a/line\nbreak.txt", std::string(6000, 'n'));
  const std::string brokenCopy = tree.File("b/line\nbreak.txt", std::string(6000, 'n'));
  const std::string mueller = tree.File("M\xFCller/Lied.mp3", std::string(5000, 'm'));
  const std::string accent = tree.File("x/Lied\xE9.mp3", std::string(5000, 'm'));
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode lines = s.Gui([&] { return t.FirstNode(); });
    const PNode songs = s.Gui([&] { return t.NextSiblingOf(lines); });
    const PNode copy = MemberAt(s, lines, brokenCopy);
    const PNode inMueller = MemberAt(s, songs, mueller);
    ASSERT_NE(copy, NoNode);
    ASSERT_NE(inMueller, NoNode);

    EXPECT_EQ(Shown(s, copy, colName), "line\\nbreak.txt");
    EXPECT_EQ(Shown(s, MemberAt(s, songs, accent), colName), "Lied\\xE9.mp3");
    EXPECT_TRUE(Shown(s, inMueller, colDir).endsWith("/M\\xFCller/"))
        << Shown(s, inMueller, colDir).toStdString();
    s.Input().MoveTo(s.AtRow(copy, colName));
    EXPECT_TRUE(s.WaitFor([] {
      return QToolTip::isVisible() &&
             QToolTip::text() == "Name (Bytes): 6C 69 6E 65 0A 62 72 65 61 6B 2E 74 78 74";
    })) << "tooltip: "
        << s.Gui([] { return QToolTip::text(); }).toStdString();
    s.Shot(s.Main(), "unusual-names.png");

    s.ClickAt(s.AtRow(inMueller, colName));
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ListView->FirstSelected() == inMueller; }));
    s.Input().Key(XK_Return);
    EXPECT_TRUE(s.WaitFor([&] { return !s.desktop.documents.empty(); }));
    EXPECT_EQ(s.Gui([&] { return s.desktop.documents.back(); }), mueller);
    s.Input().Key(XK_F2);
    EXPECT_TRUE(s.WaitFor([&] { return !s.desktop.folders.empty(); }));
    EXPECT_EQ(s.Gui([&] { return s.desktop.folders.back(); }), tree.Root() + "M\xFCller/");

    s.TickAllButFirst(lines);
    s.ChooseFromRowMenu(t.LastChildOf(lines), "Durch harte Verknüpfungen ersetzen");
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(TempTree::InodeOf(broken), TempTree::InodeOf(brokenCopy));
    EXPECT_NE(TempTree::InodeOf(broken), 0u);
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Deleted and moved to the trash under their real names.
TEST(UserAsLeft, UnusualNamesAreDeletedAndTrashedAsTheyAre) {
  TempTree home;  // this test runs in a process of its own
  qputenv("HOME", QByteArray::fromStdString(home.Root()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.Root() + ".local/share"));
  const std::string trash = home.Root() + ".local/share/Trash/";
  TempTree tree;
  for (const char* name : {"delete/a/Brief\xF6\n.odt", "delete/b/Brief\xF6\n.odt"})
    tree.File(name, std::string(6000, 'b'));
  for (const char* name : {"trash/a/Notiz\x01\xFF.txt", "trash/b/Notiz\x01\xFF.txt"})
    tree.File(name, std::string(5000, 'n'));
  UserSession s;
  s.Run([&] {
    const ResultTree& t = s.Main()->Tree();
    // Searches the folder, ticks the copy that the menu picks and deletes it; the path of
    // the member kept and of the copy.
    const auto searchAndDelete = [&](const std::string& folder) {
      s.SearchAndCloseProgress(folder);
      const PNode group = s.Gui([&] { return t.FirstNode(); });
      const std::string kept = s.Gui([&] { return t.NodeData(t.FirstChildOf(group))->Path(); });
      const std::string copy = s.Gui([&] { return t.NodeData(t.LastChildOf(group))->Path(); });
      s.TickAllButFirst(group);
      s.FocusMain();
      s.ClickToolButton("TDeleteButton");
      s.AnswerMessageBox("Ja");
      EXPECT_TRUE(s.WaitFor([&] { return !QApplication::activeModalWidget(); }));
      return std::pair(kept, copy);
    };
    const auto [kept, deleted] = searchAndDelete(tree.Root() + "delete");
    EXPECT_FALSE(std::filesystem::exists(deleted));
    EXPECT_TRUE(std::filesystem::exists(kept));

    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    s.Click(options->UseTrash);
    ASSERT_TRUE(s.WaitFor([&] { return options->UseTrash->isChecked(); }));
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    const std::string trashed = searchAndDelete(tree.Root() + "trash").second;
    EXPECT_FALSE(std::filesystem::exists(trashed));
    EXPECT_TRUE(TempTree::Contents(trash + "files/Notiz\x01\xFF.txt") == std::string(5000, 'n'));
    EXPECT_NE(
        TempTree::Contents(trash + "info/Notiz\x01\xFF.txt.trashinfo").find("Notiz%01%FF.txt"),
        std::string::npos);
    EXPECT_TRUE(s.CloseProgram());
  });
}

// The folder searched last is removed and made again (a backup put back): the next Ctrl+S
// picks it again, not a neighbour; removed for good, nothing is picked.
TEST(UserAsLeft, TheSearchFolderIsTheOnePickedNeverANeighbour) {
  TempTree tree;
  for (const char* name : {"Alben/a.mp3", "Musik/a.mp3", "Musik/b/a.mp3", "Noten/a.mp3"})
    tree.File(name, "gleich");
  const std::string musik = tree.Root() + "Musik";
  UserSession s;
  s.Run([&] {
    TSearchForm* search = s.Forms().SearchForm;
    s.SearchAndCloseProgress(musik);
    auto* model =
        s.Gui([&] { return qobject_cast<QFileSystemModel*>(search->FolderTreeView->model()); });
    // The folder list shows the folders of the tree as they are on disk.
    const auto lists = [&](QStringList names) {
      const QString root = QDir::cleanPath(QString::fromStdString(tree.Root()));
      return s.WaitFor([&] {
        const QModelIndex parent = model->index(root);
        QStringList shown;
        for (int row = 0; row < model->rowCount(parent); ++row)
          shown << model->fileName(model->index(row, 0, parent));
        shown.sort();
        return shown == names;
      });
    };
    const auto reopen = [&] {
      s.FocusMain();
      s.Input().Key('s', Qt::ControlModifier);
      ASSERT_TRUE(s.WaitFor([&] { return search->isVisible(); }));
      ASSERT_TRUE(s.WaitPlaced(search));
    };
    const auto dismiss = [&] {
      s.Input().Key(XK_Escape);
      ASSERT_TRUE(s.WaitFor([&] { return !search->isVisible(); }));
    };

    std::filesystem::remove_all(musik);
    ASSERT_TRUE(lists({"Alben", "Noten"})) << "the folder list did not notice";
    tree.File("Musik/a.mp3", "gleich");
    reopen();
    // Once the list has the folder back, nothing more is to come that could move the pick.
    ASSERT_TRUE(lists({"Alben", "Musik", "Noten"}));
    s.Sync();
    EXPECT_EQ(s.Gui([&] { return search->SelectedFolder(); }).toStdString(), musik);
    s.Shot(search, "search-folder-again.png");
    dismiss();

    std::filesystem::remove_all(musik);
    ASSERT_TRUE(lists({"Alben", "Noten"})) << "the folder list did not notice";
    reopen();
    s.Sync();
    EXPECT_EQ(s.Gui([&] { return search->SelectedFolder(); }).toStdString(), "");
    dismiss();
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
