// SPDX-License-Identifier: GPL-3.0-or-later
// The node store behind the program's tree lists: every file, size group, duplicate
// group and header of a search is a node here. Built for millions of nodes: structural
// operations are O(1) (amortised), nodes live in fixed chunks that never move.
#pragma once

#include "engine/MyStructs.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

enum class SortDirection { Ascending, Descending };

// Told about changes so that a view can follow them. Inside an update bracket only the
// bracket itself is reported: the view treats the tree as empty until it closes.
class TreeObserver {
public:
  virtual ~TreeObserver() = default;
  virtual void TreeAboutToReset() = 0;
  virtual void TreeReset() = 0;
  virtual void NodeAboutToBeInserted(PNode parent, int row) = 0;
  virtual void NodeInserted() = 0;
  virtual void NodeAboutToBeRemoved(PNode node) = 0;
  virtual void NodeRemoved() = 0;
  virtual void NodeAboutToBeMoved(PNode node, PNode target) = 0;
  virtual void NodeMoved() = 0;
  virtual void LayoutAboutToChange() = 0;
  virtual void LayoutChanged() = 0;
  virtual void ExpansionChanged() = 0;
};

// Sort state shown in a list's column header; one picture index per column
// (-1 none, 0 ascending, 1 descending).
struct HeaderState {
  int SortColumn = 1;
  SortDirection Direction = SortDirection::Ascending;
  std::vector<int> Images;
};

class ResultTree {
public:
  // columns: how many columns the list shows; column 1 starts sorted ascending.
  explicit ResultTree(int columns = 6);
  ~ResultTree();
  ResultTree(const ResultTree&) = delete;
  ResultTree& operator=(const ResultTree&) = delete;

  // Navigation in tree order: pre-order over all levels, expanded or not.
  PNode FirstNode() const { return node(Root).first; }
  PNode NextNode(PNode n) const;
  // Calls f(node) for every node in tree order; faster than NextNode over large sorted
  // sibling lists, whose order is known without following their links.
  template <class F>
  void ForEachNode(F&& f) const {
    forEachUnder(Root, f);
  }
  PNode FirstChildOf(PNode n) const { return valid(n) ? node(n).first : NoNode; }
  PNode LastChildOf(PNode n) const { return valid(n) ? node(n).last : NoNode; }
  PNode NextSiblingOf(PNode n) const { return valid(n) ? node(n).next : NoNode; }
  PNode PrevSiblingOf(PNode n) const { return valid(n) ? node(n).prev : NoNode; }
  // NoNode for a top-level node.
  PNode ParentOf(PNode n) const { return valid(n) ? node(n).parent : NoNode; }
  bool IsValid(PNode n) const { return valid(n); }

  // The node's record; nullptr for no node.
  Fi* NodeData(PNode n) { return valid(n) ? &rec(n) : nullptr; }
  // The record of a node known to exist, unchecked: for a thread that reads records
  // which this tree's own thread leaves alone meanwhile, also while the tree grows.
  Fi& Record(PNode n) { return rec(n); }
  const Fi* NodeData(PNode n) const { return valid(n) ? &rec(n) : nullptr; }

  // For NoNode: the number of top-level nodes.
  uint32_t ChildCount(PNode n) const { return (n == Root || valid(n)) ? node(n).childCount : 0; }
  NodeKind GetNodeKind(PNode n) const { return valid(n) ? node(n).kind : nkPlain; }
  void SetNodeKind(PNode n, NodeKind k) {
    if (valid(n))
      node(n).kind = k;
  }
  CheckType GetCheckType(PNode n) const { return valid(n) ? node(n).checkType : ctNone; }
  void SetCheckType(PNode n, CheckType t) {
    if (valid(n))
      node(n).checkType = t;
  }
  CheckState GetCheckState(PNode n) const {
    return valid(n) ? node(n).checkState : csUncheckedNormal;
  }
  // A node without a check box is never ticked.
  void SetCheckState(PNode n, CheckState s) {
    if (!valid(n) || (s == csCheckedNormal && node(n).checkType == ctNone))
      return;
    CheckState& state = node(n).checkState;
    const int change = (s == csCheckedNormal) - (state == csCheckedNormal);
    checked_ += change;
    checkedBytes_ += change * std::max<int64_t>(rec(n).Size, 0);
    tickChanges_ += change != 0;
    state = s;
  }
  // Grows with every tick set or taken: what was learned of the ticked rows holds while it
  // and NodesCreated stay the same (removing a ticked row takes its tick).
  uint64_t TickChanges() const { return tickChanges_; }
  // How many nodes are ticked (csCheckedNormal), and the sum of their sizes, without a walk.
  uint32_t CheckedCount() const { return checked_; }
  int64_t CheckedBytes() const { return checkedBytes_; }

  // A new last child of parent (a new last top-level node for NoNode), with an empty
  // record, kind 0 and no check box.
  PNode AppendChild(PNode parent = NoNode);
  // A new node in front of all top-level nodes.
  PNode InsertFirst();
  // Moves node with its subtree to become the last child of target; record, kind and
  // check state travel with it. Moving a node under itself or its own subtree is refused.
  void MoveUnder(PNode n, PNode target);
  // Removes node and its subtree, releasing every record.
  void RemoveNode(PNode n);
  void ClearTree();
  uint32_t TotalCount() const { return count_; }
  // How many nodes were ever created. While it stays the same, an id that is valid names
  // the node it named before: ids of removed nodes are reused only by new nodes.
  uint64_t NodesCreated() const { return created_; }

  // Sorts every sibling list, stable in both directions, with CompareNodes.
  void SortByColumn(int column, SortDirection direction);
  // The program's comparison for a column; the built-in rules when unset.
  std::function<int(PNode, PNode, int)> CompareNodes;

  // Nested suspension of view updates.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return updateCount_ > 0; }

  void ExpandAll();
  void CollapseAll();
  bool IsExpanded(PNode n) const { return valid(n) && (node(n).flags & Expanded); }
  void SetExpanded(PNode n, bool expanded);

  // Runs the init notification once, before a view first uses the node.
  void EnsureInit(PNode n);
  std::function<void(PNode)> OnInitNode;
  std::function<void(PNode)> OnFreeNode;

  HeaderState Header;

  // Row access for a view, O(1) after one O(siblings) pass per changed sibling list.
  int RowOf(PNode n);
  PNode ChildAt(PNode parent, int row);

  void SetObserver(TreeObserver* observer) { observer_ = observer; }

private:
  static constexpr PNode Root = 0;
  // 2^18 records of any size that is a multiple of 8 fill whole huge pages: no page
  // is backed half empty.
  static constexpr unsigned ChunkBits = 18;
  static constexpr uint8_t Used = 1, Initialised = 2, Expanded = 4;

  // Links and kind, which every walk reads, apart from the records, which few do:
  // a walk over millions of nodes then touches half the memory.
  struct Node {
    PNode parent = NoNode, first = NoNode, last = NoNode, prev = NoNode, next = NoNode;
    uint32_t childCount = 0;
    uint32_t row = 0;
    NodeKind kind = nkPlain;
    CheckType checkType = ctNone;
    CheckState checkState = csUncheckedNormal;
    uint8_t flags = 0;
  };
  static constexpr PNode ChunkSize = PNode(1) << ChunkBits;
  // A chunk's slots come to life when their id is first handed out, so a short list
  // touches only the pages it uses.
  struct Chunk {
    Chunk() {}
    ~Chunk() {}
    union {
      Node nodes[ChunkSize];
    };
    union {
      Fi records[ChunkSize];
    };
  };

  Node& node(PNode n) { return chunks_[n >> ChunkBits]->nodes[n & (ChunkSize - 1)]; }
  const Node& node(PNode n) const { return chunks_[n >> ChunkBits]->nodes[n & (ChunkSize - 1)]; }
  Fi& rec(PNode n) { return chunks_[n >> ChunkBits]->records[n & (ChunkSize - 1)]; }
  const Fi& rec(PNode n) const { return chunks_[n >> ChunkBits]->records[n & (ChunkSize - 1)]; }
  bool valid(PNode n) const { return n != Root && n < allocated_ && (node(n).flags & Used); }
  bool notifying() const { return observer_ && updateCount_ == 0; }

  PNode allocate();
  void release(PNode n);
  void linkLast(PNode parent, PNode n);
  void linkFirst(PNode parent, PNode n);
  void unlink(PNode n);
  void forgetRows(PNode parent);
  const std::vector<PNode>& rowTable(PNode parent);
  void sortChildren(PNode parent, int column, SortDirection direction, std::vector<PNode>& buf);
  void resetStorage();
  template <class F>
  void forEachUnder(PNode parent, F& f) const {
    auto it = rowTables_.find(parent);
    if (it != rowTables_.end()) {
      for (PNode c : it->second) {
        f(c);
        if (node(c).first != NoNode)
          forEachUnder(c, f);
      }
      return;
    }
    for (PNode c = node(parent).first; c != NoNode; c = node(c).next) {
      f(c);
      if (node(c).first != NoNode)
        forEachUnder(c, f);
    }
  }
  // Sibling lists at least this long keep their order as a row table after a sort.
  static constexpr size_t KeptRowTable = 256;

  struct ChunkDeleter {
    void operator()(Chunk* c) const;
  };
  static std::unique_ptr<Chunk, ChunkDeleter> newChunk();
  void destroyRecords();
  // A table of fixed length: a chunk's place never moves, so that another thread may
  // reach records while this one adds chunks.
  static constexpr size_t MaxChunks = size_t(1) << (32 - ChunkBits);
  std::unique_ptr<std::unique_ptr<Chunk, ChunkDeleter>[]> chunks_;
  size_t chunkCount_ = 0;
  PNode allocated_ = 0;  // ids below this have been handed out at least once
  PNode freeList_ = NoNode;
  uint32_t count_ = 0;
  uint64_t created_ = 0;
  uint32_t checked_ = 0;
  int64_t checkedBytes_ = 0;
  uint64_t tickChanges_ = 0;
  int updateCount_ = 0;
  std::unordered_map<PNode, std::vector<PNode>> rowTables_;
  TreeObserver* observer_ = nullptr;
};
