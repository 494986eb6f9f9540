// SPDX-License-Identifier: GPL-3.0-or-later
// The summary and About windows after real searches, and the lazy creation behind them.
#include "../support/TempTree.h"
#include "app/Application.h"
#include "engine/MyFunctions.h"
#include "windows/ShowFormLazy.h"
#include "windows/f_Main.h"
#include "windows/f_Sum.h"
#include "windows/f_Version.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Counts the top-level widgets of type T. qobject_cast yields nullptr for any other type, and the
// bool adds 0 or 1. The tests use it to show that a second opening reuses the window instead of
// creating another.
template <class T>
int TopLevelCount() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    count += qobject_cast<T*>(w) != nullptr;
  return count;
}

// Within a pixel: odd differences of sizes round down.
void ExpectCentredOver(const QWidget* window, const QWidget* owner) {
  // Frame geometry includes the window decorations. The tolerance is one pixel because halving an
  // odd size difference rounds down.
  const QPoint d = window->frameGeometry().center() - owner->frameGeometry().center();
  EXPECT_LE(std::abs(d.x()), 1) << "window " << window->x() << " owner " << owner->x();
  EXPECT_LE(std::abs(d.y()), 1) << "window " << window->y() << " owner " << owner->y();
}

// Each test gets its own application, a shown main window and a fresh temporary tree.
class Windows : public ::testing::Test {
protected:
  void SetUp() override {
    main = app.Forms().MainForm;
    scan = &main->ScanObject();
    main->show();
  }
  // Three copies of 4 bytes, two of 5000 bytes, a same-size file that differs, and a
  // file of a size of its own.
  void Search() {
    tree.File("a/one.txt", "same");
    tree.File("b/two.txt", "same");
    tree.File("c/three.txt", "same");
    tree.File("a/big.bin", std::string(5000, 'x'));
    tree.File("b/big2.bin", std::string(5000, 'x'));
    tree.File("d/other.txt", "diff");
    tree.File("e/lonely.dat", "a size of its own");
    // The scan covers the whole tree root. OnIdle is then called once directly, as the tests also
    // do after changing the result tree themselves.
    scan->Roots = {QString::fromStdString(tree.Root())};
    scan->Execute();
    main->OnIdle();
  }
  // Fails the test when the named action is missing or disabled, so a menu item that stays
  // disabled is reported instead of silently doing nothing.
  void Trigger(const char* item) {
    QAction* action = main->Item(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
  }
  // Returns an empty list while no summary window exists yet.
  QStringList SummaryLines() {
    return main->SumForm ? main->SumForm->Memo->toPlainText().split(QLatin1Char('\n'))
                         : QStringList();
  }

  TApplication app;
  TMainForm* main = nullptr;
  TScanObject* scan = nullptr;
  TempTree tree;
};

using SummaryWindow = Windows;
using AboutWindow = Windows;

TEST_F(SummaryWindow, ShowsItsLinesAndFollowsDeletionsAtTheNextClick) {
  Search();
  // The figures must differ from each other, or a mix-up of fields would go unnoticed.
  ASSERT_EQ(scan->FilesFound, 7);
  ASSERT_NE(scan->ComparedCount, scan->FilesFound);
  ASSERT_NE(scan->ComparedCount, 5);
  // 3725 seconds is 1 h 2 min 5 s, which the summary shows as "01:02:05".
  scan->ElapsedSeconds = 3725;
  Trigger("MSummary");
  ASSERT_TRUE(main->SumForm);
  EXPECT_TRUE(main->SumForm->isVisible());
  const QStringList first = SummaryLines();
  // The occupied space is 3*4 + 2*5000 = 10012 bytes. The amount still to free keeps one copy per
  // group: 2*4 + 5000 = 5008 bytes.
  const QStringList expected = {
      QStringLiteral("Gefundene Dateien: 7"),
      QStringLiteral("Durchsuchte Dateien: ") + FormatCount(scan->ComparedCount),
      QStringLiteral("Duplikate: 5"),
      QString(),
      QStringLiteral("Belegter Speicherplatz: ") + FormatSize(3 * 4 + 2 * 5000),
      QStringLiteral("Dauer: 01:02:05"),
      QStringLiteral("Noch freizugeben: ") + FormatSize(2 * 4 + 5000)};
  EXPECT_EQ(first, expected);

  // The larger pair goes, and with it its group.
  PNodeArray duplicates;
  scan->CollectNodes(duplicates, nkDuplicate);
  int removed = 0;
  // Both 5000-byte nodes are removed, which empties their group. RemoveEmptyGroups then drops that
  // group.
  for (PNode n : duplicates)
    if (main->Tree().NodeData(n)->Size == 5000) {
      main->Tree().RemoveNode(n);
      ++removed;
    }
  ASSERT_EQ(removed, 2);
  scan->RemoveEmptyGroups();
  main->OnIdle();
  EXPECT_EQ(SummaryLines(), first) << "an open summary keeps its text until the next click";

  Trigger("MSummary");
  const QStringList second = SummaryLines();
  ASSERT_EQ(second.size(), 7);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(second[2], QStringLiteral("Duplikate: 3"));
  EXPECT_EQ(second[3], QString());
  EXPECT_EQ(second[4], QStringLiteral("Belegter Speicherplatz: ") + FormatSize(12));
  EXPECT_EQ(second[5], first[5]);
  // With only the 4-byte group left, there are 3 duplicates occupying 12 bytes, of which 8 remain
  // to free.
  EXPECT_EQ(second[6], QStringLiteral("Noch freizugeben: ") + FormatSize(2 * 4));
}

TEST_F(SummaryWindow, TwoClicksGiveOneWindowWithSevenLines) {
  Search();
  Trigger("MSummary");
  TSumForm* form = main->SumForm.get();
  Trigger("MSummary");
  EXPECT_EQ(main->SumForm.get(), form);
  EXPECT_EQ(TopLevelCount<TSumForm>(), 1);
  EXPECT_EQ(form->Memo->document()->blockCount(), 7);
  EXPECT_EQ(SummaryLines().size(), 7);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Zusammenfassung"));
  // The summary window has a fixed 382 x 235 size, as the equal minimum and maximum below confirm.
  EXPECT_EQ(form->size(), QSize(382, 235));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window is not resizable";
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->Memo->isReadOnly());
}

TEST_F(SummaryWindow, OkHidesAndTheNextClickShowsItWhereItWasLeft) {
  Search();
  Trigger("MSummary");
  TSumForm* form = main->SumForm.get();
  QApplication::processEvents();
  ExpectCentredOver(form, main);

  // The window is moved by an arbitrary offset, so its new position cannot match the centred one
  // by chance.
  const QPoint left = form->pos() + QPoint(37, -23);
  form->move(left);
  QApplication::processEvents();
  form->ButtonOK->click();
  EXPECT_FALSE(form->isVisible());

  Trigger("MSummary");
  QApplication::processEvents();
  EXPECT_EQ(main->SumForm.get(), form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pos(), left) << "only the first showing centres the window";
  EXPECT_EQ(SummaryLines().size(), 7);
}

// QPointer turns null once its object is destroyed. Both lazily created windows must therefore be
// gone when the application and its main window leave this scope.
TEST(SummaryWindowLifetime, LazyWindowsGoWithTheMainWindow) {
  QPointer<TSumForm> summary;
  QPointer<TVersionForm> about;
  {
    TApplication app;
    TMainForm* main = app.Forms().MainForm;
    main->SummaryClick();
    main->VersionClick();
    summary = main->SumForm.get();
    about = main->VersionForm.get();
    ASSERT_TRUE(summary && about);
  }
  EXPECT_TRUE(summary.isNull());
  EXPECT_TRUE(about.isNull());
}

// The vertical layout rules of the About window.
void ExpectAsTallAsItsContent(const TVersionForm* form) {
  // The rules checked here are: 15 pixels between the info label and the notice, 20 between the
  // notice and the button, and 20 below the button to the window's bottom.
  const QLabel* info = form->InfoLabel;
  const QLabel* notice = form->CopyrightLabel;
  const QPushButton* button = form->Button;
  EXPECT_EQ(notice->y(), info->y() + info->height() + 15);
  EXPECT_EQ(button->y(), notice->y() + notice->height() + 20);
  EXPECT_EQ(form->height(), button->y() + button->height() + 20);
  EXPECT_EQ(form->minimumHeight(), form->maximumHeight()) << "the height is fixed";
  // The wrapped text must fit: a label shorter than its text would cut lines off.
  EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
}

TEST_F(AboutWindow, ShowsNameAndVersionCentredOverTheMainWindow) {
  Trigger("MVersion");
  TVersionForm* form = main->VersionForm.get();
  ASSERT_NE(form, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Version"));
  const QStringList info = form->InfoLabel->text().split(QLatin1Char('\n'));
  ASSERT_EQ(info.size(), 3);
  EXPECT_EQ(info[0], QStringLiteral("Tavinor v1.2.3.0"));
  EXPECT_FALSE(form->Logo->pixmap().isNull());
  EXPECT_EQ(form->width(), 442);
  // A 110-pixel button at x 166 is centred in the 442-pixel window: (442 - 110) / 2 = 166.
  EXPECT_EQ(form->Button->geometry(), QRect(166, form->Button->y(), 110, 25));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  ExpectCentredOver(form, main);
}

TEST_F(AboutWindow, IsAsTallAsItsContentAndGrowsWithALongerNotice) {
  // This is the same window that MVersion opens, as the reuse test below shows.
  Trigger("TVersionButton");
  TVersionForm* form = main->VersionForm.get();
  ASSERT_NE(form, nullptr);
  QApplication::processEvents();  // real paints, with the message font in place
  ExpectAsTallAsItsContent(form);
  QLabel* notice = form->CopyrightLabel;
  // 442 - 2*24 = 394, which leaves a 24-pixel margin on each side.
  EXPECT_LE(notice->width(), 442 - 2 * 24);
  EXPECT_GT(notice->height(), 2 * notice->fontMetrics().lineSpacing()) << "wrapped";

  const int before = form->height();
  const QString text = notice->text();
  // Tripling the notice and rerunning PaintStep must grow the window by more than one line while
  // keeping the layout rules.
  notice->setText(text + QLatin1Char(' ') + text + QLatin1Char(' ') + text);
  form->PaintStep();
  EXPECT_GT(form->height(), before + notice->fontMetrics().lineSpacing());
  ExpectAsTallAsItsContent(form);
  EXPECT_LE(notice->width(), 442 - 2 * 24);
}

TEST_F(AboutWindow, OpeningTwiceLeavesOneWindowAndOkHidesIt) {
  Trigger("MVersion");
  TVersionForm* form = main->VersionForm.get();
  Trigger("TVersionButton");
  EXPECT_EQ(main->VersionForm.get(), form);
  EXPECT_EQ(TopLevelCount<TVersionForm>(), 1);
  EXPECT_TRUE(form->isVisible());

  form->Button->click();
  EXPECT_FALSE(form->isVisible());
  Trigger("MVersion");
  EXPECT_EQ(main->VersionForm.get(), form);
  EXPECT_TRUE(form->isVisible());
}

// A window that counts how often its creation handler runs.
class Probe : public TTntSubForm {
public:
  // Tag records the value given at construction, and created_ points at a counter outside the
  // window that FormCreate increments.
  Probe(QWidget* owner, int* created, int tag) : TTntSubForm(owner), Tag(tag), created_(created) {}
  int Tag;

protected:
  void FormCreate() override { ++*created_; }

private:
  int* created_;
};

TEST(ShowFormLazy, CreatesOnceAndHidesInModeZero) {
  std::unique_ptr<Probe> form;
  int created = 0;
  // Mode 3 only creates the window. The trailing arguments reach Probe's constructor, as Tag 42
  // and the counter of 1 show.
  Probe* first = ShowFormLazy(form, 3, nullptr, &created, 42);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(form.get(), first);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(first->Tag, 42);
  EXPECT_FALSE(first->isVisible()) << "other modes only create";

  // Later calls pass tag 7, but they reuse the existing window. Its creation count and Tag stay
  // unchanged.
  EXPECT_EQ(ShowFormLazy(form, LazyShow, nullptr, &created, 7), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(ShowFormLazy(form, LazyHide, nullptr, &created, 7), first);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(ShowFormLazy(form, LazyShow, nullptr, &created, 7), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(created, 1);
  EXPECT_EQ(first->Tag, 42) << "the window keeps the state it was created with";
}

TEST(ShowFormLazy, ModeOneBlocksUntilTheWindowIsHidden) {
  std::unique_ptr<Probe> form;
  int created = 0;
  bool returned = false, sawModal = false;
  // Runs inside the modal loop, once the window is up; the guard cancels it otherwise.
  QObject guard;
  // A zero-delay single shot fires at the next pass of an event loop. That pass happens inside the
  // modal loop, where the window is up and returned is still false. Closing the window then lets
  // ShowFormLazy return.
  QTimer::singleShot(0, &guard, [&] {
    sawModal =
        !returned && form && form->isVisible() && form->windowModality() == Qt::ApplicationModal;
    if (form)
      form->close();
  });
  ShowFormLazy(form, LazyShowModal, nullptr, &created, 0);
  returned = true;
  EXPECT_TRUE(sawModal);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(created, 1);

  // Once closed it is an ordinary window again.
  ShowFormLazy(form, LazyShow, nullptr, &created, 0);
  EXPECT_TRUE(form->isVisible());
  // After a modal showing, a plain LazyShow leaves the window non-modal.
  EXPECT_EQ(form->windowModality(), Qt::NonModal);
  EXPECT_EQ(created, 1);
}

}  // namespace
