// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of what a search leaves out: patterns, sizes, hidden names and excluded folders,
// and that whatever is left out is never opened.
#include "SearchFixture.h"
#include "engine/MountInfo.h"
#include "engine/PatternSet.h"
#include "engine/SearchFilter.h"

#include <sys/stat.h>
#include <string_view>

namespace {

// The matcher the filter had before: greedy, going back only to the last star. Slow where
// patterns hold many stars, but short enough to check by eye; every matcher of the filter
// must give its answers.
bool ReferenceMatch(std::string_view pattern, std::string_view name) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

struct PatternCase {
  std::string pattern, name;
  bool matches;
};

// Every row as the reference answers it.
const std::vector<PatternCase>& PatternCases() {
  static const std::vector<PatternCase> cases = {
      {"*.tmp", "a.tmp", true},
      {"*.tmp", "A.TMP", true},  // letters in either case
      {"*.tmp", "a.tmp.txt", false},
      {"*.JPG", "a.jpg", true},
      {"Thumbs.db", "thumbs.db", true},
      {"Thumbs.db", "Thumbs.dbx", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*", "", true},
      {"***", "", true},  // only stars: any name, the empty one too
      {"***", "abc", true},
      {"?*", "", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"a**b", "ab", true},
      {"**x", "x", true},
      {"*a*a*a*b", "xaxaxab", true},
      {"*a*a*a*b", "aab", false},
      {"*a*a*a*b", "aaaba", false},
      {"*ab*ab*", "abab", true},
      {"*ab*ab*", "aba", false},
      {"a*a", "a", false},  // the fixed start and end may not share a byte
      {"*abc", "ab", false},
      // Brackets, dots, backslashes and the like are themselves and nothing else.
      {"[1].txt", "[1].txt", true},
      {"[1].txt", "1.txt", false},
      {"a+b(c)$^.{2}", "a+b(c)$^.{2}", true},
      {"a+b(c)$^.{2}", "aab(c)$^x{2}", false},
      {"a+b(c)[d].{e}|^$\\", "a+b(c)[d].{e}|^$\\", true},
      {"a+b(c)[d].{e}|^$\\", "aab(c)[d]x{e}|^$\\", false},
      {"a|b", "a", false},
      {".*", "abc", false},
      {"\\d*", "\\d1", true},
      {"\\d*", "1", false},
      {"*\\", "x\\y", false},  // a backslash escapes nothing
      {"*\\", "x\\", true},
      // '?' is one byte, also of a character that UTF-8 writes in two.
      {"?", "\xE9", true},
      {"?", "\xC3\xA9", false},
      {"??", "\xC3\xA9", true},
      {"a?b", "a\nb", true},  // a newline is a byte like any other
      {"*", "a\nb", true},
      {"a*", "a\n", true},
      // Bytes beyond ASCII, valid UTF-8 or not, stand for themselves in one case only.
      {"Gr\xC3\xBC\xC3\x9F"
       "e*",
       "Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       true},
      {"M\xFC*", "M\xFCller", true},
      {"M\xFC*", "M\xDCller", false},
      {"\xC3\x84*", "\xC3\xA4pfel", false},  // Ä and ä in UTF-8
      {"*\xFF", "a\xFF", true},
      {"*\x80*",
       "a\x80"
       "b",
       true},
      {"\xFF", "\xFE", false},
      {"k*", "\xE2\x84\xAA", false},  // the Kelvin sign is no K
      {"s", "\xC5\xBF", false},       // nor the long s an s
      // Long patterns: their bits span several words.
      {"*" + std::string(100, 'a') + "*", std::string(100, 'a'), true},
      {"*" + std::string(100, 'a') + "*", std::string(99, 'a'), false},
      {"*" + std::string(63, 'a') + "b" + std::string(10, 'a') + "*",
       "x" + std::string(63, 'a') + "b" + std::string(10, 'a'), true},
      {"*" + std::string(63, 'a') + "b" + std::string(10, 'a') + "*",
       "x" + std::string(62, 'a') + "b" + std::string(11, 'a'), false},
      {"*" + std::string(130, '?') + "*z", std::string(130, 'y') + "z", true},
      {"*" + std::string(130, '?') + "*z", std::string(129, 'y') + "z", false},
  };
  return cases;
}

// Each row through every way the filter can hold a pattern against a name: alone, as the
// search takes it (plain names and extensions in hash sets, the rest in the automaton or
// one by one), in the automaton, one by one, and with too little memory for the
// automaton, when every pattern is asked by itself.
TEST(MatchesPattern, Table) {
  constexpr size_t all = ~size_t(0);
  const PatternSet::Limits inAutomaton = {all, all, PatternSet::kLimits.memory};
  const PatternSet::Limits oneByOne = {0, 0, PatternSet::kLimits.memory};
  const PatternSet::Limits tooLittleMemory = {all, all, 1024};
  for (const PatternCase& c : PatternCases()) {
    SCOPED_TRACE(c.pattern + " ~ " + c.name);
    EXPECT_EQ(ReferenceMatch(c.pattern, c.name), c.matches);
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);

    const PatternSet automaton({c.pattern}, inAutomaton);
    ASSERT_EQ(automaton.InAutomaton(), 1u);
    EXPECT_EQ(automaton.Matches(c.name), c.matches);
    EXPECT_EQ(PatternSet({c.pattern}, oneByOne).Matches(c.name), c.matches);
    const PatternSet starved({c.pattern}, tooLittleMemory);
    ASSERT_EQ(starved.InAutomaton(), 0u);
    EXPECT_EQ(starved.Matches(c.name), c.matches);

    SearchFilter filter;
    filter.FilePatterns = {c.pattern};
    EXPECT_EQ(FilterCheck(filter, MountInfo("")).SkipsFileNamed(c.name), c.matches);
  }
}

// All patterns of up to four bytes from a small alphabet against all names of up to four
// bytes from another, and long patterns against names made from them: the automaton and
// the patterns one by one answer as the reference does.
TEST(MatchesPattern, AnswersAsBeforeForEveryShortPatternAndName) {
  const auto every = [](std::string_view alphabet, size_t longest) {
    std::vector<std::string> words = {""};
    for (size_t begin = 0, length = 1; length <= longest; ++length) {
      const size_t end = words.size();
      for (size_t i = begin; i < end; ++i)
        for (const char c : alphabet)
          words.push_back(words[i] + c);
      begin = end;
    }
    return words;
  };
  const std::vector<std::string> patterns = every("aA?*\xE9.", 4);
  const std::vector<std::string> names = every("aAb\xE9\n", 4);
  constexpr size_t all = ~size_t(0);
  for (const std::string& pattern : patterns) {
    const PatternSet automaton({pattern}, {all, all, PatternSet::kLimits.memory});
    const PatternSet oneByOne({pattern}, {0, 0, PatternSet::kLimits.memory});
    for (const std::string& name : names) {
      const bool expected = ReferenceMatch(pattern, name);
      ASSERT_EQ(automaton.Matches(name), expected) << pattern << " ~ " << name;
      ASSERT_EQ(oneByOne.Matches(name), expected) << pattern << " ~ " << name;
    }
  }

  // Long patterns of few stars, and names that follow them or nearly do.
  uint64_t seed = 1;
  const auto next = [&](unsigned below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned((seed >> 33) % below);
  };
  for (int round = 0; round < 300; ++round) {
    std::string pattern;
    const size_t length = 60 + next(196);
    while (pattern.size() < length)
      pattern += "aAb?****"[next(next(4) == 0 ? 8 : 4)];
    std::string name;
    for (const char c : pattern) {
      if (c == '*')
        for (unsigned k = next(4); k > 0; --k)
          name += "ab"[next(2)];
      else
        name += c == '?' ? "abAB"[next(4)] : c;
    }
    if (next(2) == 0 && !name.empty())
      name[next(unsigned(name.size()))] ^= 0x03;  // a into b, b into a, A into B, ...
    const bool expected = ReferenceMatch(pattern, name);
    SCOPED_TRACE(pattern + " ~ " + name);
    EXPECT_EQ(PatternSet({pattern}, {all, all, 64 << 20}).Matches(name), expected);
    EXPECT_EQ(PatternSet({pattern}, {0, 0, 0}).Matches(name), expected);
  }
}

// The 1,000th pattern still counts, the 1,001st no more; the last one a pattern of many
// stars, asked by itself, or the shortest of all, which the automaton takes first.
TEST(FilterCheck, ThousandPatternsOnlyTheLastMatches) {
  const MountInfo mounts("");
  for (const char* last : {"*a*b*c*d*e*f*g*z?.jpg", "abc*.JPG"}) {
    SCOPED_TRACE(last);
    SearchFilter filter;
    for (size_t i = 0; i + 1 < SearchFilter::MaxPatterns; ++i)
      filter.FilePatterns.push_back(i % 2 ? "*nichts" + std::to_string(i) + "*"
                                          : "*a*b*c*d*e*f*g*" + std::to_string(i) + "*z");
    filter.FilePatterns.push_back(last);
    const std::string name = "abcdefgzz.jpg";
    EXPECT_TRUE(FilterCheck(filter, mounts).SkipsFileNamed(name));
    EXPECT_FALSE(FilterCheck(filter, mounts).SkipsFileNamed("abcdefgzz.png"));

    filter.FilePatterns.back() = "*nichts*";
    filter.FilePatterns.push_back(last);
    EXPECT_FALSE(FilterCheck(filter, mounts).SkipsFileNamed(name));
  }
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
      {"smaller than 101 bytes",
       [](SearchFilter& f) { f.SmallerThan = 101; },
       {"klein.dat", "klein.dat", "leer", "leer", ".versteckt", "x.dat", "Film.PART", "Film.part",
        "Thumbs.db", "thumbs.db", "x.dat", "y.dat", "x.dat", "y.dat"},
       2},
      // A file of exactly the size given is kept, one a byte smaller or larger is not.
      {"smaller than 100 bytes",
       [](SearchFilter& f) { f.SmallerThan = 100; },
       {"leer", "leer", ".versteckt", "x.dat", "Film.PART", "Film.part", "Thumbs.db", "thumbs.db",
        "x.dat", "y.dat", "x.dat", "y.dat"},
       4},
      {"larger than 100 bytes",
       [](SearchFilter& f) { f.LargerThan = 100; },
       {"gross.dat", "gross.dat"},
       14},
      {"larger than 5000 bytes", [](SearchFilter& f) { f.LargerThan = 5000; }, {}, 16},
      {"larger than 4999 bytes",
       [](SearchFilter& f) { f.LargerThan = 4999; },
       {"gross.dat", "gross.dat"},
       14},
      {"empty", [](SearchFilter& f) { f.SkipEmpty = true; }, {"leer", "leer"}, 14},
      {"hidden", [](SearchFilter& f) { f.SkipHidden = true; }, {".versteckt", "x.dat"}, 14},
      {"patterns",
       [](SearchFilter& f) {
         f.FilePatterns = {"*.part", "THUMBS.DB"};
       },
       {"Film.PART", "Film.part", "Thumbs.db", "thumbs.db"},
       12},
      {"an extension in capitals",
       [](SearchFilter& f) { f.FilePatterns = {"*.PART"}; },
       {"Film.PART", "Film.part"},
       14},
      {"folder name",
       [](SearchFilter& f) { f.ExcludedFolders = {"node_modules"}; },
       {"x.dat", "y.dat"},
       14},
      {"one folder by another path",
       [&](SearchFilter& f) { f.ExcludedFolders = {s.tmp.Root() + "archiv-link"}; },
       {"x.dat", "y.dat"},
       14},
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
