// Tests of what a search leaves out: patterns, sizes, hidden names and excluded folders,
// and that whatever is left out is never opened.
#include "SearchFixture.h"
#include "engine/SearchFilter.h"

#include <sys/stat.h>

namespace {

TEST(MatchesPattern, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.tmp", "a.tmp", true},
      {"*.tmp", "A.TMP", true},  // letters in either case
      {"*.tmp", "a.tmp.txt", false},
      {"Thumbs.db", "thumbs.db", true},
      {"Thumbs.db", "Thumbs.dbx", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"**x", "x", true},
      {"[1].txt", "[1].txt", true},  // brackets, dots and the like are themselves
      {"[1].txt", "1.txt", false},
      {"a+b(c)$^.{2}", "a+b(c)$^.{2}", true},
      {"a+b(c)$^.{2}", "aab(c)$^x{2}", false},
      {"*\\", "x\\y", false},  // a backslash escapes nothing
      {"*\\", "x\\", true},
      {"Gr\xC3\xBC\xC3\x9F" "e*", "Gr\xC3\xBC\xC3\x9F" "e.txt", true},
      {"M\xFC*", "M\xFCller", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

// Patterns that make backtracking matchers take exponential time end at once here; the
// guard ends the process if one does not.
TEST(MatchesPattern, HostilePatternsStayHarmless) {
  HangGuard guard;
  const std::string name(255, 'a');
  std::string pattern;
  for (int i = 0; i < 120; ++i)
    pattern += "a*";
  EXPECT_FALSE(MatchesPattern(pattern + "b", name));
  EXPECT_TRUE(MatchesPattern(pattern, name));
  EXPECT_FALSE(MatchesPattern(std::string(255, '*') + "b", name));
}

// Each filter alone on one tree: what it leaves out is neither listed nor compared.
TEST(SearchFilter, EachFilterLeavesOutItsFilesOnly) {
  Search s;
  const std::string root = s.tmp.Dir("root");
  const std::string small(100, 's'), big(5000, 'b');
  for (const char* name : {"a/klein.dat", "b/klein.dat"})
    s.tmp.File(std::string("root/") + name, small);
  for (const char* name : {"a/gross.dat", "b/gross.dat"})
    s.tmp.File(std::string("root/") + name, big);
  for (const char* name : {"a/leer", "b/leer"})
    s.tmp.File(std::string("root/") + name, "");
  for (const char* name : {"a/.versteckt", ".cache/x.dat"})
    s.tmp.File(std::string("root/") + name, "hidden");
  for (const char* name : {"a/Film.PART", "b/Film.part", "a/Thumbs.db", "b/thumbs.db"})
    s.tmp.File(std::string("root/") + name, "muster");
  for (const char* name : {"node_modules/x.dat", "deep/node_modules/y.dat"})
    s.tmp.File(std::string("root/") + name, "modules");
  for (const char* name : {"Archiv/x.dat", "Archiv/sub/y.dat"})
    s.tmp.File(std::string("root/") + name, "archiv");
  // The archive reached by a link of another name is excluded all the same.
  ASSERT_EQ(::symlink((root + "Archiv").c_str(), (s.tmp.Root() + "archiv-link").c_str()), 0);

  const auto listed = [&](const std::function<void(SearchFilter&)>& set) {
    s.engine.Filter = SearchFilter();
    set(s.engine.Filter);
    s.Run({QString::fromStdString(root)});
    Names names;
    for (const Names& group : s.Groups())
      names.insert(names.end(), group.begin(), group.end());
    std::sort(names.begin(), names.end());
    return std::pair(names, s.engine.FilesFound);
  };
  const auto [all, allCount] = listed([](SearchFilter&) {});
  EXPECT_EQ(allCount, 16);

  const auto without = [&](Names names, const Names& gone) {
    for (const std::string& name : gone)
      names.erase(std::find(names.begin(), names.end(), name));
    return names;
  };
  const struct {
    const char* what;
    std::function<void(SearchFilter&)> set;
    Names gone;
    int64_t count;
  } cases[] = {
      {"smaller than 101 bytes", [](SearchFilter& f) { f.SmallerThan = 101; },
       {"klein.dat", "klein.dat", "leer", "leer", ".versteckt", "x.dat", "Film.PART", "Film.part",
        "Thumbs.db", "thumbs.db", "x.dat", "y.dat", "x.dat", "y.dat"},
       2},
      {"larger than 100 bytes", [](SearchFilter& f) { f.LargerThan = 100; },
       {"gross.dat", "gross.dat"}, 14},
      {"empty", [](SearchFilter& f) { f.SkipEmpty = true; }, {"leer", "leer"}, 14},
      {"hidden", [](SearchFilter& f) { f.SkipHidden = true; }, {".versteckt", "x.dat"}, 14},
      {"patterns", [](SearchFilter& f) { f.FilePatterns = {"*.part", "THUMBS.DB"}; },
       {"Film.PART", "Film.part", "Thumbs.db", "thumbs.db"}, 12},
      {"folder name", [](SearchFilter& f) { f.ExcludedFolders = {"node_modules"}; },
       {"x.dat", "y.dat"}, 14},
      {"one folder by another path",
       [&](SearchFilter& f) { f.ExcludedFolders = {s.tmp.Root() + "archiv-link"}; },
       {"x.dat", "y.dat"}, 14},
  };
  for (const auto& c : cases) {
    const auto [names, count] = listed(c.set);
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(names, without(all, c.gone)) << c.what;
  }
}

// A file left out is never opened: its access time stays (on relatime, a read moves an
// access time that lies before the modification), and one that cannot be read is not
// listed as unreadable.
TEST(SearchFilter, WhatIsLeftOutIsNeverOpened) {
  Search s;
  const std::string root = s.tmp.Dir("root");
  const std::string files[] = {s.tmp.File("root/a/x.tmp", "gleich"),
                               s.tmp.File("root/b/x.tmp", "gleich"),
                               s.tmp.File("root/.git/objects/c", "gleich")};
  const timespec times[2] = {{1000000000, 0}, {1600000000, 0}};  // access, modification
  for (const std::string& file : files) {
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  }
  s.engine.Filter.FilePatterns = {"*.tmp"};
  s.engine.Filter.ExcludedFolders = {".git"};
  s.Run({QString::fromStdString(root)});
  EXPECT_EQ(s.engine.FilesFound, 0);
  EXPECT_TRUE(s.Denied().empty());
  EXPECT_TRUE(s.Groups().empty());
  for (const std::string& file : files) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000) << file;
    ::chmod(file.c_str(), 0644);
  }
  // Without the filter the same files are opened: the check above can fail.
  s.engine.Filter = SearchFilter();
  s.Run({QString::fromStdString(root)});
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  EXPECT_NE(st.st_atim.tv_sec, 1000000000);
}

// The roots are searched whatever the filter says of them; only what lies inside is
// left out.
TEST(SearchFilter, ARootIsSearchedEvenWhenItWouldBeLeftOut) {
  Search s;
  const std::string root = s.tmp.Dir(".git");
  s.tmp.File(".git/a", "gleich");
  s.tmp.File(".git/b", "gleich");
  s.engine.Filter.SkipHidden = true;
  s.engine.Filter.ExcludedFolders = {".git", root};
  s.Run({QString::fromStdString(root)});
  ASSERT_EQ(s.Groups().size(), 1u);
  EXPECT_EQ(s.Groups()[0].size(), 2u);
}

}  // namespace
