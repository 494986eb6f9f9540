// SPDX-License-Identifier: GPL-3.0-or-later
// The node store: linked siblings for O(1) structure changes, row tables built on
// demand for views, chunked storage so that millions of nodes never move in memory.
#include "engine/ResultTree.h"

#include "engine/NodeCompare.h"

#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

// The table of chunk pointers is allocated at full size once, so chunks never move. Each column
// gets an image of -1; column 1 gets 0 when there are at least two columns; a negative count gives
// none.
ResultTree::ResultTree(int columns)
    : chunks_(std::make_unique<std::unique_ptr<Chunk, ChunkDeleter>[]>(MaxChunks)) {
  Header.Images.assign(size_t(std::max(columns, 0)), -1);
  if (columns > 1)
    Header.Images[1] = 0;
  resetStorage();
}

ResultTree::~ResultTree() { destroyRecords(); }

namespace {
constexpr size_t HugePage = size_t(2) << 20;
}

// Chunks sit on huge pages where the system allows it: walks in sorted order jump
// across all of them, and the page-table misses would otherwise cost more than the walk.
std::unique_ptr<ResultTree::Chunk, ResultTree::ChunkDeleter> ResultTree::newChunk() {
  // The size is rounded up to whole huge pages, as aligned_alloc needs a multiple of the
  // alignment: a chunk of 3 MiB takes 4 MiB.
  const size_t bytes = (sizeof(Chunk) + HugePage - 1) / HugePage * HugePage;
  void* mem = std::aligned_alloc(HugePage, bytes);
  if (!mem)
    throw std::bad_alloc();
  // madvise is only advice: its result is ignored and the chunk works either way.
  madvise(mem, bytes, MADV_HUGEPAGE);
  return std::unique_ptr<Chunk, ChunkDeleter>(new (mem) Chunk());
}

void ResultTree::ChunkDeleter::operator()(Chunk* c) const {
  c->~Chunk();
  std::free(c);
}

// Every id below allocated_ holds a constructed record, including released ones, which keep an
// empty Fi; so all of them are destroyed.
void ResultTree::destroyRecords() {
  for (PNode n = 0; n < allocated_; ++n)
    std::destroy_at(&rec(n));
  allocated_ = 0;
}

void ResultTree::resetStorage() {
  destroyRecords();
  for (size_t i = 0; i < chunkCount_; ++i)
    chunks_[i].reset();
  // Exactly one chunk is kept, holding the root at id 0 with a fresh node and record.
  chunks_[0] = newChunk();
  chunkCount_ = 1;
  node(Root) = Node();
  std::construct_at(&rec(Root));
  allocated_ = 1;  // id 0 is the invisible root
  freeList_ = NoNode;
  count_ = 0;
  checked_ = 0;
  checkedBytes_ = 0;
  ++tickChanges_;
  rowTables_.clear();
}

// Released ids are reused first, last freed first out, through next. Otherwise the next fresh id
// is taken, and a chunk is added when n >> ChunkBits reaches a chunk not yet made.
PNode ResultTree::allocate() {
  PNode n;
  if (freeList_ != NoNode) {
    n = freeList_;
    freeList_ = node(n).next;
  } else {
    n = allocated_;
    if ((n >> ChunkBits) >= chunkCount_)
      chunks_[chunkCount_++] = newChunk();
    // Only fresh ids need construction; a reused id already holds an empty Fi from release.
    std::construct_at(&rec(n));
    ++allocated_;
  }
  Node& x = node(n);
  x = Node();
  x.flags = Used;
  ++count_;
  ++created_;
  return n;
}

void ResultTree::release(PNode n) {
  // OnFreeNode runs first, while the record is still intact.
  if (OnFreeNode)
    OnFreeNode(n);
  if (!rowTables_.empty())
    rowTables_.erase(n);
  Node& x = node(n);
  if (x.checkState == csCheckedNormal) {
    --checked_;
    ++tickChanges_;
    // A negative size counts as 0, so checkedBytes_ never subtracts a negative amount.
    checkedBytes_ -= std::max<int64_t>(rec(n).Size, 0);
  }
  rec(n) = Fi();
  x.checkState = csUncheckedNormal;
  x.flags = 0;
  x.first = x.last = x.prev = NoNode;
  x.childCount = 0;
  // A free node reuses next as its link in the free list, and flags 0 marks it unused for
  // SortByColumn.
  x.next = freeList_;
  freeList_ = n;
  --count_;
}

void ResultTree::forgetRows(PNode parent) {
  if (!rowTables_.empty())
    rowTables_.erase(parent);
}

void ResultTree::linkLast(PNode parent, PNode n) {
  Node& p = node(parent);
  Node& x = node(n);
  x.parent = parent;
  x.next = NoNode;
  x.prev = p.last;
  if (p.last != NoNode)
    node(p.last).next = n;
  else
    p.first = n;
  p.last = n;
  ++p.childCount;
  forgetRows(parent);
}

void ResultTree::linkFirst(PNode parent, PNode n) {
  Node& p = node(parent);
  Node& x = node(n);
  x.parent = parent;
  x.prev = NoNode;
  x.next = p.first;
  if (p.first != NoNode)
    node(p.first).prev = n;
  else
    p.last = n;
  p.first = n;
  ++p.childCount;
  forgetRows(parent);
}

// The parent link is kept; the caller either links the node again or releases it.
void ResultTree::unlink(PNode n) {
  Node& x = node(n);
  Node& p = node(x.parent);
  if (x.prev != NoNode)
    node(x.prev).next = x.next;
  else
    p.first = x.next;
  if (x.next != NoNode)
    node(x.next).prev = x.prev;
  else
    p.last = x.prev;
  --p.childCount;
  forgetRows(x.parent);
  x.prev = x.next = NoNode;
}

// Pre-order walk: first child, else next sibling, else up to an ancestor that has one. With root
// children A(B,C) and D, the order is A, B, C, D, then NoNode.
PNode ResultTree::NextNode(PNode n) const {
  if (!valid(n))
    return NoNode;
  const Node* x = &node(n);
  if (x->first != NoNode)
    return x->first;
  while (true) {
    if (x->next != NoNode)
      return x->next;
    if (x->parent == Root)
      return NoNode;
    x = &node(x->parent);
  }
}

PNode ResultTree::AppendChild(PNode parent) {
  if (parent != Root && !valid(parent))
    return NoNode;
  if (notifying())
    observer_->NodeAboutToBeInserted(parent, int(node(parent).childCount));
  const PNode n = allocate();
  linkLast(parent, n);
  if (notifying())
    observer_->NodeInserted();
  return n;
}

PNode ResultTree::InsertFirst() {
  if (notifying())
    observer_->NodeAboutToBeInserted(Root, 0);
  const PNode n = allocate();
  linkFirst(Root, n);
  if (notifying())
    observer_->NodeInserted();
  return n;
}

void ResultTree::MoveUnder(PNode n, PNode target) {
  if (!valid(n) || (target != Root && !valid(target)))
    return;
  // Moving a node under itself or its own descendant would cut the subtree off the root, so the
  // move is refused.
  for (PNode a = target; a != Root; a = node(a).parent)
    if (a == n)
      return;
  if (notifying())
    observer_->NodeAboutToBeMoved(n, target);
  unlink(n);
  linkLast(target, n);
  if (notifying())
    observer_->NodeMoved();
}

void ResultTree::RemoveNode(PNode n) {
  if (!valid(n))
    return;
  if (notifying())
    observer_->NodeAboutToBeRemoved(n);
  // The node is unlinked first so that no parent points into the subtree while it is released.
  unlink(n);
  if (node(n).first == NoNode) {
    release(n);
    if (notifying())
      observer_->NodeRemoved();
    return;
  }
  std::vector<PNode> pending{n};
  while (!pending.empty()) {
    const PNode c = pending.back();
    pending.pop_back();
    // Children are collected before release(c), which clears c's links; the explicit stack avoids
    // recursion on deep trees.
    for (PNode ch = node(c).first; ch != NoNode; ch = node(ch).next)
      pending.push_back(ch);
    release(c);
  }
  if (notifying())
    observer_->NodeRemoved();
}

void ResultTree::ClearTree() {
  const bool tell = notifying();
  if (tell)
    observer_->TreeAboutToReset();
  // resetStorage does not call OnFreeNode, so every node in the tree is reported here, in tree
  // order, before the storage goes.
  if (OnFreeNode)
    for (PNode n = FirstNode(); n != NoNode; n = NextNode(n))
      OnFreeNode(n);
  resetStorage();
  if (tell)
    observer_->TreeReset();
}

void ResultTree::sortChildren(PNode parent, int column, SortDirection direction,
                              std::vector<PNode>& buf) {
  // buf is reused for every parent so that each sort does not allocate again.
  buf.clear();
  for (PNode c = node(parent).first; c != NoNode; c = node(c).next)
    buf.push_back(c);
  const bool descending = direction == SortDirection::Descending;
  if (CompareNodes) {
    std::stable_sort(buf.begin(), buf.end(), [&](PNode a, PNode b) {
      // A set CompareNodes overrides every column rule; descending swaps the arguments, so equal
      // nodes keep their order.
      return descending ? CompareNodes(b, a, column) < 0 : CompareNodes(a, b, column) < 0;
    });
  } else if (column == colSize) {
    // Sorting by size is the engine's hot path: sort compact keys, not scattered nodes.
    // The position breaks ties, which keeps the sort stable without a second buffer as
    // large as the keys.
    struct Key {
      int64_t size;
      uint32_t position;
      PNode node;
    };
    std::vector<Key> keys;
    keys.reserve(buf.size());
    for (size_t i = 0; i < buf.size(); ++i)
      keys.push_back({rec(buf[i]).Size, uint32_t(i), buf[i]});
    std::sort(keys.begin(), keys.end(), [descending](const Key& a, const Key& b) {
      if (a.size != b.size)
        return descending ? b.size < a.size : a.size < b.size;
      // The original position breaks ties, so the unstable std::sort still keeps equal sizes in
      // order, and descending reverses only the sizes.
      return a.position < b.position;
    });
    for (size_t i = 0; i < keys.size(); ++i)
      buf[i] = keys[i].node;
  } else if (column == colName || column == colType || column == colDir) {
    // Text columns: the first sixteen folded bytes of each text as integer keys decide
    // almost every comparison without touching the scattered records.
    struct Key {
      uint64_t hi, lo;
      PNode node;
      uint16_t length;
    };
    auto text = [&](PNode n) {
      const Fi& f = rec(n);
      return column == colName   ? f.Name.view()
             : column == colType ? TypeText(f, node(n).kind)
                                 : f.Dir.view();
    };
    std::vector<Key> keys;
    keys.reserve(buf.size());
    for (PNode c : buf) {
      const std::string_view t = text(c);
      unsigned char bytes[16] = {};
      for (size_t i = 0; i < 16 && i < t.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(t[i]);
        // Only ASCII a–z are folded to upper case; other bytes stay as they are.
        bytes[i] = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
      }
      uint64_t hi = 0, lo = 0;
      for (int i = 0; i < 8; ++i) {
        // Bytes are packed highest first, so comparing the integers compares the bytes: "ab" gives
        // hi = 0x4142000000000000.
        hi = (hi << 8) | bytes[i];
        lo = (lo << 8) | bytes[i + 8];
      }
      keys.push_back({hi, lo, c, uint16_t(std::min<size_t>(t.size(), 0xFFFF))});
    }
    auto less = [&](const Key& a, const Key& b) {
      if (a.hi != b.hi)
        return a.hi < b.hi;
      if (a.lo != b.lo)
        return a.lo < b.lo;
      // A text of 16 bytes or fewer lies wholly in its key, so equal keys leave only the length to
      // decide; longer texts are compared in full.
      if (a.length <= 16 && b.length <= 16)
        return a.length < b.length;
      return CompareText(text(a.node), text(b.node)) < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
      return descending ? less(b, a) : less(a, b);
    });
    for (size_t i = 0; i < keys.size(); ++i)
      buf[i] = keys[i].node;
  } else {
    std::stable_sort(buf.begin(), buf.end(), [&](PNode a, PNode b) {
      return descending ? CompareColumns(rec(b), rec(a), column) < 0
                        : CompareColumns(rec(a), rec(b), column) < 0;
    });
  }
  // Folder groups stay above the file groups in every order.
  if (parent == Root && std::any_of(buf.begin(), buf.end(),
                                    [&](PNode c) { return node(c).kind == nkFolderGroup; }))
    std::stable_partition(buf.begin(), buf.end(),
                          [&](PNode c) { return node(c).kind == nkFolderGroup; });
  // The children are linked again in sorted order; childCount is unchanged.
  PNode prev = NoNode;
  for (PNode c : buf) {
    Node& x = node(c);
    x.prev = prev;
    x.next = NoNode;
    if (prev != NoNode)
      node(prev).next = c;
    prev = c;
  }
  // buf is never empty here, because only parents with more than one child are sorted.
  node(parent).first = buf.front();
  node(parent).last = buf.back();
  forgetRows(parent);
  // Large sibling lists keep the table just built, with rows set; smaller ones are rebuilt by
  // rowTable when a view asks.
  if (buf.size() >= KeptRowTable) {
    for (size_t i = 0; i < buf.size(); ++i)
      node(buf[i]).row = uint32_t(i);
    rowTables_.emplace(parent, buf);
  }
}

void ResultTree::SortByColumn(int column, SortDirection direction) {
  const bool tell = notifying();
  if (tell)
    observer_->LayoutAboutToChange();
  std::vector<PNode> buf;
  // Every node with two or more children, the invisible root included; in storage
  // order, which is far kinder to the cache than tree order.
  for (PNode n = 0; n < allocated_; ++n) {
    const Node& x = node(n);
    // Released slots have flags 0 and are skipped; the root is checked explicitly, since it is not
    // marked Used.
    if ((n == Root || (x.flags & Used)) && x.childCount > 1)
      sortChildren(n, column, direction, buf);
  }
  if (tell)
    observer_->LayoutChanged();
}

void ResultTree::BeginUpdate() {
  // The observer still sees the tree as it is while it is told.
  if (updateCount_ == 0 && observer_)
    observer_->TreeAboutToReset();
  // Nested calls are counted: only the outermost Begin and End notify the observer, and row tables
  // are dropped once.
  if (updateCount_++ == 0)
    rowTables_.clear();
}

void ResultTree::EndUpdate() {
  // An End without a matching Begin is ignored.
  if (updateCount_ == 0)
    return;
  if (--updateCount_ == 0 && observer_)
    observer_->TreeReset();
}

void ResultTree::ExpandAll() {
  // Only nodes with children are marked expanded; CollapseAll clears the flag on every node.
  for (PNode n = FirstNode(); n != NoNode; n = NextNode(n))
    if (node(n).first != NoNode)
      node(n).flags |= Expanded;
  if (notifying())
    observer_->ExpansionChanged();
}

void ResultTree::CollapseAll() {
  for (PNode n = FirstNode(); n != NoNode; n = NextNode(n))
    node(n).flags &= ~Expanded;
  if (notifying())
    observer_->ExpansionChanged();
}

// Unlike ExpandAll, this does not notify the observer.
void ResultTree::SetExpanded(PNode n, bool expanded) {
  if (!valid(n))
    return;
  if (expanded)
    node(n).flags |= Expanded;
  else
    node(n).flags &= ~Expanded;
}

void ResultTree::EnsureInit(PNode n) {
  if (!valid(n) || (node(n).flags & Initialised))
    return;
  // The flag is set before the callback, so a node is initialised only once until release clears
  // its flags.
  node(n).flags |= Initialised;
  if (OnInitNode)
    OnInitNode(n);
}

// Builds the table from the sibling list and sets each child's row. Linking, unlinking, sorting or
// releasing under that parent discards it.
const std::vector<PNode>& ResultTree::rowTable(PNode parent) {
  auto it = rowTables_.find(parent);
  if (it != rowTables_.end())
    return it->second;
  std::vector<PNode> rows;
  rows.reserve(node(parent).childCount);
  for (PNode c = node(parent).first; c != NoNode; c = node(c).next) {
    node(c).row = uint32_t(rows.size());
    rows.push_back(c);
  }
  return rowTables_.emplace(parent, std::move(rows)).first->second;
}

int ResultTree::RowOf(PNode n) {
  if (!valid(n))
    return -1;
  // The table is built here for its side effect of filling in node(n).row.
  rowTable(node(n).parent);
  return int(node(n).row);
}

PNode ResultTree::ChildAt(PNode parent, int row) {
  if (parent != Root && !valid(parent))
    return NoNode;
  const auto& rows = rowTable(parent);
  // A row out of range gives NoNode.
  return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : NoNode;
}
