// The search engine: holds the roots of the next search, runs it phase by phase on the
// result tree and answers queries over the tree.
#pragma once

#include "engine/MyStructs.h"
#include "engine/ResultTree.h"

#include <QStringList>
#include <cstdint>

class ProgressDisplay;

class TScanObject {
public:
  TScanObject();
  ~TScanObject();

  // Assigned once by the main window; assigning none is ignored.
  void SetTree(ResultTree* tree) {
    if (tree)
      Tree = tree;
  }
  void SetDisplay(ProgressDisplay* display) { Display = display; }

  // Fills Nodes (replacing its contents) with every node of Kind, in tree order.
  void CollectNodes(PNodeArray& Nodes, NodeKind Kind) const;
  int64_t CountNodes(NodeKind Kind) const;
  int64_t SumSizes(NodeKind Kind) const;
  // Sorts the tree by a column and shows the sort in the column header.
  void SortBy(int Column, SortDirection Direction);

  ResultTree* Tree = nullptr;
  ProgressDisplay* Display = nullptr;
  QStringList Roots;
  bool Stopped = true;
  int64_t ElapsedSeconds = 0;
  // Milliseconds of a steady clock, which never wraps.
  int64_t NextTick = 0;
  int64_t StartTick = 0;
  int64_t CandidateCount = 0;
  int64_t FilesFound = 0;
  int64_t ComparedCount = 0;
  bool Paused = false;
  int64_t PauseTicks = 0;
  int64_t PauseStart = 0;
  QString FileOne;
  QString FileTwo;
};
