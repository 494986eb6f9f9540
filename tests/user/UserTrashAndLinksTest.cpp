// SPDX-License-Identifier: GPL-3.0-or-later
// The gentler ways to get space back, as a user takes them: copies replaced by hard links
// from the context menu, copies sharing their storage chosen from the Datei menu, and the
// trash chosen in the options before deleting.
#include "../support/LoopMount.h"
#include "../support/TempTree.h"
#include "UserSession.h"
#include "engine/ReflinkQuery.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <filesystem>

namespace {

TEST(UserTrashAndLinks, CopiesReplacedByLinksShowTheLinkMark) {
  TempTree tree;
  const std::string content(6000, 'k');
  // Both files hold the same 6000 bytes in different folders, so the search makes one group of
  // two; after linking, both paths must share one inode, whichever of them is kept.
  const std::string kept = tree.File("a/Urlaub.jpg", content);
  const std::string copy = tree.File("b/Urlaub.jpg", content);
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    // Every read of the tree or a widget goes through s.Gui, which runs the lambda and hands back
    // its value.
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    // With two members, leaving the first unticked ticks only the last child, so `second` is the
    // row the menu command acts on.
    s.TickAllButFirst(group);
    const PNode second = s.Gui([&] { return t.LastChildOf(group); });

    s.ChooseFromRowMenu(second, "Durch harte Verknüpfungen ersetzen");
    EXPECT_TRUE(s.MessageBoxText().startsWith("Diese Funktion ersetzt alle"));
    s.AnswerMessageBox("Ja");
    // Files on disk are compared only once no modal widget is left, that is, once the question and
    // anything after it have closed.
    ASSERT_TRUE(s.WaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(TempTree::InodeOf(copy), TempTree::InodeOf(kept));
    EXPECT_EQ(TempTree::Contents(copy), content);
    // One replaced copy frees its whole size: 6000 bytes, written the way FormatSize shows sizes.
    EXPECT_EQ(s.Gui([&] { return s.Main()->OutcomePanel->text(); }),
              "1 Datei durch Verknüpfungen ersetzt, " + FormatSize(int64_t(content.size())) +
                  " frei");
    // Both rows stay, unticked, and both carry the link mark.
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate); }), 2);
    // Success unticks the row while both rows stay counted; in the refused case further down, the
    // row stays ticked.
    EXPECT_EQ(s.Gui([&] { return t.GetCheckState(second); }), csUncheckedNormal);

    // The mouse resting on the row brings the hint.
    s.Input().MoveTo(s.AtRow(second, 0));
    // WaitFor polls until a tooltip with exactly this text is visible; the mouse must rest on
    // column 0 of the row first.
    EXPECT_TRUE(s.WaitFor([] {
      return QToolTip::isVisible() &&
             QToolTip::text() == "Harte Verknüpfung: belegt keinen zusätzlichen Speicherplatz";
    })) << "no link hint under the mouse";
    s.Shot(s.Main(), "replaced-by-links.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST(UserTrashAndLinks, CopiesSharingTheirStorageStayAndShowTheMark) {
  TempTree tree;
  // The files lie on a loop-mounted btrfs, since storage sharing needs a file system that can
  // share blocks; without root or mkfs.btrfs the test is skipped.
  LoopMount btrfs(tree.Root(), "btrfs");
  if (!btrfs.Mounted())
    GTEST_SKIP() << "needs root and mkfs.btrfs";
  // Each QFile closes when it leaves the loop body, and ::sync() then pushes the 400000 bytes out
  // before the search.
  const std::string content(400000, 's');
  std::vector<std::string> files;
  for (const char* name : {"Urlaub.mp4", "Kopie von Urlaub.mp4"}) {
    files.push_back(btrfs.Dir() + name);
    QFile f(QString::fromStdString(files.back()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content.data(), qint64(content.size()));
  }
  ::sync();
  // Opens the path read-only, asks HasSharedBlocks on that descriptor and closes it before
  // returning the answer.
  auto shares = [](const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool shared = HasSharedBlocks(fd);
    ::close(fd);
    return shared;
  };
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(btrfs.Dir());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    s.TickAllButFirst(group);
    const PNode second = s.Gui([&] { return t.LastChildOf(group); });

    s.ChooseFromMenuBar("Datei", "Speicher gemeinsam nutzen (Reflink)");
    EXPECT_TRUE(s.MessageBoxText().startsWith(
        "Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher"));
    s.AnswerMessageBox("Ja");
    ASSERT_TRUE(s.WaitFor([&] { return !QApplication::activeModalWidget(); }));
    for (const std::string& f : files) {
      EXPECT_TRUE(shares(f)) << f;
      EXPECT_EQ(TempTree::Contents(f), content);
    }
    // Unlike a hard link, each file keeps its own inode: the shared blocks are the only link
    // between them.
    EXPECT_NE(TempTree::InodeOf(files[0]), TempTree::InodeOf(files[1]));
    // Said, also where the files stay as they were to the user.
    EXPECT_EQ(s.Gui([&] { return s.Main()->OutcomePanel->text(); }),
              "1 Datei teilt jetzt Speicher, " + FormatSize(400000) + " frei");
    // Both rows stay, the ticked one unticked, and the mouse on it brings the hint.
    EXPECT_EQ(s.Gui([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate); }), 2);
    EXPECT_EQ(s.Gui([&] { return t.GetCheckState(second); }), csUncheckedNormal);
    s.Input().MoveTo(s.AtRow(second, 0));
    EXPECT_TRUE(s.WaitFor([] {
      return QToolTip::isVisible() &&
             QToolTip::text() == "Teilt seinen Speicher mit anderen Dateien";
    })) << "no hint under the mouse";
    s.Shot(s.Main(), "sharing-storage.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST(UserTrashAndLinks, WithTheTrashChosenDeletedCopiesLandInTheTrash) {
  // The trash is the test's own; this test runs in a process of its own.
  QTemporaryDir home;
  // HOME and XDG_DATA_HOME are set before UserSession starts, so the program's trash is
  // home/.local/share/Trash/ and never the real user's.
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
  const std::string trash = home.filePath(".local/share/Trash/").toStdString();

  TempTree tree;
  for (const char* name : {"a/Brief.odt", "b/Brief.odt"})
    tree.File(name, std::string(4000, 'b'));
  UserSession s;
  s.Run([&] {
    // The trash is chosen in the options first; Escape closes the form, and the delete question
    // below shows that the choice held.
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitPlaced(options));
    s.Click(options->UseTrash);
    ASSERT_TRUE(s.WaitFor([&] { return options->UseTrash->isChecked(); }));
    s.Shot(options, "options-trash.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    s.SearchAndCloseProgress(tree.Root());
    const PNode group = s.Gui([&] { return s.Main()->Tree().FirstNode(); });
    s.TickAllButFirst(group);
    const ResultTree& t = s.Main()->Tree();
    // Both paths are read while the rows still exist, since deleting removes the copy's row.
    const std::string kept = s.Gui([&] { return t.NodeData(t.FirstChildOf(group))->Path(); });
    const std::string copy = s.Gui([&] { return t.NodeData(t.LastChildOf(group))->Path(); });
    s.FocusMain();
    s.ClickToolButton("TDeleteButton");
    EXPECT_TRUE(s.MessageBoxText().contains(
        "Sollen alle markierten Dateien in den Papierkorb verschoben werden?\r\n\r\nMarkiert: "));
    s.AnswerMessageBox("Ja");
    // One duplicate node left means the copy's row has gone.
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ScanObject().CountNodes(nkDuplicate) == 1; }));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(kept));
    // A trashed file lands in files/ under its own name, with an info/<name>.trashinfo whose Path=
    // line holds the original path.
    EXPECT_EQ(TempTree::Contents(trash + "files/Brief.odt"), std::string(4000, 'b'));
    EXPECT_NE(TempTree::Contents(trash + "info/Brief.odt.trashinfo").find("Path=" + copy),
              std::string::npos);
    EXPECT_TRUE(s.CloseProgram());
  });
}

// A copy that may not become a link (other permissions than the copy that stays) is
// listed with the reason, and stays as it was.
TEST(UserTrashAndLinks, ACopyThatCannotBeLinkedIsListedWithTheReason) {
  TempTree tree;
  const std::string content(5000, 'p');
  const std::string kept = tree.File("a/Vertrag.pdf", content);
  const std::string copy = tree.File("b/Vertrag.pdf", content);
  // Only the copy gets mode 0600, which the test takes to differ from the file that stays, so
  // linking it is refused.
  ASSERT_EQ(::chmod(copy.c_str(), 0600), 0);
  UserSession s;
  s.Run([&] {
    s.SearchAndCloseProgress(tree.Root());
    const ResultTree& t = s.Main()->Tree();
    const PNode group = s.Gui([&] { return t.FirstNode(); });
    s.TickAllButFirst(group);
    const PNode second = s.Gui([&] { return t.LastChildOf(group); });
    // The ticked path is read before the command, to compare with the failure list.
    const std::string ticked = s.Gui([&] { return t.NodeData(second)->Path(); });

    s.ChooseFromRowMenu(second, "Durch harte Verknüpfungen ersetzen");
    s.AnswerMessageBox("Ja");
    // WaitForModal hands back the modal dialog with that object name, or nullptr if none appears.
    QWidget* dialog = s.WaitForModal("FailureDialog");
    ASSERT_NE(dialog, nullptr);
    s.Gui([&] {
      EXPECT_EQ(dialog->findChild<QLabel*>("Head")->text(),
                "Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:");
      const QTreeWidgetItem* reason =
          dialog->findChild<QTreeWidget*>("FailureList")->topLevelItem(0);
      ASSERT_NE(reason, nullptr);
      // The top-level item is the reason with its count of files, here (1); its single child holds
      // that file.
      EXPECT_EQ(reason->text(0), "Andere Besitzer oder Rechte als die verbleibende Kopie (1)");
      ASSERT_EQ(reason->childCount(), 1);
      // The child splits the path: column 1 holds the folder with its trailing separator and
      // column 0 the name, so folder + name gives the full path.
      EXPECT_EQ(reason->child(0)->text(1) + reason->child(0)->text(0),
                QString::fromStdString(ticked));
    });
    s.Shot(dialog, "link-refused.png");
    s.Click(s.Gui([&] { return dialog->findChild<QPushButton*>("OK"); }));
    ASSERT_TRUE(s.WaitFor([&] { return !QApplication::activeModalWidget(); }));
    // After the refusal the two files still have separate inodes, and the row stays ticked for
    // another try.
    EXPECT_NE(TempTree::InodeOf(copy), TempTree::InodeOf(kept));
    EXPECT_EQ(s.Gui([&] { return t.GetCheckState(second); }), csCheckedNormal);
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
