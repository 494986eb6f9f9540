// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window during a real search: Pause, Stop, closing, the main window and
// the application title.
#include "../support/TempTree.h"
#include "app/Application.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Unlike the options tests, this fixture builds its own TApplication and drives a real scan
// through the main form's scan object.
class ProgressWindow : public ::testing::Test {
protected:
  void SetUp() override {
    main = app.Forms().MainForm;
    status = app.Forms().StatusForm;
    scan = &main->ScanObject();
    // Every Tick may refresh: the clock moves 60 ms per reading.
    scan->Clock = [this] { return clock += 60; };
    // The main window is shown first, so a test can see it hidden during the search and shown
    // again after it.
    main->show();
  }
  // Identical pairs in many sub-folders, so the search takes many ticks.
  void MakeTree(int pairs, size_t size) {
    for (int i = 0; i < pairs; ++i) {
      // The number prefix keeps the pairs apart when the letter repeats. Pairs 0 and 26 both have
      // 'a' bodies, but they start with "0" and "26".
      const std::string body(size, char('a' + i % 26));
      const std::string tag = std::to_string(i);
      tree.File("d" + tag + "/one" + tag, tag + body);
      tree.File("d" + tag + "/two" + tag, tag + body);
    }
    // The scan is pointed at the temporary tree's root, so only these files are searched.
    scan->Roots = {QString::fromStdString(tree.Root())};
  }
  int Groups() { return int(scan->CountNodes(nkGroup)); }

  TApplication app;
  TMainForm* main = nullptr;
  TStatusForm* status = nullptr;
  TScanObject* scan = nullptr;
  TempTree tree;
  int64_t clock = 1000000;
};

TEST_F(ProgressWindow, HasItsControlsInPlace) {
  struct Expect {
    const char* name;
    const char* text;
    QRect place;
  };
  const Expect controls[] = {
      {"PauseButton", "Pause", {16, 180, 161, 25}},
      {"StopButton", "Stop", {190, 180, 160, 25}},
      {"CancelButton", "Schließen", {360, 180, 159, 25}},
  };
  for (const Expect& e : controls) {
    auto* b = status->findChild<QPushButton*>(e.name);
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->text(), QString::fromUtf8(e.text));
    EXPECT_EQ(b->geometry(), e.place) << e.name;
  }
  EXPECT_EQ(status->findChild<QGroupBox*>("GroupBox")->title(), "Vergleiche:");
  EXPECT_EQ(status->findChild<QLabel*>("TimeLabel")->text(), "Verstrichene Zeit:");
  EXPECT_EQ(status->findChild<QLabel*>("FileOneLabel")->text(), "1.Datei:");
  EXPECT_EQ(status->findChild<QProgressBar*>("ProgressBar")->geometry(), QRect(16, 64, 505, 18));
  EXPECT_EQ(status->size(), QSize(541, 220));
  EXPECT_FALSE(status->findChild<QLabel*>("ImageSearch")->pixmap().isNull());
  // PaintStep lays out the value labels. After it, the time value sits 15 pixels to the right of
  // its caption, and the status value lines up with it.
  status->PaintStep();
  EXPECT_EQ(status->TimeLabelContent->x(),
            status->TimeLabel->x() + status->TimeLabel->width() + 15);
  EXPECT_EQ(status->StatusLabelContent->x(), status->TimeLabelContent->x());
}

TEST_F(ProgressWindow, SearchSwapsTheWindowsAndReportsAtTheEnd) {
  MakeTree(3, 5000);
  bool sawHiddenMain = false;
  QString titleDuring;
  QTimer probe;
  // The probe fires with interval 0 whenever Execute lets events run. sawHiddenMain stays true
  // once the main window was seen hidden and disabled, and only the first title seen is kept.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    sawHiddenMain = sawHiddenMain || (!main->isVisible() && !main->isEnabled());
    if (titleDuring.isEmpty())
      titleDuring = main->windowTitle();
  });
  probe.start(0);
  scan->Execute();
  probe.stop();
  EXPECT_TRUE(sawHiddenMain);
  EXPECT_TRUE(titleDuring.endsWith("% - Tavinor")) << titleDuring.toStdString();
  EXPECT_EQ(main->windowTitle(), "Tavinor");
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->isEnabled());
  // At the end the progress window stays open at 100%, with only "Schließen" still enabled.
  EXPECT_TRUE(status->isVisible());
  EXPECT_EQ(status->windowTitle(), "Status: 100%");
  EXPECT_TRUE(status->CancelButton->isEnabled());
  EXPECT_FALSE(status->StopButton->isEnabled());
  EXPECT_FALSE(status->PauseButton->isEnabled());
  // Three pairs give 3 groups of 2 files each, so 6 duplicates and 3 top rows, and the first row
  // is expanded.
  EXPECT_EQ(Groups(), 3);
  EXPECT_EQ(main->StatusPanel0->text(), "6  Duplikate");
  EXPECT_EQ(main->ListView->model()->rowCount(), 3);
  EXPECT_TRUE(main->ListView->isExpanded(main->ListView->model()->index(0, 0)));
}

TEST_F(ProgressWindow, PauseHoldsTheSearchAndStopEndsItWithWhatWasFound) {
  MakeTree(40, 3000);
  int ticksWhilePaused = 0;
  QString pausedCaption;
  int64_t elapsedAtPause = -1;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // The search is paused once, after more than four comparisons. Each driver tick while paused
    // is counted, and the 20th tick presses Stop.
    if (!scan->Paused && elapsedAtPause < 0 && scan->ComparedCount > 4) {
      QTest::mouseClick(status->PauseButton, Qt::LeftButton);
      pausedCaption = status->PauseButton->text();
      elapsedAtPause = scan->ElapsedSeconds;
    } else if (scan->Paused && ++ticksWhilePaused == 20) {
      // A stop while paused ends the pause at once.
      QTest::mouseClick(status->StopButton, Qt::LeftButton);
    }
  });
  driver.start(0);
  scan->Execute();
  driver.stop();
  EXPECT_EQ(pausedCaption, "Fortsetzen");
  EXPECT_EQ(status->PauseButton->text(), "Pause");
  EXPECT_EQ(ticksWhilePaused, 20);
  EXPECT_FALSE(scan->Paused);
  EXPECT_TRUE(scan->Stopped);
  // Time spent paused is not search time.
  EXPECT_LE(scan->ElapsedSeconds, elapsedAtPause + 1);
  // Stopping partway keeps some groups, but not all 40.
  EXPECT_GT(Groups(), 0);
  EXPECT_LT(Groups(), 40);
}

TEST_F(ProgressWindow, ClosingTheWindowStopsTheSearch) {
  MakeTree(40, 3000);
  // Because the close is queued, it only runs once Execute starts processing events.
  QTimer::singleShot(0, status, [this] { status->close(); });
  scan->Execute();
  EXPECT_TRUE(scan->Stopped);
  EXPECT_LT(Groups(), 40);
  EXPECT_TRUE(main->isVisible());
}

// Under Xvfb (TAVINOR_SCREENSHOTS=folder, TAVINOR_SCREENSHOT_TREE=a large tree,
// QT_QPA_PLATFORM=xcb) this runs a real search with the real clock and saves what a
// person sees while it runs, pauses, resumes and stops. Elsewhere it only runs.
TEST_F(ProgressWindow, ScreenshotsDuringASearch) {
  const QString folder = qEnvironmentVariable("TAVINOR_SCREENSHOTS");
  const QString large = qEnvironmentVariable("TAVINOR_SCREENSHOT_TREE");
  if (large.isEmpty()) {
    MakeTree(20, 1000);
  } else {
    // A default-constructed scan object brings back the real clock in place of the fake one set in
    // SetUp.
    scan->Clock = TScanObject().Clock;
    scan->Roots = {large};
  }
  auto shot = [&](const char* name) {
    if (!folder.isEmpty())
      status->screen()->grabWindow(0).save(QDir(folder).filePath(QString::fromLatin1(name)));
  };
  // The small tree finishes quickly, so its steps are 1 ms apart. The large tree gets 1.5 s
  // between steps, so each state can be seen.
  const int step = large.isEmpty() ? 1 : 1500;  // milliseconds between the steps
  QTimer::singleShot(1 * step, [&] { shot("progress-running.png"); });
  QTimer::singleShot(2 * step, [&] { QTest::mouseClick(status->PauseButton, Qt::LeftButton); });
  QTimer::singleShot(3 * step, [&] { shot("progress-paused.png"); });
  QTimer::singleShot(4 * step, [&] { QTest::mouseClick(status->PauseButton, Qt::LeftButton); });
  QTimer::singleShot(5 * step, [&] { shot("progress-resumed.png"); });
  QTimer::singleShot(6 * step, [&] { QTest::mouseClick(status->StopButton, Qt::LeftButton); });
  scan->Execute();
  // The short wait lets the stopped state paint before the last screenshot is taken.
  QTest::qWait(large.isEmpty() ? 1 : 500);
  shot("progress-stopped.png");
  EXPECT_TRUE(scan->Stopped);
  EXPECT_FALSE(scan->Paused);
}

}  // namespace
