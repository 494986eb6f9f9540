// SPDX-License-Identifier: GPL-3.0-or-later
// Folder copies removed, linked and refused through the plan, without a window: each case
// searches a small tree with the folder option on and then acts on the copy B of A.
#include "../support/FileChanges.h"
#include "../support/TempTree.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/ProtectedFolders.h"
#include "platform/RemovalPlan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A and B alike: two files, one in a sub-folder, an empty folder and a link.
class FolderCopy : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* side : {"A/", "B/"}) {
      t.File(std::string(side) + "x", "first");
      t.File(std::string(side) + "s/y", "second");
      t.Dir(std::string(side) + "e");
      ASSERT_EQ(::symlink("x", (t.Root() + side + "l").c_str()), 0);
    }
    engine.SetTree(&tree);
    engine.SetDisplay(&display);
    engine.Protected = &protection;
    engine.GroupFolders = true;
    engine.Roots = {QString::fromStdString(t.Root())};
    engine.Execute();
    const PNode group = tree.FirstNode();
    ASSERT_EQ(tree.GetNodeKind(group), nkFolderGroup);
    for (PNode m = tree.FirstChildOf(group); m != NoNode; m = tree.NextSiblingOf(m))
      if (tree.NodeData(m)->Path() == t.Root() + "B")
        copyRow = m;
    ASSERT_NE(copyRow, NoNode);
    tree.SetCheckState(copyRow, csCheckedNormal);
  }
  std::string Path(const std::string& relative) const { return t.Root() + relative; }

  TempTree t;
  ResultTree tree;
  SilentDisplay display;
  ProtectedFolders protection;
  TScanObject engine;
  PNode copyRow = NoNode;
};

TEST_F(FolderCopy, GoesFileByFileThenItsEmptyFoldersAndTheCopyStays) {
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Delete);
  EXPECT_TRUE(outcome.refused.empty());
  EXPECT_TRUE(outcome.gone);
  EXPECT_EQ(outcome.done.size(), 2u);
  EXPECT_FALSE(Exists(Path("B")));
  for (const char* kept : {"A/x", "A/s/y", "A/e", "A/l"})
    EXPECT_TRUE(Exists(Path(kept))) << kept;
  // The file rows of what went go with it.
  for (const Fi& file : outcome.done)
    EXPECT_NE(plan.RowOf(file), NoNode);
}

TEST_F(FolderCopy, WhatCameInOrChangedStaysWithItsFolders) {
  t.File("B/s/new", "came after the search");
  RewriteKeepingTimes(Path("A/x"), "FIRST");  // the counterpart of B/x no longer a copy
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Delete);
  EXPECT_FALSE(outcome.gone);
  EXPECT_FALSE(outcome.emptied) << "B/x is still a copy";
  EXPECT_TRUE(Exists(Path("B/x"))) << "its counterpart changed";
  EXPECT_FALSE(Exists(Path("B/s/y")));
  EXPECT_TRUE(Exists(Path("B/s/new")));
  EXPECT_FALSE(Exists(Path("B/e"))) << "an empty folder of the copy goes";
  ASSERT_EQ(outcome.refused.size(), 2u);
  EXPECT_EQ(outcome.refused[0].first, Path("B/x"));
  EXPECT_EQ(outcome.refused[0].second.reason, FileReason::NoKeptCopy);
  EXPECT_EQ(outcome.refused[1].first, Path("B/s/"));
  EXPECT_EQ(outcome.refused[1].second.reason, FileReason::FolderNotEmpty);
}

TEST_F(FolderCopy, AProtectedFolderInsideIsNeverTouched) {
  protection.Add(Path("B/s"));
  engine.ProtectRows();
  EXPECT_EQ(tree.GetCheckType(copyRow), ctNone);
  EXPECT_EQ(engine.ProtectedBy(copyRow), Path("B/s/"));
  RemovalPlan plan(engine, [&](PNode n) { return n == copyRow; });
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Delete);
  ASSERT_EQ(outcome.refused.size(), 1u);
  EXPECT_EQ(outcome.refused[0].second.reason, FileReason::Protected);
  EXPECT_TRUE(Exists(Path("B/x")));
  EXPECT_TRUE(Exists(Path("B/s/y")));
}

TEST_F(FolderCopy, LinksFileByFileToTheKeptFolder) {
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.LinkFolder(copyRow);
  EXPECT_TRUE(outcome.refused.empty());
  EXPECT_EQ(outcome.done.size(), 2u);
  EXPECT_EQ(TempTree::InodeOf(Path("B/x")), TempTree::InodeOf(Path("A/x")));
  EXPECT_EQ(TempTree::InodeOf(Path("B/s/y")), TempTree::InodeOf(Path("A/s/y")));
  // Its records follow, so that the folder can still be removed afterwards.
  tree.SetCheckState(copyRow, csCheckedNormal);
  RemovalPlan next(engine, RemovalPlan::Ticked(engine));
  EXPECT_TRUE(next.RemoveFolder(copyRow, Removal::Delete).gone);
  EXPECT_EQ(TempTree::Contents(Path("A/x")), "first");
}

}  // namespace

namespace {

// A file put into a folder of the copy right before that folder is removed stays, and so
// does its folder.
TEST_F(FolderCopy, AFileArrivingRightBeforeItsFolderGoesStays) {
  SetFileStepHook([&](FileStep step, const Fi& at) {
    if (step == FileStep::RemoveFolder && at.Dir.view() == Path("B/s/"))
      t.File("B/s/late", "arrived in the last moment");
  });
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Delete);
  SetFileStepHook({});
  EXPECT_FALSE(outcome.gone);
  EXPECT_TRUE(outcome.emptied) << "what is left is no copy of anything";
  EXPECT_EQ(TempTree::Contents(Path("B/s/late")), "arrived in the last moment");
  EXPECT_FALSE(Exists(Path("B/s/y")));
  ASSERT_EQ(outcome.refused.size(), 1u);
  EXPECT_EQ(outcome.refused[0].first, Path("B/s/"));
  EXPECT_EQ(outcome.refused[0].second.reason, FileReason::FolderNotEmpty);
}

}  // namespace

namespace {

// To the trash the files go one by one, each with where it came from; the emptied folders
// are removed.
TEST_F(FolderCopy, ToTheTrashFileByFile) {
  const std::string dataHome = Path("home-data");
  const char* was = std::getenv("XDG_DATA_HOME");
  const std::string before = was ? was : "";
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Trash);
  if (was)
    ::setenv("XDG_DATA_HOME", before.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(outcome.refused.empty());
  EXPECT_TRUE(outcome.gone);
  EXPECT_FALSE(Exists(Path("B")));
  EXPECT_EQ(TempTree::Contents(dataHome + "/Trash/files/x"), "first");
  EXPECT_EQ(TempTree::Contents(dataHome + "/Trash/files/y"), "second");
  EXPECT_NE(TempTree::Contents(dataHome + "/Trash/info/y.trashinfo").find("Path=" + Path("B/s/y")),
            std::string::npos);
}

}  // namespace

namespace {

// A link pointed elsewhere right before it is taken out of its name is put back as it is
// now, and its folder stays.
TEST_F(FolderCopy, ALinkChangedRightBeforeItGoesStays) {
  SetFileStepHook([&](FileStep step, const Fi& at) {
    if (step == FileStep::TakeOut && at.Name.view() == "l") {
      ::unlink(Path("B/l").c_str());
      ASSERT_EQ(::symlink("elsewhere", Path("B/l").c_str()), 0);
    }
  });
  RemovalPlan plan(engine, RemovalPlan::Ticked(engine));
  const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(copyRow, Removal::Delete);
  SetFileStepHook({});
  EXPECT_FALSE(outcome.gone);
  char target[64] = {};
  ASSERT_GT(::readlink(Path("B/l").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "elsewhere");
  ASSERT_EQ(outcome.refused.size(), 1u);
  EXPECT_EQ(outcome.refused[0].first, Path("B/l"));
  EXPECT_EQ(outcome.refused[0].second.reason, FileReason::NotTheFileFound);
}

}  // namespace
