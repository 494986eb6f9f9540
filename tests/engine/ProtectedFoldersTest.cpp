// SPDX-License-Identifier: GPL-3.0-or-later
// The check against protected folders remembers its answers: a folder protected or freed
// later changes the answer for the folders below it, also for those asked about before.
#include "../support/TempTree.h"
#include "engine/ProtectedFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProtectionCheck, AnAnswerGivenBeforeFollowsTheFolderAboveBeingProtectedAndFreed) {
  TempTree tmp;
  const std::string elsewhere = tmp.Dir("anderswo"), dir = tmp.Dir("oben/mitte/unten");
  for (const std::string& above : {tmp.Root() + "oben/", tmp.Root() + "oben/mitte/", dir}) {
    SCOPED_TRACE(above);
    ProtectionCheck check;
    check.SetMounts(MountInfo::OfThisProcess());
    // Nothing is remembered while nothing is protected: a folder elsewhere makes the first
    // answer one that is kept.
    check.Add(elsewhere);
    ASSERT_EQ(check.Covering(dir), "");
    check.Add(above);
    EXPECT_EQ(check.Covering(dir), above);
    check.Remove(above);
    EXPECT_EQ(check.Covering(dir), "");
    EXPECT_EQ(check.Covering(elsewhere), elsewhere);
  }
}

}  // namespace
