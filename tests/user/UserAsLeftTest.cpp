// The program keeps what the user left: a maximised window stays maximised through a
// search, and the search dialog's folder is the folder the user picked.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "windows/f_Main.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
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
    s.SearchFolder(tree.Root());
    s.Click(s.Forms().StatusForm->CancelButton);
    EXPECT_TRUE(s.WaitFor([&] { return Maximised(s); })) << "back at its normal size";
    EXPECT_GT(s.Gui([&] { return s.Main()->width(); }), screen.width() * 9 / 10);
    s.Shot(s.Main(), "maximised-after-search.png");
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
    s.SearchFolder(musik);
    s.Click(s.Forms().StatusForm->CancelButton);
    const auto reopen = [&] {
      s.FocusMain();
      s.Input().Key('s', Qt::ControlModifier);
      ASSERT_TRUE(s.WaitFor([&] { return search->isVisible() && search->isActiveWindow(); }));
      s.Settle(300);
    };
    const auto dismiss = [&] {
      s.Input().Key(XK_Escape);
      ASSERT_TRUE(s.WaitFor([&] { return !search->isVisible(); }));
    };

    std::filesystem::remove_all(musik);
    s.Settle(1500);  // the folder list notices
    tree.File("Musik/a.mp3", "gleich");
    reopen();
    EXPECT_EQ(s.Gui([&] { return search->SelectedFolder(); }).toStdString(), musik);
    s.Shot(search, "search-folder-again.png");
    dismiss();

    std::filesystem::remove_all(musik);
    s.Settle(1500);
    reopen();
    EXPECT_EQ(s.Gui([&] { return search->SelectedFolder(); }).toStdString(), "");
    dismiss();
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
