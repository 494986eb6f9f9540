// SPDX-License-Identifier: GPL-3.0-or-later
// Ticking duplicates and deleting files from the main window, on real files of a search.
#include "MarkingFixture.h"
#include "engine/NodeCompare.h"
#include "platform/FileSteps.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/CommandProgress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

namespace {

TEST_F(Marking, AllButFirstTicksTheLaterMembersAndAllOffClearsEveryTick) {
  // SelectAllButNotFirst must leave the first member's tick as it found it, whether that was on or
  // off.
  for (const bool firstWasTicked : {false, true}) {
    SCOPED_TRACE(firstWasTicked ? "first ticked before" : "first unticked before");
    TempTree t;
    // Each pass searches a fresh tree, so no ticks or files carry over from the pass before.
    SearchCopies(t);
    PNodeArray groups;
    // Two groups: three 4-byte copies and two 5000-byte copies.
    scan->CollectNodes(groups, nkGroup);
    ASSERT_EQ(groups.size(), 2u);
    for (PNode g : groups)
      Tree().SetCheckState(Tree().FirstChildOf(g),
                           firstWasTicked ? csCheckedNormal : csUncheckedNormal);

    main->SelectAllButNotFirst();
    for (PNode g : groups) {
      const std::vector<PNode> m = Members(g);
      EXPECT_EQ(Ticked(m[0]), firstWasTicked);
      for (size_t i = 1; i < m.size(); ++i)
        EXPECT_TRUE(Ticked(m[i])) << i;
      // What the list shows, not only what the tree holds.
      EXPECT_EQ(list->Model().IndexOf(m.back()).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                Qt::Checked);
    }

    // UnSelectAll clears every tick, the first members' too. It asks nothing and touches no file.
    main->UnSelectAllClick();
    for (PNode g : groups)
      for (PNode n : Members(g))
        EXPECT_FALSE(Ticked(n));
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(Exists(one) && Exists(two) && Exists(three) && Exists(big) && Exists(big2));
  }
}

TEST_F(Marking, GroupTicksReachOnlyTheSelectedGroup) {
  SearchCopies();
  // A tick in the other group must survive both group commands.
  Tick(big);
  const PNode small = GroupOf(one);
  list->SelectNode(small);
  main->GroupSelectClick();
  for (PNode n : Members(small))
    EXPECT_TRUE(Ticked(n));
  EXPECT_TRUE(Ticked(Row(big)));
  // big2 was never ticked, and the small group's command does not reach it.
  EXPECT_FALSE(Ticked(Row(big2)));

  main->GroupUnSelectClick();
  for (PNode n : Members(small))
    EXPECT_FALSE(Ticked(n));
  EXPECT_TRUE(Ticked(Row(big)));
}

TEST_F(Marking, GroupTicksNeedASelectedGroupHeader) {
  SearchCopies();
  Tick(two);
  // Snapshot of every tick in tree order, compared after each command.
  const std::vector<bool> before = Ticks();
  struct Case {
    const char* what;
    std::function<PNode()> select;
  } cases[] = {
      {"nothing selected", [] { return NoNode; }},
      {"an unticked file row", [&] { return Row(one); }},
      {"the ticked file row", [&] { return Row(two); }},
  };
  // Without a selected header neither command changes a tick, even with a file row of the group
  // selected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->SelectNode(c.select());
    main->GroupSelectClick();
    EXPECT_EQ(Ticks(), before);
    main->GroupUnSelectClick();
    EXPECT_EQ(Ticks(), before);
  }
}

TEST_F(Marking, DeletingTheSecondAndThirdLeavesAGroupOfOne) {
  SearchCopies();
  const PNode small = GroupOf(one);
  const std::vector<std::string> paths = Paths(small);
  ASSERT_EQ(paths.size(), 3u);
  // The paths are in list order; ticking the later two keeps the first.
  Tick(paths[1]);
  Tick(paths[2]);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();

  ASSERT_EQ(desktop.boxes.size(), 1u);
  // Two files of 4 bytes: 8 bytes in the question.
  ExpectBox(desktop.boxes[0], Naming(AskAll, 2, 8), QuestionFlags);
  EXPECT_TRUE(Exists(paths[0]));
  EXPECT_FALSE(Exists(paths[1]));
  EXPECT_FALSE(Exists(paths[2]));
  EXPECT_EQ(Row(paths[1]), NoNode);
  EXPECT_EQ(Row(paths[2]), NoNode);
  ASSERT_NE(Row(paths[0]), NoNode);
  // A group left with one member keeps its header, which now counts 1.
  EXPECT_EQ(Text(GroupOf(paths[0])), "Dateien: 1");
  // Remaining rows: 1 + 2 = 3, with 4 + 10000 bytes.
  EXPECT_EQ(Status(), "3  Duplikate");
  EXPECT_EQ(main->StatusPanel1->text(), FormatSize(4 + 2 * 5000));
  // The outcome names the 2 files and 8 bytes freed. The ticked panel is empty because no tick
  // remains.
  EXPECT_EQ(main->OutcomePanel->text(), "2 Dateien gelöscht, " + FormatSize(8) + " frei");
  EXPECT_TRUE(main->TickedPanel->text().isEmpty());
  EXPECT_TRUE(Exists(big) && Exists(big2));
}

TEST_F(Marking, DeletingEveryCopyOfAGroupAsksAgainAndRemovesTheHeader) {
  SearchCopies();
  Tick(one);
  Tick(two);
  Tick(three);
  Tick(big);  // the other group keeps a copy: it is not counted
  desktop.answer = IDYES;
  main->DeleteSelectedClick();

  ASSERT_EQ(desktop.boxes.size(), 2u);
  // Four files, 3*4 + 5000 = 5012 bytes.
  ExpectBox(desktop.boxes[0], Naming(AskAll, 4, 3 * 4 + 5000), QuestionFlags);
  // Only the small group loses every copy, so the second question counts 1 group.
  ExpectBox(desktop.boxes[1], AskLastCopies(1), LastCopyFlags);
  for (const std::string& p : {one, two, three, big})
    EXPECT_FALSE(Exists(p)) << p;
  PNodeArray groups;
  scan->CollectNodes(groups, nkGroup);
  // The emptied group loses its header. Only the big group remains, holding big2.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Paths(groups[0]), std::vector<std::string>{big2});
  EXPECT_EQ(Text(groups[0]), "Dateien: 1");
  EXPECT_EQ(Status(), "1  Duplikate");
}

TEST_F(Marking, DecliningEitherQuestionDeletesNothing) {
  struct Case {
    const char* what;
    std::deque<int> answers;
    size_t boxes;
  } cases[] = {
      {"no to the first question", {IDNO}, 1},
      {"yes, then no to the question about the last copies", {IDYES, IDNO}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    SearchCopies(t);
    // Ticking both copies of one content makes the last-copies question follow a first yes.
    Tick(big);
    Tick(big2);
    // The script answers the first boxes in turn. The fallback IDYES would approve any later box,
    // so the exact box count catches a question that was not honoured.
    desktop.script = c.answers;
    desktop.answer = IDYES;
    main->DeleteSelectedClick();
    EXPECT_EQ(desktop.boxes.size(), c.boxes);
    EXPECT_TRUE(Exists(big) && Exists(big2));
    // Declined files keep their ticks.
    EXPECT_TRUE(Ticked(Row(big)) && Ticked(Row(big2)));
    EXPECT_EQ(Status(), "5  Duplikate");
  }
}

TEST_F(Marking, NothingTickedAsksAndDoesNothingElse) {
  SearchCopies();
  const uint32_t rows = Tree().TotalCount();
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  // Even with nothing ticked the question is asked, naming 0 files and 0 bytes; a yes then changes
  // nothing.
  ExpectBox(desktop.boxes[0], Naming(AskAll, 0, 0), QuestionFlags);
  EXPECT_EQ(Tree().TotalCount(), rows);
  for (const std::string& p : {one, two, three, big, big2})
    EXPECT_TRUE(Exists(p)) << p;
  EXPECT_EQ(Status(), "5  Duplikate");
}

// Ways in which the ticked file two.txt stops being the file the search found. check
// tells that what was put in its place is left as it was.
struct Spoiler {
  // Label for SCOPED_TRACE.
  const char* what;
  // Changes two.txt after the search and after it is ticked.
  std::function<void(TempTree&, const std::string&)> spoil;
  std::function<bool(TempTree&, const std::string&)> check;
  // False where root would get past the obstacle; such cases are skipped under euid 0.
  bool asRootToo = true;
};

std::vector<Spoiler> Spoilers() {
  // For the cases that leave nothing in place, there is nothing to inspect.
  auto always = [](TempTree&, const std::string&) { return true; };
  return {
      {"already gone", [](TempTree&, const std::string& p) { fs::remove(p); }, always},
      {"a folder of the same name",
       [](TempTree&, const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       [](TempTree&, const std::string& p) { return fs::is_directory(p); }},
      {"a link to another copy",
       [](TempTree& t, const std::string& p) {
         // The target has the same content as the copies, so matching content alone would not tell
         // it apart.
         const std::string target = t.File("elsewhere/target.txt", "same");
         fs::remove(p);
         fs::create_symlink(target, p);
       },
       [](TempTree& t, const std::string& p) {
         return fs::is_symlink(p) && fs::file_size(t.Root() + "elsewhere/target.txt") == 4;
       }},
      {"its folder moved and a link put in its place",
       [](TempTree& t, const std::string&) {
         // The path b/two.txt still reaches the same file, but through a symlink.
         fs::rename(t.Root() + "b", t.Root() + "moved");
         fs::create_directory_symlink(t.Root() + "moved", t.Root() + "b");
       },
       [](TempTree& t, const std::string&) { return Exists(t.Root() + "moved/two.txt"); }},
      {"a FIFO",
       [](TempTree&, const std::string& p) {
         fs::remove(p);
         ::mkfifo(p.c_str(), 0600);
       },
       [](TempTree&, const std::string& p) { return fs::is_fifo(p); }},
      {"rewritten with another size",
       [](TempTree& t, const std::string&) { t.File("b/two.txt", "longer"); },
       [](TempTree&, const std::string& p) { return fs::file_size(p) == 6; }},
      {"same size, modified two seconds later",
       [](TempTree&, const std::string& p) { ShiftModified(p, 2000000000); },
       [](TempTree&, const std::string& p) { return Exists(p); }},
      {"rewritten and its modification time set back",
       [](TempTree&, const std::string& p) { RewriteKeepingTimes(p, "SAME"); },
       [](TempTree&, const std::string& p) { return Exists(p); }},
      {"another file of the same size and times in its place",
       [](TempTree&, const std::string& p) { ReplaceKeepingTimes(p, "SAME"); },
       [](TempTree&, const std::string& p) { return Exists(p); }},
      {"its folder read-only",
       [](TempTree&, const std::string& p) { ::chmod(fs::path(p).parent_path().c_str(), 0555); },
       [](TempTree&, const std::string& p) {
         ::chmod(fs::path(p).parent_path().c_str(), 0755);
         return Exists(p);
       },
       false},
  };
}

TEST_F(Marking, TickedFilesThatCannotBeDeletedStayTickedAndAreListed) {
  for (const Spoiler& s : Spoilers()) {
    // Root is checked through the effective user id.
    if (!s.asRootToo && ::geteuid() == 0)
      continue;  // root may delete in a read-only folder
    SCOPED_TRACE(s.what);
    TempTree t;
    SearchCopies(t);
    Tick(two);
    Tick(three);
    // The spoiling comes after the tick, so the ticked row no longer matches what is on disk.
    s.spoil(t, two);
    desktop.answer = IDYES;
    main->DeleteSelectedClick();

    // First box is the question, second is the failure list, which names only two.
    ASSERT_EQ(desktop.boxes.size(), 2u);
    ExpectBox(desktop.boxes[1], FailedHead + Native(two), ErrorFlags);
    EXPECT_TRUE(s.check(t, two));
    ASSERT_NE(Row(two), NoNode);
    EXPECT_TRUE(Ticked(Row(two)));
    EXPECT_FALSE(Exists(three));  // the others are deleted all the same
    EXPECT_TRUE(Exists(one));
    // one and the spoiled two remain (count 2); the status drops from 5 to 4.
    EXPECT_EQ(Text(GroupOf(one)), "Dateien: 2");
    EXPECT_EQ(Status(), "4  Duplikate");
  }
}

// The ticked file's folder is swapped for another real folder that holds a second name
// of the same file, made before the search: file, size and all times match; only the
// folder tells that it is not the folder the search walked.
TEST_F(Marking, AFolderSwappedForAnotherHoldingTheSameFileIsLeftAlone) {
  // A second tree the search never walks.
  TempTree outside;
  one = tree.File("a/one.txt", "same");
  two = tree.File("b/two.txt", "same");
  fs::create_directory(outside.Root() + "b");
  // The outside folder holds a second name of the same file, made before the search.
  fs::create_hard_link(two, outside.Root() + "b/two.txt");
  SearchFolder(tree);
  desktop.boxes.clear();
  // The searched folder b is moved out and the outside b is moved in, so the path still reaches
  // the same file.
  fs::rename(tree.Root() + "b", outside.Root() + "b.old");
  fs::rename(outside.Root() + "b", tree.Root() + "b");
  Tick(two);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  // Refused and reported; the file stays, still ticked.
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1], FailedHead + Native(two), ErrorFlags);
  EXPECT_TRUE(Exists(two));
  EXPECT_TRUE(Ticked(Row(two)));
}

TEST_F(Marking, TwoFailuresStandOnTwoLinesInListOrder) {
  SearchCopies();
  const std::vector<std::string> paths = Paths(GroupOf(one));
  Tick(paths[1]);
  Tick(paths[2]);
  fs::remove(paths[1]);
  // paths[1] becomes a folder and paths[2] gets another size: two different failures.
  fs::create_directory(paths[1]);
  tree.File(fs::relative(paths[2], tree.Root()).string(), "longer");
  desktop.answer = IDYES;
  main->DeleteSelectedClick();

  ASSERT_EQ(desktop.boxes.size(), 2u);
  // The failures are joined by \r\n in list order.
  ExpectBox(desktop.boxes[1], FailedHead + Native(paths[1]) + "\r\n" + Native(paths[2]),
            ErrorFlags);
  // Nothing was deleted, so the status stays at 5.
  EXPECT_EQ(Status(), "5  Duplikate");
}

TEST_F(Marking, TheFocusedFileIsDeletedOnlyAfterYes) {
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    TempTree t;
    SearchCopies(t);
    list->SelectNode(Row(two));
    desktop.answer = answer;
    // FileDeleteClick works on the selected row, not on ticks, and its question names just the
    // file.
    main->FileDeleteClick();

    ASSERT_EQ(desktop.boxes.size(), 1u);
    ExpectBox(desktop.boxes[0],
              QStringLiteral("Soll die Datei \"two.txt\" wirklich gelöscht werden?"),
              QuestionFlags);
    const bool deleted = answer == IDYES;
    EXPECT_EQ(Exists(two), !deleted);
    EXPECT_EQ(Row(two) == NoNode, deleted);
    // After a yes the group shrinks to 2 and the status to 4.
    EXPECT_EQ(Text(GroupOf(one)), deleted ? "Dateien: 2" : "Dateien: 3");
    EXPECT_EQ(Status(), deleted ? "4  Duplikate" : "5  Duplikate");
  }
}

TEST_F(Marking, DeletingTheFocusedLastCopyRemovesItsGroup) {
  SearchCopies();
  desktop.answer = IDYES;
  list->SelectNode(Row(big));
  // The first deletion leaves big2 alone in its group, so deleting it next is asked as a last
  // copy.
  main->FileDeleteClick();
  EXPECT_EQ(Text(GroupOf(big2)), "Dateien: 1");
  list->SelectNode(Row(big2));
  main->FileDeleteClick();
  EXPECT_FALSE(Exists(big) || Exists(big2));
  PNodeArray groups;
  scan->CollectNodes(groups, nkGroup);
  // The group whose last file went is removed; only the small group of 3 remains.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Members(groups[0]).size(), 3u);
  EXPECT_EQ(Status(), "3  Duplikate");
  // The questions, no error; the last copy is deleted only after its own question.
  ASSERT_EQ(desktop.boxes.size(), 3u);
  // The third box is big2's own last-copy question.
  ExpectBox(desktop.boxes[2], AskLastCopy("big2.bin"), LastCopyFlags);
}

// The copy that stays, big.bin, is no longer the file the search found; big2.bin, ticked
// or focused, would then be the last copy of its content.
TEST_F(Marking, AFileGoesOnlyWhileAnotherCopyIsUnchanged) {
  struct Case {
    const char* what;
    std::function<void(TempTree&, const std::string&)> change;
  } changes[] = {
      {"edited",
       [](TempTree& t, const std::string& p) {
         // Same size of 5000 bytes but different content, and a modification time two seconds
         // later.
         t.File("a/big.bin", std::string(4999, 'x') + "y");
         ShiftModified(p, 2000000000);
       }},
      {"rewritten, its modification time set back",
       [](TempTree&, const std::string& p) { RewriteKeepingTimes(p, std::string(4999, 'x') + "y"); }},
      {"removed", [](TempTree&, const std::string& p) { fs::remove(p); }},
      {"replaced by another file of the same size",
       [](TempTree& t, const std::string& p) {
         // other.bin has the same bytes but is renamed over big.bin, so it is a different file.
         fs::rename(t.File("other.bin", std::string(5000, 'x')), p);
       }},
      {"replaced by another file of the same size and times",
       [](TempTree&, const std::string& p) { ReplaceKeepingTimes(p, std::string(5000, 'x')); }},
  };
  // 5 changes × ticked or focused × no or yes gives 20 cases, each in a fresh tree.
  for (const Case& c : changes)
    for (const bool focused : {false, true})
      for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(std::string(c.what) + (focused ? ", focused" : ", ticked") +
                     (answer == IDYES ? ", yes" : ", no"));
        TempTree t;
        SearchCopies(t);
        c.change(t, big);
        // Yes to the command's question, then the case's answer to the last-copy question.
        desktop.script = {IDYES, answer};
        if (focused) {
          list->SelectNode(Row(big2));
          main->FileDeleteClick();
        } else {
          Tick(big2);
          main->DeleteSelectedClick();
        }
        ASSERT_EQ(desktop.boxes.size(), 2u);
        ExpectBox(desktop.boxes[1], focused ? AskLastCopy("big2.bin") : AskLastCopies(1),
                  LastCopyFlags);
        // big2 survives only a No.
        EXPECT_EQ(Exists(big2), answer == IDNO);
        // A declined ticked file keeps its tick.
        if (answer == IDNO && !focused) {
          EXPECT_TRUE(Ticked(Row(big2)));
        }
      }
}

// The copy that stays is a second name of a ticked copy: removing that name moves the
// file's change time, which is the command's own doing, not a change of the copy.
TEST_F(Marking, RemovingANameOfTheKeptFileLeavesItAnUnchangedCopy) {
  one = tree.File("a/one.txt", "same");
  two = tree.Root() + "b/two.txt";
  fs::create_directories(tree.Root() + "b");
  // two is a hard link to one; three is a separate file.
  fs::create_hard_link(one, two);
  three = tree.File("c/three.txt", "same");
  SearchFolder(tree);
  desktop.boxes.clear();
  Tick(two);
  Tick(three);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  // Only the first question may appear; a last-copy question would mean one was taken as changed.
  EXPECT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  EXPECT_FALSE(Exists(two) || Exists(three));
  EXPECT_TRUE(Exists(one));
}

TEST_F(Marking, DecliningTheLastCopiesKeepsOnlyThoseGroups) {
  SearchCopies();
  Tick(two);
  Tick(big);
  // With big2 gone big is its group's last copy, while two still has one and three beside it.
  fs::remove(big2);
  // Yes to the command, No to the last copies: two goes and big stays ticked.
  desktop.script = {IDYES, IDNO};
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_FALSE(Exists(two));
  EXPECT_TRUE(Exists(big));
  EXPECT_TRUE(Ticked(Row(big)));
}

// The folder one, two or three levels above the ticked file is moved away and a link to
// it put in its place: the path still leads to the same file, but through a link.
TEST_F(Marking, ALinkAnywhereOnThePathIsNeverFollowed) {
  // The link is tried at each level above the file in turn.
  for (const char* folder : {"p/q/r", "p/q", "p"}) {
    SCOPED_TRACE(folder);
    TempTree t;
    // deep.txt holds "same", so it joins the small group as a fourth copy.
    const std::string deep = t.File("p/q/r/deep.txt", "same");
    SearchCopies(t);
    Tick(deep);
    fs::rename(t.Root() + folder, t.Root() + "moved");
    fs::create_directory_symlink(t.Root() + "moved", t.Root() + folder);
    // Through the link the path still reaches the file.
    ASSERT_TRUE(Exists(deep));
    desktop.answer = IDYES;
    main->DeleteSelectedClick();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    // The deletion is refused and reported, and the file keeps its tick.
    ExpectBox(desktop.boxes[1], FailedHead + Native(deep), ErrorFlags);
    EXPECT_TRUE(Exists(deep));
    EXPECT_TRUE(Ticked(Row(deep)));
  }
}

// Deeper than the kernel takes a path in one piece (4,096 bytes).
TEST_F(Marking, ACopyUnderAVeryLongPathIsFoundAndDeleted) {
  std::string relative;
  const std::string part(200, 'v');
  // Each level is made and opened relative to the previous folder's descriptor, so each call
  // passes one 200-byte name. 25 levels of 201 bytes give 5,025 bytes plus the root.
  int folder = ::open(tree.Root().c_str(), O_PATH | O_DIRECTORY);
  for (int level = 0; level < 25; ++level) {
    ASSERT_EQ(::mkdirat(folder, part.c_str(), 0755), 0);
    const int next = ::openat(folder, part.c_str(), O_PATH | O_DIRECTORY);
    ::close(folder);
    folder = next;
    relative += part + "/";
  }
  const int fd = ::openat(folder, "tief.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(fd, "same", 4), 4);
  ::close(fd);
  ::close(folder);
  const std::string deep = tree.Root() + relative + "tief.txt";
  // Longer than the 4,096 bytes the kernel takes in one path.
  ASSERT_GT(deep.size(), 5000u);

  SearchCopies();
  // The search must have reached and grouped the deep file.
  ASSERT_NE(Row(deep), NoNode) << "not in a group";
  EXPECT_EQ(Tree().GetNodeKind(Row(deep)), nkDuplicate);
  Tick(deep);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  // Only the question appears, with no failure box.
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(Row(deep), NoNode);
  // Too deep for the temporary folder's own clean-up.
  EXPECT_EQ(std::system(("rm -rf '" + tree.Root() + part + "'").c_str()), 0);
}

TEST_F(Marking, AFocusedFileThatChangedIsReportedAndKept) {
  struct Case {
    const char* what;
    std::function<void(TempTree&, const std::string&)> change;
    bool deleted;
  } cases[] = {
      {"rewritten with another size",
       [](TempTree& t, const std::string&) { t.File("b/two.txt", "longer"); }, false},
      {"same size, modified two seconds earlier",
       [](TempTree&, const std::string& p) { ShiftModified(p, -2000000000); }, false},
      {"a link to another copy",
       [](TempTree& t, const std::string& p) {
         const std::string target = t.File("elsewhere/target.txt", "same");
         fs::remove(p);
         fs::create_symlink(target, p);
       },
       false},
      {"rewritten and its modification time set back",
       [](TempTree&, const std::string& p) { RewriteKeepingTimes(p, "SAME"); }, false},
      {"only its status changed", [](TempTree&, const std::string& p) { ::chmod(p.c_str(), 0600); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    SearchCopies(t);
    // The change comes after the search and before the row is focused.
    c.change(t, two);
    list->SelectNode(Row(two));
    desktop.answer = IDYES;
    main->FileDeleteClick();
    EXPECT_EQ(Exists(two), !c.deleted);
    EXPECT_EQ(Row(two) == NoNode, c.deleted);
    if (c.deleted) {
      EXPECT_EQ(desktop.boxes.size(), 1u);
      continue;
    }
    ASSERT_EQ(desktop.boxes.size(), 2u);
    // A focused deletion reports its failure with a single-file message, not the FailedHead list.
    ExpectBox(desktop.boxes[1],
              QStringLiteral("Die Datei \"two.txt\" konnte nicht gelöscht werden."), ErrorFlags);
    // Only the link case creates elsewhere.
    if (Exists(t.Root() + "elsewhere")) {
      EXPECT_TRUE(Exists(t.Root() + "elsewhere/target.txt"));  // a link's target never goes
    }
    // Nothing went, so the status stays at 5.
    EXPECT_EQ(Status(), "5  Duplikate");
  }
}

TEST_F(Marking, FileDeleteNeedsAnExistingFocusedFile) {
  SearchCopies();
  struct Case {
    const char* what;
    std::function<PNode()> focus;
  } cases[] = {
      {"nothing focused", [] { return NoNode; }},
      {"a group header focused", [&] { return GroupOf(one); }},
      {"a file that is gone",
       [&] {
         // The file is removed inside the lambda, at the moment this case selects its row.
         fs::remove(two);
         return Row(two);
       }},
  };
  const uint32_t rows = Tree().TotalCount();
  desktop.answer = IDYES;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->SelectNode(c.focus());
    main->FileDeleteClick();
    // Not even the question is asked.
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(Tree().TotalCount(), rows);
  }
  EXPECT_TRUE(Exists(one) && Exists(three));
}

TEST_F(Marking, ADeniedRowIsDeletedLikeACopyAndItsHeaderStays) {
  SearchCopies();
  const PNode row = Row(big2);
  // MakeDenied marks the row as denied and regroups it under a denied header.
  MakeDenied(row);
  const PNode header = Tree().ParentOf(row);
  ASSERT_EQ(Tree().GetNodeKind(header), nkDeniedGroup);

  list->SelectNode(row);
  desktop.answer = IDYES;
  main->FileDeleteClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  ExpectBox(desktop.boxes[0],
            QStringLiteral("Soll die Datei \"big2.bin\" wirklich gelöscht werden?"), QuestionFlags);
  EXPECT_FALSE(Exists(big2));
  ASSERT_TRUE(Tree().IsValid(header));
  EXPECT_EQ(Tree().GetNodeKind(header), nkDeniedGroup);
  // The denied header stays with no children, while the duplicate group in the earlier test
  // disappeared with its last file.
  EXPECT_EQ(Tree().ChildCount(header), 0u);
}


// "Abbrechen" in the progress of a long command stops it after the file at hand: that file
// is done, the others stay as they were, ticked, and the panel says what was done.
TEST_F(Marking, CancelStopsTheCommandAfterTheFileAtHand) {
  SearchCopies();
  Tick(two);
  Tick(three);
  Tick(big2);
  // With 0 the progress shows at once; it is set back to 1000 below.
  CommandProgress::ShowAfter = 0;  // at once, as after a second of a long command
  std::vector<std::string> stepped;
  // The hook runs at each file's unlink step and clicks the button of any visible progress dialog.
  SetFileStepHook([&](FileStep step, const Fi& file) {
    if (step != FileStep::Unlink)
      return;
    stepped.push_back(file.Path());
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible())
        progress->findChild<QPushButton*>()->click();
  });
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  // Reset before the first ASSERT, which could end the test early.
  SetFileStepHook({});
  CommandProgress::ShowAfter = 1000;

  // The window shows after the first file; "Abbrechen" came during the second.
  ASSERT_EQ(stepped.size(), 2u);
  int64_t freed = 0;
  for (const std::string& p : {two, three, big2}) {
    // A file counts as done when the hook saw its unlink.
    const bool done = std::find(stepped.begin(), stepped.end(), p) != stepped.end();
    EXPECT_EQ(Exists(p), !done) << p;
    if (done)
      freed += p == big2 ? 5000 : 4;
    else
      EXPECT_TRUE(Ticked(Row(p))) << p;
  }
  // The outcome counts the two files that were unlinked and the bytes they freed.
  EXPECT_EQ(main->OutcomePanel->text(), "2 Dateien gelöscht, " + FormatSize(freed) + " frei");
}

// A search says what it came to where the list cannot: nothing found, or a list it left
// incomplete; a complete one says nothing more.
TEST_F(Marking, TheLastPanelSaysWhatTheSearchCameTo) {
  TempTree lonely;
  lonely.File("a.txt", "eins");
  lonely.File("b.txt", "zwei");
  // Two files of different content form no group.
  Search({lonely.Root()});
  EXPECT_EQ(main->OutcomePanel->text(), "Keine gleichen Dateien gefunden.");
  // Searching the fixture's tree clears the outcome panel.
  SearchCopies();
  EXPECT_TRUE(main->OutcomePanel->text().isEmpty());
  EXPECT_TRUE(main->TickedPanel->text().isEmpty());
  Tick(two);
  Tick(big);
  // The ticked panel is read after OnIdle: 4 + 5000 = 5004 bytes.
  main->OnIdle();
  EXPECT_EQ(main->TickedPanel->text(), "Markiert: 2 Dateien, " + FormatSize(4 + 5000));
}

}  // namespace
