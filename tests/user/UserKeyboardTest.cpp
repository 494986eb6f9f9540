// The program without a mouse: a search, the progress window, ticking and deleting, the
// menu bar and the colours, each reached with keys only.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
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

namespace {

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
    ASSERT_TRUE(s.WaitFor([&] {
      QAction* open = main->Menu->activeAction();
      return open && open->objectName() == "MView" && open->menu()->isVisible();
    }));
    QMenu* view = s.Gui([&] { return main->Menu->activeAction()->menu(); });
    // The first item, "Optionen", is marked when the menu opens from the keyboard, or else
    // by the first Down.
    s.Sync();
    if (!s.Gui([&] { return view->activeAction() != nullptr; }))
      s.Input().Key(XK_Down);
    ASSERT_TRUE(s.WaitFor(
        [&] { return view->activeAction() && view->activeAction()->objectName() == "MOptions"; }));
    s.Input().Key(XK_Return);
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitFor([&] { return options->isVisible(); }));
    ASSERT_TRUE(s.WaitPlaced(options));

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
