// SPDX-License-Identifier: GPL-3.0-or-later
// Starting from where the user is and leaving out what the user does not care about: a
// folder handed over on the command line, and a filter set on the options page.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/SearchStore.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <unistd.h>

namespace {

// The names of every duplicate row, sorted.
std::vector<std::string> DuplicateNames(UserSession& s) {
  return s.Gui([&] {
    std::vector<std::string> names;
    const ResultTree& t = s.Main()->Tree();
    for (PNode g = t.FirstNode(); g != NoNode; g = t.NextSiblingOf(g))
      for (PNode n = t.FirstChildOf(g); n != NoNode; n = t.NextSiblingOf(n))
        names.emplace_back(t.NodeData(n)->Name.view());
    std::sort(names.begin(), names.end());
    return names;
  });
}

// Ctrl+S in the main window, as a user opens the search dialog; returns it once it holds
// the keyboard.
TSearchForm* OpenSearchDialog(UserSession& s) {
  TSearchForm* search = s.Forms().SearchForm;
  s.FocusMain();
  s.Input().Key('s', Qt::ControlModifier);
  EXPECT_TRUE(s.WaitFor([&] { return search->isVisible(); })) << "Ctrl+S opened no dialog";
  EXPECT_TRUE(s.WaitPlaced(search));
  return search;
}

TEST(UserStart, AFolderOnTheCommandLineIsSearchedAtOnce) {
  TempTree tree;
  for (const char* name : {"Musik/a/Lied.mp3", "Musik/b/Lied.mp3", "Anderes/Lied.mp3"})
    tree.File(name, std::string(4000, 'l'));
  UserSession s;
  s.Run({tree.Root() + "Musik"}, [&] {
    TStatusForm* progress = s.Forms().StatusForm;
    ASSERT_TRUE(s.WaitFor([&] {
      return progress->isVisible() && s.Main()->ScanObject().Stopped &&
             s.Main()->ScanObject().CountNodes(nkDuplicate) > 0;
    })) << "no search at the start";
    ASSERT_TRUE(s.WaitShown(progress));
    s.Click(progress->CancelButton);
    s.AwaitMainWindow();
    EXPECT_EQ(DuplicateNames(s), (std::vector<std::string>{"Lied.mp3", "Lied.mp3"}));
    s.Shot(s.Main(), "searched-at-start.png");
    // The search dialog shows what was searched: the folder picked on its folder page. No
    // filter is set, and no line says one is.
    TSearchForm* search = OpenSearchDialog(s);
    EXPECT_EQ(s.Gui([&] { return search->PageControl->currentIndex(); }), 1);
    EXPECT_EQ(s.Gui([&] { return search->SelectedFolder(); }),
              QDir::cleanPath(QString::fromStdString(tree.Root() + "Musik")));
    EXPECT_FALSE(s.Gui([&] { return search->FilterLine->isVisible(); }));
    s.Shot(search, "search-dialog-after-start.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !search->isVisible(); }));
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST(UserFilter, AFilterSetOnTheOptionsPageLeavesFilesOut) {
  TempTree tree;
  for (const char* name : {"a/klein.txt", "b/klein.txt"})
    tree.File(name, std::string(500, 'k'));
  for (const char* name : {"a/Film.mp4", "b/Film.mp4"})
    tree.File(name, std::string(3000, 'f'));
  for (const char* name : {"a/Film.mp4.TMP", "b/Film.mp4.tmp"})
    tree.File(name, std::string(3000, 't'));
  UserSession s;
  s.Run([&] {
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    SearchFilterPage* page = s.ShowSearchPage(options);
    ASSERT_NE(page, nullptr);

    s.Click(page->SkipSmaller);
    ASSERT_TRUE(s.WaitFor([&] { return page->SkipSmaller->isChecked(); }));
    // One kilobyte: the number typed, the unit one step up from megabytes.
    s.Click(page->SmallerThan);
    s.Input().Key('a', Qt::ControlModifier);
    s.Input().Type("1");
    s.Click(page->SmallerUnit);
    s.Input().Key(XK_Up);
    s.Input().Key(XK_Return);
    s.Click(page->FilePatterns);
    s.Input().Type("*.tmp");
    EXPECT_TRUE(s.WaitFor([&] {
      return page->Summary->text() == "Übersprungen werden: Dateien unter 1 KB, 1 Dateimuster.";
    })) << s.Gui([&] { return page->Summary->text(); }).toStdString();
    s.Shot(options, "options-search-filter.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    // The search dialog says that filters are on, as the options page says it.
    TSearchForm* search = OpenSearchDialog(s);
    const QString line = "Filter aktiv: Übersprungen werden: Dateien unter 1 KB, 1 Dateimuster.";
    EXPECT_TRUE(s.WaitFor([&] {
      return search->FilterLine->isVisible() && search->FilterLine->toolTip() == line;
    }));
    // Whole, in the lines it takes beside the buttons.
    EXPECT_EQ(s.Gui([&] { return search->FilterLine->text().replace(u'\n', u' '); }), line);
    ASSERT_TRUE(s.WaitPainted(search));
    s.Shot(search, "search-dialog-filter.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !search->isVisible(); }));

    s.SearchFolder(tree.Root());
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().FilesFound; }), 2)
        << "the count is that of the files kept";
    ASSERT_TRUE(s.WaitShown(s.Forms().StatusForm));
    s.Click(s.Forms().StatusForm->CancelButton);
    EXPECT_EQ(DuplicateNames(s), (std::vector<std::string>{"Film.mp4", "Film.mp4"}));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// What searches learned can be forgotten at once, and no longer kept from then on.
TEST(UserFilter, SearchDataIsForgottenAndNoLongerKeptWhenTheUserSaysSo) {
  TempTree tree;
  for (const char* name : {"a/Bild.png", "b/Bild.png"})
    tree.File(name, std::string(3000, 'b'));
  const std::string store = SearchStore::DefaultPath();
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    ASSERT_TRUE(s.WaitFor([&] { return ::access(store.c_str(), F_OK) == 0; }))
        << "a search keeps what it learned: " << store;

    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    SearchFilterPage* page = s.ShowSearchPage(options);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(s.Gui([&] { return page->UseEarlierResults->isChecked(); }));
    s.Shot(options, "options-search-data.png");
    s.Click(page->ClearSearchData);
    EXPECT_EQ(s.MessageBoxText(), "Die gespeicherten Suchdaten wurden gelöscht.");
    s.AnswerMessageBox("OK");
    EXPECT_NE(::access(store.c_str(), F_OK), 0);

    s.Click(page->UseEarlierResults);
    ASSERT_TRUE(s.WaitFor([&] { return !page->UseEarlierResults->isChecked(); }));
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
    s.SearchAndCloseProgress(tree.Root());
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate); }), 2);
    s.Gui([&] { s.Main()->ScanObject().FinishSaving(); });
    EXPECT_NE(::access(store.c_str(), F_OK), 0) << "nothing is kept while the option is off";
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
