// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and close sequence of the application.
#include "app/Application.h"
#include "platform/TreeList.h"
#include "windows/TntSubForms.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Only MainForm is asserted non-null; the checks after it read the other three forms through the
// same TForms that TApplication filled.
TEST(Startup, CreatesTheFourWindowsHiddenExceptTheMainWindow) {
  TApplication app;
  TForms& forms = app.Forms();
  ASSERT_NE(forms.MainForm, nullptr);
  EXPECT_EQ(forms.MainForm->objectName(), "MainForm");
  EXPECT_EQ(forms.StatusForm->objectName(), "StatusForm");
  EXPECT_EQ(forms.OptionsForm->objectName(), "OptionsForm");
  EXPECT_EQ(forms.SearchForm->objectName(), "SearchForm");
  EXPECT_FALSE(forms.StatusForm->isVisible());
  EXPECT_FALSE(forms.OptionsForm->isVisible());
  EXPECT_FALSE(forms.SearchForm->isVisible());
  EXPECT_EQ(forms.MainForm->windowTitle(), "Tavinor");
  // The designed size, cut to the screen's free area where that is narrower (the test
  // screen is 800 wide), the frame left room.
  const QSize room = QGuiApplication::primaryScreen()->availableSize();
  EXPECT_EQ(forms.MainForm->height(), 572);
  // 16 pixels are left for the frame: a screen 1041 or more wide keeps the designed 1025, while
  // the 800-wide test screen takes the else branch, which accepts any width from 785 to 800.
  if (room.width() >= 1025 + 16) {
    EXPECT_EQ(forms.MainForm->width(), 1025);
  } else {
    EXPECT_LE(forms.MainForm->width(), room.width());
    EXPECT_GT(forms.MainForm->width(), room.width() - 16);
  }
  // A new application rests with no search running, and its scan engine fills the main form's own
  // tree.
  EXPECT_TRUE(forms.MainForm->ScanObject().Stopped);
  EXPECT_EQ(forms.MainForm->ScanObject().Tree, &forms.MainForm->Tree());
  EXPECT_EQ(forms.MainForm->ListView->model()->columnCount(), 6);
  EXPECT_EQ(forms.MainForm->HeaderImageList.Count(), 2);
  EXPECT_EQ(forms.MainForm->ToolbarImageList.Count(), 7);
  EXPECT_EQ(forms.MainForm->ToolbarImageList1.Count(), 7);
  EXPECT_TRUE(forms.MainForm->StatusPanel0->text().isEmpty());
}

// The expected corner uses integer division, which truncates toward zero: with a screen of 800 and
// a frame of 805, (800 - 805) / 2 is -2, where rounding down would give -3.
TEST(Startup, CenterTruncatesTowardZero) {
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  main->Center();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QSize outer = main->frameGeometry().size();
  EXPECT_EQ(main->frameGeometry().left(), (screen.width() - outer.width()) / 2);
  EXPECT_EQ(main->frameGeometry().top(), (screen.height() - outer.height()) / 2);
}

TEST(Startup, ClosingStopsARunningSearchAndEndsTheEventLoop) {
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  // Stopped false and Paused true stand for a paused search; the close must clear Paused as well
  // as set Stopped.
  main->ScanObject().Stopped = false;  // as while a search runs
  main->ScanObject().Paused = true;
  // A zero-delay single shot fires only once Run's event loop is running, so the close reaches a
  // live loop.
  QTimer::singleShot(0, main, [main] { main->close(); });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(main->ScanObject().Stopped);
  EXPECT_FALSE(main->ScanObject().Paused);
}

TEST(Startup, RepaintBeforeTheOptionsDialogExistsChangesNoFont) {
  // TForms and TMainForm are built without TApplication, so no options form exists when the
  // repaint comes.
  TForms forms;
  TMainForm main(forms);
  const QFont before = main.ListView->font();
  main.show();
  main.repaint();
  EXPECT_EQ(main.ListView->font(), before);
}

}  // namespace
