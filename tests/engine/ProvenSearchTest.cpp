// SPDX-License-Identifier: GPL-3.0-or-later
// A search that takes over what an earlier one proved finds exactly what a full search
// finds, whatever happened to the tree in between, and reads only what it must.
#include "../support/FileChanges.h"
#include "SearchFixture.h"
#include "engine/ProvenClasses.h"

#include <sys/mount.h>

#include <filesystem>
#include <list>

namespace {

// Keeps what searches learned in memory, as the store would, replacing it each time.
class MemoryInMemory : public SearchMemory {
public:
  void Load(ProvenClasses& proven) override {
    ++loads;
    for (const Kept& k : kept) {
      ProvenFile f = k.file;
      f.place = ProvenClasses::PlaceHash(ProvenClasses::FolderHash(k.folder), k.name);
      proven.Add(f);
    }
  }
  void Save(const std::vector<LearnedFile>& learned, const std::vector<Root>& roots) override {
    ++saves;
    savedRoots = roots;
    kept.clear();
    ++search;
    for (const LearnedFile& l : learned) {
      const Fi& fi = l.file;
      Kept& k = kept.emplace_back();
      k.folder = fi.Dir.view();
      k.name = fi.Name.view();
      k.file.device = fi.Dir.Device();
      k.file.inode = fi.Inode;
      k.file.size = fi.Size;
      k.file.modified = fi.Modified;
      k.file.changed = fi.Changed;
      k.file.proven = {search, l.number};
    }
  }
  struct Kept {
    std::string folder, name;
    ProvenFile file;
  };
  std::list<Kept> kept;
  std::vector<Root> savedRoots;
  uint32_t search = 0;
  int loads = 0, saves = 0;
};

constexpr int64_t Size = 64 * KiB;

// Groups as sorted path lists, in the list's order.
GroupList GroupsOf(const ResultTree& tree) {
  GroupList out;
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g)) {
    if (tree.GetNodeKind(g) != nkGroup)
      continue;
    Names names;
    for (PNode m = tree.FirstChildOf(g); m != NoNode; m = tree.NextSiblingOf(m))
      names.push_back(tree.NodeData(m)->Path());
    out.push_back(names);
  }
  return out;
}

class ProvenSearch : public ::testing::Test {
public:
  void SetUp() override {
    root = s.tmp.Dir("t");
    for (const char* folder : {"a", "b"})
      s.tmp.Dir(std::string("t/") + folder);
    const std::string end = std::to_string(Size - 1);
    Put("a/x1", TestFile("", Size, 1));
    Put("b/x2", TestFile("", Size, 1));
    Put("b/x3", TestFile("", Size, 1));
    Put("a/y1", TestFile("", Size, 2));
    Put("b/y2", TestFile("", Size, 2));
    Put("a/z", TestFile("", Size, 3));
    Put("a/w", TestFile("", Size, 4));
    Put("a/late1", TestFile("", Size, 1, {{Size - 1, 0x5a}}));
    Put("b/late2", TestFile("", Size, 1, {{Size - 1, 0x5a}}));
    Put("a/p1", TestFile("", 100, 5));
    Put("b/p2", TestFile("", 100, 5));
    // Many classes of one size: more than a group's short list of classes holds.
    for (unsigned seed = 10; seed < 30; ++seed)
      Put("a/m" + std::to_string(seed), TestFile("", Size, seed));
    Put("a/e1", TestFile("", 0, 0));
    Put("b/e2", TestFile("", 0, 0));
    s.engine.Memory = &memory;
    // The files were just made: taken as proven at once, only for these tests.
    s.engine.UnseenChangeWindow = -int64_t(3600) * 1000000000;
  }
  void Put(const std::string& relative, TestFile f) { WriteTestFile(root + relative, f); }
  std::string Path(const std::string& relative) const { return root + relative; }

  // A search through the memory, then a full one on the same tree: their groups.
  std::pair<GroupList, GroupList> SearchBothWays() {
    s.Run({QString::fromStdString(root)});
    s.engine.FinishSaving();
    GroupList remembered = GroupsOf(s.tree);
    Search full;
    full.Run({QString::fromStdString(root)});
    return {remembered, GroupsOf(full.tree)};
  }

  // Before the search: its engine may still be writing into the memory when it goes.
  MemoryInMemory memory;
  Search s;
  std::string root;
};

TEST_F(ProvenSearch, AnUnchangedTreeIsFoundAgainWithoutReadingAByte) {
  auto [first, full] = SearchBothWays();
  EXPECT_EQ(first, full);
  EXPECT_GT(s.engine.BytesRead, 0u);
  ASSERT_EQ(memory.saves, 1);
  ASSERT_EQ(memory.savedRoots.size(), 1u);
  EXPECT_EQ(memory.savedRoots[0].path, root);
  // Every compared file is remembered, those identical to no other as well.
  EXPECT_EQ(memory.kept.size(), 33u);

  auto [again, fullAgain] = SearchBothWays();
  EXPECT_EQ(again, fullAgain);
  EXPECT_EQ(again, full);
  EXPECT_EQ(s.engine.BytesRead, 0u);
  // Nothing new was learned: nothing is written.
  EXPECT_EQ(memory.saves, 1);
}

struct Change {
  const char* name;
  std::function<void(ProvenSearch&)> apply;
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

class ProvenSearchChanges : public ProvenSearch, public ::testing::WithParamInterface<Change> {};

TEST_P(ProvenSearchChanges, FindWhatAFullSearchFinds) {
  SearchBothWays();
  GetParam().apply(*this);
  auto [remembered, full] = SearchBothWays();
  EXPECT_EQ(remembered, full) << GetParam().name;
  // What was read is bounded: the changed files and one member per class they meet,
  // never the whole tree again.
  EXPECT_LT(s.engine.BytesRead, uint64_t(8 * Size)) << GetParam().name;
}

std::string Bytes(int64_t size, unsigned seed, TestFile::Xors xors = {}) {
  std::string data = Pattern(size, seed);
  for (auto [pos, mask] : xors)
    data[size_t(pos)] = char(data[size_t(pos)] ^ mask);
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProvenSearchChanges,
    ::testing::Values(
        Change{"a copy of a unique file added",
               [](ProvenSearch& t) { t.Put("b/z", TestFile("", Size, 3)); }},
        Change{"a new file of a known size added",
               [](ProvenSearch& t) { t.Put("b/v", TestFile("", Size, 6)); }},
        Change{"a copy of a class added",
               [](ProvenSearch& t) { t.Put("b/y3", TestFile("", Size, 2)); }},
        Change{"a member removed",
               [](ProvenSearch& t) { ASSERT_EQ(::unlink(t.Path("b/x3").c_str()), 0); }},
        Change{"a pair losing a member",
               [](ProvenSearch& t) { ASSERT_EQ(::unlink(t.Path("a/y1").c_str()), 0); }},
        Change{"edited in the middle, times kept",
               [](ProvenSearch& t) {
                 RewriteKeepingTimes(t.Path("b/x2"), Bytes(Size, 1, {{Size / 2, 1}}));
               }},
        Change{"edited at its end to equal another class, times kept",
               [](ProvenSearch& t) { RewriteKeepingTimes(t.Path("a/late1"), Bytes(Size, 1)); }},
        Change{"a unique file made equal to a class, times kept",
               [](ProvenSearch& t) { RewriteKeepingTimes(t.Path("a/w"), Bytes(Size, 2)); }},
        Change{"a small pair made different, times kept",
               [](ProvenSearch& t) { RewriteKeepingTimes(t.Path("b/p2"), Bytes(100, 7)); }},
        Change{"deleted and made again with other bytes and the same times",
               [](ProvenSearch& t) {
                 struct stat st {};
                 ASSERT_EQ(::stat(t.Path("b/y2").c_str(), &st), 0);
                 ASSERT_EQ(::unlink(t.Path("b/y2").c_str()), 0);
                 t.Put("b/y2", TestFile("", Size, 4));
                 const timespec times[2] = {st.st_atim, st.st_mtim};
                 ASSERT_EQ(::utimensat(AT_FDCWD, t.Path("b/y2").c_str(), times, 0), 0);
               }},
        Change{"replaced by another file with the same times",
               [](ProvenSearch& t) { ReplaceKeepingTimes(t.Path("a/x1"), Bytes(Size, 3)); }},
        Change{"moved to another folder",
               [](ProvenSearch& t) {
                 ASSERT_EQ(::rename(t.Path("a/z").c_str(), t.Path("b/z").c_str()), 0);
               }},
        Change{"a member moved to another folder",
               [](ProvenSearch& t) {
                 ASSERT_EQ(::rename(t.Path("b/x3").c_str(), t.Path("a/x3").c_str()), 0);
               }},
        Change{"two files swap their names",
               [](ProvenSearch& t) {
                 ASSERT_EQ(::rename(t.Path("a/z").c_str(), t.Path("a/tmp").c_str()), 0);
                 ASSERT_EQ(::rename(t.Path("a/w").c_str(), t.Path("a/z").c_str()), 0);
                 ASSERT_EQ(::rename(t.Path("a/tmp").c_str(), t.Path("a/w").c_str()), 0);
               }},
        Change{"a hard link added",
               [](ProvenSearch& t) {
                 ASSERT_EQ(::link(t.Path("a/x1").c_str(), t.Path("b/xl").c_str()), 0);
               }},
        Change{"a copy of one of many classes added",
               [](ProvenSearch& t) { t.Put("b/m25", TestFile("", Size, 25)); }},
        Change{"an empty file added",
               [](ProvenSearch& t) { t.Put("a/e3", TestFile("", 0, 0)); }}),
    [](const ::testing::TestParamInfo<Change>& info) {
      std::string name;
      for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
          name += c;
      return name;
    });

TEST_F(ProvenSearch, AFileChangedJustBeforeTheSearchIsReadAgainNextTime) {
  s.engine.UnseenChangeWindow = int64_t(2) * 1000000000;
  s.Run({QString::fromStdString(root)});
  s.engine.FinishSaving();
  // Every file was made within the window: none is remembered as proven.
  EXPECT_TRUE(memory.kept.empty());
  const uint64_t first = s.engine.BytesRead;
  s.Run({QString::fromStdString(root)});
  EXPECT_EQ(s.engine.BytesRead, first);
}

TEST_F(ProvenSearch, AStoppedSearchRemembersNothing) {
  s.display.onEvents = [&] {
    if (s.engine.CandidateCount > 0)
      s.engine.Stopped = true;
  };
  s.Run({QString::fromStdString(root)});
  s.engine.FinishSaving();
  EXPECT_EQ(memory.saves, 0);
}

TEST_F(ProvenSearch, AProvenFileThatChangesAfterTheWalkSendsItsGroupToAFullRead) {
  SearchBothWays();
  // x1 stands for its class; it changes between the walk and the comparison, with its
  // times kept, and its class-mates must still be found by their bytes.
  Put("b/v", TestFile("", Size, 1));
  s.engine.Roots = {QString::fromStdString(root)};
  s.engine.Stopped = false;
  s.engine.BeginSearch();
  s.engine.ScanRoot(s.engine.Roots.front());
  RewriteKeepingTimes(Path("a/x1"), Bytes(Size, 9));
  s.engine.Stopped = false;
  Search full;
  full.Run({QString::fromStdString(root)});
  s.Run({QString::fromStdString(root)});
  EXPECT_EQ(GroupsOf(s.tree), GroupsOf(full.tree));
}

// A network or FUSE file system reports change times a server or a helper gives: nothing
// proven of its files is taken over, they are read every time.
TEST_F(ProvenSearch, FilesOnAFuseMountAreReadEveryTime) {
  if (::geteuid() != 0 || std::system("command -v bindfs >/dev/null") != 0)
    GTEST_SKIP() << "needs root and bindfs";
  const std::string bound = s.tmp.Dir("bound");
  ASSERT_EQ(std::system(("bindfs '" + root + "' '" + bound + "'").c_str()), 0);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{bound};
  s.Run({QString::fromStdString(bound)});
  s.engine.FinishSaving();
  const uint64_t first = s.engine.BytesRead;
  ASSERT_GT(first, 0u);
  s.Run({QString::fromStdString(bound)});
  EXPECT_EQ(s.engine.BytesRead, first);
}

}  // namespace
