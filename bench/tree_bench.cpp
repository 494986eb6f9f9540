// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a flat tree of many file nodes with names and folders, sorts it by size and
// removes every node; prints the time of each step and the peak memory. A sort by name,
// as a header click does it, is timed on the side (not part of the total).
#include "engine/MyScanObject.h"
#include "engine/NodeCompare.h"

#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 2000000;
  ResultTree tree;
  TScanObject scan;
  scan.SetTree(&tree);

  const auto t0 = std::chrono::steady_clock::now();
  auto t = t0;
  tree.BeginUpdate();
  SharedFolder dir;
  uint64_t seed = 12345;
  for (long i = 0; i < count; ++i) {
    if (i % 50 == 0)  // a new folder every fifty files, shared by its files
      dir = SharedFolder("/home/user/Pictures/2024/holiday-" + std::to_string(i / 50) + "/");
    const PNode n = tree.AppendChild();
    Fi* fi = tree.NodeData(n);
    fi->Name = SharedBytes("IMG_" + std::to_string(i) + ".jpg");
    fi->Dir = dir;
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    fi->Size = int64_t(seed >> 40);
    fi->Created = fi->Modified = 45000.5;
  }
  const double build = since(t);
  t = std::chrono::steady_clock::now();
  scan.SortBy(colSize, SortDirection::Ascending);
  const double sort = since(t);
  t = std::chrono::steady_clock::now();
  tree.SortByColumn(colName, SortDirection::Descending);
  const double sortName = since(t);
  tree.SortByColumn(colSize, SortDirection::Ascending);
  t = std::chrono::steady_clock::now();
  PNodeArray nodes;
  scan.CollectNodes(nodes, nkPlain);
  const double collect = since(t);
  t = std::chrono::steady_clock::now();
  for (PNode n : nodes)
    tree.RemoveNode(n);
  tree.EndUpdate();
  const double remove = since(t);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "nodes %ld\nbuild_seconds %.3f\nsort_seconds %.3f\nsort_by_name_seconds %.3f\n"
      "collect_seconds %.3f\nremove_seconds %.3f\ntotal_seconds %.3f\n"
      "peak_rss_mb %.1f\n",
      count, build, sort, sortName, collect, remove, since(t0) - sortName,
      usage.ru_maxrss / 1024.0);
  return tree.TotalCount() == 0 ? 0 : 1;
}
