// SPDX-License-Identifier: GPL-3.0-or-later
// The trash at the top of another file system: a shared .Trash only with the sticky bit,
// and no trash folder that another user owns. On an ext4 file system made for the test
// (a trash in memory is never used); needs root, skipped otherwise.
#include "../support/FileRecord.h"
#include "../support/DataHome.h"
#include "../support/LoopMount.h"
#include "../support/TempTree.h"
#include "engine/FileIdentity.h"
#include "platform/FileSteps.h"
#include "platform/Trash.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Uses lstat, so a symbolic link counts as existing without being followed; any failure, not only
// a missing entry, reads as absent.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(TopTrash, OnlyASharedTrashWithTheStickyBitAndOnlyTheUsersOwnFoldersTakeFiles) {
  TempTree tmp;
  // A 16M ext4 image on a loop device. Mounted() is false without root or mkfs.ext4, and the test
  // is then skipped.
  LoopMount fs(tmp.Root(), "ext4", "16M");
  if (!fs.Mounted())
    GTEST_SKIP() << "needs root, a private mount namespace and mkfs.ext4";
  // Points XDG_DATA_HOME into the temporary tree, so any use of the home trash lands in the test's
  // folder.
  const DataHome home(tmp.Dir("daten"));
  const std::string top = fs.Dir(), uid = std::to_string(::geteuid());
  const std::string shared = top + ".Trash", own = top + ".Trash-" + uid;
  // sharedPart is the user's folder inside the shared trash, .Trash/<uid>/. Both parts end with
  // '/', so "files/" and "info/" append directly.
  const std::string sharedPart = shared + "/" + uid + "/", ownPart = own + "/";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    // Must point at sharedPart or ownPart themselves, since the checks at the end compare
    // addresses, not contents.
    const std::string* trash;  // the trash folder that takes the file; null: it stays
  } cases[] = {
      {"a shared trash without the sticky bit",
       [&] {
         ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
         ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
       },
       &ownPart},
      {"a shared trash with the sticky bit",
       [&] {
         ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
         ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
       },
       &sharedPart},
      {"the user's folder in the shared trash owned by another user",
       [&] {
         ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
         ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
         ASSERT_EQ(::mkdir((shared + "/" + uid).c_str(), 0700), 0);
         // Hands the folder to uid 65534, which differs from the root the test runs as, so the
         // folder belongs to another user.
         ASSERT_EQ(::chown((shared + "/" + uid).c_str(), 65534, 65534), 0);
       },
       &ownPart},
      {"the user's own trash owned by another user, no shared trash",
       [&] {
         ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
         ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears both trashes so one case's folders do not carry into the next; remove_all does
    // nothing on a missing path.
    std::filesystem::remove_all(shared);
    std::filesystem::remove_all(own);
    // An ASSERT inside the lambda only returns from the lambda, so this stops the test when
    // preparing failed.
    ASSERT_NO_FATAL_FAILURE(c.prepare());
    const std::string folder = top + "ordner/";
    // tmp.File takes a path relative to the tree root, hence the root is cut off top. The file is
    // made anew each case, since a move took the last one away.
    const std::string path = tmp.File(folder.substr(tmp.Root().size()) + "kopie.txt", "Inhalt");
    const Fi fi = RecordOf(folder, "kopie.txt");
    const Descriptor dir(OpenFolderOf(fi));
    ASSERT_GE(dir.Get(), 0);
    const Descriptor pinned = PinEntry(dir.Get(), "kopie.txt");
    ASSERT_GE(pinned.Get(), 0);
    struct stat checked {};
    // The pinned entry's stat goes into the witness, which Move receives together with the open
    // folder.
    ASSERT_TRUE(StatPinned(pinned.Get(), checked));
    StepWitness witness(pinned.Get(), checked);
    TrashCan can;
    Refusal why;
    const bool moved = can.Move(dir.Get(), witness, fi, why);
    // A null trash means the move must be refused with NoTrash, the file keeps its contents and
    // nothing is written into the other user's folder.
    if (!c.trash) {
      EXPECT_FALSE(moved);
      EXPECT_EQ(why.reason, FileReason::NoTrash);
      EXPECT_EQ(TempTree::Contents(path), "Inhalt");
      EXPECT_FALSE(Exists(own + "/files/kopie.txt"));
      continue;
    }
    const std::string& trash = *c.trash;
    EXPECT_TRUE(moved) << int(why.reason);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(TempTree::Contents(trash + "files/kopie.txt"), "Inhalt");
    EXPECT_TRUE(Exists(trash + "info/kopie.txt.trashinfo"));
    // The other trash is neither used nor made.
    EXPECT_EQ(Exists(sharedPart + "files"), &trash == &sharedPart);
    EXPECT_EQ(Exists(own), &trash == &ownPart);
  }
}

}  // namespace
