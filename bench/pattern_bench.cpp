// SPDX-License-Identifier: GPL-3.0-or-later
// Times the file-name filter of the options page "Suche": how long it takes to hold file
// names against the patterns, per name and for all of them. Cases: no pattern, ten
// ordinary ones, and 1,000 patterns of about 255 characters that are almost all stars
// ("*a*a*...*b", each a little different), against 204-character names that either do
// not or do end in the patterns' last letter, and names that hold all the letters the
// patterns name, but in an order none can follow. With --search FOLDER, the same names are
// also made as files under FOLDER and searched by the real engine, with and without the
// star patterns, as a user would see it.
#include "PeakMemory.h"
#include "engine/MountInfo.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/SearchFilter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The processor time of this thread: on a machine shared with others, steadier than the
// wall clock.
double cpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A fixed sequence, so that every run and every build sees the same names and patterns.
struct Random {
  uint64_t state = 12345;
  unsigned next(unsigned below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned((state >> 33) % below);
  }
};

// "*a*a*c*...*b", 253 to 255 characters; one segment in eight is "c" instead of "a",
// and a few are in capitals, so that no two patterns are alike.
std::vector<std::string> StarPatterns(size_t count, Random& random) {
  std::vector<std::string> patterns;
  for (size_t i = 0; i < count; ++i) {
    std::string pattern;
    const size_t length = 251 + random.next(3) * 2;
    while (pattern.size() < length) {
      pattern += '*';
      const char letter = random.next(8) == 0 ? 'c' : 'a';
      pattern += random.next(16) == 0 ? char(letter - 'a' + 'A') : letter;
    }
    pattern += "*b";
    patterns.push_back(pattern);
  }
  return patterns;
}

// 204 characters of a, c and x (about half of them a, too few for any of the patterns
// above to be met), ending in ".txt" or in "b".
std::vector<std::string> LongNames(size_t count, bool endInB, Random& random) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    const size_t body = endInB ? 203 : 200;
    for (size_t k = 0; k < body; ++k)
      name += "aacx"[random.next(4)];
    name += endInB ? "b" : ".txt";
    names.push_back(name);
  }
  return names;
}

// 204 characters: 60 of c, then a and x in turn, and b: enough of every letter for the
// patterns above, but in an order none of them can follow, so that each pattern must be
// followed through the whole name.
std::vector<std::string> OrderedNames(size_t count, Random& random) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string name(60, 'c');
    while (name.size() < 203)
      name += random.next(8) == 0 ? 'x' : 'a';
    name += 'b';
    names.push_back(name);
  }
  return names;
}

// Names as a camera, an office suite and a download folder leave them.
std::vector<std::string> OrdinaryNames(size_t count, Random& random) {
  const char* forms[] = {"IMG_%04u.JPG",   "Urlaub %u (Kopie).jpg", "Bericht-%u.docx",
                         "~$Brief %u.doc", "setup-%u.part",         "Notizen %u.txt~"};
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, forms[random.next(6)], random.next(10000));
    names.push_back(name);
  }
  return names;
}

const std::vector<std::string> kOrdinaryPatterns = {"*.tmp",  "Thumbs.db", "~$*",       "*.bak?",
                                                    "*~",     ".~lock.*#", "*-journal", "*.part*",
                                                    "core.*", "*Kopie*"};

// Holds every name against the filter, again and again for at least half a second when
// one pass is quick, and prints the time per name, by the wall clock and in processor time.
void Time(const char* what, const std::vector<std::string>& patterns,
          const std::vector<std::string>& names) {
  SearchFilter filter;
  filter.FilePatterns = patterns;
  const auto t0 = Clock::now();
  const FilterCheck check(filter, MountInfo::OfThisProcess());
  const double prepare = since(t0);
  size_t passes = 0, skipped = 0;
  const auto t1 = Clock::now();
  const double cpu0 = cpuSeconds();
  double seconds = 0;
  do {
    skipped = 0;
    for (const std::string& name : names)
      skipped += check.SkipsFileNamed(name);
    ++passes;
    seconds = since(t1);
  } while (seconds < 0.5);
  const double cpu = cpuSeconds() - cpu0;
  const double checks = double(passes * names.size());
  std::printf(
      "%-36s patterns %5zu names %5zu skipped %5zu per_name_us %10.3f cpu_per_name_us %10.3f "
      "pass_s %8.4f prepare_s %.4f peak_mb %ld\n",
      what, patterns.size(), names.size(), skipped, seconds * 1e6 / checks, cpu * 1e6 / checks,
      seconds / double(passes), prepare, peakMb());
}

// The names as files of six bytes under folder (files of those names are written over).
void MakeFiles(const std::string& folder, const std::vector<std::string>& names) {
  ::mkdir(folder.c_str(), 0755);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) {
    std::perror(folder.c_str());
    std::exit(2);
  }
  for (const std::string& name : names) {
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, "gleich", 6) != 6) {
      std::perror(name.c_str());
      std::exit(2);
    }
    ::close(fd);
  }
  ::close(dir);
}

void Search(const char* what, const std::string& folder, const std::vector<std::string>& patterns) {
  ResultTree tree;
  SilentDisplay display;
  TScanObject scan;
  scan.SetTree(&tree);
  scan.SetDisplay(&display);
  scan.Roots = {QString::fromStdString(folder)};
  scan.Filter.FilePatterns = patterns;
  const auto t0 = Clock::now();
  scan.Execute();
  std::printf("%-36s patterns %5zu files_found %6lld wall_s %.3f\n", what, patterns.size(),
              static_cast<long long>(scan.FilesFound), since(t0));
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 3000, patternCount = 1000;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc)
      folder = argv[++i];
    else if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc)
      count = std::strtoul(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--patterns") == 0 && i + 1 < argc)
      patternCount = std::strtoul(argv[++i], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: pattern-bench [--names N] [--patterns N] [--search FOLDER]\n");
      return 2;
    }
  }
  Random random;
  const std::vector<std::string> stars = StarPatterns(patternCount, random);
  const std::vector<std::string> longNames = LongNames(count, false, random);
  const std::vector<std::string> longNamesB = LongNames(count, true, random);
  const std::vector<std::string> ordinaryNames = OrdinaryNames(count, random);
  const std::vector<std::string> orderedNames = OrderedNames(count, random);

  Time("none, ordinary names", {}, ordinaryNames);
  Time("10 ordinary, ordinary names", kOrdinaryPatterns, ordinaryNames);
  Time("10 ordinary, long names", kOrdinaryPatterns, longNames);
  Time("stars, long names", stars, longNames);
  Time("stars, long names ending in b", stars, longNamesB);
  Time("stars, names in the wrong order", stars, orderedNames);
  // At most 1,000 patterns count: the ordinary ones first, then star patterns up to that.
  std::vector<std::string> both = kOrdinaryPatterns;
  both.insert(both.end(), stars.begin(), stars.end() - long(kOrdinaryPatterns.size()));
  Time("10 ordinary + stars, ordinary names", both, ordinaryNames);

  if (!folder.empty()) {
    MakeFiles(folder, longNamesB);
    Search("search, no patterns", folder, {});
    Search("search, stars", folder, stars);
  }
  return 0;
}
