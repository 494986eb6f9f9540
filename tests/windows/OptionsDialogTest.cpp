// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog: designed defaults, the colour chooser on the swatches, the summary
// list's context menu, and closing by button and Escape.
#include "../support/AppFixture.h"
#include "../support/ModalAnswer.h"
#include "../support/PressKey.h"
#include "engine/NodeCompare.h"
#include "windows/ColorSwatch.h"
#include "windows/Options.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The fixture takes the options form from the application that AppFixture builds; app, main, list,
// tree, colName and desktop, used in the tests below, come from that base.
class OptionsDialog : public AppFixture {
protected:
  void SetUp() override {
    // The base SetUp has to run first, because app and its forms are only ready after it.
    AppFixture::SetUp();
    options = app.Forms().OptionsForm;
  }

  // Answers the colour chooser once it is open: picks a colour (or cancels) and records
  // the colour the chooser opened with.
  void AnswerChooser(std::optional<QColor> pick) {
    // The answer has to be registered before anything opens the chooser. The chooser is modal, so
    // the press that opens it only returns after this handler has accepted or rejected it.
    // openedWith grows by one entry for each chooser opened, in the order they opened.
    WhenModalOpens<QColorDialog>(options, [this, pick](QColorDialog* dialog) {
      openedWith.push_back(dialog->currentColor());
      if (pick) {
        dialog->setCurrentColor(*pick);
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
  }
  void Press(TColorSwatch* swatch, Qt::MouseButton button, std::optional<QColor> pick) {
    AnswerChooser(pick);
    // Because the chooser is modal, the swatch's Fill can be checked right after this returns.
    QTest::mousePress(swatch, button, {}, QPoint(3, 17));
  }
  // The check states are read in list order, so a test can compare them with a vector of seven
  // states position by position.
  std::vector<Qt::CheckState> Ticks() const {
    std::vector<Qt::CheckState> ticks;
    for (int i = 0; i < options->ExportSummary->count(); ++i)
      ticks.push_back(options->ExportSummary->item(i)->checkState());
    return ticks;
  }

  TOptionsForm* options = nullptr;
  // It is kept for the whole test and is never cleared between presses, so index 0 is always the
  // first chooser opened in that test.
  std::vector<QColor> openedWith;
};

TEST_F(OptionsDialog, FreshStartShowsTheDesignedValues) {
  EXPECT_EQ(options->windowTitle(), "Optionen");
  // The designed 350, and 100 more for the list of protected folders.
  EXPECT_EQ(options->height(), 450);
  // Only a lower bound is checked for the width, while the height is pinned.
  EXPECT_GE(options->width(), 412);
  EXPECT_TRUE(options->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(options->PageControl->currentIndex(), 0);
  EXPECT_EQ(options->PageControl->tabText(0), "Ansicht");
  EXPECT_EQ(options->PageControl->tabText(1), "Export");
  EXPECT_EQ(options->SProtected->Fill(), QColor(170, 0, 0));
  EXPECT_EQ(options->SDuplicate->Fill(), QColor(0, 0, 0));
  EXPECT_EQ(options->SGroup->Fill(), QColor(128, 128, 128));
  EXPECT_FALSE(options->SaveSettings->isChecked());
  EXPECT_EQ(options->ExportTitle->text(), "Tavinor: Suchergebnisse");
  EXPECT_EQ(options->ExportTitle->maxLength(), 255);
  EXPECT_TRUE(options->ExportProtected->isChecked());
  EXPECT_TRUE(options->ExportW3C->isChecked());
  const QStringList items = {
      "Belegter Speicherplatz", "Dauer",  "Duplikate", "Durchsuchte Dateien", "Erstellt am",
      "Gefundene Dateien",      "Version"};
  // This is an ASSERT, so the loop below never reads past the end of the list.
  ASSERT_EQ(options->ExportSummary->count(), items.size());
  for (int i = 0; i < items.size(); ++i)
    EXPECT_EQ(options->ExportSummary->item(i)->text(), items[i]);
  EXPECT_EQ(Ticks(), std::vector<Qt::CheckState>(7, Qt::Checked));
  EXPECT_EQ(options->HTMLHeader->count(), 67);
  // The header list ships with 67 entries, but it is not shown on any page of the dialog.
  EXPECT_FALSE(options->HTMLHeader->isVisibleTo(options));
  // "Schließen" keeps the page control's left margin to the right edge.
  EXPECT_EQ(options->ButtonClose->geometry().right() + 1, options->width() - 8);
}

TEST_F(OptionsDialog, AnyButtonOnASwatchOpensTheChooserAndRecoloursTheListAtOnce) {
  // Two files with equal content in different folders make one duplicate group. member is the
  // first file under that group's node.
  tree.File("a/one.txt", "same");
  tree.File("b/two.txt", "same");
  SearchFolder(tree);
  const PNode member = main->Tree().FirstChildOf(main->Tree().FirstNode());
  // The colour is read afresh at each call, so it shows the row's foreground after the recolour
  // and not before it.
  auto colour = [&] {
    return list->Model().IndexOf(member, colName).data(Qt::ForegroundRole).value<QColor>();
  };
  main->ShowOptions();
  int paints = 0;
  // The counter only counts Paint events. It returns false, so the viewport still paints normally.
  struct PaintCounter : QObject {
    int& n;
    explicit PaintCounter(int& count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      n += e->type() == QEvent::Paint;
      return false;
    }
  } counter(paints);
  list->viewport()->installEventFilter(&counter);
  // Paints already queued by showing the options are flushed and then zeroed, so the count only
  // holds repaints caused by the recolour.
  QCoreApplication::processEvents();
  paints = 0;

  // A right press recolours just like a left press. The list takes the new colour without the
  // options dialog being closed.
  Press(options->SDuplicate, Qt::RightButton, QColor(10, 200, 30));
  EXPECT_EQ(options->SDuplicate->Fill(), QColor(10, 200, 30));
  EXPECT_EQ(colour(), QColor(10, 200, 30));
  QCoreApplication::processEvents();
  EXPECT_GT(paints, 0);
  EXPECT_TRUE(options->isVisible());
  list->viewport()->removeEventFilter(&counter);
  // The chooser opened with black, which is also the Duplicate swatch's default of (0, 0, 0).
  EXPECT_EQ(openedWith, std::vector<QColor>{QColor(Qt::black)});
}

// The first chooser opens with black even though SProtected is (170, 0, 0). The second opens with
// (1, 2, 250), the colour the first one returned, and not with SGroup's grey. Cancelling that
// second chooser leaves the grey at (128, 128, 128).
TEST_F(OptionsDialog, TheChooserOpensWithWhatItReturnedLastAndCancelChangesNothing) {
  Press(options->SProtected, Qt::LeftButton, QColor(1, 2, 250));
  Press(options->SGroup, Qt::MiddleButton, std::nullopt);
  EXPECT_EQ(options->SGroup->Fill(), QColor(128, 128, 128));
  EXPECT_EQ(options->SProtected->Fill(), QColor(1, 2, 250));
  ASSERT_EQ(openedWith.size(), 2u);
  EXPECT_EQ(openedWith[0], QColor(Qt::black));
  EXPECT_EQ(openedWith[1], QColor(1, 2, 250));
}

TEST_F(OptionsDialog, ContextMenuTicksAndUnticksEverySummaryItem) {
  EXPECT_EQ(options->ExportSummary->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(options->PMarkAll->text(), "Alle auswählen");
  EXPECT_EQ(options->PMarkNon->text(), "Alle abwählen");
  // One item is flipped before each trigger, so each action is shown to make a mixed list uniform,
  // not just to leave it as it was.
  options->ExportSummary->item(3)->setCheckState(Qt::Unchecked);
  options->PMarkNon->trigger();
  EXPECT_EQ(Ticks(), std::vector<Qt::CheckState>(7, Qt::Unchecked));
  options->ExportSummary->item(3)->setCheckState(Qt::Checked);
  options->PMarkAll->trigger();
  EXPECT_EQ(Ticks(), std::vector<Qt::CheckState>(7, Qt::Checked));
}

TEST_F(OptionsDialog, CloseAndEscapeHideAndKeepTheValues) {
  main->ShowOptions();
  options->ExportTitle->setText(QStringLiteral("Neu"));
  options->SaveSettings->setChecked(true);
  // Closing only hides the form, so the typed title and the tick are still there when it is shown
  // again.
  QTest::mouseClick(options->ButtonClose, Qt::LeftButton);
  EXPECT_FALSE(options->isVisible());
  main->ShowOptions();
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(options->ExportTitle->text(), "Neu");
  EXPECT_TRUE(options->SaveSettings->isChecked());
  // Escape is tested from the Export page with the title field as its target. The ASSERT ends the
  // test if PressKeyIn reports false.
  options->PageControl->setCurrentIndex(1);
  ASSERT_TRUE(PressKeyIn(options->ExportTitle, Qt::Key_Escape));
  EXPECT_FALSE(options->isVisible());
}

// "Name..." takes a folder name; a name with a '/' or one that stands for a folder itself
// is refused with a message that says why.
TEST_F(OptionsDialog, ANameThatIsNoFolderNameIsRefusedWithItsReason) {
  SearchFilterPage* page = options->SearchSheet;
  const struct {
    const char* typed;
    // The accepted case comes last, so for each refused case the excluded list stays without that
    // name.
    const char* reason;  // empty: taken
  } cases[] = {
      {"Fotos/alt", "Ein Name darf keinen Schrägstrich \"/\" enthalten."},
      {"..", "\"..\" ist kein Verzeichnisname"},
      {".git", ""},
  };
  for (const auto& c : cases) {
    // The boxes are cleared for each case, so the count below only sees the message of that case.
    desktop.boxes.clear();
    // The answer is registered before the click, because the click blocks in the modal input
    // dialog until this handler accepts it.
    WhenModalOpens<QInputDialog>(options, [&](QInputDialog* dialog) {
      dialog->setTextValue(QString::fromUtf8(c.typed));
      dialog->accept();
    });
    page->AddExcludedName->click();
    const bool taken = *c.reason == 0;
    // What the dialog took is in the options a search reads.
    const std::vector<std::string>& excluded = app.Forms().Settings->Search.Excluded;
    // For ".git" the list must hold exactly that one name. For each refused name the same test
    // must come out false.
    EXPECT_EQ(excluded.size() == 1 && excluded[0] == c.typed, taken) << c.typed;
    if (taken) {
      EXPECT_TRUE(desktop.boxes.empty()) << c.typed;
    } else {
      ASSERT_EQ(desktop.boxes.size(), 1u) << c.typed;
      // The message starts with the quoted name and a CRLF, and the reason follows somewhere after
      // it.
      EXPECT_TRUE(desktop.boxes[0].text.startsWith(QStringLiteral("\"%1\" wurde nicht hinzugefügt.\r\n")
                                                        .arg(QString::fromUtf8(c.typed))))
          << desktop.boxes[0].text.toStdString();
      EXPECT_TRUE(desktop.boxes[0].text.contains(QString::fromUtf8(c.reason)))
          << desktop.boxes[0].text.toStdString();
    }
  }
}

// Sizes that leave no file to search are named instead of the list of what is skipped,
// and the search dialog says what the options say.
TEST_F(OptionsDialog, SizesThatLeaveNoFileAreNamed) {
  SearchFilterPage* page = options->SearchSheet;
  // The values are used as combo indices, so they rely on the units being listed in this order.
  enum { Byte, KB, MB, GB };
  const struct {
    // An unticked bound still gets a value: std::max(-1, 0) sets its spin box to 0.
    int smaller, smallerUnit, larger, largerUnit;  // -1: not ticked
    bool skipEmpty;
    const char* summary;
  } cases[] = {
      {2, MB, 1, MB, false,
       "Keine Dateigröße bleibt übrig: Dateien unter 2 MB und Dateien über 1 MB werden "
       "übersprungen, also jede Datei."},
      {1025, KB, 1, MB, false,
       "Keine Dateigröße bleibt übrig: Dateien unter 1025 KB und Dateien über 1 MB werden "
       "übersprungen, also jede Datei."},
      {-1, 0, 0, Byte, true,
       "Keine Dateigröße bleibt übrig: Leere Dateien und Dateien über 0 Byte werden "
       "übersprungen, also jede Datei."},
      {1024, KB, 1, MB, false, "Übersprungen werden: Dateien unter 1024 KB, Dateien über 1 MB."},
      {-1, 0, 0, Byte, false, "Übersprungen werden: Dateien über 0 Byte."},
      {1, Byte, -1, 0, true, "Übersprungen werden: Dateien unter 1 Byte, leere Dateien."},
  };
  TSearchForm* search = app.Forms().SearchForm;
  for (const auto& c : cases) {
    page->SkipSmaller->setChecked(c.smaller >= 0);
    page->SmallerThan->setValue(std::max(c.smaller, 0));
    page->SmallerUnit->setCurrentIndex(c.smallerUnit);
    page->SkipLarger->setChecked(c.larger >= 0);
    page->LargerThan->setValue(std::max(c.larger, 0));
    page->LargerUnit->setCurrentIndex(c.largerUnit);
    page->SkipEmpty->setChecked(c.skipEmpty);
    // The summary follows each setter right away, with no apply step in between.
    EXPECT_EQ(page->Summary->text(), QString::fromUtf8(c.summary));
    // The search form is shown only so that isVisible on its filter line means something; it is
    // hidden again before the next case.
    search->show();
    EXPECT_TRUE(search->FilterLine->isVisible()) << c.summary;
    EXPECT_EQ(search->FilterLine->toolTip(), "Filter aktiv: " + QString::fromUtf8(c.summary));
    search->hide();
  }
}

}  // namespace
