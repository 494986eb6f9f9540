// SPDX-License-Identifier: GPL-3.0-or-later
// Whole folders that are copies, as a user cleans them up: the option on the page "Suche",
// a search, the copy's row ticked with the mouse, deleted from the toolbar, the summary.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Sum.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>

namespace {

// Turns on grouping of identical folders on the options page, then searches two folder trees that
// hold the same two files. It checks that the tree's first node becomes a folder group, with the
// file groups beneath it. Ticking the copy's row and deleting it from the toolbar removes the
// whole folder while the original survives. After that the folder group disappears, and both the
// status bar and the summary report two duplicates.
TEST(UserFolders, AFolderCopyTickedAndDeletedAsOne) {
  TempTree tree;
  for (const char* side : {"Fotos/", "Fotos (Kopie)/"}) {
    tree.File(std::string(side) + "Strand.jpg", std::string(3000, 's'));
    tree.File(std::string(side) + "Urlaub/Berg.jpg", std::string(5000, 'b'));
  }
  const std::string copy = tree.Root() + "Fotos (Kopie)";
  UserSession s;
  s.Run([&] {
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    SearchFilterPage* page = s.ShowSearchPage(options);
    ASSERT_NE(page, nullptr);
    // The option starts off, so the click that follows is what turns it on.
    EXPECT_FALSE(s.Gui([&] { return page->GroupFolders->isChecked(); })) << "off by default";
    EXPECT_EQ(s.Gui([&] { return page->GroupFolders->text(); }),
              "Gleiche Verzeichnisse zusammenfassen");
    s.Click(page->GroupFolders);
    ASSERT_TRUE(s.WaitFor([&] { return page->GroupFolders->isChecked(); }));
    s.Shot(options, "options-folder-groups.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    ASSERT_EQ(s.Gui([&] { return t.GetNodeKind(group); }), nkFolderGroup);
    // Two file groups, one for Strand.jpg and one for Berg.jpg, stay in the tree under the folder
    // group.
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkGroup); }), 2)
        << "the file groups stay below";
    // The copy's row is found by its path, since the order of the two folders under the group is
    // not relied on.
    const PNode row = s.Gui([&] {
      for (PNode m = t.FirstChildOf(group); m != NoNode; m = t.NextSiblingOf(m))
        if (t.NodeData(m)->Path() == copy)
          return m;
      return NoNode;
    });
    ASSERT_NE(row, NoNode);
    s.Shot(s.Main(), "folder-groups.png");
    // The click goes to the row's checkbox, so the folder row is ticked rather than merely
    // selected.
    s.ClickAt(s.AtCheckBox(row));
    ASSERT_TRUE(s.WaitFor([&] { return t.GetCheckState(row) == csCheckedNormal; }));

    s.FocusMain();
    s.ClickToolButton("TDeleteButton");
    EXPECT_TRUE(s.MessageBoxText().contains("Sollen alle markierten Dateien gelöscht werden?"));
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return !std::filesystem::exists(copy); }));
    // Berg.jpg lies in a subfolder of the original, so its survival shows that the delete touched
    // only the copy's folder.
    EXPECT_TRUE(std::filesystem::exists(tree.Root() + "Fotos/Urlaub/Berg.jpg"));
    EXPECT_TRUE(s.WaitFor([&] {
      return s.Main()->ScanObject().CountNodes(nkFolderGroup) == 0 &&
             s.Main()->StatusPanel0->text() == "2  Duplikate";
    })) << s.Gui([&] { return s.Main()->StatusPanel0->text(); }).toStdString();

    s.ChooseFromMenuBar("Ansicht", "Zusammenfassung");
    TMainForm* main = s.Main();
    ASSERT_TRUE(s.WaitFor([&] { return main->SumForm && main->SumForm->isActiveWindow(); }));
    const QString summary = s.Gui([&] { return main->SumForm->Memo->toPlainText(); });
    EXPECT_TRUE(summary.contains("Duplikate: 2")) << summary.toStdString();
    s.Input().Key(XK_Escape);
    EXPECT_TRUE(s.WaitFor([&] { return !main->SumForm->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
