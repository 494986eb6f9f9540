// SPDX-License-Identifier: GPL-3.0-or-later
// Ticking copies through the context menu and deleting them through the toolbar, the
// question answered with a click: the files go, and the list keeps the user's place (the
// selected row, the focus and the scroll position) for the rows that are still there.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <filesystem>

namespace {

TEST(UserDelete, TicksFromTheMenuDeletedFromTheToolbarKeepTheUsersPlace) {
  TempTree tree;
  for (int g = 0; g < 30; ++g) {
    const std::string content(1000 + g, char('a' + g % 26));
    for (const char* folder : {"a/", "b/", "c/"})
      tree.File(folder + ("datei" + std::to_string(g) + ".txt"), content);
  }

  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());  // out of the way
    TreeList* list = s.Main()->ListView;
    ResultTree& t = s.Main()->Tree();
    s.FocusMain();
    // Scrolled down with the wheel, then a first member picked: it is the copy that stays.
    s.Input().Wheel(s.At(list->viewport()), 3);
    s.Sync();
    const int scrolled = s.Gui([&] { return list->verticalScrollBar()->value(); });
    ASSERT_GT(scrolled, 0) << "the wheel did not scroll the list";
    const PNode chosen = s.Gui([&] {
      const QModelIndex middle = list->indexAt(list->viewport()->rect().center());
      PNode n = list->Model().NodeOf(middle);
      if (t.GetNodeKind(n) == nkDuplicate)
        n = t.ParentOf(n);
      return t.FirstChildOf(n);
    });
    s.ChooseFromRowMenu(chosen, "Markieren", "Alle, außer 1.Element");
    ASSERT_TRUE(s.WaitFor([&] {
      return s.Main()->ScanObject().CountNodes(nkDuplicate) == 90 &&
             t.GetCheckState(t.NextSiblingOf(chosen)) == csCheckedNormal;
    }));
    // Two copies of each of the 30 groups, of 1000 to 1029 bytes.
    const QString ticked = "Markiert: 60 Dateien, " + FormatSize(2 * (30 * 1000 + 29 * 30 / 2));
    EXPECT_TRUE(s.WaitFor([&] { return s.Main()->TickedPanel->text() == ticked; }))
        << s.Gui([&] { return s.Main()->TickedPanel->text(); }).toStdString();
    auto shownAt = [&] {
      return s.Gui([&] { return list->visualRect(list->currentIndex()).top(); });
    };
    const int before = shownAt();
    // Each group's first member stays, the others go.
    std::vector<std::string> kept, copies;
    s.Gui([&] {
      for (PNode g = t.FirstNode(); g != NoNode; g = t.NextSiblingOf(g))
        for (PNode n = t.FirstChildOf(g); n != NoNode; n = t.NextSiblingOf(n))
          (n == t.FirstChildOf(g) ? kept : copies).push_back(t.NodeData(n)->Path());
    });

    s.ClickToolButton("TDeleteButton");
    const QString question = s.MessageBoxText();
    EXPECT_TRUE(
        question.startsWith("Diese Funktion löscht alle mit einem Häkchen versehenden Dateien."));
    EXPECT_TRUE(question.endsWith("\r\n\r\n" + ticked)) << question.toStdString();
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate) == 30; }));
    s.Sync();  // what the command queued for the list after the last file is done too
    for (const std::string& path : copies)
      EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
      EXPECT_TRUE(std::filesystem::exists(path)) << path;

    EXPECT_EQ(s.Gui([&] { return list->FirstSelected(); }), chosen);
    EXPECT_EQ(s.Gui([&] { return list->FocusedNode(); }), chosen);
    // The chosen row is still where the user saw it, though rows above it are gone.
    EXPECT_EQ(shownAt(), before);
    EXPECT_TRUE(s.WaitFor([&] { return s.Main()->Item("TOpenButton")->isEnabled(); }))
        << "Öffnen stays disabled: the selection was lost";
    EXPECT_EQ(s.Gui([&] { return s.Main()->StatusPanel0->text(); }), "30  Duplikate");
    EXPECT_EQ(s.Gui([&] { return s.Main()->OutcomePanel->text(); }),
              "60 Dateien gelöscht, " + FormatSize(2 * (30 * 1000 + 29 * 30 / 2)) + " frei");
    EXPECT_TRUE(s.Gui([&] { return s.Main()->TickedPanel->text().isEmpty(); }));
    s.Shot(s.Main(), "after-delete.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Two thousand copies changed since the search: the list of what was refused fits the
// screen, scrolls, and its button puts it all on the clipboard.
TEST(UserDelete, ALongFailureListStaysOnScreenAndCopies) {
  TempTree tree;
  constexpr int Pairs = 2000;
  for (int i = 0; i < Pairs; ++i)
    for (const char* folder : {"a/", "b/"})
      tree.File(folder + std::to_string(i) + ".txt", "Inhalt " + std::to_string(i));
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    ResultTree& t = s.Main()->Tree();
    const PNode first = s.Gui([&] { return t.FirstChildOf(t.FirstNode()); });
    s.ChooseFromRowMenu(first, "Markieren", "Alle, außer 1.Element");
    ASSERT_TRUE(s.WaitFor([&] { return t.CheckedCount() == Pairs; }));
    // Every ticked copy changes after the search: none may go.
    s.Gui([&] {
      t.ForEachNode([&](PNode n) {
        if (t.GetCheckState(n) == csCheckedNormal) {
          const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
          ::utimensat(AT_FDCWD, t.NodeData(n)->Path().c_str(), times, 0);
        }
      });
    });
    s.ClickToolButton("TDeleteButton");
    s.AnswerMessageBox("Ja");
    QWidget* dialog = s.WaitForModal("FailureDialog");
    ASSERT_NE(dialog, nullptr);
    s.Gui([&] {
      const QRect room = dialog->screen()->availableGeometry();
      EXPECT_TRUE(room.contains(dialog->frameGeometry()))
          << QDebug::toString(dialog->frameGeometry()).toStdString() << " on "
          << QDebug::toString(room).toStdString();
      EXPECT_EQ(dialog->findChild<QLabel*>("Outcome")->text(), "0 Dateien gelöscht, 0 Byte frei");
      EXPECT_EQ(dialog->findChild<QLabel*>("Head")->text(),
                "Folgende Dateien konnten nicht gelöscht werden:");
      auto* list = dialog->findChild<QTreeWidget*>("FailureList");
      ASSERT_EQ(list->topLevelItemCount(), 1);
      EXPECT_EQ(list->topLevelItem(0)->childCount(), Pairs);
      EXPECT_TRUE(list->topLevelItem(0)->text(0).endsWith(" (2.000)"))
          << list->topLevelItem(0)->text(0).toStdString();
    });
    s.Shot(dialog, "failure-list.png");
    s.Click(s.Gui([&] { return dialog->findChild<QPushButton*>("CopyList"); }));
    ASSERT_TRUE(s.WaitFor([&] { return QApplication::clipboard()->text().count(u'\n') > Pairs; }));
    const QStringList copied = s.Gui([] { return QApplication::clipboard()->text(); }).split(u'\n');
    EXPECT_EQ(copied.value(0), "0 Dateien gelöscht, 0 Byte frei");
    EXPECT_EQ(copied.value(2), "Folgende Dateien konnten nicht gelöscht werden:");
    EXPECT_EQ(copied.filter(".txt (").size(), Pairs);
    s.Click(s.Gui([&] { return dialog->findChild<QPushButton*>("OK"); }));
    EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(s.Gui([&] { return t.CheckedCount(); }), uint32_t(Pairs)) << "refused copies keep their ticks";
    EXPECT_TRUE(s.CloseProgram());
  });
}

// Both copies ticked: Enter says Yes to the first question, but not to the one about
// deleting the last copy.
TEST(UserDelete, EnterDoesNotDeleteALastCopy) {
  TempTree tree;
  const std::string a = tree.File("a/Vertrag.pdf", std::string(9000, 'v'));
  const std::string b = tree.File("b/Vertrag.pdf", std::string(9000, 'v'));
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    s.ChooseFromRowMenu(group, "Markieren", "Gruppe setzen");
    ASSERT_TRUE(s.WaitFor([&] {
      return t.GetCheckState(t.FirstChildOf(group)) == csCheckedNormal &&
             t.GetCheckState(t.LastChildOf(group)) == csCheckedNormal;
    }));
    s.ClickToolButton("TDeleteButton");
    ASSERT_TRUE(s.MessageBoxText().startsWith("Diese Funktion"));
    ASSERT_TRUE(s.WaitPlaced(s.Gui([] { return QApplication::activeModalWidget(); })));
    s.Input().Key(XK_Return);
    ASSERT_TRUE(s.WaitFor([] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      return box && box->text().startsWith("Bei 1 Gruppe(n)");
    }));
    ASSERT_TRUE(s.WaitPlaced(s.Gui([] { return QApplication::activeModalWidget(); })));
    s.Input().Key(XK_Return);
    EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(std::filesystem::exists(a) && std::filesystem::exists(b));
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate); }), 2);
    EXPECT_TRUE(s.CloseProgram());
  });
}

// An overlay searched together with its lower folder: the file and its name through the
// overlay are one file, so deleting it from the row's menu asks about the last copy, and
// "Nein" keeps it.
TEST(UserDelete, AFileAndItsNameThroughAnOverlayAreNoTwoCopies) {
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "mounting needs root";
  TempTree tree;
  const std::string lower = tree.Dir("Fotos"), merged = tree.Dir("Ansicht");
  const std::string only = tree.File("Fotos/Bild.jpg", std::string(9000, 'b'));
  const std::string options =
      "lowerdir=" + lower + ",upperdir=" + tree.Dir("oben") + ",workdir=" + tree.Dir("arbeit");
  ASSERT_EQ(::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()), 0);
  UserSession s;
  s.Run({lower, merged}, [&] {
    TStatusForm* progress = s.Forms().StatusForm;
    ASSERT_TRUE(s.WaitFor([&] {
      return progress->isVisible() && s.Main()->ScanObject().Stopped &&
             s.Main()->ScanObject().CountNodes(nkDuplicate) == 2;
    }));
    ASSERT_TRUE(s.WaitShown(progress));
    s.Click(progress->CancelButton);
    s.AwaitMainWindow();
    const ResultTree& t = s.Main()->Tree();
    const PNode row = s.Gui([&] {
      for (PNode n = t.FirstChildOf(t.FirstNode()); n != NoNode; n = t.NextSiblingOf(n))
        if (t.NodeData(n)->Path() == only)
          return n;
      return NoNode;
    });
    ASSERT_NE(row, NoNode);
    s.ChooseFromRowMenu(row, "Löschen");
    EXPECT_EQ(s.MessageBoxText(), "Soll die Datei \"Bild.jpg\" wirklich gelöscht werden?");
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      return box && box->text().startsWith("Von der Datei \"Bild.jpg\" bliebe keine");
    }));
    EXPECT_TRUE(s.MessageBoxText().contains("womöglich dieselbe Datei, auf anderem Weg gesehen"));
    s.Shot(QApplication::activeModalWidget(), "seen-twice-question.png");
    s.AnswerMessageBox("Nein");
    EXPECT_TRUE(s.WaitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(std::filesystem::exists(only));
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate); }), 2);
    EXPECT_TRUE(s.CloseProgram());
  });
  ::umount2(merged.c_str(), MNT_DETACH);
}

}  // namespace
