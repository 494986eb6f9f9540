// SPDX-License-Identifier: GPL-3.0-or-later
// Why a step was refused, as the file and its folder tell it: the system's EPERM means
// several things, and only the file's and the folder's flags say which.
#include "platform/FileReasons.h"

#include "../support/FileChanges.h"
#include "../support/TempTree.h"
#include "platform/FileSteps.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Sets a file attribute for the test's time; false where the file system has none.
bool Attribute(const std::string& path, const char* change) {
  return std::system(("chattr " + std::string(change) + " '" + path + "' 2>/dev/null").c_str()) ==
         0;
}

TEST(FileReasons, APermissionRefusalIsTheFlagOfTheFileOrItsFolder) {
  const struct {
    const char* name;
    const char* attribute;  // on the file ("b/x") or its folder ("b")
    const char* on;
    FileReason reason;
  } cases[] = {
      {"nothing set", nullptr, "", FileReason::NotPermitted},
      {"file unchangeable", "+i", "b/x", FileReason::Immutable},
      {"file append-only", "+a", "b/x", FileReason::AppendOnly},
      {"folder unchangeable", "+i", "b", FileReason::FolderImmutable},
      {"folder append-only", "+a", "b", FileReason::FolderAppendOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree t;
    t.File("b/x", "same");
    const std::string flagged = t.Root() + c.on;
    if (c.attribute && !Attribute(flagged, c.attribute))
      GTEST_SKIP() << "no file attributes here";
    const Descriptor folder(::open((t.Root() + "b").c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_EQ(ReasonFor(EPERM, folder.Get(), "x").reason, c.reason);
    if (c.attribute)
      Attribute(flagged, "-ia");  // or the tree could not be removed
  }
}

TEST(FileReasons, AChangedFileIsToldFromAnotherInItsPlace) {
  TempTree t;
  const std::string path = t.File("b/x", "same");
  const Descriptor folder(::open((t.Root() + "b").c_str(), O_RDONLY | O_DIRECTORY));
  const Descriptor pinned = PinEntry(folder.Get(), "x");
  ASSERT_GE(pinned.Get(), 0);
  RewriteKeepingTimes(path, "Entwurf");
  EXPECT_EQ(ChangedOrReplaced(folder.Get(), "x", pinned.Get()), FileReason::ChangedSinceSearch);
  ReplaceKeepingTimes(path, "Anderes");
  EXPECT_EQ(ChangedOrReplaced(folder.Get(), "x", pinned.Get()), FileReason::NotTheFileFound);
}

}  // namespace
