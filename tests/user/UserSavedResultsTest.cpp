// SPDX-License-Identifier: GPL-3.0-or-later
// A result kept for another day: searched, ticked with a click, saved through the file
// dialog, the program ended; started again, opened through the dialog, the tick is back,
// a file changed meanwhile is gone with one line saying so, and deleting works on it.
#include "../support/FileChanges.h"
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <filesystem>

namespace {

PNode RowOf(UserSession& s, const std::string& path) {
  return s.Gui([&] {
    const ResultTree& t = s.Main()->Tree();
    PNode found = NoNode;
    t.ForEachNode([&](PNode n) {
      if (t.GetNodeKind(n) == nkDuplicate && t.NodeData(n)->Path() == path)
        found = n;
    });
    return found;
  });
}

// Types a full path into the open file dialog and presses Enter.
void ChooseInFileDialog(UserSession& s, const QString& path) {
  ASSERT_TRUE(s.WaitFor([] {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
  })) << "no file dialog";
  auto* dialog =
      s.Gui([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
  ASSERT_TRUE(s.WaitPlaced(dialog));
  QLineEdit* name = s.Gui([&] { return dialog->findChild<QLineEdit*>("fileNameEdit"); });
  ASSERT_NE(name, nullptr);
  s.Click(name);
  ASSERT_TRUE(s.WaitFor([&] { return name->hasFocus(); }));
  s.Input().Key('a', Qt::ControlModifier);
  s.Input().Type(path);
  ASSERT_TRUE(s.WaitFor([&] { return name->text() == path; })) << "typed " << path.toStdString();
  s.Input().Key(XK_Return);
  ASSERT_TRUE(s.WaitFor([&] { return !dialog->isVisible(); })) << "Enter left the dialog open";
}

TEST(UserSavedResults, KeptForAnotherDayTicksAndAllAndDeletedFrom) {
  TempTree tree;
  for (const char* folder : {"a/", "b/", "c/"})
    tree.File(std::string(folder) + "Urlaub.jpg", std::string(8000, 'u'));
  for (const char* folder : {"a/", "b/"})
    tree.File(std::string(folder) + "Brief.odt", std::string(3000, 'b'));
  const std::string ticked = tree.Root() + "c/Urlaub.jpg";
  // Typed without its suffix: the dialog adds it.
  const QString typed = QString::fromStdString(tree.Root()) + "Aufraeumen";
  const std::string saved = typed.toStdString() + ".tavinor";

  {
    UserSession s;
    s.Run([&] {
      s.SearchAndCloseProgress(tree.Root());
      const PNode row = RowOf(s, ticked);
      ASSERT_NE(row, NoNode);
      s.ClickAt(s.AtCheckBox(row));
      ASSERT_TRUE(s.WaitFor([&] { return s.Main()->Tree().GetCheckState(row) == csCheckedNormal; }))
          << "the click on the check box ticked nothing";

      s.ChooseFromMenuBar("Datei", "Ergebnisse speichern...");
      ChooseInFileDialog(s, typed);
      ASSERT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }))
          << "a message after saving";
      struct stat st {};
      ASSERT_EQ(::stat(saved.c_str(), &st), 0) << saved;
      EXPECT_EQ(st.st_mode & 0777, 0600u);

      s.ChooseFromMenuBar("Datei", "Beenden");
      EXPECT_TRUE(s.WaitFor([&] { return s.Ended(); })) << "Beenden";
    });
    ASSERT_TRUE(s.Ended());
  }

  // Another day: one copy of the letter was written to, its times put back.
  RewriteKeepingTimes(tree.Root() + "b/Brief.odt", std::string(3000, 'B'));

  UserSession s;
  s.Run([&] {
    TMainForm* main = s.Main();
    ASSERT_EQ(s.Gui([&] { return main->Tree().FirstNode(); }), NoNode);
    // The menu with its two new items, for a person to look at.
    s.ClickAt(s.Gui([&] {
      QAction* file = main->Menu->actions().value(0);
      return main->Menu->mapToGlobal(main->Menu->actionGeometry(file).center());
    }));
    QMenu* fileMenu = s.Gui([&] { return main->Menu->actions().value(0)->menu(); });
    ASSERT_TRUE(s.WaitFor([&] { return fileMenu->isVisible(); }));
    s.Shot(main, "saved-results-menu.png");
    s.ChooseFromOpenMenu(fileMenu, "Ergebnisse öffnen...");
    ChooseInFileDialog(s, QString::fromStdString(saved));

    EXPECT_EQ(s.MessageBoxText(),
              "1 Datei hat sich seit dem Speichern verändert und wurde entfernt.");
    const std::vector<std::string> urlaub = {tree.Root() + "a/Urlaub.jpg",
                                             tree.Root() + "b/Urlaub.jpg", ticked};
    // The list is there behind the message: the letter's group went with its changed copy.
    EXPECT_EQ(s.Gui([&] {
      std::vector<std::string> paths;
      const ResultTree& t = main->Tree();
      t.ForEachNode([&](PNode n) {
        if (t.GetNodeKind(n) == nkDuplicate)
          paths.push_back(t.NodeData(n)->Path());
      });
      std::sort(paths.begin(), paths.end());  // in the file system's order
      return paths;
    }),
              urlaub);
    s.Shot(QApplication::activeModalWidget(), "saved-results-changed.png");
    s.AnswerMessageBox("OK");
    ASSERT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));

    const PNode row = RowOf(s, ticked);
    EXPECT_EQ(s.Gui([&] { return main->Tree().GetCheckState(row); }), csCheckedNormal)
        << "the tick did not come back";
    EXPECT_EQ(s.Gui([&] { return main->StatusPanel0->text(); }), "3  Duplikate");
    s.Shot(main, "saved-results-opened.png");

    s.ClickToolButton("TDeleteButton");
    EXPECT_TRUE(s.MessageBoxText().startsWith("Diese Funktion löscht alle"));
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return !std::filesystem::exists(ticked); })) << "not deleted";
    EXPECT_TRUE(s.WaitFor([&] { return main->ScanObject().CountNodes(nkDuplicate) == 2; }));
    EXPECT_TRUE(std::filesystem::exists(urlaub[0]));
    EXPECT_TRUE(std::filesystem::exists(urlaub[1]));
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
