// SPDX-License-Identifier: GPL-3.0-or-later
// The search on real folders: walk, size grouping, comparison, the tree each phase leaves,
// stopping, pausing and progress.
#include "SearchFixture.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/ResultTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// ---------------------------------------------------------------------------------------
// The tree after each phase

TEST(SearchPhases, TreeShapeAfterWalkSizeGroupingAndComparison) {
  // Each Put makes a root of its own, so the six files are walked in the order they are put here,
  // and ChildNames(NoNode) can be checked against that order exactly.
  Search s;
  // Walk order a, b, c, d, e, f (one root each); sizes 9, 7, 5, 7, 9, 7.
  const std::string nine = "123456789", seven = "1234567";
  s.Put("a.tar.gz", nine);
  s.Put("README", seven);
  s.Put("c.txt", "12345");
  // The path is kept so that this file can be unlinked after size grouping; the comparison then
  // meets a candidate that no longer exists.
  const std::string removed = s.Put(".profile", "7654321");
  s.Put("notes.", nine);
  s.Put("f", seven);

  // Only the walk runs here, not Run, so the flat tree it leaves can be inspected before any
  // grouping.
  s.WalkOwnRoots();
  EXPECT_EQ(s.engine.FilesFound, 6);
  EXPECT_EQ(s.ChildNames(NoNode),
            (Names{"a.tar.gz", "README", "c.txt", ".profile", "notes.", "f"}));
  const std::vector<int64_t> walkSizes = {9, 7, 5, 7, 9, 7};
  size_t i = 0;
  // There is one file per root, so index i picks both the expected size and the root folder whose
  // path the node's Dir must equal.
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n), ++i) {
    const Fi* fi = s.tree.NodeData(n);
    EXPECT_EQ(s.tree.GetNodeKind(n), nkPlain);
    EXPECT_EQ(s.tree.ChildCount(n), 0u);
    EXPECT_EQ(fi->Dir.view(), s.RootOf(i).toStdString());
    EXPECT_EQ(fi->Size, walkSizes[i]);
    // A nonzero Modified shows that the walk filled in the time stamp, not only the size.
    EXPECT_NE(fi->Modified, 0);
  }

  // GroupBySize keeps only sizes held by two files or more: size 7 (three files) and size 9 (two
  // files) give 3 + 2 = 5 candidates, and the single 5-byte file is dropped.
  s.engine.GroupBySize();
  EXPECT_EQ(s.engine.CandidateCount, 5);
  // Size headers come in ascending size, so the size-7 header is first although a 9-byte file was
  // walked first.
  const PNode sizeSeven = s.tree.FirstNode();
  const PNode sizeNine = s.tree.NextSiblingOf(sizeSeven);
  ASSERT_EQ(s.tree.ChildCount(NoNode), 2u) << "the file of size 5 is gone";
  // A size header is a plain node with no name and no folder; only its Size carries the group's
  // size.
  for (PNode h : {sizeSeven, sizeNine}) {
    EXPECT_EQ(s.tree.GetNodeKind(h), nkPlain);
    EXPECT_TRUE(s.tree.NodeData(h)->Name.empty());
    EXPECT_TRUE(s.tree.NodeData(h)->Dir.empty());
  }
  EXPECT_EQ(s.tree.NodeData(sizeSeven)->Size, 7);
  EXPECT_EQ(s.tree.NodeData(sizeNine)->Size, 9);
  // Members keep their walk order inside each header.
  EXPECT_EQ(s.ChildNames(sizeSeven), (Names{"README", ".profile", "f"}));
  EXPECT_EQ(s.ChildNames(sizeNine), (Names{"a.tar.gz", "notes."}));
  Names exts;
  for (PNode h : {sizeSeven, sizeNine})
    for (PNode m = s.tree.FirstChildOf(h); m != NoNode; m = s.tree.NextSiblingOf(m)) {
      EXPECT_EQ(s.tree.GetNodeKind(m), nkCandidate);
      exts.emplace_back(s.tree.NodeData(m)->Ext());
    }
  // Ext takes the text from the last dot. README and f have none, a.tar.gz gives .gz, and notes.
  // gives the bare dot. A name whose only dot is its first character, .profile, is all extension.
  EXPECT_EQ(exts, (Names{"", ".profile", "", ".gz", "."}));

  // The file is removed after grouping and before the comparison, so the comparer must deny it
  // rather than group it.
  ASSERT_EQ(::unlink(removed.c_str()), 0);
  s.FinishPhases();
  s.ExpectFinalShape();
  // After the last phases the denied header is the first top-level node, and the duplicate groups
  // follow it from the largest size down.
  const PNode denied = s.tree.FirstNode();
  ASSERT_EQ(s.tree.GetNodeKind(denied), nkDeniedGroup);
  EXPECT_EQ(s.Denied(), Names{".profile"});
  // The denied member keeps its full path, which ties it to the file that vanished.
  EXPECT_EQ(s.tree.NodeData(s.tree.FirstChildOf(denied))->Path(), removed);
  EXPECT_EQ(s.Groups(), (GroupList{{"a.tar.gz", "notes."}, {"README", "f"}}));
  // The first group under the denied header is the size-9 pair, which is larger than the size-7
  // pair below it.
  EXPECT_EQ(s.tree.NodeData(s.tree.NextSiblingOf(denied))->Size, 9);
  // The denied file still counts as compared, so the counter reaches the candidate count.
  EXPECT_EQ(s.engine.ComparedCount, s.engine.CandidateCount);
}

// The headers are built by hand, with no walk, so that RemoveEmptyGroups is tested on its own.
TEST(SearchPhases, RemoveEmptyGroupsKeepsGroupsWithMembersAndTheDeniedHeader) {
  ResultTree tree;
  TScanObject engine;
  engine.SetTree(&tree);
  // Appends a top-level header of the given kind with that many members: nkDuplicate under a
  // group, nkDenied under a denied header.
  auto header = [&](NodeKind kind, int members) {
    const PNode h = tree.AppendChild();
    tree.SetNodeKind(h, kind);
    for (int i = 0; i < members; ++i)
      tree.SetNodeKind(tree.AppendChild(h), kind == nkGroup ? nkDuplicate : nkDenied);
    return h;
  };
  // The denied header is left without members on purpose; it must survive even so.
  const PNode denied = header(nkDeniedGroup, 0);
  header(nkGroup, 0);
  const PNode one = header(nkGroup, 1);
  header(nkGroup, 0);
  const PNode two = header(nkGroup, 2);

  // Of the five headers, the two empty groups go, and the group with one member stays.
  engine.RemoveEmptyGroups();
  std::vector<PNode> left;
  for (PNode n = tree.FirstNode(); n != NoNode; n = tree.NextSiblingOf(n))
    left.push_back(n);
  // The survivors keep their relative order and their node handles.
  EXPECT_EQ(left, (std::vector<PNode>{denied, one, two}));
  EXPECT_EQ(tree.ChildCount(one), 1u);
}

// ---------------------------------------------------------------------------------------
// Comparison: the same fixtures under several read sizes, with one comparer and with two,
// give the same groups

struct ReadSizes {
  const char* name;
  // Configure copies these into the engine's MaxPiece and FirstPiece; the instantiation at the end
  // of the file lists which sizes are tried.
  size_t maxPiece, firstPiece;
  size_t helperFrom = SIZE_MAX;  // candidates from which a second comparer helps
};

class Comparison : public ::testing::TestWithParam<ReadSizes> {
protected:
  // This must run before the files are searched, since the engine reads these fields during the
  // comparison.
  void Configure(Search& s) const {
    s.engine.MaxPiece = GetParam().maxPiece;
    s.engine.FirstPiece = GetParam().firstPiece;
    s.engine.HelperFrom = GetParam().helperFrom;
  }
};

TEST_P(Comparison, GroupsAreThoseOfThePairwiseComparison) {
  struct Case {
    const char* title;
    std::vector<TestFile> files;  // walked in this order
    GroupList groups;             // from the top of the tree
  };
  // Each sparse file below differs from the rest only at byte at, far past the first piece, so
  // classes part only in a late, large piece. Seed 0 makes each file zeros set by ftruncate, so 44
  // MiB costs little disk.
  const int64_t big = 44 * MiB, at = 36 * MiB + 123;
  // Worked cases: the one-block case differs only at byte 4095. The pair parting before its last
  // block differs at (300000 / 4096) * 4096 - 1 = 73 * 4096 - 1 = 299007, the last byte of the
  // last full block. In the sparse case the masks 1, 5 and 6 occur twice each (A and I, E and H, F
  // and G), which gives the three groups.
  const std::vector<Case> cases = {
      {"three identical files: one group in walk order",
       {{"A", 5000, 1}, {"B", 5000, 1}, {"C", 5000, 1}},
       {{"A", "B", "C"}}},
      {"A=C and B=D: the group of the later first member on top",
       {{"A", 5000, 1}, {"B", 5000, 2}, {"C", 5000, 1}, {"D", 5000, 2}},
       {{"B", "D"}, {"A", "C"}}},
      {"exactly one block, differing in its last byte",
       {{"A", 4096, 1}, {"B", 4096, 1, {{4095, 1}}}, {"C", 4096, 1}},
       {{"A", "C"}}},
      {"one block and one byte, differing in the byte",
       {{"A", 4097, 1}, {"B", 4097, 1, {{4096, 1}}}, {"C", 4097, 1}},
       {{"A", "C"}}},
      {"one byte", {{"A", 1, 1}, {"B", 1, 1, {{0, 1}}}, {"C", 1, 1}}, {{"A", "C"}}},
      {"only the last byte differs", {{"A", 100000, 1}, {"B", 100000, 1, {{99999, 0x80}}}}, {}},
      {"a difference in the middle of a long file",
       {{"A", 3 * MiB, 1}, {"B", 3 * MiB, 1, {{3 * MiB / 2 + 7, 1}}}, {"C", 3 * MiB, 1}},
       {{"A", "C"}}},
      {"empty files", {{"A", 0, 1}, {"B", 0, 1}, {"C", 0, 1}}, {{"A", "B", "C"}}},
      {"largest size on top",
       {{"A", 10, 1}, {"B", 20, 1}, {"C", 10, 1}, {"D", 20, 1}, {"E", 30, 1}, {"F", 30, 1}},
       {{"E", "F"}, {"B", "D"}, {"A", "C"}}},
      {"an unmatched member between identical ones",
       {{"A", 9000, 1},
        {"B", 9000, 1, {{8999, 1}}},
        {"C", 9000, 1},
        {"D", 9000, 3},
        {"E", 9000, 1}},
       {{"A", "C", "E"}}},
      {"pairs that part only after many blocks",
       {{"A", 60000, 1},
        {"B", 60000, 1, {{40000, 1}}},
        {"C", 60000, 1, {{5000, 1}}},
        {"D", 60000, 1, {{40000, 1}}},
        {"E", 60000, 1},
        {"F", 60000, 1, {{5000, 1}}}},
       {{"C", "F"}, {"B", "D"}, {"A", "E"}}},
      {"a shared beginning, parting in the last block: the middle is still compared",
       {{"A", 300000, 1},
        {"B", 300000, 1, {{299999, 1}}},
        {"C", 300000, 1, {{150000, 1}}},
        {"D", 300000, 1},
        {"E", 300000, 1, {{299999, 1}}},
        {"F", 300000, 1, {{200000, 1}, {299999, 1}}}},
       {{"B", "E"}, {"A", "D"}}},
      {"a pair parting just before its last block",
       {{"A", 300000, 1}, {"B", 300000, 1, {{(300000 / 4096) * 4096 - 1, 1}}}},
       {}},
      {"many classes parting in a late large piece (sparse files)",
       {{"A", big, 0, {{at, 1}}},
        {"B", big, 0, {{at, 2}}},
        {"C", big, 0, {{at, 3}}},
        {"D", big, 0, {{at, 4}}},
        {"E", big, 0, {{at, 5}}},
        {"F", big, 0, {{at, 6}}},
        {"G", big, 0, {{at, 6}}},
        {"H", big, 0, {{at, 5}}},
        {"I", big, 0, {{at, 1}}}},
       {{"F", "G"}, {"E", "H"}, {"A", "I"}}},
  };
  // Each case runs in a fresh Search, so roots, counters and the tree never carry over from the
  // previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Search s;
    Configure(s);
    for (const TestFile& f : c.files)
      s.Put(f);
    s.Run();
    EXPECT_EQ(s.Groups(), c.groups);
    EXPECT_TRUE(s.Denied().empty());
    // With one file per root, every file put is found, so FilesFound equals the case's file count.
    EXPECT_EQ(s.engine.FilesFound, int64_t(c.files.size()));
    EXPECT_EQ(s.engine.ComparedCount, s.engine.CandidateCount);
    // ExpectFinalShape checks order and node kinds whatever groups the case expects.
    s.ExpectFinalShape();
  }
}

// Files of one size that share their beginning and differ at the end are told apart by
// their last block, not read through the middle.
TEST(Comparison, FilesThatDifferAtTheEndAreNotReadThroughTheMiddle) {
  // 2 MiB is 512 blocks of 4096 bytes, so a comparer that read through the middle would read far
  // more than the bound checked below.
  const int64_t size = 2 * MiB;
  Search s;
  for (int i = 0; i < 6; ++i)
    s.Put({std::string(1, char('A' + i)), size, 1, {{size - 1, uint8_t(i < 2 ? 0 : i)}}});
  s.Run();
  EXPECT_EQ(s.Groups(), (GroupList{{"A", "B"}}));
  // The first block and the last of each, and the two copies whole.
  EXPECT_LE(s.engine.BytesRead, uint64_t(6 * 2 * 4096 + 2 * size));
}

TEST_P(Comparison, TwoNamesOfOneFileFormAGroup) {
  Search s;
  Configure(s);
  // The file with other bytes makes the second root, so the link folder below is the third root
  // passed to Run.
  const std::string a = s.Put("a", "same bytes");
  s.Put("other", "diff bytes");
  const std::string dir = s.tmp.Dir("links");
  // A hard link gives a's data a second name, b, in a folder of its own. That folder is not made
  // by Put, so Run is given the root list explicitly.
  ASSERT_EQ(::link(a.c_str(), (dir + "b").c_str()), 0);
  s.Run({s.RootOf(0), s.RootOf(1), QString::fromStdString(dir)});
  // The two names form a group although they name one and the same file.
  EXPECT_EQ(s.Groups(), (GroupList{{"a", "b"}}));
}

TEST_P(Comparison, NameThatIsNotUtf8IsComparedByItsOwnBytes) {
  Search s;
  Configure(s);
  // A name whose bytes are not valid UTF-8.
  const std::string name = "caf\xe9.txt";
  // Two files under exactly this name, each in its own root, with the same contents.
  const std::string first = s.Put(name, "contents");
  const std::string second = s.Put(name, "contents");
  s.Put("caf\xc3\xa9.txt", "contents");  // the same name in UTF-8 is another file
  // The same name with other contents must stay out of the group.
  s.Put(name, "CONTENTS");
  s.Run();
  // The group holds both raw-byte names and the UTF-8 spelling, in walk order: equal contents
  // group them while the names stay apart.
  ASSERT_EQ(s.Groups(), (GroupList{{name, name, "caf\xc3\xa9.txt"}}));
  const PNode group = s.tree.FirstNode();
  const PNode one = s.tree.FirstChildOf(group);
  // Paths built back from the nodes must match the exact bytes on disk, first and second in walk
  // order.
  EXPECT_EQ(s.tree.NodeData(one)->Path(), first);
  EXPECT_EQ(s.tree.NodeData(s.tree.NextSiblingOf(one))->Path(), second);
  // The extension is taken from the raw name as well.
  EXPECT_EQ(s.tree.NodeData(one)->Ext(), ".txt");
}

TEST_P(Comparison, ManyFilesGiveThePairwiseResult) {
  // More top-level nodes than the tree keeps as a plain list (sorted lists of this length
  // keep a row table). The expected groups come from the pairwise comparison itself:
  // size groups ascending; in each, member i takes every later unmatched member equal
  // to it, and each group is put on top.
  Search s;
  Configure(s);
  struct File {
    int64_t size;
    unsigned seed;
  };
  std::map<std::string, File> files;
  // All 300 files go in one folder, which becomes the only root.
  const std::string dir = s.tmp.Dir("many");
  char name[16];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "f%03d", i);
    // The size comes from (i*7)%3 and the seed from (i*i)%7. For example, i = 3 gives size 5000
    // and seed 3, and i = 4 gives 28%3 = 1, so size 9096, and 16%7 = 2, so seed 3. Sizes are
    // therefore 5000, 9096 or 13192, and seeds are 1, 2, 3 or 5.
    files[name] = {5000 + (i * 7 % 3) * 4096, unsigned(1 + i * i % 7)};
    WriteTestFile(dir + name, {name, files[name].size, files[name].seed});
  }
  // The walk meets the files in the order in which the folder lists them.
  Names order;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    order.push_back(entry.path().filename().string());
  // A stable sort by size puts the size groups in ascending order and keeps the folder's listing
  // order within each size, which is the order the walk gives members.
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    return files[a].size < files[b].size;
  });
  GroupList expected;
  std::set<std::string> taken;
  // Each member not yet taken starts a class and takes every later untaken file of equal size and
  // seed; with no masks, the seed alone decides the contents.
  for (size_t i = 0; i < order.size(); ++i) {
    if (taken.count(order[i]))
      continue;
    Names group{order[i]};
    for (size_t j = i + 1; j < order.size(); ++j) {
      const File &a = files[order[i]], &b = files[order[j]];
      if (!taken.count(order[j]) && a.size == b.size && a.seed == b.seed) {
        group.push_back(order[j]);
        taken.insert(order[j]);
      }
    }
    // Inserting at the front puts each new group on top, so the group built last comes first, as
    // in the tree.
    if (group.size() > 1)
      expected.insert(expected.begin(), group);
  }

  s.Run({QString::fromStdString(dir)});
  EXPECT_EQ(s.Groups(), expected);
  // All 300 files share their size with others, so every one is a candidate and every one is
  // compared.
  EXPECT_EQ(s.engine.ComparedCount, 300);
  s.ExpectFinalShape();
}

TEST_P(Comparison, SizeGroupLargerThanTheOpenFileCapIsComparedCompletely) {
  Search s;
  Configure(s);
  // With 200 members and room for 32 open files, members have to be closed and reopened between
  // pieces.
  s.engine.OpenFileCap = 32;
  // 100 copies and 100 files that differ from them and from each other only at the end,
  // so that every file is read to its last block and reopened on the way.
  constexpr int Copies = 100;
  // Three full blocks and 1000 bytes more, so the last piece is a partial block.
  const int64_t size = 3 * 4096 + 1000;
  const std::string dir = s.tmp.Dir("many");
  Names copies;
  char name[32];
  for (int i = 0; i < Copies; ++i) {
    std::snprintf(name, sizeof name, "same%03d", i);
    copies.push_back(name);
    // Seed 7 with no mask makes all copies identical.
    WriteTestFile(dir + name, {name, size, 7});
    std::snprintf(name, sizeof name, "diff%03d", i);
    // Masks 1 to 100 on the last byte make each diff file unlike the copies and unlike every other
    // diff file.
    WriteTestFile(dir + name, {name, size, 7, {{size - 1, uint8_t(i + 1)}}});
  }
  s.Run({QString::fromStdString(dir)});
  EXPECT_TRUE(s.Denied().empty());
  GroupList groups = s.Groups();
  ASSERT_EQ(groups.size(), 1u);
  // The walk order follows the folder listing, so the group is sorted before it is matched to the
  // names.
  std::sort(groups[0].begin(), groups[0].end());
  EXPECT_EQ(groups[0], copies);
  // All 200 candidates are compared, the 100 unmatched files included.
  EXPECT_EQ(s.engine.ComparedCount, 2 * Copies);
  EXPECT_EQ(s.engine.CandidateCount, 2 * Copies);
}

// Each instance's name becomes the suffix of the test names; the two-comparer instances set
// helperFrom to 2.
INSTANTIATE_TEST_SUITE_P(ReadSizes, Comparison,
                         ::testing::Values(ReadSizes{"Default", size_t(8) << 20, 4096},
                                           ReadSizes{"OneBlock", 4096, 4096},
                                           ReadSizes{"GrowingTo16K", 16384, 4096},
                                           ReadSizes{"TwoComparers", size_t(8) << 20, 4096, 2},
                                           ReadSizes{"TwoComparersOneBlock", 4096, 4096, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Comparison, SizesThatDifferOnlyAbove4GiB) {
  // Sparse files: only the comparison's first piece is read from them.
  const int64_t big = (int64_t(1) << 32) + 1;
  Search s;
  // Seed 0 with the first byte set: small holds one byte, and the two big files differ only in
  // their first byte.
  s.Put({"small", 1, 0, {{0, 'x'}}});
  s.Put({"big", big, 0, {{0, 'x'}}});
  s.Put({"big2", big, 0, {{0, 'y'}}});
  s.WalkOwnRoots();
  std::vector<int64_t> sizes;
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n))
    sizes.push_back(s.tree.NodeData(n)->Size);
  // Sizes above 32 bits come through the walk whole.
  EXPECT_EQ(sizes, (std::vector<int64_t>{1, big, big}));
  s.engine.GroupBySize();
  // Cut to 32 bits, 2^32 + 1 would read as 1 and join the one-byte file, so the size group must
  // hold only the two big files.
  ASSERT_EQ(s.tree.ChildCount(NoNode), 1u) << "1 byte and 4 GiB + 1 byte are no size group";
  EXPECT_EQ(s.ChildNames(s.tree.FirstNode()), (Names{"big", "big2"}));
  s.FinishPhases();
  // Their first bytes differ, x against y, so no group forms, yet both count as compared.
  EXPECT_TRUE(s.Groups().empty());
  EXPECT_EQ(s.engine.ComparedCount, 2);
}

// A file that changes between the walk and the comparison: of three identical files
// A, B, C, file B is changed after the walk.
TEST(Comparison, FileChangedAfterTheWalk) {
  enum class Change { Removed, Grown, Shrunk, SameSizeOtherBytes, ReplacedByFifo, ReplacedByLink };
  struct Case {
    const char* title;
    Change change;
    size_t files;  // 2 or 3
    GroupList groups;
    Names denied;
  };
  const std::vector<Case> cases = {
      {"removed: denied", Change::Removed, 3, {{"A", "C"}}, {"B"}},
      {"removed from a pair: denied, the other gone", Change::Removed, 2, {}, {"B"}},
      {"grown: in no group, not denied", Change::Grown, 3, {{"A", "C"}}, {}},
      {"grown in a pair", Change::Grown, 2, {}, {}},
      {"shrunk", Change::Shrunk, 3, {{"A", "C"}}, {}},
      {"same size, other bytes", Change::SameSizeOtherBytes, 3, {{"A", "C"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Search s;
    std::vector<std::string> paths;
    // Only the first c.files names are created, so the two-file cases have just A and B.
    for (const char* n : {"A", "B", "C"})
      if (paths.size() < c.files)
        paths.push_back(s.Put({n, 10000, 1}));
    // The walk and size grouping run before B changes, so the size group still holds B's old size
    // of 10000.
    s.WalkOwnRoots();
    s.engine.GroupBySize();
    const std::string& b = paths[1];
    switch (c.change) {
    case Change::Removed:
      ASSERT_EQ(::unlink(b.c_str()), 0);
      break;
    case Change::Grown:
      // B is rewritten from the start with one more byte and the same pattern.
      WriteTestFile(b, {"B", 10001, 1});
      break;
    case Change::Shrunk:
      // B is cut to 9999 bytes, one byte short of the others.
      ASSERT_EQ(::truncate(b.c_str(), 9999), 0);
      break;
    case Change::SameSizeOtherBytes:
      // B keeps its size, but its first byte is XORed.
      WriteTestFile(b, {"B", 10000, 1, {{0, 1}}});
      break;
    default:
      break;
    }
    // Only the comparison and the phases after it see the changed file.
    s.FinishPhases();
    EXPECT_EQ(s.Groups(), c.groups);
    // Only the removed file is denied; a file that is still there but changed just drops out of
    // the groups.
    EXPECT_EQ(s.Denied(), c.denied);
    EXPECT_EQ(s.engine.ComparedCount, s.engine.CandidateCount);
    s.ExpectFinalShape();
  }
}

TEST(Comparison, FileReplacedByAFifoOrALinkIsNotGrouped) {
  // Empty files too: a FIFO has size 0 like them.
  for (int64_t size : {int64_t(10000), int64_t(0)})
    for (bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(fifo ? "FIFO" : "link to an identical file") + ", size " +
                   std::to_string(size));
      Search s;
      const std::string a = s.Put({"A", size, 1});
      const std::string b = s.Put({"B", size, 1});
      s.Put({"C", size, 1});
      s.WalkOwnRoots();
      s.engine.GroupBySize();
      // B is replaced after grouping, and a FIFO or a symbolic link to A takes its path.
      ASSERT_EQ(::unlink(b.c_str()), 0);
      if (fifo)
        ASSERT_EQ(::mkfifo(b.c_str(), 0644), 0);
      else
        ASSERT_EQ(::symlink(a.c_str(), b.c_str()), 0);
      // The guard covers FinishPhases, where opening the FIFO for reading would block.
      HangGuard guard;
      s.FinishPhases();
      // A link to A would match byte for byte, yet B is left out.
      EXPECT_EQ(s.Groups(), (GroupList{{"A", "C"}}));
      EXPECT_EQ(s.engine.ComparedCount, s.engine.CandidateCount);
    }
}

// Of three identical files A, B, C, file B gets a new size while the group is being
// compared (the display's event handling runs between pieces, as other programs do).
GroupList GroupsAfterResizeDuringComparison(int64_t newSize) {
  Search s;
  // With 4096-byte pieces, a 1 MiB file takes 256 pieces, which leaves many event rounds during
  // its comparison.
  s.engine.MaxPiece = s.engine.FirstPiece = 4096;
  // Zeros: a short read that went unnoticed would leave equal bytes in the buffers.
  s.Put({"A", MiB, 0});
  const std::string b = s.Put({"B", MiB, 0});
  s.Put({"C", MiB, 0});
  int seen = 0;
  // ShowPair records the first file of the pair being compared. On the tenth round in which A is
  // that file, B is cut or grown to newSize.
  s.display.onEvents = [&] {
    if (s.display.fileOne == "A" && ++seen == 10) {
      ASSERT_EQ(::truncate(b.c_str(), off_t(newSize)), 0);
    }
  };
  s.Run();
  // A count below 10 would mean the resize never ran.
  EXPECT_GE(seen, 10) << "the group was being compared";
  EXPECT_TRUE(s.Denied().empty());
  return s.Groups();
}

TEST(Comparison, FileThatShrinksDuringTheComparisonIsNotIdentical) {
  // 8192 bytes is two pieces, far below the 1 MiB the size group was formed with.
  EXPECT_EQ(GroupsAfterResizeDuringComparison(8192), (GroupList{{"A", "C"}}));
}

// One byte more than at the walk.
TEST(Comparison, FileThatGrowsDuringTheComparisonIsNotIdentical) {
  EXPECT_EQ(GroupsAfterResizeDuringComparison(MiB + 1), (GroupList{{"A", "C"}}));
}

TEST(Comparison, FileReplacedDuringTheComparisonIsNotMixedWithItsReplacement) {
  // More members than open files, so that the first member is closed and reopened
  // between its pieces. After its first piece it is replaced by a file that differs
  // only there: read on from the replacement it would look like the others.
  Search s;
  // Pieces of one block give three pieces for each 12288-byte member.
  s.engine.MaxPiece = s.engine.FirstPiece = 4096;
  // 40 members against a cap of 32 open files.
  s.engine.OpenFileCap = 32;
  constexpr int Members = 40;
  const int64_t size = 3 * 4096;
  const std::string first = s.Put({"m00", size, 5});
  Names others;
  char name[16];
  for (int i = 1; i < Members; ++i) {
    std::snprintf(name, sizeof name, "m%02d", i);
    others.push_back(name);
    s.Put({name, size, 5});
  }
  const std::string replacement = s.tmp.Root() + "replacement";
  // The replacement lies in the temporary root, outside every walked root, and differs from the
  // members only in its first byte.
  WriteTestFile(replacement, {"replacement", size, 5, {{0, 1}}});
  bool replaced = false;
  s.display.onEvents = [&] {
    // The rename runs at the first event round where the last member is FileTwo, and it swaps the
    // file behind m00's path in one step.
    if (!replaced && s.engine.FileTwo == QString::fromStdString(others.back())) {
      ASSERT_EQ(::rename(replacement.c_str(), first.c_str()), 0);
      replaced = true;
    }
  };
  s.Run();
  ASSERT_TRUE(replaced);
  // m00 must drop out, which leaves the other 39 members as one group.
  EXPECT_EQ(s.Groups(), GroupList{others});
  EXPECT_TRUE(s.Denied().empty());
}

TEST(Comparison, UnreadableFileIsDenied) {
  // Permissions do not stop root, so the denial cannot be produced under root.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads a file without permissions";
  Search s;
  s.Put({"A", 5000, 1});
  const std::string b = s.Put({"B", 5000, 1});
  s.Put({"C", 5000, 1});
  const std::string d = s.Put({"D", 0, 1});
  s.Put({"E", 0, 1});
  // Mode 0 makes B and the empty D unreadable; D shows that an empty file is denied too when it
  // cannot be opened.
  ASSERT_EQ(::chmod(b.c_str(), 0), 0);
  ASSERT_EQ(::chmod(d.c_str(), 0), 0);
  s.Run();
  // E is alone in its size and forms no group.
  EXPECT_EQ(s.Groups(), (GroupList{{"A", "C"}}));
  EXPECT_EQ(s.Denied(), (Names{"D", "B"})) << "in tree order: ascending size";
  EXPECT_EQ(s.engine.ComparedCount, s.engine.CandidateCount);
  s.ExpectFinalShape();
}

// ---------------------------------------------------------------------------------------
// Walk

TEST(Walk, ListsRegularFilesOnlyWithoutFollowingLinks) {
  Search s;
  const std::string root = s.tmp.Dir("root");
  s.tmp.File("root/plain", "1");
  s.tmp.File("root/.hidden", "22");
  s.tmp.File("root/.hiddendir/inner", "333");
  s.tmp.File("root/sub/deep/x", "4444");
  // The file outside the root can be reached only through links.
  const std::string outside = s.tmp.File("outside/target", "55555");
  s.tmp.File("outside/more/y", "666666");
  ASSERT_EQ(::symlink((root + "plain").c_str(), (root + "link-to-file").c_str()), 0);
  ASSERT_EQ(::symlink((root + "sub").c_str(), (root + "link-to-folder").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (root + "sub/link-outside").c_str()), 0);
  ASSERT_EQ(::symlink((s.tmp.Root() + "outside").c_str(), (root + "link-outside-dir").c_str()), 0);
  // A link back to the root would make the walk endless if it were followed.
  ASSERT_EQ(::symlink(root.c_str(), (root + "sub/loop").c_str()), 0);
  ASSERT_EQ(::symlink((root + "missing").c_str(), (root + "dangling").c_str()), 0);
  // A FIFO and a socket are neither regular files nor folders, and opening the FIFO for reading
  // would block.
  ASSERT_EQ(::mkfifo((root + "fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = root + "socket";
  // The path must fit in sun_path together with its terminating zero.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
  // bind creates the socket's name in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  // This guards the walk against blocking on the FIFO.
  HangGuard guard;
  // ScanRoot is called directly, so Stopped is cleared here as Execute would clear it.
  s.engine.Stopped = false;
  s.engine.ScanRoot(QString::fromStdString(root));
  ::close(sock);
  // Only the four regular files appear, hidden ones included; none of the links, the FIFO, the
  // socket or anything under outside is listed.
  EXPECT_EQ(s.Listed(), (Names{root + ".hidden", root + ".hiddendir/inner", root + "plain",
                               root + "sub/deep/x"}));
  EXPECT_EQ(s.engine.FilesFound, 4);
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n)) {
    const Fi* fi = s.tree.NodeData(n);
    EXPECT_EQ(s.tree.GetNodeKind(n), nkPlain);
    EXPECT_EQ(s.tree.ChildCount(n), 0u);
    // The Dir of every node ends with a slash.
    EXPECT_EQ(fi->Dir.view().back(), '/');
  }
  // Sizes tell the files apart: 1 .. 4 bytes as written above.
  std::vector<int64_t> sizes;
  for (PNode n = s.tree.FirstNode(); n != NoNode; n = s.tree.NextSiblingOf(n))
    sizes.push_back(s.tree.NodeData(n)->Size);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int64_t>{1, 2, 3, 4}));
}

// A root whose name is not UTF-8, as the command line and a drop hand it over.
TEST(Walk, ARootWhoseNameIsNotUtf8IsSearched) {
  Search s;
  // A folder name with a byte that is not valid UTF-8; Run is given it through PathText.
  const std::string root = s.tmp.Dir("M\xFCller");
  s.tmp.File("M\xFCller/a", "gleich");
  s.tmp.File("M\xFCller/b", "gleich");
  s.Run({PathText(root)});
  EXPECT_EQ(s.engine.FilesFound, 2);
  // Both files hold the same text, so a single group shows that their contents were read through
  // that root.
  EXPECT_EQ(s.Groups().size(), 1u);
}

TEST(Walk, RootWithAndWithoutTrailingSlashGiveTheSameNodes) {
  Names listings[2];
  Search s;
  s.tmp.File("root/a", "1");
  s.tmp.File("root/sub/b", "2");
  const std::string root = s.tmp.Root() + "root";
  // Each pass uses a fresh tree and engine, the first without a trailing slash and the second with
  // one.
  for (int withSlash = 0; withSlash < 2; ++withSlash) {
    ResultTree tree;
    TScanObject engine;
    engine.SetTree(&tree);
    engine.Stopped = false;
    // Each listing joins Dir and Name with |, so both parts are compared.
    engine.ScanRoot(QString::fromStdString(withSlash ? root + "/" : root));
    for (PNode n = tree.FirstNode(); n != NoNode; n = tree.NextSiblingOf(n))
      listings[withSlash].push_back(std::string(tree.NodeData(n)->Dir.view()) + "|" +
                                    std::string(tree.NodeData(n)->Name.view()));
    std::sort(listings[withSlash].begin(), listings[withSlash].end());
  }
  // Dir ends in a single slash whichever form was given. root + "/sub/|b" sorts first because 's'
  // comes before '|'.
  EXPECT_EQ(listings[0], (Names{root + "/sub/|b", root + "/|a"}));
  EXPECT_EQ(listings[1], listings[0]);
}

TEST(Walk, OverlappingRootsListEachFileOnce) {
  // Sizes all differ: only a file listed twice could make a size group (with itself).
  Search s;
  s.tmp.File("top/a", "1");
  s.tmp.File("top/sub/b", "22");
  s.tmp.File("top/sub/deeper/c", "333");
  const QString top = QString::fromStdString(s.tmp.Root() + "top");
  const QString sub = top + "/sub/";
  const QString deeper = top + "/sub/deeper";
  // Each list mixes a folder with one inside it, or with itself, with and without a trailing
  // slash.
  const std::vector<QStringList> rootLists = {
      {top, sub}, {sub, top}, {deeper, top + "/"}, {top, top + "/"}, {sub, deeper, sub}};
  // The last list lacks top, so only b and c are found, which gives 2.
  const std::vector<int64_t> found = {3, 3, 3, 3, 2};
  for (size_t i = 0; i < rootLists.size(); ++i) {
    SCOPED_TRACE(rootLists[i].join(", ").toStdString());
    Search run;
    run.Run(rootLists[i]);
    EXPECT_EQ(run.engine.FilesFound, found[i]);
    EXPECT_TRUE(run.Groups().empty());
    // No size groups means that no file was listed twice.
    EXPECT_EQ(run.engine.CandidateCount, 0);
  }
}

TEST(Walk, RootsThatAreNoFoldersContributeNothing) {
  Search s;
  const std::string file = s.tmp.File("file", "x");
  const std::string empty = s.tmp.Dir("empty");
  s.tmp.File("real/a", "same");
  s.tmp.File("real/b", "same");
  // An empty name, a missing path, a regular file with and without a slash, and an empty folder.
  for (const QString& root :
       {QString(), QString::fromStdString(s.tmp.Root() + "missing"), QString::fromStdString(file),
        QString::fromStdString(file + "/"), QString::fromStdString(empty)}) {
    SCOPED_TRACE(root.toStdString());
    Search run;
    run.Run({root});
    EXPECT_EQ(run.engine.FilesFound, 0);
    // Not a single node of any kind is left.
    EXPECT_EQ(run.tree.TotalCount(), 0u);
    // and they do not disturb a real root after them
    Search both;
    // The bad root comes first, so the real root after it must still be walked.
    both.Run({root, QString::fromStdString(s.tmp.Root() + "real")});
    EXPECT_EQ(both.engine.FilesFound, 2);
    EXPECT_EQ(both.Groups().size(), 1u);
  }
}

TEST(Walk, ExecuteWithoutRootsShowsNothingAndKeepsTheCounters) {
  Search s;
  // A node left from earlier must survive a run with nothing to search.
  const PNode old = s.tree.AppendChild();
  s.engine.FilesFound = 7;
  s.engine.CandidateCount = 5;
  s.engine.ComparedCount = 3;
  s.engine.ElapsedSeconds = 9;
  // Roots is never set here, so Execute runs with no roots.
  s.engine.Execute();
  EXPECT_TRUE(s.engine.Stopped);
  EXPECT_EQ(s.display.windowsShown, 0);
  EXPECT_EQ(s.display.events, 0);
  EXPECT_TRUE(s.display.progress.empty());
  // The title is still set once, as at the end of every run.
  EXPECT_EQ(s.display.titles, QStringList{"Tavinor"});
  // The tree and the counters stay as they were.
  EXPECT_TRUE(s.tree.IsValid(old));
  EXPECT_EQ(s.tree.TotalCount(), 1u);
  EXPECT_EQ(s.engine.FilesFound, 7);
  EXPECT_EQ(s.engine.CandidateCount, 5);
  EXPECT_EQ(s.engine.ComparedCount, 3);
  EXPECT_EQ(s.engine.ElapsedSeconds, 9);
}

// ---------------------------------------------------------------------------------------
// Stop, pause and progress

TEST(StopAndPause, StopDuringTheWalkKeepsTheCountAndMakesNoGroups) {
  Search s;
  char name[32];
  // Thirty files in each folder, all with the same contents.
  for (int i = 0; i < 30; ++i) {
    std::snprintf(name, sizeof name, "first/f%02d", i);
    s.tmp.File(name, "same");
    std::snprintf(name, sizeof name, "second/f%02d", i);
    s.tmp.File(name, "same");
  }
  int64_t foundAtStop = -1;
  s.display.onEvents = [&] {
    // Stopped is set on the eighth event round; the check on Stopped keeps any later round from
    // recording the count again.
    if (s.display.events == 8 && !s.engine.Stopped) {
      foundAtStop = s.engine.FilesFound;
      s.engine.Stopped = true;
    }
  };
  s.Run({QString::fromStdString(s.tmp.Root() + "first"),
         QString::fromStdString(s.tmp.Root() + "second")});
  ASSERT_GE(foundAtStop, 0) << "the walk handled events";
  // The entry whose Tick brought the stop is still taken; nothing after it.
  EXPECT_GE(s.engine.FilesFound, foundAtStop);
  EXPECT_LE(s.engine.FilesFound, foundAtStop + 1);
  // Fewer than 30 files means the walk stopped inside the first folder.
  EXPECT_LT(s.engine.FilesFound, 30);
  // A stopped walk leaves an empty tree, so no group can form.
  EXPECT_EQ(s.tree.TotalCount(), 0u);
  EXPECT_EQ(s.engine.ComparedCount, 0);
}

TEST(StopAndPause, StopDuringAComparisonKeepsOnlyGroupsVerifiedBefore) {
  Search s;
  s.engine.MaxPiece = s.engine.FirstPiece = 4096;  // many pieces, many chances to stop
  // Pairs of 10 bytes, 2 MiB and 3 MiB, each pair identical.
  s.Put({"s1", 10, 1});
  s.Put({"s2", 10, 1});
  s.Put({"l1", 2 * MiB, 2});
  s.Put({"l2", 2 * MiB, 2});
  s.Put({"b1", 3 * MiB, 3});
  s.Put({"b2", 3 * MiB, 3});
  int seen = 0;
  s.display.onEvents = [&] {
    // The stop comes on the fifth event round in which l1 is the first file shown.
    if (s.display.fileOne == "l1" && ++seen == 5)
      s.engine.Stopped = true;
  };
  s.Run();
  ASSERT_GE(seen, 5) << "the long pair was being compared";
  // Only the small pair, compared in full before the stop, stays as a group.
  EXPECT_EQ(s.Groups(), (GroupList{{"s1", "s2"}}));
  EXPECT_TRUE(s.Denied().empty());
  EXPECT_EQ(s.engine.CandidateCount, 6);
  // Only the two small files count as compared.
  EXPECT_EQ(s.engine.ComparedCount, 2);
  // The 3 MiB pair is never read, so less than 4 MiB is read in all.
  EXPECT_LT(s.engine.BytesRead, uint64_t(4 * MiB));
  s.ExpectFinalShape();
}

TEST(StopAndPause, PausedTimeIsNotElapsedTime) {
  Search s;
  s.Put({"a", 100, 1});
  s.Put({"b", 100, 1});
  s.Put({"c", 100, 2});
  TScanObject& e = s.engine;
  int pausedRounds = 0;
  int64_t pausedFor = 0, lastRefresh = 0;
  int refreshedWhilePaused = 0;
  s.display.onEvents = [&] {
    if (s.display.events == 3) {  // the progress window's Pause
      e.Paused = true;
      e.PauseStart = e.Now();
    } else if (e.Paused) {
      s.clock += 50'000;          // the user waits
      if (++pausedRounds == 3) {  // ... and resumes
        const int64_t now = e.Now();
        // The pause runs from PauseStart to now; adding it to PauseTicks is what the elapsed-time
        // checks below expect to be left out.
        pausedFor = now - e.PauseStart;
        e.PauseTicks += pausedFor;
        e.Paused = false;
      }
    }
  };
  s.display.onElapsed = [&](int64_t) {
    // Counts elapsed-time refreshes made while paused; none may happen.
    refreshedWhilePaused += e.Paused;
    lastRefresh = s.clock;
  };
  s.Run();
  ASSERT_EQ(pausedRounds, 3);
  // Three paused rounds of 50,000 each give at least 150,000, plus the clock's own steps of 100.
  EXPECT_GE(pausedFor, 150'000);
  EXPECT_EQ(refreshedWhilePaused, 0);
  // Elapsed seconds are the last refresh minus the start and minus the pause, divided by 1000 and
  // truncated.
  EXPECT_EQ(e.ElapsedSeconds, (lastRefresh - e.StartTick - pausedFor) / 1000);
  // The pause alone is 150 s, so an elapsed time below 150 s shows that the pause was left out.
  EXPECT_LT(e.ElapsedSeconds, 150);
  EXPECT_GE((lastRefresh - e.StartTick) / 1000, 150) << "wall time includes the pause";
  EXPECT_EQ(s.Groups(), (GroupList{{"a", "b"}}));
}

TEST(StopAndPause, PercentageDropsTheFraction) {
  struct Case {
    int64_t compared, candidates;
    int percent;
  };
  for (const Case& c :
       std::vector<Case>{{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {0, 0, 0}, {1, 7, 14}}) {
    SCOPED_TRACE(std::to_string(c.compared) + " of " + std::to_string(c.candidates));
    Search s;
    s.engine.CandidateCount = c.candidates;
    s.engine.ComparedCount = c.compared;
    // NextTick 0 makes Tick refresh at once.
    s.engine.NextTick = 0;
    s.engine.Tick();
    // RecordingDisplay passes the percentage on to SilentDisplay::ShowProgress, and
    // ProgressPosition is inherited from SilentDisplay.
    EXPECT_EQ(s.display.ProgressPosition(), c.percent);
  }
}

TEST(StopAndPause, ProgressRisesToAHundredAndTheTitleIsRestored) {
  Search s;
  s.Put({"a", 5000, 1});
  s.Put({"b", 5000, 1});
  // c differs from a and b, and d is alone in its size, so there are 3 candidates.
  s.Put({"c", 5000, 2});
  s.Put({"d", 7000, 1});
  s.Run();
  ASSERT_FALSE(s.display.progress.empty());
  // The progress value never falls.
  EXPECT_TRUE(std::is_sorted(s.display.progress.begin(), s.display.progress.end()));
  EXPECT_EQ(s.display.progress.back(), 100);
  EXPECT_EQ(s.engine.ComparedCount, 3);
  EXPECT_EQ(s.engine.CandidateCount, 3);
  // One run shows one progress window.
  EXPECT_EQ(s.display.windowsShown, 1);

  Search none;  // no size group: stays at 0 %
  none.Put({"a", 1, 1});
  none.Put({"b", 2, 1});
  none.Run();
  // With no candidates, progress is shown once, at 0.
  EXPECT_EQ(none.display.progress, std::vector<int>{0});
}

}  // namespace
