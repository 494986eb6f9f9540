// SPDX-License-Identifier: GPL-3.0-or-later
// The program without a mouse: a search, the progress window, ticking and deleting, the
// menu bar and the colours, each reached with keys only.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// With "Ansicht" opening from the keyboard: its first item, "Optionen", marked when the menu
// opens from the keyboard or else by the first Down, and Return. The options window once it
// is placed; nullptr when the keys did not get there.
TOptionsForm* OptionsFromTheViewMenu(UserSession& s) {
  TMainForm* main = s.Main();
  if (!s.WaitFor([&] {
        QAction* open = main->Menu->activeAction();
        return open && open->objectName() == "MView" && open->menu()->isVisible();
      }))
    return nullptr;
  QMenu* view = s.Gui([&] { return main->Menu->activeAction()->menu(); });
  s.Sync();
  if (!s.Gui([&] { return view->activeAction() != nullptr; }))
    s.Input().Key(XK_Down);
  if (!s.WaitFor(
          [&] { return view->activeAction() && view->activeAction()->objectName() == "MOptions"; }))
    return nullptr;
  s.Input().Key(XK_Return);
  TOptionsForm* options = s.Forms().OptionsForm;
  return s.WaitFor([&] { return options->isVisible(); }) && s.WaitPlaced(options) ? options
                                                                                  : nullptr;
}

TEST(UserKeyboard, SearchTickDeleteColoursAndProgressWithKeysOnly) {
  TempTree tree;
  const std::string content(3000, 'k');
  const std::string a = tree.File("a/Notiz.txt", content), b = tree.File("b/Notiz.txt", content);
  const std::string c = tree.File("c/Notiz.txt", content);
  UserSession s;
  s.Run([&] {
    TMainForm* main = s.Main();
    ASSERT_TRUE(s.WaitFor([&] { return main->isActiveWindow(); }));
    s.StartSearch(tree.Root(), /*keysOnly=*/true);
    s.WaitForSearchEnd();
    TStatusForm* progress = s.Forms().StatusForm;
    // The main window has the focus after a search; the desktop may also have left it
    // with the progress window. Escape closes the finished progress window from either.
    ASSERT_TRUE(s.WaitFor([&] {
      return progress->isVisible() && (main->isActiveWindow() || progress->isActiveWindow());
    }));
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !progress->isVisible(); })) << "Escape left it open";

    // Down to the second copy, tick it with Space, delete the ticked with Shift+Entf.
    const ResultTree& t = main->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    const PNode second = s.Gui([&] { return t.NextSiblingOf(t.FirstChildOf(group)); });
    const std::string path = s.Gui([&] { return t.NodeData(second)->Path(); });
    ASSERT_TRUE(s.WaitFor([&] { return main->ListView->hasFocus(); }));
    s.Input().Key(XK_Home);
    s.Input().Key(XK_Down);
    s.Input().Key(XK_Down);
    ASSERT_TRUE(s.WaitFor([&] { return main->ListView->FocusedNode() == second; }));
    s.Input().Key(XK_space);
    ASSERT_TRUE(s.WaitFor([&] { return t.GetCheckState(second) == csCheckedNormal; }))
        << "Space ticked nothing";
    s.Input().Key(XK_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(s.MessageBoxText().startsWith("Diese Funktion löscht alle"));
    // Return reaches the question once the window manager has given it the keyboard.
    QWidget* question = s.Gui([] { return QApplication::activeModalWidget(); });
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(s.WaitPlaced(question));
    s.Input().Key(XK_Return);  // "Ja"
    ASSERT_TRUE(s.WaitFor([&] { return !QFile::exists(QString::fromStdString(path)); }));
    EXPECT_EQ(s.Gui([&] { return main->ScanObject().CountNodes(nkDuplicate); }), 2);

    // F10 opens the menu bar; the arrows lead to Ansicht, Optionen.
    ASSERT_TRUE(s.WaitPlaced(main)) << "the keyboard did not come back to the main window";
    s.Input().Key(XK_F10);
    ASSERT_TRUE(s.WaitFor([&] { return main->Menu->activeAction() != nullptr; }))
        << "F10 opened no menu";
    s.Input().Key(XK_Right);
    TOptionsForm* options = OptionsFromTheViewMenu(s);
    ASSERT_NE(options, nullptr) << "the keys did not reach the options";

    // Tab reaches the swatch of duplicates; Space opens the colour chooser.
    ASSERT_TRUE(s.TabTo(options->SDuplicate)) << "Tab never got there";
    s.Shot(options, "keyboard-swatch-focus.png");
    s.Input().Key(XK_space);
    ASSERT_TRUE(s.WaitFor([&] { return options->ColorDialog->isVisible(); }));
    ASSERT_TRUE(s.WaitPlaced(options->ColorDialog));
    // In the chooser, Tab leads to the HTML field, where the colour is typed.
    QLineEdit* html = s.Gui([&]() -> QLineEdit* {
      for (auto* edit : options->ColorDialog->findChildren<QLineEdit*>())
        if (edit->text().startsWith('#'))
          return edit;
      return nullptr;
    });
    ASSERT_NE(html, nullptr) << "no HTML field in the colour chooser";
    ASSERT_TRUE(s.TabTo(html, 40)) << "Tab never reached the HTML field";
    s.Input().Key('a', Qt::ControlModifier);
    s.Input().Type("#0000c0");
    s.Input().Key(XK_Return);
    ASSERT_TRUE(s.WaitFor([&] { return !options->ColorDialog->isVisible(); }));
    EXPECT_TRUE(s.WaitFor([&] { return options->SDuplicate->Fill() == QColor(0, 0, 0xc0); }));
    ASSERT_TRUE(s.WaitPlaced(options)) << "the keyboard did not come back to the options";
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Shift+F10 opens the list's menu where the Menu key opens it, at the current row; Alt and
// the underlined letter open a menu of the menu bar; Tab leads out of the field of file
// patterns instead of typing a tab into it.
TEST(UserKeyboard, ShiftF10TheMenuBarsLettersAndTabOutOfThePatterns) {
  TempTree tree;
  tree.File("a/Notiz.txt", "gleich");
  tree.File("b/Notiz.txt", "gleich");
  UserSession s;
  s.Run([&] {
    TMainForm* main = s.Main();
    s.SearchAndCloseProgress(tree.Root());
    s.FocusMain();
    ASSERT_TRUE(s.WaitFor([&] { return main->ListView->hasFocus(); }));
    const ResultTree& t = main->Tree();
    const PNode second = s.Gui([&] { return t.LastChildOf(t.FirstNode()); });
    s.Input().Key(XK_Home);
    s.Input().Key(XK_Down);
    s.Input().Key(XK_Down);
    ASSERT_TRUE(s.WaitFor([&] { return main->ListView->FocusedNode() == second; }));
    QMenu* menu = main->PopupMenu;
    QPoint opened[2];
    const unsigned long keys[] = {XK_Menu, XK_F10};
    for (int i = 0; i < 2; ++i) {
      s.Input().Key(keys[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
      ASSERT_TRUE(s.WaitFor([&] { return menu->isVisible(); }))
          << (i == 0 ? "the Menu key" : "Shift+F10") << " opened no menu";
      ASSERT_TRUE(s.WaitShown(menu));
      opened[i] = s.Gui([&] { return menu->pos(); });
      s.Input().Key(XK_Escape);
      ASSERT_TRUE(s.WaitFor([&] { return !menu->isVisible(); }));
      s.Sync();  // the menu has let go of the keyboard
    }
    EXPECT_EQ(opened[1], opened[0]);
    const QRect row = s.Gui([&] {
      TreeList* list = main->ListView;
      const QRect cell = list->visualRect(list->Model().IndexOf(second));
      return QRect(list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    });
    EXPECT_TRUE(row.adjusted(0, 0, 0, 1).contains(QPoint(row.center().x(), opened[1].y())))
        << "the menu opened at " << opened[1].y() << ", the row is at " << row.top() << " to "
        << row.bottom();

    // Alt+A: "Ansicht"; its first item, "Optionen".
    s.Input().Key('a', Qt::AltModifier);
    TOptionsForm* options = OptionsFromTheViewMenu(s);
    ASSERT_NE(options, nullptr) << "Alt+A did not reach the options";
    SearchFilterPage* page = s.ShowSearchPage(options);
    ASSERT_NE(page, nullptr);
    QPlainTextEdit* patterns = page->FilePatterns;
    s.Click(patterns->viewport());
    ASSERT_TRUE(s.WaitFor([&] { return patterns->hasFocus(); }));
    s.Input().Type("*.tmp");
    s.Input().Key(XK_Tab);
    EXPECT_TRUE(s.WaitFor([&] { return !patterns->hasFocus() && options->isActiveWindow(); }))
        << "Tab stayed in the field";
    s.Sync();
    EXPECT_EQ(s.Gui([&] { return patterns->toPlainText(); }), "*.tmp");
    s.Input().Key(XK_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(s.WaitFor([&] { return patterns->hasFocus(); })) << "Shift+Tab did not lead back";
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// The homepage with no browser to show it: the address is given in a message.
TEST(UserKeyboard, AHomepageThatCannotBeOpenedIsNamed) {
  UserSession s;
  s.desktop.browser = false;
  s.Run([&] {
    s.ChooseFromMenuBar("Hilfe", "Tavinor-Homepage");
    const QString text = s.MessageBoxText();
    EXPECT_TRUE(text.startsWith("Die Tavinor-Homepage konnte nicht geöffnet werden"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(TAVINOR_HOMEPAGE)) << text.toStdString();
    s.AnswerMessageBox("OK");
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
