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

}  // namespace
