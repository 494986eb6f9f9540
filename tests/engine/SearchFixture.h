// SPDX-License-Identifier: GPL-3.0-or-later
// The engine tests' fixture: a search on real folders in a temporary tree, a display
// that records what the engine shows and lets a test act between two pieces, and files
// with chosen contents.
#pragma once

#include "../support/TempTree.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "engine/ResultTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Names = std::vector<std::string>;
using GroupList = std::vector<Names>;

constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;

// Records what the engine shows, and lets a test act where the user would: in
// ProcessEvents (Pause, Stop) and at the elapsed-time refresh.
class RecordingDisplay : public SilentDisplay {
public:
  void ShowProgressWindow() override { ++windowsShown; }
  void ShowProgress(int percent) override {
    progress.push_back(percent);
    SilentDisplay::ShowProgress(percent);
  }
  void ShowElapsed(int64_t seconds) override {
    if (onElapsed)
      onElapsed(seconds);
  }
  void ShowPair(const QString& one, const QString&) override { fileOne = one; }
  void SetApplicationTitle(const QString& title) override { titles.push_back(title); }
  void ProcessEvents() override {
    ++events;
    if (onEvents)
      onEvents();
  }

  int windowsShown = 0;
  int events = 0;
  std::vector<int> progress;
  QStringList titles;
  QString fileOne;
  std::function<void()> onEvents;
  std::function<void(int64_t)> onElapsed;
};

// A file to create: a pseudo-random pattern (seed > 0) or a sparse file of zeros
// (seed 0), with some bytes XORed with a mask.
struct TestFile {
  using Xors = std::vector<std::pair<int64_t, uint8_t>>;
  TestFile(std::string name, int64_t size, unsigned seed = 1, Xors xors = {})
      : name(std::move(name)), size(size), seed(seed), xors(std::move(xors)) {}
  std::string name;
  int64_t size;
  unsigned seed;
  Xors xors;
};

inline std::string Pattern(int64_t size, unsigned seed) {
  // No short period: a read from the wrong block must not happen to match.
  std::string s(size_t(size), '\0');
  uint64_t x = 0x9E3779B97F4A7C15ULL * seed;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = char(x >> 24);
  }
  return s;
}

inline void WriteTestFile(const std::string& path, const TestFile& f) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  if (f.seed == 0) {
    ASSERT_EQ(::ftruncate(fd, off_t(f.size)), 0);
    for (auto [pos, mask] : f.xors)
      ASSERT_EQ(::pwrite(fd, &mask, 1, off_t(pos)), 1);
  } else {
    std::string data = Pattern(f.size, f.seed);
    for (auto [pos, mask] : f.xors)
      data[size_t(pos)] = char(data[size_t(pos)] ^ mask);
    ASSERT_EQ(::write(fd, data.data(), data.size()), ssize_t(data.size()));
  }
  ::close(fd);
}

// Ends the process if an operation hangs (a FIFO opened for reading blocks forever),
// so that the fault shows as a failure instead of a test run that never ends.
struct HangGuard {
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
};

// One engine with its tree, a recording display and a clock that moves 100 ms per
// reading, so that every Tick refreshes and handles events.
class Search {
public:
  Search() {
    engine.SetTree(&tree);
    engine.SetDisplay(&display);
    engine.Clock = [this] { return clock += clockStep; };
  }
  ~Search() {
    // QTemporaryDir cannot remove names that are not UTF-8; this can.
    std::error_code ignored;
    std::filesystem::remove_all(tmp.Root(), ignored);
  }

  // A file in a root folder of its own: roots are walked in list order, so the walk
  // order of such files is their creation order, whatever the file system's.
  std::string Put(const TestFile& f) {
    const std::string path = NewRoot() + f.name;
    WriteTestFile(path, f);
    return path;
  }
  std::string Put(const std::string& name, std::string_view contents) {
    const std::string path = NewRoot() + name;
    return tmp.File(path.substr(tmp.Root().size()), contents);
  }
  QString RootOf(size_t i) const { return roots_[qsizetype(i)]; }

  void Run() { Run(roots_); }
  void Run(const QStringList& roots) {
    engine.Roots = roots;
    engine.Execute();
    EXPECT_TRUE(engine.Stopped);
    EXPECT_TRUE(engine.Roots.isEmpty());
    ASSERT_FALSE(display.titles.isEmpty());
    EXPECT_EQ(display.titles.back(), "Tavinor");
  }
  // The phases up to the comparison, called one by one so that a test can act between.
  void WalkOwnRoots() {
    engine.Stopped = false;  // as Execute does: a resting engine counts as stopped
    for (const QString& r : roots_)
      engine.ScanRoot(r);
  }
  void FinishPhases() {
    engine.CompareGroups();
    engine.GroupDeniedFiles();
    engine.RemoveSizeGroups();
  }

  // Duplicate groups from the top, as their members' names.
  GroupList Groups() const {
    GroupList out;
    for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g))
      if (tree.GetNodeKind(g) == nkGroup)
        out.push_back(ChildNames(g));
    return out;
  }
  Names Denied() const {
    for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g))
      if (tree.GetNodeKind(g) == nkDeniedGroup)
        return ChildNames(g);
    return {};
  }
  Names ChildNames(PNode parent) const {
    Names out;
    for (PNode n = parent == NoNode ? tree.FirstNode() : tree.FirstChildOf(parent); n != NoNode;
         n = tree.NextSiblingOf(n))
      out.emplace_back(tree.NodeData(n)->Name.view());
    return out;
  }
  // The full paths of the walk's nodes, sorted (the walk order is the file system's).
  Names Listed() const {
    Names out;
    for (PNode n = tree.FirstNode(); n != NoNode; n = tree.NextSiblingOf(n))
      out.push_back(tree.NodeData(n)->Path());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The shape every finished search leaves, whatever was found.
  void ExpectFinalShape() const {
    EXPECT_EQ(engine.CountNodes(nkPlain), 0);
    EXPECT_EQ(engine.CountNodes(nkCandidate), 0);
    EXPECT_EQ(engine.CountNodes(nkConsumed), 0);
    // Folder groups first, from the largest down, each of two folders or more.
    PNode first = tree.FirstNode();
    for (int64_t previous = INT64_MAX;
         first != NoNode && tree.GetNodeKind(first) == nkFolderGroup;
         first = tree.NextSiblingOf(first)) {
      EXPECT_LE(tree.NodeData(first)->Size, previous);
      previous = tree.NodeData(first)->Size;
      EXPECT_GE(tree.ChildCount(first), 2u);
      for (PNode m = tree.FirstChildOf(first); m != NoNode; m = tree.NextSiblingOf(m))
        EXPECT_EQ(tree.GetNodeKind(m), nkFolderCopy);
    }
    int64_t previousSize = INT64_MAX;
    for (PNode g = first; g != NoNode; g = tree.NextSiblingOf(g)) {
      const Fi* header = tree.NodeData(g);
      if (tree.GetNodeKind(g) == nkDeniedGroup) {
        EXPECT_EQ(g, first) << "the denied header sits above all file groups";
        EXPECT_EQ(header->Size, -1);
        EXPECT_EQ(header->Name.view(), "Zugriff verweigert.");
        for (PNode m = tree.FirstChildOf(g); m != NoNode; m = tree.NextSiblingOf(m)) {
          EXPECT_EQ(tree.GetNodeKind(m), nkDenied);
          EXPECT_EQ(tree.GetCheckType(m), ctNone);
        }
        continue;
      }
      ASSERT_EQ(tree.GetNodeKind(g), nkGroup);
      EXPECT_LE(header->Size, previousSize) << "groups go from the largest size down";
      previousSize = header->Size;
      EXPECT_TRUE(header->Name.empty());
      EXPECT_GE(tree.ChildCount(g), 2u);
      for (PNode m = tree.FirstChildOf(g); m != NoNode; m = tree.NextSiblingOf(m)) {
        EXPECT_EQ(tree.GetNodeKind(m), nkDuplicate);
        EXPECT_EQ(tree.GetCheckType(m), ctCheckBox);
        EXPECT_EQ(tree.GetCheckState(m), csUncheckedNormal);
        EXPECT_EQ(tree.NodeData(m)->Size, header->Size);
        EXPECT_EQ(tree.FirstChildOf(m), NoNode);
      }
    }
  }

  TempTree tmp;
  ResultTree tree;
  TScanObject engine;
  RecordingDisplay display;
  int64_t clock = 1'000'000;
  int64_t clockStep = 100;

private:
  std::string NewRoot() {
    char dir[16];
    std::snprintf(dir, sizeof dir, "r%03d", int(roots_.size()));
    roots_ << QString::fromStdString(tmp.Dir(dir));
    return roots_.back().toStdString();
  }
  QStringList roots_;
};
