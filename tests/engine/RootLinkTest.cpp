// SPDX-License-Identifier: GPL-3.0-or-later
// A root given through a symbolic link is recorded by its real folder.
#include "../support/TempTree.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(Walk, RootThroughALinkIsRecordedByItsRealFolder) {
  TempTree tree;
  tree.File("real/a.txt", "same");
  tree.File("real/b.txt", "same");
  ASSERT_EQ(::symlink((tree.Root() + "real").c_str(), (tree.Root() + "link").c_str()), 0);
  ResultTree t;
  SilentDisplay display;
  TScanObject scan;
  scan.SetTree(&t);
  scan.SetDisplay(&display);
  scan.Roots = {QString::fromStdString(tree.Root() + "link")};
  scan.Execute();
  ASSERT_EQ(scan.CountNodes(nkDuplicate), 2);
  char* real = ::realpath((tree.Root() + "real").c_str(), nullptr);
  const std::string expected = std::string(real) + "/";
  std::free(real);
  for (PNode n = t.FirstNode(); n != NoNode; n = t.NextNode(n))
    if (t.GetNodeKind(n) == nkDuplicate) {
      EXPECT_EQ(t.NodeData(n)->Dir.view(), expected);
    }
}
