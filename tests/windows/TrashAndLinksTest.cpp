// SPDX-License-Identifier: GPL-3.0-or-later
// Moving copies to the desktop's trash instead of deleting them, and replacing copies by
// hard links to a copy that stays, on real files.
#include "MarkingFixture.h"

#include <sys/mount.h>
#include <sys/xattr.h>
#include <QFile>

namespace {

TEST_F(Trash, TickedCopiesGoToTheHomeTrashAndCanBeRestored) {
  SearchCopies();
  Tick(two);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  ExpectBox(desktop.boxes[0],
            Naming("Diese Funktion verschiebt alle mit einem Häkchen versehenen Dateien in den "
                   "Papierkorb.   \r\nSollen alle markierten Dateien in den Papierkorb "
                   "verschoben werden?",
                   1, 4),
            QuestionFlags);
  // Said, with what the list no longer counts: the trash still holds it.
  EXPECT_EQ(main->OutcomePanel->text(),
            "1 Datei in den Papierkorb verschoben (" + FormatSize(4) + ")");
  EXPECT_FALSE(Exists(two));
  EXPECT_EQ(Row(two), NoNode);
  EXPECT_EQ(Contents(HomeTrash("files/two.txt")), "same");
  const QByteArray info = Contents(HomeTrash("info/two.txt.trashinfo"));
  EXPECT_TRUE(info.contains("Path=" + QByteArray::fromStdString(two))) << info.toStdString();
}

TEST_F(Trash, TheFocusedFileAsksWithTheTrashesWords) {
  SearchCopies();
  list->SelectNode(Row(three));
  desktop.answer = IDYES;
  main->FileDeleteClick();
  ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  ExpectBox(desktop.boxes[0],
            "Soll die Datei \"three.txt\" wirklich in den Papierkorb verschoben werden?",
            QuestionFlags);
  EXPECT_EQ(Contents(HomeTrash("files/three.txt")), "same");
}

// A file on another file system goes to that file system's own trash at its top.
TEST_F(Trash, ACopyOnAnotherFileSystemGoesToThatFileSystemsTrash) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  const std::string image = tree.Root() + "image.ext4", top = tree.Dir("mounted");
  ASSERT_EQ(std::system(("truncate -s 8M '" + image + "' && mkfs.ext4 -q '" + image +
                         "' && mount -o loop '" + image + "' '" + top + "'")
                            .c_str()),
            0);
  const std::string a = top + "a.txt", b = top + "sub/b.txt";
  fs::create_directories(top + "sub");
  for (const std::string& p : {a, b}) {
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("auf dem zweiten Datenträger");
  }
  scan->Roots = {QString::fromStdString(top)};
  scan->Execute();
  Tick(b);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  const std::string trash = top + ".Trash-" + std::to_string(::getuid()) + "/";
  EXPECT_FALSE(Exists(b)) << desktop.boxes.back().text.toStdString();
  EXPECT_EQ(Contents(trash + "files/b.txt"), "auf dem zweiten Datenträger");
  const QByteArray info = Contents(trash + "info/b.txt.trashinfo");
  EXPECT_TRUE(info.contains("Path=sub/b.txt")) << info.toStdString();
  EXPECT_FALSE(Exists(HomeTrash("files/b.txt")));
  ::umount2(top.c_str(), MNT_DETACH);
}

TEST_F(Trash, WhereNoTrashTakesTheFileItStaysAndIsListed) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  // The desktop keeps no trash on memory file systems.
  const std::string top = tree.Dir("speicher");
  ASSERT_EQ(::mount("tavinor-test", top.c_str(), "tmpfs", 0, nullptr), 0);
  const std::string a = top + "a.txt", b = top + "b.txt";
  for (const std::string& p : {a, b}) {
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("im Speicher");
  }
  scan->Roots = {QString::fromStdString(top)};
  scan->Execute();
  Tick(b);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_EQ(Contents(b), "im Speicher");
  EXPECT_TRUE(Ticked(Row(b)));
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1],
            QStringLiteral("Folgende Dateien konnten nicht in den Papierkorb verschoben werden:  "
                           "   \r\n\r\n") +
                Native(b) + " (kein Papierkorb auf diesem Datenträger)",
            ErrorFlags);
  ::umount2(top.c_str(), MNT_DETACH);
}

// A copy changed since the search, its times set back, stays where it is; so does the
// last unchanged copy, unless the user says otherwise, ticked or focused.
TEST_F(Trash, OnlyUnchangedCopiesOfAnUnchangedFileGo) {
  SearchCopies();
  Tick(two);
  RewriteKeepingTimes(two, "SAME");
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_EQ(Contents(two), "SAME");
  EXPECT_FALSE(Exists(HomeTrash("files/two.txt")));
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1],
            QStringLiteral("Folgende Dateien konnten nicht in den Papierkorb verschoben werden:  "
                           "   \r\n\r\n") +
                Native(two) + " (die Datei wurde seit der Suche verändert)",
            ErrorFlags);

  Tick(two, false);
  RewriteKeepingTimes(big, std::string(4999, 'x') + "y");
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "ticked");
    desktop.boxes.clear();
    desktop.script = {IDYES, IDNO};
    if (focused) {
      list->SelectNode(Row(big2));
      main->FileDeleteClick();
    } else {
      Tick(big2);
      main->DeleteSelectedClick();
    }
    ASSERT_EQ(desktop.boxes.size(), 2u);
    ExpectBox(desktop.boxes[1],
              focused ? QStringLiteral("Von der Datei \"big2.bin\" bliebe keine unveränderte "
                                       "Kopie übrig: Die übrigen Kopien wurden seit der Suche "
                                       "verändert oder fehlen.\r\nSoll die Datei trotzdem in den "
                                       "Papierkorb verschoben werden?")
                      : QStringLiteral("Bei 1 Gruppe(n) sind alle Dateien markiert, oder die "
                                       "übrigen Kopien wurden seit der Suche verändert oder "
                                       "fehlen. Damit würde von diesen Dateien keine einzige "
                                       "unveränderte Kopie übrig bleiben.\r\nSollen die "
                                       "markierten Dateien dieser Gruppen trotzdem in den "
                                       "Papierkorb verschoben werden?"),
              LastCopyFlags);
    EXPECT_TRUE(Exists(big2));
    EXPECT_FALSE(Exists(HomeTrash("files/big2.bin")));
  }
}

TEST_F(Links, TickedCopiesBecomeLinksToTheFirstUntickedCopy) {
  const std::string sameFolder = tree.File("a/one (Kopie).txt", "same");
  SearchCopies();
  const std::vector<std::string> members = Paths(GroupOf(one));
  ASSERT_EQ(members.size(), 4u);
  // Ticked: the copy in one's own folder and one in another folder.
  Tick(sameFolder);
  Tick(two);
  // The copy that stays: the first unticked member in list order.
  std::string kept;
  for (const std::string& p : members)
    if (kept.empty() && p != sameFolder && p != two)
      kept = p;
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, Naming(Ask, 2, 8));
  // The two names now take the kept file's storage.
  EXPECT_EQ(main->OutcomePanel->text(),
            "2 Dateien durch Verknüpfungen ersetzt, " + FormatSize(8) + " frei");
  EXPECT_EQ(desktop.boxes[0].caption, "Durch harte Verknüpfungen ersetzen");
  EXPECT_EQ(desktop.boxes[0].flags, QuestionFlags);
  for (const std::string& p : {sameFolder, two}) {
    EXPECT_EQ(InodeOf(p), InodeOf(kept)) << p;
    EXPECT_EQ(Contents(p), "same") << p;
    ASSERT_NE(Row(p), NoNode) << p;
    EXPECT_FALSE(Ticked(Row(p))) << p;
  }
  EXPECT_EQ(Members(GroupOf(one)).size(), 4u);
  EXPECT_EQ(Status(), "6  Duplikate");
  // The linked rows carry the mark and say why they take no space.
  ResultTreeModel& model = list->Model();
  const QString hint = "Harte Verknüpfung: belegt keinen zusätzlichen Speicherplatz";
  EXPECT_EQ(model.IndexOf(Row(two), 0).data(Qt::ToolTipRole).toString(), hint);
  EXPECT_EQ(model.IndexOf(Row(kept), 0).data(Qt::ToolTipRole).toString(), hint);
  const std::string other = three == kept ? one : three;
  EXPECT_TRUE(model.IndexOf(Row(other), 0).data(Qt::ToolTipRole).toString().isEmpty());
  EXPECT_TRUE(Leftovers(tree.Root() + "a").empty());
  EXPECT_TRUE(Leftovers(tree.Root() + "b").empty());
}

TEST_F(Links, AChangedOrLonelyCopyIsNotReplacedAndNoTemporaryNameStays) {
  SearchCopies();
  Tick(two);
  ShiftModified(two, 2000000000);  // changed just before the command
  Tick(big);
  Tick(big2);  // no copy stays in this group
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  // In list order: the larger files' group first.
  const QString lonely = " (keine unveränderte Kopie, auf die verknüpft werden kann)";
  const std::vector<std::string> bigs = Paths(GroupOf(big));
  EXPECT_EQ(desktop.boxes[1].text, FailedLinks + Native(bigs[0]) + lonely + "\r\n" +
                                       Native(bigs[1]) + lonely + "\r\n" + Native(two) +
                                       " (die Datei wurde seit der Suche verändert)");
  EXPECT_EQ(desktop.boxes[1].flags, ErrorFlags);
  EXPECT_NE(InodeOf(two), InodeOf(one));
  EXPECT_TRUE(Ticked(Row(two)));
  for (const char* folder : {"a", "b", "c"})
    EXPECT_TRUE(Leftovers(tree.Root() + folder).empty()) << folder;
}

TEST_F(Links, ACopyOnAnotherFileSystemIsListed) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  const std::string top = tree.Dir("speicher");
  ASSERT_EQ(::mount("tavinor-test", top.c_str(), "tmpfs", 0, nullptr), 0);
  const std::string there = top + "one.txt";
  QFile f(QString::fromStdString(there));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("same");
  f.close();
  one = tree.File("a/one.txt", "same");
  scan->Roots = {QString::fromStdString(tree.Root() + "a/"), QString::fromStdString(top)};
  scan->Execute();
  Tick(there);
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            FailedLinks + Native(there) + " (die Kopie liegt auf einem anderen Dateisystem)");
  EXPECT_NE(InodeOf(there), InodeOf(one));
  ::umount2(top.c_str(), MNT_DETACH);
}

// A link shares owner, group, permissions and extended attributes with its file: a copy
// that differs in any of them stays as it is.
TEST_F(Links, ACopyWithOtherOwnersOrRightsIsNotReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> differ;
    bool asUserToo;
  } cases[] = {
      {"another owner", [](const std::string& p) { ASSERT_EQ(::chown(p.c_str(), 65534, -1), 0); },
       false},
      {"another group", [](const std::string& p) { ASSERT_EQ(::chown(p.c_str(), -1, 65534), 0); },
       false},
      {"other permissions", [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); },
       true},
      {"an extended attribute",
       [](const std::string& p) {
         ASSERT_EQ(::setxattr(p.c_str(), "user.tavinor", "x", 1, 0), 0);
       },
       true},
      {"an access control list",
       [](const std::string& p) {
         ASSERT_EQ(std::system(("setfacl -m u:65534:r '" + p + "'").c_str()), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    if (!c.asUserToo && ::geteuid() != 0)
      continue;
    if (std::string(c.what) == "an access control list" && std::system("which setfacl >/dev/null") != 0)
      continue;
    SCOPED_TRACE(c.what);
    TempTree t;
    SearchCopies(t);
    c.differ(two);
    SearchFolder(t);  // the change time moved as well: a new search takes it
    desktop.boxes.clear();
    Tick(two);
    desktop.answer = IDYES;
    main->ReplaceWithLinksClick();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text,
              FailedLinks + Native(two) + " (andere Besitzer oder Rechte als die verbleibende Kopie)");
    EXPECT_NE(InodeOf(two), InodeOf(one));
    EXPECT_NE(InodeOf(two), InodeOf(three));
  }
}

// A protected copy is never a link's target: an edit through the linked name would change
// the protected original.
TEST_F(Links, AProtectedCopyIsNeverTheTarget) {
  SearchCopies();
  const std::vector<std::string> stay = OtherMembers(two);
  main->Protection().Add(fs::path(stay[0]).parent_path().string() + "/");
  Tick(two);
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(InodeOf(two), InodeOf(stay[1]));
  EXPECT_NE(InodeOf(two), InodeOf(stay[0]));

  // Only protected copies stay: the copy is listed.
  Tick(big2);
  main->Protection().Add(fs::path(big).parent_path().string() + "/");
  desktop.boxes.clear();
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            FailedLinks + Native(big2) + " (die übrigen Kopien liegen in geschützten Verzeichnissen)");
  EXPECT_NE(InodeOf(big2), InodeOf(big));
}

// A file at the file system's limit of links takes no more: the next copy is the target.
TEST_F(Links, AtTheLimitOfLinksTheNextCopyIsTheTarget) {
  SearchCopies();
  const std::vector<std::string> stay = OtherMembers(two);
  TempTree outside;  // the other names lie outside the search
  const int folder = ::open(outside.Root().c_str(), O_PATH | O_DIRECTORY);
  int made = 0;
  while (::linkat(AT_FDCWD, stay[0].c_str(), folder, std::to_string(made).c_str(), 0) == 0)
    ++made;
  ASSERT_EQ(errno, EMLINK) << "made " << made;
  ::close(folder);
  // The links moved its change time; a new search takes it as it is now.
  SearchFolder(tree);
  desktop.boxes.clear();
  Tick(two);
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  EXPECT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  EXPECT_EQ(InodeOf(two), InodeOf(stay[1]));

  // With no other copy, the copies are listed with the reason.
  Tick(two);
  Tick(stay[1]);
  desktop.boxes.clear();
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  QStringList lines;
  for (const std::string& p : Paths(GroupOf(one)))
    if (p != stay[0])
      lines << Native(p) + " (zu viele harte Verknüpfungen auf die Kopie)";
  EXPECT_EQ(desktop.boxes[1].text, FailedLinks + lines.join("\r\n"));
}

// Names of one file take its space once: in the status bar, the summary and the report,
// after the command and after a new search.
TEST_F(Links, LinkedNamesCountTheirSpaceOnce) {
  SearchCopies();
  EXPECT_EQ(scan->SumSizes(nkDuplicate), 3 * 4 + 2 * 5000);
  Tick(two);
  Tick(three);
  Tick(big2);
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  EXPECT_EQ(scan->SumSizes(nkDuplicate), 4 + 5000);
  EXPECT_EQ(main->StatusPanel1->text(), FormatSize(4 + 5000));
  SearchFolder(tree);
  EXPECT_EQ(scan->CountNodes(nkDuplicate), 5);
  EXPECT_EQ(scan->SumSizes(nkDuplicate), 4 + 5000);
}

}  // namespace
