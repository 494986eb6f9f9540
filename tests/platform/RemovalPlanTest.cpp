// SPDX-License-Identifier: GPL-3.0-or-later
// The plan that decides which ticked files may go, without a window: for each case a small
// tree is searched, files are ticked and changed behind the program's back, and the plan
// names the copy that stays, or refuses with its reason and leaves the file.
#include "../support/FileChanges.h"
#include "../support/TempTree.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/ProtectedFolders.h"
#include "platform/RemovalPlan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A searched tree, its ticks and its protected folders.
class Searched {
public:
  explicit Searched(TempTree& t) : t_(t) {
    engine_.SetTree(&tree_);
    engine_.SetDisplay(&display_);
    engine_.Protected = &protected_;
  }
  void Run() {
    engine_.Roots = {QString::fromStdString(t_.Root())};
    engine_.Execute();
  }
  PNode Row(const std::string& relative) {
    PNode found = NoNode;
    tree_.ForEachNode([&](PNode n) {
      if (tree_.GetNodeKind(n) == nkDuplicate && tree_.NodeData(n)->Path() == t_.Root() + relative)
        found = n;
    });
    return found;
  }
  void Tick(const std::string& relative) { tree_.SetCheckState(Row(relative), csCheckedNormal); }
  void Protect(const std::string& folder) {
    protected_.Add(t_.Root() + folder);
    engine_.ProtectRows();
  }
  TScanObject& Engine() { return engine_; }

private:
  TempTree& t_;
  ResultTree tree_;
  SilentDisplay display_;
  ProtectedFolders protected_;
  TScanObject engine_;
};

struct Case {
  const char* what;
  std::vector<const char*> files;  // all of one content; "b/g=b/f" is a hard link of b/f
  std::vector<const char*> ticked;
  std::function<void(TempTree&, Searched&)> after;  // behind the program's back
  const char* leaving;                              // the file asked about
  const char* kept;                                 // the copy that stays for it, or none
  bool lastCopy;                                    // its group is one the last-copy question names
  FileReason refusal;  // what deleting it says without leave to delete a last copy
};

const auto nothing = [](TempTree&, Searched&) {};

TEST(RemovalPlan, NamesTheCopyThatStaysOrRefuses) {
  const Case cases[] = {
      {"an unticked copy stays",
       {"a/f", "b/f"},
       {"b/f"},
       nothing,
       "b/f",
       "a/f",
       false,
       FileReason::None},
      {"every copy ticked",
       {"a/f", "b/f"},
       {"a/f", "b/f"},
       nothing,
       "b/f",
       nullptr,
       true,
       FileReason::NoKeptCopy},
      {"the copy rewritten since the search, its times kept",
       {"a/f", "b/f"},
       {"b/f"},
       [](TempTree& t, Searched&) { RewriteKeepingTimes(t.Root() + "a/f", "GLEICH"); },
       "b/f",
       nullptr,
       true,
       FileReason::NoKeptCopy},
      {"the copy replaced by another file with its times",
       {"a/f", "b/f"},
       {"b/f"},
       [](TempTree& t, Searched&) { ReplaceKeepingTimes(t.Root() + "a/f", "gleich"); },
       "b/f",
       nullptr,
       true,
       FileReason::NoKeptCopy},
      {"the copy gone",
       {"a/f", "b/f"},
       {"b/f"},
       [](TempTree& t, Searched&) { ::unlink((t.Root() + "a/f").c_str()); },
       "b/f",
       nullptr,
       true,
       FileReason::NoKeptCopy},
      {"the first copy changed, the next one stays",
       {"a/f", "b/f", "c/f"},
       {"b/f"},
       [](TempTree& t, Searched&) { ShiftModified(t.Root() + "a/f", 2000000000); },
       "b/f",
       "c/f",
       false,
       FileReason::None},
      {"another name of the file itself stays",
       {"a/f", "b/f", "b/g=b/f"},
       {"a/f", "b/f"},
       nothing,
       "b/f",
       "b/g",
       false,
       FileReason::None},
      {"another name of a ticked file is a copy of a third",
       {"a/f", "b/f", "b/g=b/f"},
       {"a/f", "b/f"},
       nothing,
       "a/f",
       "b/g",
       false,
       FileReason::None},
      {"a copy in a protected folder stays",
       {"a/f", "b/f"},
       {"b/f"},
       [](TempTree&, Searched& s) { s.Protect("a/"); },
       "b/f",
       "a/f",
       false,
       FileReason::None},
      {"a ticked file whose folder is then protected does not go",
       {"a/f", "b/f"},
       {"a/f"},
       [](TempTree&, Searched& s) { s.Protect("a/"); },
       "a/f",
       "b/f",
       false,
       FileReason::Protected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    for (const std::string file : c.files) {
      const size_t link = file.find('=');
      if (link == std::string::npos)
        t.File(file, "gleich");
      else
        ASSERT_EQ(::link((t.Root() + file.substr(link + 1)).c_str(),
                         (t.Root() + file.substr(0, link)).c_str()),
                  0);
    }
    Searched s(t);
    s.Run();
    for (const char* file : c.ticked)
      s.Tick(file);
    c.after(t, s);
    RemovalPlan plan(s.Engine(), RemovalPlan::Ticked(s.Engine()));
    const PNode leaving = s.Row(c.leaving);
    ASSERT_NE(leaving, NoNode);
    EXPECT_EQ(plan.KeptCopy(leaving).copy, c.kept ? s.Row(c.kept) : NoNode);
    EXPECT_EQ(plan.GroupsWithoutCopy().groups.count(s.Engine().Tree->ParentOf(leaving)),
              c.lastCopy ? 1u : 0u);
    Refusal why;
    EXPECT_EQ(plan.Remove(leaving, Removal::Delete, false, why), c.refusal == FileReason::None);
    EXPECT_EQ(why.reason, c.refusal);
    EXPECT_EQ(::access((t.Root() + c.leaving).c_str(), F_OK) == 0, c.refusal != FileReason::None);
  }
}

// Links never give a protected file another name; shared storage may read one.
TEST(RemovalPlan, LinksLeaveProtectedCopiesAlone) {
  TempTree t;
  t.File("a/f", "gleich");
  t.File("b/f", "gleich");
  Searched s(t);
  s.Run();
  s.Tick("b/f");
  s.Protect("a/");
  RemovalPlan plan(s.Engine(), RemovalPlan::Ticked(s.Engine()));
  Refusal why;
  EXPECT_FALSE(plan.Link(s.Row("b/f"), why));
  EXPECT_EQ(why.reason, FileReason::CopiesProtected);
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat((t.Root() + "a/f").c_str(), &a), 0);
  ASSERT_EQ(::stat((t.Root() + "b/f").c_str(), &b), 0);
  EXPECT_EQ(a.st_nlink, 1u);
  EXPECT_NE(a.st_ino, b.st_ino);
}

}  // namespace
