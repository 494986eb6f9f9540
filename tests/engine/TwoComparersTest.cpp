// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison on two threads: a pause holds both comparers, a stop ends both at once,
// and every thread of a search runs at the priority of the thread that started it.
#include "SearchFixture.h"
#include "engine/GroupComparer.h"
#include "engine/PieceReads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Reads through pread, a millisecond a piece as from a slow disk, so that a comparer that
// failed to pause or stop would visibly read on; counts the pieces read by threads other
// than the search's own.
std::atomic<int64_t> helperReads{0};
std::atomic<int64_t> allReads{0};
thread_local bool onSearchThread = false;

ssize_t CountingRead(int fd, void* buffer, size_t length, off_t offset) {
  ++allReads;
  if (!onSearchThread)
    ++helperReads;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return ::pread(fd, buffer, length, offset);
}

struct CountReads {
  CountReads() {
    helperReads = allReads = 0;
    onSearchThread = true;
    PieceReads::SetReadFunction(CountingRead);
  }
  ~CountReads() { PieceReads::SetReadFunction(nullptr); }
};

// Pairs of identical files, every pair of its own size, each read in many small pieces:
// plenty of groups for both comparers and many points at which to pause or stop.
constexpr int Pairs = 40;
void PutPairs(Search& s) {
  s.engine.MaxPiece = s.engine.FirstPiece = 4096;
  s.engine.HelperFrom = 2;
  char name[16];
  for (int i = 0; i < Pairs; ++i) {
    for (const char* side : {"a", "b"}) {
      std::snprintf(name, sizeof name, "%s%02d", side, i);
      s.Put({name, 16 * 4096 + i, unsigned(i + 1)});
    }
  }
}

// Every group is a whole pair.
void ExpectWholePairs(const GroupList& groups) {
  for (const Names& g : groups) {
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].substr(1), g[1].substr(1));
    EXPECT_NE(g[0], g[1]);
  }
}

TEST(TwoComparers, APauseHoldsTheSecondComparerUntilResumed) {
  HangGuard guard;
  Search s;
  PutPairs(s);
  CountReads counting;
  TScanObject& e = s.engine;
  int pausedRounds = 0;
  int64_t readsEarly = -1, readsLate = -1;
  s.display.onEvents = [&] {
    if (pausedRounds == 0 && !e.Paused && helperReads > 20) {
      e.Paused = true;  // the progress window's Pause, once the helper is at work
    } else if (e.Paused) {
      ++pausedRounds;  // each round waits 30 ms
      if (pausedRounds == 5)
        readsEarly = allReads;
      if (pausedRounds == 20) {
        readsLate = allReads;
        e.Paused = false;
      }
    }
  };
  s.Run();
  ASSERT_EQ(pausedRounds, 20) << "the search was paused while the helper read";
  EXPECT_EQ(readsLate, readsEarly) << "nothing is read while paused";
  EXPECT_GT(helperReads, 20);
  EXPECT_EQ(s.Groups().size(), size_t(Pairs));
  ExpectWholePairs(s.Groups());
  EXPECT_EQ(e.ComparedCount, 2 * Pairs);
  s.ExpectFinalShape();
}

TEST(TwoComparers, AStopEndsBothComparersAtOnceAndKeepsWholeGroupsOnly) {
  HangGuard guard;
  Search s;
  PutPairs(s);
  CountReads counting;
  int64_t readsAtStop = -1;
  s.display.onEvents = [&] {
    if (!s.engine.Stopped && helperReads > 20) {
      readsAtStop = allReads;
      s.engine.Stopped = true;
    }
  };
  s.Run();
  ASSERT_GE(readsAtStop, 0) << "stopped while the helper read";
  // The helper may finish the pair of pieces it is reading, and reads nothing after it.
  EXPECT_LE(allReads - readsAtStop, 2);
  EXPECT_LT(s.Groups().size(), size_t(Pairs));
  ExpectWholePairs(s.Groups());
  EXPECT_LE(s.engine.ComparedCount, 2 * Pairs);
  s.ExpectFinalShape();
}

TEST(TwoComparers, TheOpenFilesOfTheComparisonFitTheProcessLimit) {
  // A file that cannot be opened for want of descriptors would count as unreadable.
  for (uint64_t limit : {64, 100, 200, 256, 1024, 4096, 20000, 1048576}) {
    for (bool wanted : {false, true}) {
      SCOPED_TRACE(std::to_string(limit) + (wanted ? " two wanted" : " one wanted"));
      const FileBudget b = ShareOpenFiles(limit, wanted, 4096);
      const size_t comparers = b.two ? 2 : 1;
      // Each comparer's files, folders and files left to close, the files opened ahead and
      // the folders of the read-ahead, and a few for the rest of the program.
      EXPECT_LE(comparers * (b.each + b.folders + b.closing) + b.ahead + 4 + 16, limit);
      EXPECT_GE(b.folders, OpenFiles::FolderKeep);
      EXPECT_GE(b.each, 16u);
      EXPECT_LE(b.each, 4096u);
      if (limit >= 1024) {
        EXPECT_EQ(b.two, wanted);
      }
      if (!wanted) {
        EXPECT_FALSE(b.two);
      }
    }
  }
}

// The nice value of a thread of this process, from /proc; false when it has ended.
bool NiceOf(const std::string& tid, int& nice) {
  std::ifstream stat("/proc/self/task/" + tid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  if (name == std::string::npos)
    return false;
  // After the name in parentheses: state is field 3, nice field 19.
  std::istringstream rest(text.substr(name + 1));
  std::string field;
  for (int i = 3; i <= 19 && rest >> field; ++i) {
  }
  nice = std::stoi(field);
  return true;
}

std::set<std::string> Threads() {
  std::set<std::string> tids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    tids.insert(entry.path().filename().string());
  return tids;
}

TEST(TwoComparers, EveryThreadOfASearchRunsAtThePriorityOfTheSearch) {
  HangGuard guard;
  // Slow reads keep every thread alive over many refreshes, however busy the machine.
  CountReads reads;
  Search s;
  PutPairs(s);
  const std::set<std::string> before = Threads();
  std::map<std::string, int> nice;
  s.display.onEvents = [&] {
    for (const std::string& tid : Threads())
      if (int value = 0; !before.count(tid) && NiceOf(tid, value))
        nice[tid] = value;
  };
  // The search runs on a thread of its own, lowered as the program lowers its threads.
  std::thread search([&] {
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 7);
    s.Run();
  });
  search.join();
  // The search's thread, the second comparer, the read-ahead and the piece readers.
  EXPECT_GE(nice.size(), 4u);
  for (const auto& [tid, value] : nice)
    EXPECT_EQ(value, 7) << "thread " << tid;
  EXPECT_EQ(s.Groups().size(), size_t(Pairs));
}

}  // namespace
