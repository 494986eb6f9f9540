// SPDX-License-Identifier: GPL-3.0-or-later
// The store of what searches learned: what one search keeps, the next one takes over, and a
// store that cannot be read whole is never used in part.
#include "../support/LoopMount.h"
#include "../support/TempTree.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/ResultTree.h"
#include "platform/SearchStore.h"
#include "platform/Sqlite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records made by hand, as a search would leave them, and what it learned.
struct Learned {
  std::vector<LearnedFile> files;
  // Each file is paired with a number; files with equal numbers form one proven class. Here a.jpg
  // and the name with a line break share 0, and c.jpg has 1.
  void Add(const SharedFolder& folder, std::string_view name, uint64_t inode, uint32_t number) {
    Fi fi;
    fi.Dir = folder;
    fi.Name = SharedBytes(name);
    fi.Inode = inode;
    fi.Size = 4096;
    fi.Modified = 45000.25;
    // Adding the inode gives every file a distinct Changed value, so each field of the identity
    // differs between records.
    fi.Changed = int64_t(1700000000) * 1000000000 + int64_t(inode);
    files.push_back({fi, number});
  }
  const Fi& File(size_t i) const { return files[i].file; }
};

class SearchStoreTest : public ::testing::Test {
protected:
  // The store's parent folders do not exist at first. The first test checks that Save creates them
  // with mode 0700 and the store with 0600.
  std::string Path() const { return t.Root() + "cache/tavinor/searches.sqlite"; }
  TempTree t;
};

TEST_F(SearchStoreTest, WhatOneSearchKeepsTheNextFindsByPlaceAndIdentity) {
  const SharedFolder folder("/data/Fotos \xe9t\xe9/", 2049, 77);
  Learned l;
  l.Add(folder, "a.jpg", 11, 0);
  l.Add(folder, "b\nneu.jpg", 12, 0);
  l.Add(folder, "c.jpg", 13, 1);
  SearchStore store(Path());
  // The second argument lists the searched roots, each as a path with its device.
  store.Save(l.files, {{"/data/", 2049}});

  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the store holds file names: the user's alone";
  ASSERT_EQ(::stat((t.Root() + "cache/tavinor").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ProvenClasses proven;
  store.Load(proven);
  EXPECT_EQ(proven.Count(), 3u);
  const ProvenClass pa = proven.Find(l.File(0));
  ASSERT_TRUE(pa);
  EXPECT_EQ(proven.Find(l.File(1)), pa);
  ASSERT_TRUE(proven.Find(l.File(2)));
  EXPECT_FALSE(proven.Find(l.File(2)) == pa);

  // Any part of the identity or the place that differs: nothing is proven.
  const std::vector<std::function<void(Fi&)>> changes = {
      [](Fi& f) { f.Changed += 1; },
      [](Fi& f) { f.Modified += 1.0 / 86400000; },
      [](Fi& f) { f.Size += 1; },
      [](Fi& f) { f.Inode += 100; },
      [](Fi& f) { f.Name = SharedBytes("a2.jpg"); },
      [](Fi& f) { f.Dir = SharedFolder("/data/Fotos \xe9t\xe9/x/", 2049, 77); },
      [](Fi& f) { f.Dir = SharedFolder("/data/Fotos \xe9t\xe9/", 2050, 77); },
  };
  // Each change alters one field of a.jpg's record by a small step, such as Modified by
  // 1/86400000. Since none of them may be found, Find must match every field exactly.
  for (size_t i = 0; i < changes.size(); ++i) {
    Fi copy = l.File(0);
    changes[i](copy);
    EXPECT_FALSE(proven.Find(copy)) << "change " << i;
  }
}

TEST_F(SearchStoreTest, ASearchReplacesWhatItsRootsHeldAndLeavesTheRest) {
  SearchStore store(Path());
  // a and other share the path /x/a/ but lie on devices 1 and 2. ab starts with the same text as a
  // but is not below it.
  const SharedFolder a("/x/a/", 1, 1), ab("/x/ab/", 1, 2), other("/x/a/", 2, 3);
  Learned first;
  first.Add(a, "one", 1, 0);
  first.Add(ab, "two", 2, 1);
  first.Add(other, "three", 3, 2);
  store.Save(first.files, {{"/x/", 1}, {"/x/", 2}});

  Learned second;
  second.Add(a, "four", 4, 0);
  // Saving with the root /x/a/ on device 1 replaces only the records below that root on that
  // device. The records of ab and other stay.
  store.Save(second.files, {{"/x/a/", 1}});
  ProvenClasses proven;
  store.Load(proven);
  // "one" went with the search of /x/a/; /x/ab/ is no folder below it, and another device's
  // /x/a/ was not searched.
  EXPECT_FALSE(proven.Find(first.File(0)));
  EXPECT_TRUE(proven.Find(first.File(1)));
  EXPECT_TRUE(proven.Find(first.File(2)));
  EXPECT_TRUE(proven.Find(second.File(0)));
}

TEST_F(SearchStoreTest, AStoreThatCannotBeReadWholeIsSetAsideAndStartedAnew) {
  const SharedFolder folder("/d/", 1, 1);
  Learned l;
  l.Add(folder, "a", 1, 0);
  l.Add(folder, "b", 2, 0);
  struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
  };
  const std::vector<Damage> damages = {
      {"text", [](const std::string& p) {
         FILE* f = std::fopen(p.c_str(), "w");
         std::fputs("kein SQLite\n", f);
         std::fclose(f);
       }},
      {"cut in half", [](const std::string& p) {
         struct stat st {};
         ::stat(p.c_str(), &st);
         ASSERT_EQ(::truncate(p.c_str(), st.st_size / 2), 0);
       }},
      {"another version", [](const std::string& p) {
         SqliteDatabase(p, false).Execute("PRAGMA user_version = 99");
       }},
      {"another program's file", [](const std::string& p) {
         SqliteDatabase(p, false).Execute("PRAGMA application_id = 7");
       }},
      {"a file without its folder", [](const std::string& p) {
         SqliteDatabase(p, false).Execute("DELETE FROM folders");
       }},
      {"a missing column", [](const std::string& p) {
         SqliteDatabase(p, false).Execute("ALTER TABLE files DROP COLUMN changed");
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    SearchStore store(Path());
    // Clear empties the store so each damage starts from the same two freshly saved records.
    ASSERT_TRUE(store.Clear());
    store.Save(l.files, {{"/d/", 1}});
    d.apply(Path());
    ProvenClasses proven;
    store.Load(proven);
    EXPECT_EQ(proven.Count(), 0u);
    // A damaged store is renamed to ".unreadable" rather than deleted, so the original path no
    // longer exists.
    EXPECT_NE(::access((Path() + ".unreadable").c_str(), F_OK), -1) << "set aside for a look";
    EXPECT_EQ(::access(Path().c_str(), F_OK), -1);
    // The next search starts a new store.
    store.Save(l.files, {{"/d/", 1}});
    store.Load(proven);
    EXPECT_EQ(proven.Count(), 2u);
  }
}

TEST_F(SearchStoreTest, AFullDiskLeavesTheStoreAsItWas) {
  // A 256k tmpfs lets the second save run out of space. The test is skipped when the mount fails.
  LoopMount small(t.Root(), "tmpfs", "256k");
  if (!small.Mounted())
    GTEST_SKIP() << "needs root to mount a small file system";
  SearchStore store(small.Dir() + "searches.sqlite");
  const SharedFolder folder("/d/", 1, 1);
  Learned few;
  few.Add(folder, "a", 1, 0);
  few.Add(folder, "b", 2, 0);
  store.Save(few.files, {{"/d/", 1}});

  Learned many;
  const std::string longName(200, 'n');
  // 20000 names of over 200 bytes each, about 4,000,000 bytes of names alone, far past the size of
  // the mount.
  for (uint64_t i = 0; i < 20000; ++i)
    many.Add(folder, longName + std::to_string(i), 100 + i, i);
  store.Save(many.files, {{"/d/", 1}});
  ProvenClasses proven;
  store.Load(proven);
  // The failed save must leave the first save's two files, so the store keeps only complete saves.
  EXPECT_EQ(proven.Count(), 2u) << "the last complete search is what the store holds";
  EXPECT_TRUE(proven.Find(few.File(0)));
}

// The real search through the store: the second search of an unchanged tree reads nothing.
TEST_F(SearchStoreTest, TheNextSearchOfAnUnchangedTreeReadsNothing) {
  // Files 0 and 2 hold 10000 'a' bytes and file 1 holds 'b' bytes, so there is one pair of
  // duplicates. other, of 'c' bytes, matches none.
  for (int i = 0; i < 3; ++i)
    t.File("tree/" + std::to_string(i), std::string(10000, char('a' + i % 2)));
  t.File("tree/other", std::string(10000, 'c'));
  SearchStore store(Path());
  auto search = [&] {
    ResultTree tree;
    SilentDisplay display;
    TScanObject engine;
    engine.SetTree(&tree);
    engine.SetDisplay(&display);
    engine.Memory = &store;
    engine.UnseenChangeWindow = -int64_t(3600) * 1000000000;  // files made just now
    engine.Roots = {QString::fromStdString(t.Root() + "tree")};
    engine.Execute();
    // FinishSaving is called before the engine goes out of scope, so the classes it learned are in
    // the store when the second search runs.
    engine.FinishSaving();
    return std::pair(engine.BytesRead, engine.CountNodes(nkDuplicate));
  };
  const auto [readFirst, foundFirst] = search();
  EXPECT_GT(readFirst, 0u);
  EXPECT_EQ(foundFirst, 2);
  const auto [readAgain, foundAgain] = search();
  // The second search finds the same two duplicates with zero bytes read, so both came from the
  // store.
  EXPECT_EQ(readAgain, 0u);
  EXPECT_EQ(foundAgain, 2);
}

}  // namespace
