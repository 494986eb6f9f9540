// SPDX-License-Identifier: GPL-3.0-or-later
// A folder protected from the context menu: its copies show the lock, no tick reaches
// them, the toolbar's delete leaves them, and the options page lists the folder.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <filesystem>

namespace {

TEST(UserProtection, AProtectedFolderKeepsItsCopies) {
  TempTree tree;
  std::vector<std::string> master, copies;
  for (int g = 0; g < 3; ++g) {
    // Lengths 3000, 3001 and 3002 with the letters m, n and o keep the three pairs apart, so the
    // search finds three groups of two files each, not one group of six.
    const std::string content(3000 + g, char('m' + g));
    const std::string name = "Lied" + std::to_string(g) + ".mp3";
    master.push_back(tree.File("Sammlung/" + name, content));
    copies.push_back(tree.File("Kopie/" + name, content));
  }
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    TMainForm* main = s.Main();
    const ResultTree& t = main->Tree();
    // Walks every node of the result tree and keeps the last duplicate row whose path matches, or
    // NoNode if none does.
    auto rowOf = [&](const std::string& path) {
      return s.Gui([&] {
        PNode found = NoNode;
        t.ForEachNode([&](PNode n) {
          if (t.GetNodeKind(n) == nkDuplicate && t.NodeData(n)->Path() == path)
            found = n;
        });
        return found;
      });
    };

    // The context menu of a row in the master collection protects its folder.
    s.OpenRowMenu(rowOf(master[0]));
    // Before any protection the row's menu must not offer to lift one.
    EXPECT_FALSE(s.Gui([&] { return main->Item("PUnprotect")->isVisible(); }));
    s.Shot(s.Gui([&] { return main->PopupMenu; }), "menu-protect.png");
    s.ChooseFromOpenMenu(main->PopupMenu, "Verzeichnis schützen");
    // Once the folder is listed, every master row loses its check box (ctNone), so no tick can
    // reach it.
    ASSERT_TRUE(s.WaitFor([&] { return main->Protection().List().size() == 1; }));
    for (const std::string& path : master)
      EXPECT_EQ(s.Gui([&] { return t.GetCheckType(rowOf(path)); }), ctNone) << path;

    // The lock's hint under the mouse.
    s.Input().MoveTo(s.AtRow(rowOf(master[1])));
    // The hint names the folder with a trailing slash: with a root of "/tmp/t/" it reads
    // "Geschützt: /tmp/t/Sammlung/".
    EXPECT_TRUE(s.WaitFor([&] {
      return QToolTip::isVisible() &&
             QToolTip::text() == "Geschützt: " + QString::fromStdString(tree.Root()) + "Sammlung/";
    }));
    s.Shot(main, "protected-rows.png");

    // Ticks from the menu reach the copies only: a whole group, then all outside the
    // master folder.
    const PNode group = s.Gui([&] { return t.ParentOf(rowOf(master[0])); });
    // Of the group's two members only the copy can take the tick, so the count is 1, not 2.
    s.ChooseFromRowMenu(group, "Markieren", "Gruppe setzen");
    ASSERT_TRUE(s.WaitFor([&] { return t.CheckedCount() == 1; }));
    EXPECT_EQ(s.Gui([&] { return t.GetCheckState(rowOf(copies[0])); }), csCheckedNormal);
    // Chosen on a master row, this reaches the copies of all three groups, so the count rises to
    // 3.
    s.ChooseFromRowMenu(rowOf(master[2]), "Markieren", "Alle, außer in diesem Verzeichnis");
    ASSERT_TRUE(s.WaitFor([&] { return t.CheckedCount() == 3; }));
    for (const std::string& path : copies)
      EXPECT_EQ(s.Gui([&] { return t.GetCheckState(rowOf(path)); }), csCheckedNormal) << path;

    s.FocusMain();
    // The delete asks first; after "Ja" the three ticked copies are gone and the duplicate count
    // falls from 6 to the 3 masters.
    s.ClickToolButton("TDeleteButton");
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate) == 3; }));
    for (const std::string& path : master)
      EXPECT_TRUE(std::filesystem::exists(path)) << path;
    for (const std::string& path : copies)
      EXPECT_FALSE(std::filesystem::exists(path)) << path;

    // The options page lists the folder; "Entfernen" lifts the protection.
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    QListView* folders = options->ProtectedDirs;
    // Exactly the one folder is listed; a click on the centre of its row selects it, and only then
    // is RemoveProtected enabled.
    ASSERT_EQ(s.Gui([&] { return folders->model()->rowCount(); }), 1);
    s.Click(folders->viewport(),
            s.Gui([&] { return folders->visualRect(folders->model()->index(0, 0)).center(); }));
    ASSERT_TRUE(s.WaitFor([&] { return options->RemoveProtected->isEnabled(); }));
    s.Shot(options, "options-protected.png");
    s.Click(options->RemoveProtected);
    ASSERT_TRUE(s.WaitFor([&] { return main->Protection().List().empty(); }));
    EXPECT_EQ(s.Gui([&] { return folders->model()->rowCount(); }), 0);
    // With the protection lifted, the master row has its check box again.
    EXPECT_EQ(s.Gui([&] { return t.GetCheckType(rowOf(master[0])); }), ctCheckBox);
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// A folder protected from the options page, chosen in the folder dialog by typing its
// path; lifting it from a row's menu asks first and names the folder.
TEST(UserProtection, AFolderAddedInTheOptionsAndLiftedAfterTheQuestion) {
  TempTree tree;
  const std::string kept = tree.File("Sammlung/Brief.odt", std::string(4000, 'b'));
  // One pair of 4000-byte files gives one group whose kept copy lies in the folder to be
  // protected.
  tree.File("Kopie/Brief.odt", std::string(4000, 'b'));
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    TMainForm* main = s.Main();
    const ResultTree& t = main->Tree();
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    s.Click(options->AddProtected);
    // The dialog is modal, so it is found as the active modal widget once it has opened.
    ASSERT_TRUE(s.WaitFor(
        [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }));
    auto* dialog =
        s.Gui([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    ASSERT_TRUE(s.WaitPlaced(dialog));
    QLineEdit* name = s.Gui([&] { return dialog->findChild<QLineEdit*>("fileNameEdit"); });
    s.Click(name);
    // Ctrl+A selects what the name field holds, so the typed path replaces it instead of being
    // added to it.
    s.Input().Key('a', Qt::ControlModifier);
    s.Input().Type(QString::fromStdString(tree.Root()) + "Sammlung");
    s.Shot(dialog, "add-protected.png");
    s.Input().Key(XK_Return);
    ASSERT_TRUE(s.WaitFor([&] {
      // Typed without a slash, the folder is stored as "Sammlung/".
      return main->Protection().List() == std::vector<std::string>{tree.Root() + "Sammlung/"};
    }));
    EXPECT_EQ(s.Gui([&] { return options->ProtectedDirs->model()->rowCount(); }), 1);
    s.Shot(options, "options-added.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    const PNode row = s.Gui([&] {
      PNode found = NoNode;
      t.ForEachNode([&](PNode n) {
        if (t.GetNodeKind(n) == nkDuplicate && t.NodeData(n)->Path() == kept)
          found = n;
      });
      return found;
    });
    // The row lies in the protected folder, so it has no check box until the question is answered.
    EXPECT_EQ(s.Gui([&] { return t.GetCheckType(row); }), ctNone);
    s.ChooseFromRowMenu(row, "Schutz aufheben");
    EXPECT_EQ(s.MessageBoxText().toStdString(),
              "Soll der Schutz des Verzeichnisses \"" + tree.Root() +
                  "Sammlung/\" aufgehoben werden?\r\nDie Dateien darin und in allen "
                  "Verzeichnissen darunter können dann wieder markiert und gelöscht werden.");
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return main->Protection().List().empty(); }));
    EXPECT_EQ(s.Gui([&] { return t.GetCheckType(row); }), ctCheckBox);
    EXPECT_TRUE(s.CloseProgram());
  });
}

// "Alle, außer dem neuesten" after "Gruppe setzen": the newest copy is unticked again,
// the older ones ticked.
TEST(UserProtection, TheAgeHelperUnticksTheCopyItKeeps) {
  TempTree tree;
  std::vector<std::string> paths;
  const time_t now = ::time(nullptr);
  for (const char* name : {"a/Bild.jpg", "b/Bild.jpg", "c/Bild.jpg"}) {
    paths.push_back(tree.File(name, std::string(5000, 'j')));
    // Access time is left as it is; after each push_back paths.size() is 1, 2, 3, so a is 100 s
    // old, b 200 s and c 300 s, which makes a/Bild.jpg the newest.
    const timespec times[2] = {{0, UTIME_OMIT}, {now - 100 * time_t(paths.size()), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, paths.back().c_str(), times, 0), 0);
  }
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    // The three equal files form the only group, so the first node is that group.
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    s.ChooseFromRowMenu(group, "Markieren", "Gruppe setzen");
    // "Gruppe setzen" ticks all three here, since no folder is protected.
    ASSERT_TRUE(s.WaitFor([&] { return t.CheckedCount() == 3; }));
    s.ChooseFromRowMenu(group, "Markieren", "Alle, außer dem neuesten");
    // Only the newest copy, paths[0], is unticked, leaving 2.
    ASSERT_TRUE(s.WaitFor([&] { return t.CheckedCount() == 2; }));
    s.Gui([&] {
      // Each child is ticked exactly when it is not the newest copy.
      for (PNode n = t.FirstChildOf(group); n != NoNode; n = t.NextSiblingOf(n))
        EXPECT_EQ(t.GetCheckState(n) == csCheckedNormal, t.NodeData(n)->Path() != paths[0])
            << t.NodeData(n)->Path();
      return true;
    });
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
