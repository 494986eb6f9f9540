// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real search engine without windows on the given folders and prints what it
// found, the bytes it read and the wall time (and of it the walk's); with --list, every
// group's paths, with --smaller-than, files below that size left out as the filter leaves
// them out, with --syscalls, the system calls the search made, by kind; with --store FILE,
// the search takes over what that store proved and keeps there what it learns; with
// --walk-helpers N, N threads walk beside the search's thread (1 by default).
#include "SyscallCount.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "platform/SearchStore.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;

// Notes when the walk ends: the engine says so in its status line.
class PhaseDisplay : public SilentDisplay {
public:
  void ShowStatus(const QString& text) override {
    if (text.endsWith(QStringLiteral("Dateien gefunden...")))
      walked = Clock::now();
  }
  Clock::time_point walked;
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool list = false, syscalls = false;
  std::unique_ptr<SearchStore> store;
  ResultTree tree;
  PhaseDisplay display;
  TScanObject scan;
  scan.SetTree(&tree);
  scan.SetDisplay(&display);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else if (std::strcmp(argv[i], "--syscalls") == 0)
      syscalls = true;
    else if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc)
      store = std::make_unique<SearchStore>(argv[++i]);
    else if (std::strcmp(argv[i], "--folders") == 0)
      scan.GroupFolders = true;
    else if (std::strcmp(argv[i], "--walk-helpers") == 0 && i + 1 < argc)
      scan.WalkHelpers = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--smaller-than") == 0 && i + 1 < argc)
      scan.Filter.SmallerThan = std::atoll(argv[++i]);
    else
      scan.Roots.push_back(QFile::decodeName(argv[i]));
  }
  if (scan.Roots.isEmpty()) {
    std::fprintf(stderr,
                 "usage: tavinor-bench [--list] [--syscalls] [--store FILE] [--smaller-than BYTES] "
                 "[--folders] [--walk-helpers N] FOLDER...\n");
    return 2;
  }
  // Opening the counters takes seconds: only when asked.
  std::unique_ptr<SyscallCount> counter;
  if (syscalls)
    counter = std::make_unique<SyscallCount>();
  if (syscalls && !counter->Available()) {
    std::fprintf(stderr, "tavinor-bench: cannot count system calls (needs root and tracefs)\n");
    return 1;
  }
  scan.Memory = store.get();
  const auto t0 = Clock::now();
  if (syscalls)
    counter->Start();
  scan.Execute();
  if (syscalls)
    counter->Stop();
  const auto shown = Clock::now();
  const double wall = std::chrono::duration<double>(shown - t0).count();
  // What the search learned is written while the list is shown: timed on its own.
  scan.FinishSaving();
  const double saving = std::chrono::duration<double>(Clock::now() - shown).count();
  const double walk = std::chrono::duration<double>(display.walked - t0).count();

  int64_t groups = 0, duplicates = 0, denied = 0, folderGroups = 0;
  for (PNode n = tree.FirstNode(); n != NoNode; n = tree.NextNode(n)) {
    switch (tree.GetNodeKind(n)) {
    case nkGroup:
      ++groups;
      if (list)
        std::printf("group %lld\n", static_cast<long long>(tree.NodeData(n)->Size));
      break;
    case nkDuplicate:
      ++duplicates;
      if (list)
        std::printf("  %s\n", tree.NodeData(n)->Path().c_str());
      break;
    case nkDenied:
      ++denied;
      break;
    case nkFolderGroup:
      ++folderGroups;
      if (list)
        std::printf("folders %lld\n", static_cast<long long>(tree.NodeData(n)->Size));
      break;
    case nkFolderCopy:
      if (list)
        std::printf("  %s/\n", tree.NodeData(n)->Path().c_str());
      break;
    default:
      break;
    }
  }
  std::printf(
      "files_found %lld\ncandidates %lld\nduplicate_groups %lld\nduplicate_files %lld\n"
      "denied_files %lld\nbytes_read %llu\nwall_seconds %.3f\nwalk_seconds %.3f\n"
      "store_write_seconds %.3f\nfolder_groups %lld\nwalk_handovers %llu\n",
      static_cast<long long>(scan.FilesFound), static_cast<long long>(scan.CandidateCount),
      static_cast<long long>(groups), static_cast<long long>(duplicates),
      static_cast<long long>(denied), static_cast<unsigned long long>(scan.BytesRead), wall, walk,
      saving, static_cast<long long>(folderGroups),
      static_cast<unsigned long long>(scan.WalkHandOvers));
  if (syscalls) {
    uint64_t total = 0;
    for (const auto& [name, count] : counter->Counts())
      total += count;
    std::printf("syscalls %llu\nsyscalls_per_candidate %.2f\n",
                static_cast<unsigned long long>(total),
                scan.CandidateCount > 0 ? double(total) / double(scan.CandidateCount) : 0.0);
    for (const auto& [name, count] : counter->Counts())
      std::printf("  %-16s %llu\n", name.c_str(), static_cast<unsigned long long>(count));
  }
  return 0;
}
