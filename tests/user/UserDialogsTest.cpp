// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog and the report's save dialog, worked by real input.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "windows/ColorSwatch.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Every control lies inside its page: nothing is cut off at the right or bottom edge.
void ExpectInside(QWidget* page) {
  // Only direct, visible children are checked; a nested widget's geometry is relative to its own
  // parent, not to the page.
  for (QWidget* w : page->findChildren<QWidget*>()) {
    // isVisibleTo(page) asks whether the widget would show along with the page, so a page on a tab
    // that is not current can be checked too.
    if (!w->isVisibleTo(page) || w->parentWidget() != page)
      continue;
    EXPECT_LE(w->geometry().right(), page->width()) << w->objectName().toStdString();
    EXPECT_LE(w->geometry().bottom(), page->height()) << w->objectName().toStdString();
  }
}

TEST(UserDialogs, OptionsPagesAndTheColourChooser) {
  UserSession s;
  s.Run([&] {
    TOptionsForm* options = s.Forms().OptionsForm;
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    ASSERT_TRUE(s.WaitFor([&] { return options->isVisible(); }));
    ASSERT_TRUE(s.WaitPlaced(options));
    EXPECT_EQ(s.Gui([&] { return options->PageControl->currentIndex(); }), 0);
    // Geometry is read inside s.Gui, like every other look at widget state in these tests.
    s.Gui([&] { ExpectInside(options->ViewSheet); });
    s.Shot(options, "options-view.png");

    // A press on a swatch opens the chooser; cancelled, the colour stays.
    s.Click(options->SGroup);
    // A click on the group swatch must open a colour dialog as the active modal widget.
    ASSERT_TRUE(s.WaitFor(
        [] { return qobject_cast<QColorDialog*>(QApplication::activeModalWidget()) != nullptr; }));
    QWidget* chooser = s.Gui([] { return QApplication::activeModalWidget(); });
    // Escape reaches the chooser once the window manager has given it the keyboard.
    ASSERT_TRUE(s.WaitPlaced(chooser));
    s.Shot(chooser, "options-color.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));
    // Cancelling the chooser leaves the swatch at its grey of 128, 128, 128.
    EXPECT_EQ(s.Gui([&] { return options->SGroup->Fill(); }), QColor(128, 128, 128));
    // Once the chooser is gone, the options window must be placed and hold the keyboard again, or
    // the key presses below would miss it.
    ASSERT_TRUE(s.WaitPlaced(options)) << "the keyboard did not come back to the options";

    QTabBar* tabs = s.Gui([&] { return options->PageControl->tabBar(); });
    // Clicks the middle of the second tab, as a user would, instead of setting the index in code.
    s.Click(tabs, s.Gui([&] { return tabs->tabRect(1).center(); }));
    ASSERT_TRUE(s.WaitFor([&] { return options->PageControl->currentIndex() == 1; }));
    EXPECT_TRUE(s.Gui([&] { return options->ExportTitle->isVisible(); }));
    s.Gui([&] { ExpectInside(options->ExportSheet); });
    s.Shot(options, "options-export.png");

    // With the keyboard in the title field, Escape must still close the whole dialog.
    s.Click(options->ExportTitle);
    ASSERT_TRUE(s.WaitFor([&] { return options->ExportTitle->hasFocus(); }));
    s.Input().Key(XK_Escape);
    EXPECT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST(UserDialogs, ToolbarExportSavesTheReport) {
  TempTree tree;
  for (const char* name : {"a/Bericht.pdf", "b/Bericht.pdf"})
    tree.File(name, std::string(70000, 'b'));
  // The name the user types: the tree's root joined with "Ergebnis", with no extension.
  const QString typed = QString::fromStdString(tree.Root()) + "Ergebnis";
  UserSession s;
  s.Run([&] {
    s.SearchFolder(tree.Root());
    s.FocusMain();
    s.ClickToolButton("TExportButton");
    ASSERT_TRUE(s.WaitFor(
        [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }));
    auto* dialog =
        s.Gui([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    ASSERT_TRUE(s.WaitPlaced(dialog));
    QLineEdit* name = s.Gui([&] { return dialog->findChild<QLineEdit*>("fileNameEdit"); });
    // The dialog suggests "Report.html" before the user types anything.
    EXPECT_EQ(s.Gui([&] { return name->text(); }), "Report.html");
    s.Shot(dialog, "export-dialog.png");
    s.Click(name);
    // Ctrl+A selects the suggested name, so the typed text replaces it instead of being added to
    // it.
    s.Input().Key('a', Qt::ControlModifier);
    s.Input().Type(typed);
    s.Input().Key(XK_Return);
    EXPECT_EQ(s.MessageBoxText(), "Soll die exportierte Datei nun angezeigt werden?");
    s.AnswerMessageBox("Nein");
    EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));
    // With "Nein", no document may have been handed to the desktop.
    EXPECT_TRUE(s.Gui([&] { return s.desktop.documents.empty(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
  // Read after Run has ended; the saved file carries ".html" after the typed name.
  QFile report(typed + ".html");
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  // The explicit length of 8 is needed because the literal contains zero bytes, which would
  // otherwise end it early.
  EXPECT_TRUE(report.readAll().startsWith(QByteArray("\xFF\xFE<\0!\0D\0", 8)));
}

}  // namespace
