// SPDX-License-Identifier: GPL-3.0-or-later
// Size grouping: files whose size occurs more than once, in size groups of ascending
// size; everything else leaves the tree unread.
#include "engine/MyScanObject.h"
#include "engine/NodeCompare.h"

#include <algorithm>
#include <vector>

void TScanObject::GroupBySize() {
  showSortedBy(colSize, SortDirection::Ascending);
  PNodeArray nodes;
  {
    // The files in order of size, those of one size in the walk's order; sorted as
    // compact keys, which at a million files needs a third of what sorting the list would.
    struct Key {
      int64_t size;
      uint32_t position;
      PNode node;
    };
    std::vector<Key> keys;
    keys.reserve(Tree->ChildCount(NoNode));
    for (PNode n = Tree->FirstNode(); n != NoNode; n = Tree->NextSiblingOf(n))
      if (Tree->GetNodeKind(n) == nkPlain)
        keys.push_back({Tree->NodeData(n)->Size, uint32_t(keys.size()), n});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      return a.size != b.size ? a.size < b.size : a.position < b.position;
    });
    nodes.reserve(keys.size());
    for (const Key& k : keys)
      nodes.push_back(k.node);
  }
  if (nodes.size() < 2)
    return;
  int64_t run = 0;
  const int64_t last = int64_t(nodes.size()) - 1;
  for (int64_t j = 0; j < last; ++j) {
    const int64_t size = Tree->NodeData(nodes[size_t(j)])->Size;
    if (Tree->NodeData(nodes[size_t(j + 1)])->Size == size) {
      ++run;
    } else {
      AddSizeGroup(nodes, run, j, size);
      run = 0;
    }
  }
  if (run > 0)
    AddSizeGroup(nodes, run, last, Tree->NodeData(nodes[size_t(last)])->Size);
  // What no size group took leaves the tree.
  for (PNode n : nodes)
    if (Tree->GetNodeKind(n) == nkPlain)
      Tree->RemoveNode(n);
}

void TScanObject::AddSizeGroup(const PNodeArray& Nodes, int64_t Count, int64_t Last, int64_t Size) {
  if (Count <= 0)
    return;
  const PNode header = Tree->AppendChild();
  Tree->NodeData(header)->Size = Size;
  // The nodes move under their group, records and all: a copy would hold every record
  // twice at the moment the search holds the most.
  for (int64_t i = Last - Count; i <= Last; ++i) {
    const PNode member = Nodes[size_t(i)];
    Tree->MoveUnder(member, header);
    Tree->SetNodeKind(member, nkCandidate);
    ++CandidateCount;
  }
}
