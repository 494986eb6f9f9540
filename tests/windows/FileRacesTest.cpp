// SPDX-License-Identifier: GPL-3.0-or-later
// Another program acts in the last moment before each step of deleting, trashing and
// linking (an editor saving over a copy, a folder swapped for a link): the program's own
// steps still touch only the checked files, and nothing the user did not tick is lost.
#include "MarkingFixture.h"

namespace {

// What an editor does when it saves: new contents under a temporary name, renamed over.
void SaveOver(const std::string& path, std::string_view contents) {
  const std::string temporary = path + ".save";
  QFile f(QString::fromStdString(temporary));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(contents.data(), qint64(contents.size()));
  f.close();
  ASSERT_EQ(::rename(temporary.c_str(), path.c_str()), 0);
}

const QString FailedTrash = QStringLiteral(
    "Folgende Dateien konnten nicht in den Papierkorb verschoben werden:     \r\n\r\n");

// Deleting, ticked or focused: a new file saved over the copy right before it is taken out
// of its name stays; saved right after, it stays as well and the copy is gone.
TEST_F(Marking, ASaveOverTheCopyInTheLastMomentIsNeverDeleted) {
  for (const FileStep step : {FileStep::TakeOut, FileStep::Unlink})
    for (const bool focused : {false, true}) {
      const bool before = step == FileStep::TakeOut;
      SCOPED_TRACE(std::string(before ? "before" : "after") + " taking it out, " +
                   (focused ? "focused" : "ticked"));
      TempTree t;
      SearchCopies(t);
      AtStep race(step, two, [&] { SaveOver(two, "Entwurf"); });
      desktop.answer = IDYES;
      if (focused) {
        list->SelectNode(Row(two));
        main->FileDeleteClick();
      } else {
        Tick(two);
        main->DeleteSelectedClick();
      }
      EXPECT_EQ(Contents(two), "Entwurf");
      EXPECT_TRUE(Leftovers(t.Root() + "b").empty());
      EXPECT_EQ(Row(two) == NoNode, !before);
      ASSERT_EQ(desktop.boxes.size(), before ? 2u : 1u);
      if (before)
        ExpectBox(desktop.boxes[1],
                  focused ? QStringLiteral("Die Datei \"two.txt\" konnte nicht gelöscht werden.")
                          : FailedHead + Native(two),
                  ErrorFlags);
    }
}

// While the last-copy question is on screen, the copy that would stay in another group
// is removed: that group's ticked file stays too.
TEST_F(Marking, CopiesRemovedWhileTheQuestionIsOnScreenAreLookedAtAgain) {
  SearchCopies();
  Tick(big);
  Tick(big2);  // the last copies of their content
  Tick(two);
  desktop.whileShown = [&](const QString& text) {
    if (text.startsWith("Bei 1 Gruppe(n)")) {
      fs::remove(one);
      fs::remove(three);
    }
  };
  desktop.script = {IDYES, IDNO};
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 3u);
  ExpectBox(desktop.boxes[2], FailedHead + Native(two), ErrorFlags);
  EXPECT_EQ(Contents(two), "same");
  EXPECT_TRUE(Exists(big) && Exists(big2));
}

// The copy that stays changes while the first of two ticked copies goes: the second is
// looked at again and stays, as the last copy of what the search found.
TEST_F(Marking, TheCopyThatStaysIsLookedAtAgainBeforeEachFile) {
  SearchCopies();
  const std::vector<std::string> members = Paths(GroupOf(one));
  Tick(members[1]);
  Tick(members[2]);
  AtStep race(FileStep::TakeOut, members[1], [&] { RewriteKeepingTimes(members[0], "SAME"); });
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_FALSE(Exists(members[1]));
  EXPECT_EQ(Contents(members[2]), "same");
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1], FailedHead + Native(members[2]), ErrorFlags);
}

// The trash, at the moment a file is renamed into it.
TEST_F(Trash, AFileSavedOverTheCopyStaysWhereItIs) {
  SearchCopies();
  Tick(two);
  AtStep race(FileStep::Trash, two, [&] { SaveOver(two, "Entwurf"); });
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_EQ(Contents(two), "Entwurf");
  EXPECT_FALSE(Exists(HomeTrash("files/two.txt")));
  EXPECT_FALSE(Exists(HomeTrash("info/two.txt.trashinfo")));
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1], FailedTrash + Native(two) + " (nicht mehr die gefundene Datei)",
            ErrorFlags);
}

// The copies' folder is moved away and another folder put under its name (a link to the
// user's documents, or a real folder) after the first file was checked: the files that go
// to the trash are still those of the folder that was checked, never those of the other.
TEST_F(Trash, AFolderSwappedAfterTheCheckSendsNothingElseToTheTrash) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link in its place" : "a real folder in its place");
    TempTree t, documents;
    one = t.File("a/one.txt", "same");
    two = t.File("b/two.txt", "same");
    const std::string zwei = t.File("b/zwei.txt", "same");
    const std::string mine = documents.File("Dokumente/two.txt", "same");
    const std::string mine2 = documents.File("Dokumente/zwei.txt", "same");
    SearchFolder(t);
    Tick(two);
    Tick(zwei);
    AtStep race(FileStep::Trash, two, [&] {
      fs::rename(t.Root() + "b", t.Root() + "b.old");
      if (link)
        fs::create_directory_symlink(documents.Root() + "Dokumente", t.Root() + "b");
      else
        fs::rename(documents.Root() + "Dokumente", t.Root() + "b");
    });
    desktop.boxes.clear();
    desktop.answer = IDYES;
    main->DeleteSelectedClick();
    ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
    const std::string now = link ? documents.Root() + "Dokumente/" : t.Root() + "b/";
    EXPECT_EQ(Contents(now + "two.txt"), "same");
    EXPECT_EQ(Contents(now + "zwei.txt"), "same");
    EXPECT_FALSE(Exists(t.Root() + "b.old/two.txt"));
    EXPECT_FALSE(Exists(t.Root() + "b.old/zwei.txt"));
    EXPECT_EQ(Row(two), NoNode);
    (void)mine, (void)mine2;
  }
}

// Replacing by links: the copy saved over right after the link is made or right before
// the names are exchanged, or rewritten in place: the new file stays under its name, the
// link goes, nothing is left behind.
TEST_F(Links, ACopyChangedInTheLastMomentStaysAsItIs) {
  struct Case {
    const char* what;
    FileStep step;
    std::function<void(const std::string&)> change;
    QByteArray after;
    const char* reason;
  } cases[] = {
      {"saved over after the link", FileStep::Linked,
       [](const std::string& p) { SaveOver(p, "Entwurf"); }, "Entwurf",
       "nicht mehr die gefundene Datei"},
      {"saved over before the exchange", FileStep::Exchange,
       [](const std::string& p) { SaveOver(p, "Entwurf"); }, "Entwurf",
       "nicht mehr die gefundene Datei"},
      {"rewritten in place after the link, times kept", FileStep::Linked,
       [](const std::string& p) { RewriteKeepingTimes(p, "SAME"); }, "SAME",
       "die Datei wurde seit der Suche verändert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    SearchCopies(t);
    Tick(two);
    AtStep race(c.step, two, [&] { c.change(two); });
    desktop.answer = IDYES;
    main->ReplaceWithLinksClick();
    EXPECT_EQ(Contents(two), c.after);
    EXPECT_NE(InodeOf(two), InodeOf(one));
    EXPECT_NE(InodeOf(two), InodeOf(three));
    EXPECT_TRUE(Leftovers(t.Root() + "b").empty());
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text,
              FailedLinks + Native(two) + " (" + QString::fromUtf8(c.reason) + ")");
    EXPECT_TRUE(Ticked(Row(two)));
  }
}

// The first copy that would stay is saved over right before the link is made from it, or
// was changed keeping its times: the next unchanged copy becomes the target, and the
// changed one keeps its new contents.
TEST_F(Links, AChangedTargetMakesTheNextUnchangedCopyTheTarget) {
  struct Case {
    const char* what;
    bool race;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"saved over in the last moment", true,
       [](const std::string& p) { SaveOver(p, "Entwurf"); }},
      {"rewritten with its times kept", false,
       [](const std::string& p) { RewriteKeepingTimes(p, "SAME"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    SearchCopies(t);
    Tick(two);
    const std::vector<std::string> stay = OtherMembers(two);
    ASSERT_EQ(stay.size(), 2u);
    const QByteArray changedTo = c.race ? "Entwurf" : "SAME";
    std::unique_ptr<AtStep> race;
    if (c.race)
      race = std::make_unique<AtStep>(FileStep::Link, two, [&] { c.change(stay[0]); });
    else
      c.change(stay[0]);
    desktop.answer = IDYES;
    main->ReplaceWithLinksClick();
    ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
    EXPECT_EQ(InodeOf(two), InodeOf(stay[1]));
    EXPECT_EQ(Contents(two), "same");
    EXPECT_EQ(Contents(stay[0]), changedTo);
    EXPECT_TRUE(Leftovers(t.Root() + "b").empty());
  }
}

// The copy that stays is written to, its times put back, at a step of the command on the
// first copy: that change is never taken for the command's own, so the second copy is not
// given the changed contents, and the contents the search found still exist.
TEST_F(Links, AChangeToTheKeptCopyAtAStepIsNotTakenForTheCommandsOwn) {
  const std::string found(16, 'f');
  for (const FileStep step : {FileStep::Linked, FileStep::Exchange, FileStep::Unlink}) {
    SCOPED_TRACE(int(step));
    TempTree t;
    const std::string c1 = t.File("c1/f.dat", found), c2 = t.File("c2/f.dat", found);
    const std::string kept = t.File("k/f.dat", found);
    SearchFolder(t);
    scan->SortBy(colDir, SortDirection::Ascending);  // c1, c2, k
    Tick(c1);
    Tick(c2);
    AtStep race(step, c1, [&] { RewriteKeepingTimes(kept, std::string(16, 'X')); });
    desktop.boxes.clear();
    desktop.answer = IDYES;
    main->ReplaceWithLinksClick();
    EXPECT_EQ(Contents(c2), QByteArray::fromStdString(found));
    EXPECT_NE(InodeOf(c2), InodeOf(kept));
    EXPECT_TRUE(Ticked(Row(c2)));
    // The first copy stands as it was where the change came before its old file went.
    if (step != FileStep::Linked) {
      EXPECT_EQ(Contents(c1), QByteArray::fromStdString(found));
    }
    for (const char* folder : {"c1", "c2", "k"})
      EXPECT_TRUE(Leftovers(t.Root() + folder).empty()) << folder;
  }
}

// Deleting: a file and another name of it (a hard link), and a copy elsewhere, the file and
// the copy ticked. The other name is written to, its times put back, at the moment the file
// is removed: it no longer counts as a copy, and the copy elsewhere, the last of what the
// search found, stays.
TEST_F(Marking, AHardLinkChangedWhileItsOtherNameGoesIsNoCopy) {
  const std::string found(16, 'f');
  for (const FileStep step : {FileStep::TakeOut, FileStep::Unlink}) {
    SCOPED_TRACE(int(step));
    TempTree t;
    const std::string tick = t.File("a/tick.dat", found), keep = t.Root() + "a/keep.dat";
    ASSERT_EQ(::link(tick.c_str(), keep.c_str()), 0);
    const std::string other = t.File("b/tick.dat", found);
    SearchFolder(t);
    scan->SortBy(colDir, SortDirection::Ascending);  // the pair in a/ first
    Tick(tick);
    Tick(other);
    AtStep race(step, tick, [&] { RewriteKeepingTimes(keep, std::string(16, 'X')); });
    desktop.boxes.clear();
    desktop.answer = IDYES;
    main->DeleteSelectedClick();
    EXPECT_EQ(Contents(other), QByteArray::fromStdString(found));
    EXPECT_EQ(Contents(keep), QByteArray(16, 'X'));
    EXPECT_TRUE(Leftovers(t.Root() + "a").empty());
  }
}

}  // namespace
