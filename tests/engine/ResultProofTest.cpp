// SPDX-License-Identifier: GPL-3.0-or-later
// Proving a saved result: one way in for each way a member can have changed since it was
// saved, groups left with one member go, and the count of members that left is right.
#include "../support/FileChanges.h"
#include "../support/FileRecord.h"
#include "../support/TempTree.h"
#include "engine/ResultProof.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Left = std::vector<std::vector<std::string>>;

// Three copies in a/, b/ and c/, two in a/ and d/, saved as a search found them.
struct Saved {
  Saved() {
    for (const char* folder : {"a/", "b/", "c/"})
      tree.File(std::string(folder) + "drei.txt", "dreimal");
    for (const char* folder : {"a/", "d/"})
      tree.File(std::string(folder) + "zwei.bin", "zweimal!!");
    result.Groups.push_back(
        {7, {member("a/", "drei.txt"), member("b/", "drei.txt"), member("c/", "drei.txt")}});
    result.Groups.push_back({9, {member("a/", "zwei.bin"), member("d/", "zwei.bin")}});
  }
  SavedMember member(const std::string& folder, const std::string& name) {
    SavedMember m;
    m.Record = RecordOf(tree.Root() + folder, name);
    return m;
  }
  // The members still there, as folder/name, group by group.
  Left left() const {
    Left groups;
    for (const SavedGroup& g : result.Groups) {
      groups.emplace_back();
      for (const SavedMember& m : g.Members)
        groups.back().push_back(std::string(m.Record.Dir.view().substr(tree.Root().size())) +
                                std::string(m.Record.Name.view()));
    }
    return groups;
  }
  std::string path(const std::string& relative) const { return tree.Root() + relative; }

  TempTree tree;
  SavedResult result;
};

// Another folder in the place of a/, with files of the same names, contents and times.
void ReplaceFolder(Saved& s) {
  const std::string a = s.path("a"), old = s.path("a.alt");
  ASSERT_EQ(::rename(a.c_str(), old.c_str()), 0);
  std::filesystem::create_directory(a);
  for (const char* name : {"/drei.txt", "/zwei.bin"}) {
    std::filesystem::copy_file(old + name, a + name);
    struct stat st {};
    ASSERT_EQ(::stat((old + name).c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (a + name).c_str(), times, 0), 0);
  }
}

TEST(ResultProof, MembersThatChangedLeaveAndGroupsOfOneGo) {
  const struct Case {
    const char* what;
    std::function<void(Saved&)> change;
    Left left;
    int64_t changed;
  } cases[] = {
      {"nothing changed",
       [](Saved&) {},
       {{"a/drei.txt", "b/drei.txt", "c/drei.txt"}, {"a/zwei.bin", "d/zwei.bin"}},
       0},
      {"contents rewritten, times put back",
       [](Saved& s) { RewriteKeepingTimes(s.path("b/drei.txt"), "DREIMAL"); },
       {{"a/drei.txt", "c/drei.txt"}, {"a/zwei.bin", "d/zwei.bin"}},
       1},
      {"modification time moved",
       [](Saved& s) { ShiftModified(s.path("c/drei.txt"), 2000000000); },
       {{"a/drei.txt", "b/drei.txt"}, {"a/zwei.bin", "d/zwei.bin"}},
       1},
      {"vanished: its group of two goes",
       [](Saved& s) { std::filesystem::remove(s.path("d/zwei.bin")); },
       {{"a/drei.txt", "b/drei.txt", "c/drei.txt"}},
       1},
      {"another file under its name",
       [](Saved& s) { ReplaceKeepingTimes(s.path("a/drei.txt"), "dreimal"); },
       {{"b/drei.txt", "c/drei.txt"}, {"a/zwei.bin", "d/zwei.bin"}},
       1},
      {"its folder replaced", ReplaceFolder, {{"b/drei.txt", "c/drei.txt"}}, 2},
      {"its folder gone",
       [](Saved& s) { std::filesystem::rename(s.path("a"), s.path("woanders")); },
       {{"b/drei.txt", "c/drei.txt"}},
       2},
      {"all but one of a group",
       [](Saved& s) {
         std::filesystem::remove(s.path("b/drei.txt"));
         RewriteKeepingTimes(s.path("c/drei.txt"), "DREIMAL");
       },
       {{"a/zwei.bin", "d/zwei.bin"}},
       2},
  };
  for (const Case& c : cases) {
    Saved s;
    c.change(s);
    const std::atomic<bool> stop{false};
    const ProofOutcome outcome = ProveSavedResult(s.result, stop);
    EXPECT_TRUE(outcome.Complete) << c.what;
    EXPECT_EQ(outcome.Changed, c.changed) << c.what;
    EXPECT_EQ(s.left(), c.left) << c.what;
  }
}

// Enough members for the proof to share them out among threads, folder by folder: each
// answer still lands on its own member.
TEST(ResultProof, ALargeResultIsProvenMemberByMember) {
  Saved s;
  const SavedGroup three = s.result.Groups[0], two = s.result.Groups[1];
  s.result.Groups.clear();
  for (int g = 0; g < 5000; ++g)
    s.result.Groups.push_back(g % 2 ? two : three);
  RewriteKeepingTimes(s.path("d/zwei.bin"), "ZWEIMAL!!");
  const std::atomic<bool> stop{false};
  const ProofOutcome outcome = ProveSavedResult(s.result, stop);
  EXPECT_TRUE(outcome.Complete);
  EXPECT_EQ(outcome.Changed, 2500);
  EXPECT_EQ(s.left(), Left(2500, {"a/drei.txt", "b/drei.txt", "c/drei.txt"}));
}

TEST(ResultProof, AStoppedProofLeavesTheResultAsItWas) {
  Saved s;
  std::filesystem::remove(s.path("d/zwei.bin"));
  const Left before = s.left();
  const std::atomic<bool> stop{true};
  const ProofOutcome outcome = ProveSavedResult(s.result, stop);
  EXPECT_FALSE(outcome.Complete);
  EXPECT_EQ(s.left(), before);
}

}  // namespace
