// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a desktop set to English (run with LANG=en_US.UTF-8 and no LANGUAGE): the
// user searches, ticks and deletes through English menus and questions, and reads an
// English summary whose figures follow the English locale.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Sum.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>

namespace {

// Searches a tree holding one pair of identical 3000-byte files among 1000 files of distinct
// sizes, ticks the copy through the row menu and deletes it from the toolbar after confirming. It
// then checks the status bar, the outcome panel and the summary window for English wording and
// English number formatting.
TEST(UserEnglish, SearchTickDeleteAndTheSummaryInEnglish) {
  TempTree tree;
  tree.File("a/Report.pdf", std::string(3000, 'r'));
  tree.File("b/Report.pdf", std::string(3000, 'r'));
  // Enough files that their count needs a thousands separator.
  for (int i = 1; i <= 1000; ++i)
    tree.File("many/" + std::to_string(i), std::string(size_t(i), 'm'));

  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    // Choosing "All but the first" on the group ticks only its second row, the copy, so the first
    // child is the one kept.
    s.ChooseFromRowMenu(group, "Mark", "All but the first");
    ASSERT_TRUE(
        s.WaitFor([&] { return t.GetCheckState(t.LastChildOf(group)) == csCheckedNormal; }));
    // Both paths are taken before deleting, so the files can be checked on disk afterwards.
    const std::string kept = s.Gui([&] { return t.NodeData(t.FirstChildOf(group))->Path(); });
    const std::string copy = s.Gui([&] { return t.NodeData(t.LastChildOf(group))->Path(); });

    s.ClickToolButton("TDeleteButton");
    // 3000 bytes over 1024 is 2.9297, shown as 2.93 KB; only the one ticked copy counts.
    EXPECT_EQ(s.MessageBoxText(),
              "This command deletes all files that have a tick.   \r\n"
              "Do you want all marked files to be deleted?\r\n\r\n"
              "Marked: 1 file, 2.93 KB");
    s.AnswerMessageBox("Yes");
    ASSERT_TRUE(s.WaitFor([&] { return !std::filesystem::exists(copy); }));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(s.WaitFor([&] { return s.Main()->StatusPanel0->text() == "1  duplicates"; }))
        << s.Gui([&] { return s.Main()->StatusPanel0->text(); }).toStdString();
    EXPECT_EQ(s.Gui([&] { return s.Main()->OutcomePanel->text(); }), "1 file deleted, 2.93 KB freed");

    s.ChooseFromMenuBar("View", "Summary");
    TMainForm* main = s.Main();
    ASSERT_TRUE(s.WaitFor([&] { return main->SumForm && main->SumForm->isActiveWindow(); }));
    const QString summary = s.Gui([&] { return main->SumForm->Memo->toPlainText(); });
    // The 1000 files of distinct sizes plus the two reports give 1,002, with a comma as the
    // English thousands separator.
    EXPECT_TRUE(summary.contains("Files found: 1,002")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Duplicates: 1")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Space used: 2.93 KB")) << summary.toStdString();
    s.Shot(main->SumForm.get(), "summary-english.png");
    s.Input().Key(XK_Escape);
    EXPECT_TRUE(s.WaitFor([&] { return !main->SumForm->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
