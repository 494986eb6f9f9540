// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window steered by real input: closing it during a long search (Escape,
// the close box) is a stop that keeps the program and the groups found so far, and a
// minimised progress window comes back with the next search.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "engine/PieceReads.h"
#include "platform/Registry.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

// Two small copies, compared first, and two huge sparse copies whose comparison reads
// for minutes: a search that is still running when the test acts on it.
void MakeLongSearch(TempTree& tree, std::uintmax_t huge = std::uintmax_t(64) << 30) {
  tree.File("klein/a.txt", "kurz");
  tree.File("klein/b.txt", "kurz");
  for (const char* name : {"gross/1.bin", "gross/2.bin"})
    std::filesystem::resize_file(tree.File(name, ""), huge);
}

bool Comparing(UserSession& s, int64_t compared) {
  return s.Gui([&] {
    const TScanObject& scan = s.Main()->ScanObject();
    return !scan.Stopped && scan.ComparedCount >= compared;
  });
}

int64_t Groups(UserSession& s) {
  return s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkGroup); });
}

TEST(UserProgress, ClosingTheProgressWindowStopsTheSearchAndKeepsTheProgram) {
  TempTree tree;
  MakeLongSearch(tree);
  UserSession s;
  s.Run([&] {
    // The settings are to be kept, so that the end of the program can be seen in them.
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    s.Click(options->SaveSettings);
    ASSERT_TRUE(s.WaitFor([&] { return options->SaveSettings->isChecked(); }));
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    TStatusForm* status = s.Forms().StatusForm;
    for (const char* how : {"Escape", "close box"}) {
      s.StartSearch(tree.Root());
      ASSERT_TRUE(s.WaitFor([&] { return Comparing(s, 2); })) << how;
      ASSERT_TRUE(s.WaitFor([&] { return status->isActiveWindow(); })) << how;
      if (how == std::string("Escape"))
        s.Input().Key(XK_Escape);
      else
        s.ClickCloseBox(status);
      s.WaitForSearchEnd();
      s.Sync();  // an end the close asked for has come by now
      ASSERT_FALSE(s.Ended()) << "closing the progress window by " << how << " ended the program";
      EXPECT_FALSE(s.Gui([&] { return status->isVisible(); })) << how;
      EXPECT_TRUE(s.Gui([&] { return s.Main()->isVisible() && s.Main()->isEnabled(); })) << how;
      // The small copies were found before the stop; the huge ones were never finished.
      EXPECT_EQ(Groups(s), 1) << how;
    }
    s.Shot(s.Main(), "stopped-search.png");
    EXPECT_TRUE(s.CloseProgram());
  });
  QFile stored(RegistryStore::UserFile());
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "the settings were not stored";
  EXPECT_TRUE(stored.readAll().contains("\"SaveSettings\"=dword:00000001"));
}

TEST(UserProgress, PauseResumeAndStopByClicks) {
  TempTree tree;
  MakeLongSearch(tree);
  UserSession s;
  s.Run([&] {
    TStatusForm* status = s.Forms().StatusForm;
    const TScanObject& scan = s.Main()->ScanObject();
    s.StartSearch(tree.Root());
    ASSERT_TRUE(s.WaitFor([&] { return Comparing(s, 2); }));
    ASSERT_TRUE(s.WaitShown(status));
    s.Shot(status, "progress-running.png");
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return scan.Paused; }));
    EXPECT_EQ(s.Gui([&] { return status->PauseButton->text(); }), "Fortsetzen");
    // Paused, the search's time stands still, though a second and more passes by its own
    // clock and it goes on refreshing the window; resumed, it runs on.
    const QString time = s.Gui([&] { return status->TimeLabelContent->text(); });
    ASSERT_TRUE(s.WaitFor([&] { return scan.Now() - scan.PauseStart > 1500; }));
    s.Sync();
    EXPECT_EQ(s.Gui([&] { return status->TimeLabelContent->text(); }), time);
    s.Shot(status, "progress-paused.png");
    s.Click(status->PauseButton);
    EXPECT_TRUE(
        s.WaitFor([&] { return !scan.Paused && status->TimeLabelContent->text() != time; }));
    EXPECT_EQ(s.Gui([&] { return status->PauseButton->text(); }), "Pause");
    s.Click(status->StopButton);
    s.WaitForSearchEnd();
    EXPECT_EQ(Groups(s), 1);
    EXPECT_EQ(s.Gui([&] { return s.Main()->OutcomePanel->text(); }),
              "Suche abgebrochen - Ergebnis unvollständig");
    EXPECT_TRUE(s.Gui(
        [&] { return status->CancelButton->isEnabled() && !status->StopButton->isEnabled(); }));
    s.Shot(status, "progress-stopped.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

// What the comparison reads, through this reader: the bytes, and, once the search is
// held, the pieces it begins. A piece is known by its files' size and its position: all
// members of a class are read at the same position, each size group by one comparer.
std::atomic<int64_t> comparedBytes{0};
std::mutex piecesMutex;
bool held = false;
std::set<std::pair<off_t, off_t>> piecesSeen;
std::map<off_t, int> piecesBegunWhileHeld;  // by size
ssize_t CountedRead(int fd, void* buffer, size_t length, off_t offset) {
  struct stat file {};
  ::fstat(fd, &file);
  {
    std::lock_guard lock(piecesMutex);
    if (piecesSeen.insert({file.st_size, offset}).second && held)
      ++piecesBegunWhileHeld[file.st_size];
  }
  const ssize_t got = ::pread(fd, buffer, length, offset);
  if (got > 0)
    comparedBytes += got;
  return got;
}

TEST(UserProgress, PauseAndStopHoldBothComparersOfALargeSearch) {
  // Enough files for the second comparer, and two pairs of huge sparse copies of
  // different sizes, so that both comparers are reading when the user clicks.
  TempTree tree;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(1000 + i);
    tree.File("klein/a" + n, "kurz " + n);
    tree.File("klein/b" + n, "kurz " + n);
  }
  for (const char* name : {"gross/1.bin", "gross/2.bin"})
    std::filesystem::resize_file(tree.File(name, ""), std::uintmax_t(64) << 30);
  for (const char* name : {"riesig/1.bin", "riesig/2.bin"})
    std::filesystem::resize_file(tree.File(name, ""), (std::uintmax_t(64) << 30) + 1);
  PieceReads::SetReadFunction(CountedRead);
  UserSession s;
  s.Run([&] {
    TStatusForm* status = s.Forms().StatusForm;
    const TScanObject& scan = s.Main()->ScanObject();
    s.StartSearch(tree.Root());
    ASSERT_TRUE(s.WaitFor([&] { return Comparing(s, 600); }));
    ASSERT_TRUE(s.WaitShown(status));
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return scan.Paused; }));
    // Once the search has told its second comparer (at the refresh after the click), each
    // comparer may end the piece it reads and begin the one it chose before it looked,
    // but no other. A comparer that goes on reads many pieces in a second and a half.
    s.Sync();
    {
      std::lock_guard lock(piecesMutex);
      held = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    {
      std::lock_guard lock(piecesMutex);
      held = false;
      for (const auto& [size, begun] : piecesBegunWhileHeld)
        EXPECT_LE(begun, 1) << "pieces of the files of " << size << " bytes read while paused";
    }
    const int64_t before = comparedBytes;
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return !scan.Paused; }));
    EXPECT_TRUE(s.WaitFor([&] { return comparedBytes > before; })) << "resumed";
    s.Click(status->StopButton);
    s.WaitForSearchEnd();
    EXPECT_EQ(Groups(s), 300);
    EXPECT_TRUE(s.CloseProgram());
  });
  PieceReads::SetReadFunction(nullptr);
}

TEST(UserProgress, AMinimisedProgressWindowComesBackWithTheNextSearch) {
  TempTree tree;
  MakeLongSearch(tree);
  UserSession s;
  s.Run([&] {
    TStatusForm* status = s.Forms().StatusForm;
    const unsigned long progress = s.Gui([&] { return status->winId(); });
    const unsigned long main = s.Gui([&] { return s.Main()->winId(); });
    s.SearchFolder(tree.Root() + "klein");
    ASSERT_TRUE(s.WaitShown(status));

    // Minimising the progress window takes the whole program to the taskbar.
    s.ClickMinimiseBox(status);
    EXPECT_TRUE(s.WaitFor([&] { return !s.Input().Viewable(progress); }));
    EXPECT_TRUE(s.WaitFor([&] { return !s.Input().Viewable(main); }));
    // The taskbar brings the main window back; the progress window stays down.
    s.Input().Activate(main);
    ASSERT_TRUE(s.WaitFor([&] { return s.Input().Viewable(main); }));
    EXPECT_FALSE(s.Input().Viewable(progress));

    // This search reads for minutes: the window is seen while it runs, and stopped there.
    s.StartSearch(tree.Root());
    ASSERT_TRUE(s.WaitFor([&] { return s.Input().Viewable(progress); }))
        << "the progress window stayed minimised during the search";
    ASSERT_TRUE(s.Gui([&] { return !s.Main()->ScanObject().Stopped; }));
    ASSERT_TRUE(s.WaitShown(status));
    s.Click(status->StopButton);
    s.WaitForSearchEnd();
    EXPECT_TRUE(s.WaitFor([&] { return s.Input().Viewable(main); }))
        << "the main window stayed minimised after the search";
    EXPECT_EQ(Groups(s), 1);
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
