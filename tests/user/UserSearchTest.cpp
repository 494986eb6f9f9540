// A user's first search, on a real display (run under Xvfb): open the search dialog
// with its shortcut, pick a folder on the folder page, press OK, and read the groups in
// the result list. With TAVINOR_SCREENSHOTS=folder the windows are saved as pictures.
#include "../support/TempTree.h"
#include "UserRun.h"
#include "app/Application.h"
#include "app/f_Main.h"
#include "app/f_Version.h"
#include "engine/f_Status.h"
#include "platform/TreeList.h"
#include "results/f_Sum.h"
#include "search/f_SearchDialog.h"

#include "../support/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

TEST(UserSearch, FolderSearchShowsTheDuplicateGroups) {
  TempTree tree;
  tree.File("Fotos/Urlaub 2024/strand.jpg", std::string(300000, 's'));
  tree.File("Sicherung/strand (Kopie).jpg", std::string(300000, 's'));
  tree.File("Dokumente/Brief an Anna.odt", "Liebe Anna, ...");
  tree.File("Sicherung/Brief an Anna.odt", "Liebe Anna, ...");
  tree.File("Dokumente/Entwurf.odt", "Liebe Anna, ..!");
  tree.File("Musik/lied.mp3", std::string(120000, 'm'));
  tree.File("Musik/Neu/lied.mp3", std::string(120000, 'm'));
  tree.File("Musik/Neu/lied (2).mp3", std::string(120000, 'm'));

  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  TSearchForm* search = app.Forms().SearchForm;
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QApplication::setActiveWindow(main);
  Shot(main, "main-empty.png");

  QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);  // "Suchen..."
  ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
  Shot(search, "search-drives.png");
  QTabBar* tabs = search->PageControl->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(search->PageControl->currentIndex(), 1);
  const QString root = QString::fromStdString(tree.Root()).chopped(1);
  search->SelectFolder(root);
  ASSERT_EQ(search->SelectedFolder(), root);
  QTest::qWait(200);
  Shot(search, "search-folder.png");

  QTest::mouseClick(search->ButtonOK, Qt::LeftButton);  // the search runs inside the click
  EXPECT_FALSE(search->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

  ResultTree& t = main->Tree();
  QStringList groups;
  for (PNode g = t.FirstNode(); g != NoNode; g = t.NextSiblingOf(g)) {
    QStringList names;
    for (PNode m = t.FirstChildOf(g); m != NoNode; m = t.NextSiblingOf(m))
      names << main->ListView->Model().IndexOf(m, 0).data().toString();
    groups << main->ListView->Model().IndexOf(g, 0).data().toString() + ": " + names.join(", ");
  }
  EXPECT_EQ(groups.size(), 3) << groups.join(" | ").toStdString();
  EXPECT_EQ(groups.value(0), "Dateien: 2: strand.jpg, strand (Kopie).jpg");
  EXPECT_TRUE(groups.value(1).startsWith("Dateien: 3: ")) << groups.value(1).toStdString();
  EXPECT_TRUE(groups.value(2).startsWith("Dateien: 2: Brief an Anna.odt"))
      << groups.value(2).toStdString();
  EXPECT_EQ(main->StatusPanel0->text(), "7  Duplikate");
  app.Forms().StatusForm->hide();
  main->ListView->SelectNode(t.FirstChildOf(t.FirstNode()));
  main->activateWindow();
  main->OnIdle();
  Shot(main, "main-results.png");
}

// After a search: ticking copies and asking to delete them shows the real question (the
// picture is taken, then the question is declined), and the summary window opens.
TEST(UserSearch, DeleteQuestionAndSummary) {
  TempTree tree;
  for (const char* name : {"a/Bericht.pdf", "b/Bericht.pdf", "c/Bericht (1).pdf"})
    tree.File(name, std::string(70000, 'b'));
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  SearchFolder(app, tree);
  main->Item("PSelectAllButNotFirst")->trigger();

  QString question;
  QTimer::singleShot(500, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      question = box->findChild<QLabel*>("qt_msgbox_label")->text();
      Shot(box, "delete-question.png");
      QTest::keyClick(box, Qt::Key_Escape);  // No: nothing is deleted
    }
  });
  main->Item("TDeleteButton")->trigger();
  EXPECT_TRUE(
      question.startsWith("Diese Funktion löscht alle mit einem Häkchen versehenden Dateien."))
      << question.toStdString();
  EXPECT_EQ(main->ScanObject().CountNodes(nkDuplicate), 3);

  main->Item("MSummary")->trigger();
  ASSERT_NE(main->SumForm, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main->SumForm.get()));
  Shot(main->SumForm.get(), "summary.png");
  main->Item("MVersion")->trigger();
  ASSERT_NE(main->VersionForm, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main->VersionForm.get()));
  Shot(main->VersionForm.get(), "about.png");
}

}  // namespace
