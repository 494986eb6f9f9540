// SPDX-License-Identifier: GPL-3.0-or-later
// Protected folders: their files cannot be ticked by any command or by their check box,
// neither delete command removes them, and a folder is known by its identity, whatever
// path leads to it.
#include "MarkingFixture.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <ctime>

namespace {

class Protection : public Marking {
protected:
  // Protects the folder of path through the command on its focused row.
  void ProtectFolderOf(const std::string& path) {
    list->SelectNode(Row(path));
    main->OnIdle();
    ASSERT_TRUE(main->Item("PProtect")->isEnabled());
    main->ProtectFolderClick();
  }
  bool HasCheckBox(const std::string& path) {
    const QModelIndex cell = list->Model().IndexOf(Row(path));
    return cell.data(Qt::CheckStateRole).isValid() &&
           (list->Model().flags(cell) & Qt::ItemIsUserCheckable);
  }
};

TEST_F(Protection, NoTickCommandTicksAProtectedFile) {
  SearchCopies();
  ProtectFolderOf(one);  // a/ holds one and big
  ASSERT_EQ(main->Protection().List(), std::vector<std::string>{tree.Root() + "a/"});
  EXPECT_FALSE(HasCheckBox(one));
  EXPECT_FALSE(HasCheckBox(big));
  EXPECT_TRUE(HasCheckBox(two));

  const std::pair<const char*, std::function<void()>> commands[] = {
      {"Gruppe setzen",
       [&] {
         for (PNode g : {GroupOf(one), GroupOf(big)}) {
           list->SelectNode(g);
           main->GroupSelectClick();
         }
       }},
      {"Alle, außer 1.Element", [&] { main->SelectAllButNotFirst(); }},
      {"Alle in diesem Verzeichnis",
       [&] {
         list->SelectNode(Row(one));
         main->SelectInFolderClick();
       }},
      {"Alle, außer in diesem Verzeichnis",
       [&] {
         list->SelectNode(Row(two));
         main->SelectOutsideFolderClick();
       }},
      {"Alle, außer dem neuesten", [&] { main->SelectAllButNewestClick(); }},
      {"Alle, außer dem ältesten", [&] { main->SelectAllButOldestClick(); }},
      {"check box", [&] {
         list->Model().setData(list->Model().IndexOf(Row(one)), Qt::Checked, Qt::CheckStateRole);
       }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    main->UnSelectAllClick();
    command();
    EXPECT_FALSE(Ticked(Row(one)));
    EXPECT_FALSE(Ticked(Row(big)));
  }
  // Every copy outside the folder ticked: the protected ones are the copies that stay.
  main->UnSelectAllClick();
  for (const std::string& path : {two, three, big2})
    Tick(path);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);  // no question about last copies
  EXPECT_TRUE(Exists(one) && Exists(big));
  EXPECT_FALSE(Exists(two) || Exists(three) || Exists(big2));
}

// The focused file in a protected folder, a copy or an unreadable file, is not deleted, and
// the user is told why; its row shows the folder.
TEST_F(Protection, TheFocusedFileIsNotDeletedAndTheUserIsToldWhy) {
  for (const bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "unreadable" : "a copy");
    TempTree t;
    SearchCopies(t);
    const PNode row = Row(big);
    if (unreadable)
      MakeDenied(row);
    ProtectFolderOf(one);  // a/ holds one and big
    EXPECT_EQ(list->Model().IndexOf(row).data(Qt::ToolTipRole).toString(),
              "Geschützt: " + Native(t.Root() + "a/"));
    list->SelectNode(row);
    desktop.boxes.clear();
    desktop.answer = IDYES;
    main->FileDeleteClick();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    ExpectBox(desktop.boxes[0],
              QStringLiteral("Die Datei \"big.bin\" liegt im geschützten Verzeichnis \"%1\" "
                             "und wird nicht gelöscht.")
                  .arg(Native(t.Root() + "a/")),
              48);
    EXPECT_TRUE(Exists(big));
    EXPECT_NE(Row(big), NoNode);
  }
}

TEST_F(Protection, RowsShowTheLockAndTheFolderAndProtectionCanBeLifted) {
  SearchCopies();
  ProtectFolderOf(one);
  const QModelIndex cell = list->Model().IndexOf(Row(one));
  EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "Geschützt: " + Native(tree.Root() + "a/"));
  EXPECT_TRUE(list->Model().IndexOf(Row(two)).data(Qt::ToolTipRole).isNull());
  // The commands follow the focused row: protect outside, lift inside.
  list->SelectNode(Row(one));
  main->OnIdle();
  EXPECT_FALSE(main->Item("PProtect")->isEnabled());
  EXPECT_TRUE(main->Item("PUnprotect")->isVisible());
  list->SelectNode(Row(two));
  main->OnIdle();
  EXPECT_TRUE(main->Item("PProtect")->isEnabled());
  EXPECT_FALSE(main->Item("PUnprotect")->isVisible());

  // Lifting names the folder and asks; No is the default.
  list->SelectNode(Row(big));
  main->OnIdle();
  desktop.answer = IDNO;
  main->UnprotectClick();
  EXPECT_EQ(main->Protection().List().size(), 1u);
  desktop.answer = IDYES;
  main->UnprotectClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            "Soll der Schutz des Verzeichnisses \"" + Native(tree.Root() + "a/") +
                "\" aufgehoben werden?\r\nDie Dateien darin und in allen Verzeichnissen "
                "darunter können dann wieder markiert und gelöscht werden.");
  EXPECT_EQ(desktop.boxes[1].caption, "Schutz aufheben");
  EXPECT_EQ(desktop.boxes[1].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_TRUE(main->Protection().List().empty());
  EXPECT_TRUE(HasCheckBox(one));
  EXPECT_TRUE(list->Model().IndexOf(Row(one)).data(Qt::ToolTipRole).isNull());
}

// A folder below a protected one is protected; one above it or beside it is not; and a
// path through a symbolic link leads to the same folder.
TEST_F(Protection, FoldersAreKnownByIdentityAndCoverWhatIsBelow) {
  const std::string deep = tree.File("master/sub/deep.txt", "content");
  const std::string top = tree.File("master/top.txt", "content");
  const std::string other = tree.File("other/x.txt", "content");
  ASSERT_EQ(::symlink((tree.Root() + "master").c_str(), (tree.Root() + "link").c_str()), 0);
  main->Protection().SetList({tree.Root() + "link"});
  SearchFolder(tree);
  EXPECT_FALSE(HasCheckBox(deep));
  EXPECT_FALSE(HasCheckBox(top));
  EXPECT_TRUE(HasCheckBox(other));
  EXPECT_EQ(list->Model().IndexOf(Row(deep)).data(Qt::ToolTipRole).toString(),
            "Geschützt: " + Native(tree.Root() + "link/"));

  // Both the protected folder and the search's root named through the link.
  main->Protection().SetList({tree.Root() + "link/sub/"});
  scan->Roots = {QString::fromStdString(tree.Root() + "link/"),
                 QString::fromStdString(tree.Root() + "other/")};
  scan->Execute();
  EXPECT_FALSE(HasCheckBox(deep));
  EXPECT_TRUE(HasCheckBox(top));
}

// A folder inside a protected one, bound to another place and searched there: its files
// are protected all the same, whatever path reaches them.
TEST_F(Protection, AFolderBoundElsewhereStaysProtected) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  const std::string photo = tree.File("data/P/sub/photo.jpg", "Bild");
  tree.File("data/other/photo.jpg", "Bild");
  const std::string mnt = tree.Dir("mnt");
  ASSERT_EQ(::mount((tree.Root() + "data/P/sub").c_str(), mnt.c_str(), nullptr, MS_BIND, nullptr),
            0);
  main->Protection().SetList({tree.Root() + "data/P/"});
  scan->Roots = {QString::fromStdString(mnt), QString::fromStdString(tree.Root() + "data/other/")};
  scan->Execute();
  const std::string seen = mnt + "photo.jpg";
  ASSERT_NE(Row(seen), NoNode);
  EXPECT_FALSE(HasCheckBox(seen));
  main->SelectAllButNewestClick();
  main->SelectAllButOldestClick();
  EXPECT_FALSE(Ticked(Row(seen)));
  list->SelectNode(Row(seen));
  desktop.answer = IDYES;
  main->FileDeleteClick();
  EXPECT_TRUE(Exists(photo));
  ::umount2(mnt.c_str(), MNT_DETACH);
}

// The helpers on one group of three: which members each ticks. The list's order of the
// members is the walk's, so where it matters the expectation is worked out from it.
TEST_F(Protection, SelectionHelpersOnGroupsOfThree) {
  struct File {
    const char* path;
    int age;  // seconds before now: the larger, the older
  };
  using Names = std::vector<std::string>;
  // The members as listed (relative paths) -> those to be ticked.
  using Expect = std::function<Names(const Names&)>;
  auto just = [](Names names) { return [names](const Names&) { return names; }; };
  auto allBut = [](int keep) {  // index in list order; -1: the last
    return [keep](const Names& order) {
      Names out = order;
      out.erase(out.begin() + (keep < 0 ? int(out.size()) - 1 : keep));
      return out;
    };
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    const char* protect;  // a folder, or nullptr
    const char* focus;    // the focused file, or nullptr
    const char* preTicked;
    void (TMainForm::*command)();
    Expect ticked;
  };
  using M = TMainForm;
  const std::vector<File> aged = {{"a/f", 30}, {"b/f", 10}, {"c/f", 20}};
  const std::vector<File> abc = {{"a/f", 1}, {"b/f", 2}, {"c/f", 3}};
  const Case cases[] = {
      {"newest", aged, nullptr, nullptr, nullptr, &M::SelectAllButNewestClick,
       just({"a/f", "c/f"})},
      {"oldest", aged, nullptr, nullptr, nullptr, &M::SelectAllButOldestClick,
       just({"b/f", "c/f"})},
      {"newest, protected newest", aged, "b/", nullptr, nullptr, &M::SelectAllButNewestClick,
       just({"a/f", "c/f"})},
      {"oldest, protected other", aged, "b/", nullptr, nullptr, &M::SelectAllButOldestClick,
       just({"c/f"})},
      {"newest, tie: the first listed stays",
       {{"a/f", 10}, {"b/f", 10}, {"c/f", 10}},
       nullptr,
       nullptr,
       nullptr,
       &M::SelectAllButNewestClick,
       allBut(0)},
      {"newest ticked before: it is unticked, the others ticked", aged, nullptr, nullptr, "b/f",
       &M::SelectAllButNewestClick, just({"a/f", "c/f"})},
      {"in folder, all in it: the last stays",
       {{"d/1", 1}, {"d/2", 2}, {"d/3", 3}},
       nullptr,
       "d/1",
       nullptr,
       &M::SelectInFolderClick,
       allBut(-1)},
      {"in folder",
       {{"a/f", 1}, {"b/f", 2}, {"b/g", 3}},
       nullptr,
       "b/f",
       nullptr,
       &M::SelectInFolderClick,
       just({"b/f", "b/g"})},
      {"in folder, not below it",
       {{"a/f", 1}, {"a/s/f", 2}, {"b/f", 3}},
       nullptr,
       "a/f",
       nullptr,
       &M::SelectInFolderClick,
       just({"a/f"})},
      {"outside folder", abc, nullptr, "a/f", nullptr, &M::SelectOutsideFolderClick,
       just({"b/f", "c/f"})},
      {"outside folder, protected member", abc, "c/", "a/f", nullptr, &M::SelectOutsideFolderClick,
       just({"b/f"})},
      {"outside folder, the folder's copy ticked before: it is unticked", abc, nullptr, "a/f",
       "a/f", &M::SelectOutsideFolderClick, just({"b/f", "c/f"})},
      {"in folder, a copy outside ticked before: it is unticked",
       {{"a/f", 1}, {"b/f", 2}, {"b/g", 3}},
       nullptr,
       "b/f",
       "a/f",
       &M::SelectInFolderClick,
       just({"b/f", "b/g"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree t;
    const time_t now = ::time(nullptr);
    for (const File& f : c.files) {
      const std::string path = t.File(f.path, "Inhalt");
      const timespec times[2] = {{0, UTIME_OMIT}, {now - f.age, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // A group with no member in any folder named above.
    const std::string x = t.File("elsewhere/x", "andere"), y = t.File("elsewhere/y", "andere");
    main->Protection().SetList(c.protect ? Names{t.Root() + c.protect} : Names{});
    SearchFolder(t);
    const PNode group = GroupOf(t.Root() + c.files[0].path);
    ASSERT_EQ(Members(group).size(), 3u);
    if (c.preTicked)
      Tick(t.Root() + c.preTicked);
    if (c.focus)
      list->SelectNode(Row(t.Root() + c.focus));
    (main->*c.command)();

    Names order, ticked;
    for (const std::string& path : Paths(group)) {
      order.push_back(path.substr(t.Root().size()));
      if (Ticked(Row(path)))
        ticked.push_back(order.back());
    }
    Names expected = c.ticked(order);
    std::sort(expected.begin(), expected.end());
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, expected) << "listed as " << ::testing::PrintToString(order);
    const bool byAge =
        c.command == &M::SelectAllButNewestClick || c.command == &M::SelectAllButOldestClick;
    EXPECT_EQ(int(Ticked(Row(x))) + int(Ticked(Row(y))), byAge ? 1 : 0);
  }
}

// A ticked file whose folder is protected afterwards loses its tick, and delete ticked
// leaves it.
TEST_F(Protection, ATickedFileWhoseFolderIsThenProtectedStays) {
  SearchCopies();
  Tick(one);
  Tick(two);
  ProtectFolderOf(one);
  EXPECT_FALSE(Ticked(Row(one)));
  desktop.boxes.clear();
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_TRUE(Exists(one));
  EXPECT_FALSE(Exists(two));
}

}  // namespace
