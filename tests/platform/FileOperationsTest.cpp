// SPDX-License-Identifier: GPL-3.0-or-later
// The file steps on their own, without a window or a search: a temporary tree, records made
// from stat, and another program's change at each moment where one could get in between.
#include "platform/FileOperations.h"

#include "../support/DataHome.h"
#include "../support/FileChanges.h"
#include "../support/FileRecord.h"
#include "../support/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

enum class Command { Delete, Trash, Link };
// Rewritten: by its name, as an editor saves; WrittenWhileOpen: by a program that has had
// it open since before the command, whatever name it has by then.
enum class Change { None, ReplacedByAnother, Rewritten, WrittenWhileOpen, TargetRewritten };

struct Race {
  const char* name;
  Command command;
  FileStep at;
  Change change;
  // The reason of the refusal; None: done.
  FileReason reason;
  // What the copy's name holds afterwards; nullptr: nothing.
  const char* left;
};

class FileRaces : public ::testing::TestWithParam<Race> {
protected:
  // Runs the command on b/copy.txt (kept: a/kept.txt), with the change at its moment.
  Refusal Run(const Race& race) {
    SetFileStepHook([&, done = false](FileStep step, const Fi& file) mutable {
      if (done || step != race.at || file.Path() != copy)
        return;
      done = true;
      switch (race.change) {
      case Change::None:
        break;
      case Change::ReplacedByAnother:
        ReplaceKeepingTimes(copy, "Entwurf");
        break;
      case Change::Rewritten:
        RewriteKeepingTimes(copy, "Entwurf");
        break;
      case Change::WrittenWhileOpen: {
        struct stat st {};
        ASSERT_EQ(::fstat(open, &st), 0);
        LetChangeTimePass(st);
        ASSERT_EQ(::pwrite(open, "Entwurf", 7, 0), 7);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::futimens(open, times), 0);
        break;
      }
      case Change::TargetRewritten:
        RewriteKeepingTimes(kept, "Entwurf");
        break;
      }
    });
    const Fi file = RecordOf(t.Root() + "b/", "copy.txt");
    const Fi target = RecordOf(t.Root() + "a/", "kept.txt");
    FileOperations steps;
    Refusal why;
    switch (race.command) {
    case Command::Delete:
      steps.Remove(file, Removal::Delete, why);
      break;
    case Command::Trash:
      steps.Remove(file, Removal::Trash, why);
      break;
    case Command::Link:
      steps.ReplaceByLink(file, target, why);
      break;
    }
    return why;
  }

  TempTree t;
  const std::string kept = t.File("a/kept.txt", "same");
  const std::string copy = t.File("b/copy.txt", "same");
  // The home trash in the tree, on the files' file system.
  DataHome trash{t.Dir("data")};
  // The other program's descriptor.
  const int open = ::open(copy.c_str(), O_WRONLY);
  ~FileRaces() override {
    SetFileStepHook(nullptr);
    ::close(open);
  }
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

uint64_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_P(FileRaces, TheFileFoundGoesAndNoOtherEver) {
  const Race& race = GetParam();
  const Refusal why = Run(race);
  EXPECT_EQ(why.reason, race.reason);
  if (race.left) {
    EXPECT_EQ(TempTree::Contents(copy), race.left);
  } else {
    EXPECT_FALSE(Exists(copy));
  }
  // The copy that stays is never touched by a step on the other.
  if (race.change != Change::TargetRewritten) {
    EXPECT_EQ(TempTree::Contents(kept), "same");
  }
  // Only the file found reaches the trash, and its note with it; nothing stays half-done.
  const bool trashed = race.command == Command::Trash && race.reason == FileReason::None;
  EXPECT_EQ(Exists(t.Root() + "data/Trash/files/copy.txt"), trashed);
  EXPECT_EQ(Exists(t.Root() + "data/Trash/info/copy.txt.trashinfo"), trashed);
  if (trashed) {
    EXPECT_EQ(TempTree::Contents(t.Root() + "data/Trash/files/copy.txt"), "same");
  }
  // A link is the kept copy itself, and a refused one leaves the copy a file of its own.
  if (race.command == Command::Link) {
    EXPECT_EQ(InodeOf(copy) == InodeOf(kept), race.reason == FileReason::None);
  }
  // No spare name left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(t.Root() + "b"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, race.left ? std::vector<std::string>{"copy.txt"} : std::vector<std::string>{});
}

const Race Races[] = {
    {"DeleteUnchanged", Command::Delete, FileStep::TakeOut, Change::None, FileReason::None,
     nullptr},
    {"DeleteReplacedBeforeTakingOut", Command::Delete, FileStep::TakeOut, Change::ReplacedByAnother,
     FileReason::NotTheFileFound, "Entwurf"},
    {"DeleteRewrittenBeforeTakingOut", Command::Delete, FileStep::TakeOut, Change::Rewritten,
     FileReason::ChangedSinceSearch, "Entwurf"},
    {"DeleteWrittenBeforeRemoving", Command::Delete, FileStep::Unlink, Change::WrittenWhileOpen,
     FileReason::ChangedSinceSearch, "Entwurf"},
    {"TrashWrittenBeforeMoving", Command::Trash, FileStep::Trash, Change::WrittenWhileOpen,
     FileReason::ChangedSinceSearch, "Entwurf"},
    {"TrashUnchanged", Command::Trash, FileStep::Trash, Change::None, FileReason::None, nullptr},
    {"TrashReplacedBeforeMoving", Command::Trash, FileStep::Trash, Change::ReplacedByAnother,
     FileReason::NotTheFileFound, "Entwurf"},
    {"LinkUnchanged", Command::Link, FileStep::Exchange, Change::None, FileReason::None, "same"},
    {"LinkReplacedBeforeExchange", Command::Link, FileStep::Exchange, Change::ReplacedByAnother,
     FileReason::NotTheFileFound, "Entwurf"},
    {"LinkTargetRewrittenAfterLinking", Command::Link, FileStep::Linked, Change::TargetRewritten,
     FileReason::CopyChanged, "same"},
};

INSTANTIATE_TEST_SUITE_P(Steps, FileRaces, ::testing::ValuesIn(Races),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
