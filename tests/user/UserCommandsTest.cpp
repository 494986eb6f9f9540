// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the main window reached the way a user reaches it: menu bar, toolbar,
// context menu, shortcut, double click and Enter. The desktop (the file manager, default
// programs, the browser) is a recording stand-in; message boxes are real.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"
#include "windows/f_Sum.h"
#include "windows/f_Version.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <functional>

namespace {

class UserCommands : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"a/Bild.png", "b/Bild.png", "c/Bild (1).png"})
      paths.push_back(tree.File(name, std::string(5000, 'p')));
    for (const char* name : {"a/Text.txt", "b/Text.txt"})
      tree.File(name, "Text");
  }

  // Selects a row with a click (and, for a context menu, opens it with the right button).
  void Pick(PNode node, Qt::MouseButton button = Qt::LeftButton) {
    s.ClickAt(s.AtRow(node, 0), button);
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ListView->FirstSelected() == node; }));
    if (button == Qt::RightButton) {
      ASSERT_TRUE(s.WaitFor([&] { return s.Main()->PopupMenu->isVisible(); }));
    }
  }
  void FromContextMenu(PNode node, const QString& item, const QString& subItem = {}) {
    Pick(node, Qt::RightButton);
    s.ChooseFromOpenMenu(s.Main()->PopupMenu, item, subItem);
  }
  // How often the program has asked the desktop for something, by kind.
  size_t Asked(std::vector<std::string> FakeDesktop::*what) {
    return s.Gui([&] { return (s.desktop.*what).size(); });
  }
  std::string LastAsked(std::vector<std::string> FakeDesktop::*what) {
    return s.Gui([&] { return (s.desktop.*what).back(); });
  }
  int Ticked(PNode group) {
    return s.Gui([&] {
      const ResultTree& t = s.Main()->Tree();
      int ticked = 0;
      for (PNode n = t.FirstChildOf(group); n != NoNode; n = t.NextSiblingOf(n))
        ticked += t.GetCheckState(n) == csCheckedNormal;
      return ticked;
    });
  }

  TempTree tree;
  std::vector<std::string> paths;
  UserSession s;
};

// Every way starts from a fresh click on the file and counts the matching kind of desktop request,
// so each command must add exactly one request of its own kind.
TEST_F(UserCommands, FileCommandsReachTheFocusedFile) {
  using D = FakeDesktop;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    // The first row under the first group; the delete question below names "Bild.png", so this is
    // one of the three pictures.
    const PNode file = s.Gui([&] { return t.FirstChildOf(t.FirstNode()); });
    const std::string path = s.Gui([&] { return t.NodeData(file)->Path(); });
    struct Way {
      const char* how;
      std::function<void()> act;
      std::vector<std::string> D::*asked;
    };
    // Each entry pairs a way of giving a command with the recording it should grow: documents for
    // opening, properties for Eigenschaften, folders for Ordner öffnen.
    const Way ways[] = {
        {"Ctrl+O", [&] { s.Input().Key('o', Qt::ControlModifier); }, &D::documents},
        {"Enter", [&] { s.Input().Key(XK_Return); }, &D::documents},
        {"double click", [&] { s.DoubleClickAt(s.AtRow(file, 2)); }, &D::documents},
        {"Datei > Öffnen", [&] { s.ChooseFromMenuBar("Datei", "Öffnen"); }, &D::documents},
        {"toolbar Öffnen", [&] { s.ClickToolButton("TOpenButton"); }, &D::documents},
        {"context Öffnen", [&] { FromContextMenu(file, "Öffnen"); }, &D::documents},
        {"Ctrl+E", [&] { s.Input().Key('e', Qt::ControlModifier); }, &D::properties},
        {"Datei > Eigenschaften", [&] { s.ChooseFromMenuBar("Datei", "Eigenschaften"); },
         &D::properties},
        {"toolbar Eigenschaften", [&] { s.ClickToolButton("TPropertyButton"); }, &D::properties},
        {"context Eigenschaften", [&] { FromContextMenu(file, "Eigenschaften"); }, &D::properties},
        {"F2", [&] { s.Input().Key(XK_F2); }, &D::folders},
        {"context Ordner öffnen", [&] { FromContextMenu(file, "Ordner öffnen"); }, &D::folders},
    };
    for (const Way& way : ways) {
      // Clicking the file again before each way makes sure every command acts on that row,
      // whatever the previous way left selected or open.
      Pick(file);
      const size_t before = Asked(way.asked);
      way.act();
      EXPECT_TRUE(s.WaitFor([&] { return Asked(way.asked) == before + 1; })) << way.how;
      // The path is compared only if a request arrived, so a missing request fails once and
      // LastAsked never reads an empty vector.
      if (Asked(way.asked) > before) {
        // Folder requests carry the path up to and including its last slash, e.g.
        // "root/a/Bild.png" gives "root/a/"; without any slash, rfind gives npos, npos + 1 is 0,
        // and the expectation is empty.
        const std::string expected =
            way.asked == &D::folders ? path.substr(0, path.rfind('/') + 1) : path;
        EXPECT_EQ(LastAsked(way.asked), expected) << way.how;
      }
    }

    // The three ways to delete the focused file ask first; "Nein" keeps it.
    const std::pair<const char*, std::function<void()>> deletes[] = {
        {"Entf", [&] { s.Input().Key(XK_Delete); }},
        {"Datei > Löschen", [&] { s.ChooseFromMenuBar("Datei", "Löschen"); }},
        {"context Löschen", [&] { FromContextMenu(file, "Löschen"); }},
    };
    for (const auto& [how, act] : deletes) {
      Pick(file);
      act();
      EXPECT_EQ(s.MessageBoxText(), "Soll die Datei \"Bild.png\" wirklich gelöscht werden?") << how;
      s.AnswerMessageBox("Nein");
      // The box must be gone before the next Pick, or its click would land on a modal window
      // instead of the list.
      EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); })) << how;
    }
    // After three refusals the file's node must still be in the tree.
    EXPECT_TRUE(s.Gui([&] { return t.IsValid(file); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Works on the first two groups: the three pictures and the two text files.
TEST_F(UserCommands, TickAndViewCommands) {
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    const PNode other = s.Gui([&] { return t.NextSiblingOf(group); });

    Pick(group);
    s.Input().Key(XK_F5);
    // F5 ticks every member of the picked group; F6 clears them again.
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 3; })) << "F5";
    s.Input().Key(XK_F6);
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 0; })) << "F6";
    FromContextMenu(group, "Markieren", "Gruppe setzen");
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 3; })) << "Gruppe setzen";
    FromContextMenu(group, "Markieren", "Gruppe aufheben");
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 0; })) << "Gruppe aufheben";
    // "Alle, außer 1.Element" acts on every group, not only the clicked one: the pictures go from
    // 3 members to 2 ticked, the text files from 2 to 1.
    FromContextMenu(group, "Markieren", "Alle, außer 1.Element");
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 2 && Ticked(other) == 1; }));
    // Opened on the other group, "Alle aufheben" still clears the ticks of both groups.
    FromContextMenu(other, "Markieren", "Alle aufheben");
    EXPECT_TRUE(s.WaitFor([&] { return Ticked(group) == 0 && Ticked(other) == 0; }));

    TreeList* list = s.Main()->ListView;
    // Adds the two isExpanded results as integers, so the count runs from 0 to 2.
    auto expanded = [&] {
      return s.Gui([&] {
        return list->isExpanded(list->Model().IndexOf(group)) +
               list->isExpanded(list->Model().IndexOf(other));
      });
    };
    s.ChooseFromMenuBar("Ansicht", "Ergebnisse", "Einklappen");
    EXPECT_TRUE(s.WaitFor([&] { return expanded() == 0; })) << "Einklappen";
    s.ChooseFromMenuBar("Ansicht", "Ergebnisse", "Ausklappen");
    EXPECT_TRUE(s.WaitFor([&] { return expanded() == 2; })) << "Ausklappen";

    s.ChooseFromMenuBar("Hilfe", "Tavinor-Homepage");
    // Only the number of addresses is checked, not which one was asked for.
    EXPECT_TRUE(s.WaitFor([&] { return s.desktop.addresses.size() == 1; })) << "Homepage";
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST_F(UserCommands, WindowsOpenAndTheProgramEnds) {
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    TMainForm* main = s.Main();

    s.ChooseFromMenuBar("Ansicht", "Zusammenfassung");
    // ASSERT, because the lines below use SumForm; the null check comes first so isActiveWindow is
    // never called on an empty pointer.
    ASSERT_TRUE(s.WaitFor([&] { return main->SumForm && main->SumForm->isActiveWindow(); }));
    s.Shot(main->SumForm.get(), "summary.png");
    // Escape only hides the summary, so SumForm stays valid for the visibility check.
    s.Input().Key(XK_Escape);
    EXPECT_TRUE(s.WaitFor([&] { return !main->SumForm->isVisible(); })) << "summary";

    s.ChooseFromMenuBar("Hilfe", "Über Tavinor...");
    ASSERT_TRUE(
        s.WaitFor([&] { return main->VersionForm && main->VersionForm->isActiveWindow(); }));
    s.Shot(main->VersionForm.get(), "about.png");
    // The release day, as the changelog and the metadata carry it, and the licence.
    EXPECT_TRUE(s.Gui([&] { return main->VersionForm->InfoLabel->text(); })
                    .endsWith(QStringLiteral("\nStand: 16. Dezember 2026")));
    EXPECT_TRUE(s.Gui([&] { return main->VersionForm->CopyrightLabel->text(); })
                    .contains(QStringLiteral("GNU General Public License, Version 3 oder")));
    s.Input().Key(XK_Escape);
    EXPECT_TRUE(s.WaitFor([&] { return !main->VersionForm->isVisible(); })) << "About";
    // The toolbar button shows the same VersionForm again, and its own button hides it.
    s.ClickToolButton("TVersionButton");
    EXPECT_TRUE(s.WaitFor([&] { return main->VersionForm->isVisible(); })) << "Version";
    s.Click(main->VersionForm->Button);
    EXPECT_TRUE(s.WaitFor([&] { return !main->VersionForm->isVisible(); })) << "OK";

    s.ClickToolButton("TFindButton");
    TSearchForm* search = s.Forms().SearchForm;
    EXPECT_TRUE(s.WaitFor([&] { return search->isVisible(); })) << "Suchen...";
    // Waits until the search window is placed before clicking Abbrechen inside it.
    ASSERT_TRUE(s.WaitPlaced(search));
    s.Click(search->ButtonCancel);
    EXPECT_TRUE(s.WaitFor([&] { return !search->isVisible(); })) << "Abbrechen";

    s.ChooseFromMenuBar("Ansicht", "Exportieren...");
    EXPECT_TRUE(s.WaitFor([] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return dialog && dialog->isActiveWindow();
    })) << "Exportieren...";
    s.Input().Key(XK_Escape);
    // The next click goes to the main toolbar, so the file dialog must be gone first.
    EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));

    s.ClickToolButton("TExitButton");
    EXPECT_TRUE(s.WaitFor([&] { return s.Ended(); })) << "Beenden";
  });
  // Checked again after Run returns: the exit button must have ended the program, not only hidden
  // the window.
  EXPECT_TRUE(s.Ended());
}

}  // namespace
