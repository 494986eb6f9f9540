// Runs the real search engine without windows on the given folders and prints what it
// found, the bytes it read and the wall time; with --list, every group's paths, with
// --smaller-than, files below that size left out as the filter leaves them out.
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool list = false;
  ResultTree tree;
  SilentDisplay display;
  TScanObject scan;
  scan.SetTree(&tree);
  scan.SetDisplay(&display);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else if (std::strcmp(argv[i], "--smaller-than") == 0 && i + 1 < argc)
      scan.Filter.SmallerThan = std::atoll(argv[++i]);
    else
      scan.Roots.push_back(QFile::decodeName(argv[i]));
  }
  if (scan.Roots.isEmpty()) {
    std::fprintf(stderr, "usage: tavinor-bench [--list] [--smaller-than BYTES] FOLDER...\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  scan.Execute();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  int64_t groups = 0, duplicates = 0, denied = 0;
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
    default:
      break;
    }
  }
  std::printf(
      "files_found %lld\ncandidates %lld\nduplicate_groups %lld\nduplicate_files %lld\n"
      "denied_files %lld\nbytes_read %llu\nwall_seconds %.3f\n",
      static_cast<long long>(scan.FilesFound), static_cast<long long>(scan.CandidateCount),
      static_cast<long long>(groups), static_cast<long long>(duplicates),
      static_cast<long long>(denied), static_cast<unsigned long long>(scan.BytesRead), wall);
  return 0;
}
