// The options dialog on a real display (run under Xvfb): both pages as the user first
// sees them. With TAVINOR_SCREENSHOTS=folder the pages are saved as pictures.
#include "app/Application.h"
#include "app/f_Main.h"
#include "settings/ColorSwatch.h"
#include "settings/f_Options.h"

#include "../support/ModalAnswer.h"
#include "../support/PressKey.h"
#include "../support/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Every control lies inside its page: nothing is cut off at the right or bottom edge.
void ExpectInside(QWidget* page) {
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->parentWidget() != page)
      continue;
    EXPECT_LE(w->geometry().right(), page->width()) << w->objectName().toStdString();
    EXPECT_LE(w->geometry().bottom(), page->height()) << w->objectName().toStdString();
  }
}

TEST(UserOptions, BothPagesShowTheirControls) {
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  TOptionsForm* options = app.Forms().OptionsForm;
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  main->ShowOptions();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
  EXPECT_EQ(options->PageControl->currentIndex(), 0);
  ExpectInside(options->ViewSheet);
  Shot(options, "options-view.png");
  // The chooser opens on a press on a swatch; looked at, then cancelled.
  WhenModalOpens<QColorDialog>(options, [](QColorDialog* chooser) {
    Shot(chooser, "options-color.png");
    chooser->reject();
  });
  QTest::mousePress(options->SGroup, Qt::LeftButton);
  EXPECT_EQ(options->SGroup->Fill(), QColor(128, 128, 128));

  QTabBar* tabs = options->PageControl->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(options->PageControl->currentIndex(), 1);
  EXPECT_TRUE(options->ExportTitle->isVisible());
  ExpectInside(options->ExportSheet);
  Shot(options, "options-export.png");

  ASSERT_TRUE(PressKeyIn(options->ExportTitle, Qt::Key_Escape));
  EXPECT_FALSE(options->isVisible());
}

}  // namespace
