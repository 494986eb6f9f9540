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
#include <unistd.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <atomic>
#include <filesystem>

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
    ASSERT_TRUE(s.WaitFor([&] { return options->isActiveWindow(); }));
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
      s.Settle(500);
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
    s.Shot(status, "progress-running.png");
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return scan.Paused; }));
    EXPECT_EQ(s.Gui([&] { return status->PauseButton->text(); }), "Fortsetzen");
    // Paused, the search's time stands still; resumed, it runs on.
    const QString time = s.Gui([&] { return status->TimeLabelContent->text(); });
    s.Settle(1500);
    EXPECT_EQ(s.Gui([&] { return status->TimeLabelContent->text(); }), time);
    s.Shot(status, "progress-paused.png");
    s.Click(status->PauseButton);
    EXPECT_TRUE(
        s.WaitFor([&] { return !scan.Paused && status->TimeLabelContent->text() != time; }));
    EXPECT_EQ(s.Gui([&] { return status->PauseButton->text(); }), "Pause");
    s.Click(status->StopButton);
    s.WaitForSearchEnd();
    EXPECT_EQ(Groups(s), 1);
    EXPECT_TRUE(s.Gui(
        [&] { return status->CancelButton->isEnabled() && !status->StopButton->isEnabled(); }));
    s.Shot(status, "progress-stopped.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Bytes the comparison has read so far: the search's reads go through this counter.
std::atomic<int64_t> comparedBytes{0};
ssize_t CountedRead(int fd, void* buffer, size_t length, off_t offset) {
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
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return scan.Paused; }));
    s.Settle(300);  // a piece being read when the click came may still end
    const int64_t before = comparedBytes;
    s.Settle(1500);
    EXPECT_EQ(comparedBytes - before, 0) << "read while paused";
    s.Click(status->PauseButton);
    ASSERT_TRUE(s.WaitFor([&] { return !scan.Paused; }));
    s.Settle(500);
    EXPECT_GT(comparedBytes - before, 0) << "resumed";
    s.Click(status->StopButton);
    s.WaitForSearchEnd();
    EXPECT_EQ(Groups(s), 300);
    EXPECT_TRUE(s.CloseProgram());
  });
  PieceReads::SetReadFunction(nullptr);
}

TEST(UserProgress, AMinimisedProgressWindowComesBackWithTheNextSearch) {
  TempTree tree;
  MakeLongSearch(tree, std::uintmax_t(1) << 30);
  UserSession s;
  s.Run([&] {
    TStatusForm* status = s.Forms().StatusForm;
    const unsigned long progress = s.Gui([&] { return status->winId(); });
    const unsigned long main = s.Gui([&] { return s.Main()->winId(); });
    s.SearchFolder(tree.Root());
    ASSERT_TRUE(s.Input().Viewable(progress));

    // Minimising the progress window takes the whole program to the taskbar.
    s.ClickMinimiseBox(status);
    EXPECT_TRUE(s.WaitFor([&] { return !s.Input().Viewable(progress); }));
    EXPECT_TRUE(s.WaitFor([&] { return !s.Input().Viewable(main); }));
    // The taskbar brings the main window back; the progress window stays down.
    s.Input().Activate(main);
    ASSERT_TRUE(s.WaitFor([&] { return s.Input().Viewable(main); }));
    EXPECT_FALSE(s.Input().Viewable(progress));

    s.StartSearch(tree.Root());
    EXPECT_TRUE(s.WaitFor([&] { return s.Input().Viewable(progress); }))
        << "the progress window stayed minimised during the search";
    EXPECT_TRUE(s.Gui([&] { return !s.Main()->ScanObject().Stopped; }))
        << "the search ended before the progress window was seen";
    s.WaitForSearchEnd();
    EXPECT_TRUE(s.WaitFor([&] { return s.Input().Viewable(main); }))
        << "the main window stayed minimised after the search";
    EXPECT_EQ(Groups(s), 2);
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
