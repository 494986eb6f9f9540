// Content comparison of the size groups, the duplicate groups made from it, and the
// clean-up phases that leave the tree in its final shape.
#include "engine/ContentComparer.h"
#include "engine/MyScanObject.h"
#include "engine/ReadAhead.h"

#include <algorithm>

void TScanObject::startComparison() {
  if (comparer_)
    return;
  if (openFileLimit_ == 0)
    openFileLimit_ = RaiseOpenFileLimit();
  // A bounded share of the process's files; the rest stays free for the program.
  static constexpr uint64_t Reserve = 64;
  // The reserve holds the comparison's open folders too.
  static_assert(OpenFiles::FolderKeep < Reserve);
  const uint64_t limit = openFileLimit_ > 2 * Reserve ? openFileLimit_ - Reserve : 32;
  openFiles_ = std::make_unique<OpenFiles>(size_t(std::clamp<uint64_t>(limit, 32, OpenFileCap)));
  comparer_ = std::make_unique<ContentComparer>(*openFiles_, MaxPiece, FirstPiece);
  readAhead_ = std::make_unique<ReadAhead>();
  comparer_->SetReadAhead(readAhead_.get());
}

void TScanObject::hintGroupsAhead(PNode current) {
  // Hints the first pieces of the members of the size groups after the current one.
  static constexpr int64_t Window = 256;
  if (!comparer_->Cold()) {
    hintedUpTo_ = NoNode;
    return;
  }
  if (hintedUpTo_ == NoNode)
    hintedUpTo_ = current;
  int64_t ahead = 0;
  for (PNode n = Tree->NextSiblingOf(current); n != NoNode && ahead < Window;
       n = Tree->NextSiblingOf(n)) {
    if (Tree->GetNodeKind(n) != nkPlain)
      continue;
    ahead += Tree->ChildCount(n);
    if (n == hintedUpTo_ || Tree->NodeData(n)->Size <= Tree->NodeData(hintedUpTo_)->Size)
      continue;
    const int64_t length = std::min<int64_t>(Tree->NodeData(n)->Size, int64_t(FirstPiece));
    for (PNode m = Tree->FirstChildOf(n); m != NoNode; m = Tree->NextSiblingOf(m))
      readAhead_->Hint(Tree->NodeData(m)->Path(), 0, length);
    hintedUpTo_ = n;
  }
}

void TScanObject::CompareGroups() {
  startComparison();
  PNode node = Tree->FirstNode();
  PNodeArray items;
  while (node != NoNode && !Stopped) {
    if (Tree->GetNodeKind(node) == nkPlain && Tree->ChildCount(node) >= 2) {
      items.clear();
      for (PNode m = Tree->FirstChildOf(node); m != NoNode; m = Tree->NextSiblingOf(m))
        items.push_back(m);
      hintGroupsAhead(node);
      CompareGroup(items);
      node = items.back();  // go on after the group's last member
    }
    node = Tree->NextNode(node);
  }
  comparer_.reset();
  readAhead_.reset();
  openFiles_.reset();
  hintedUpTo_ = NoNode;
}

void TScanObject::CompareGroup(const PNodeArray& Items) {
  startComparison();
  const int64_t size = Tree->NodeData(Items.back())->Size;
  std::vector<ContentComparer::Member> members;
  members.reserve(Items.size());
  for (PNode n : Items)
    members.push_back({Tree->NodeData(n), Tree->NodeData(n)->Path()});

  ContentComparer::Hooks hooks;
  hooks.tick = [this] {
    Tick();
    return Stopped;
  };
  hooks.comparing = [&](size_t a, size_t b) {
    pairOne_ = Items[a];
    pairTwo_ = Items[b];
  };
  hooks.settled = [this](size_t count) { ComparedCount += int64_t(count); };
  // The first pair is the group's first two members, also when nothing needs reading.
  pairOne_ = Items[0];
  pairTwo_ = Items[1];
  const uint64_t before = comparer_->BytesRead();
  const std::vector<int> outcome = comparer_->Compare(members, size, hooks);
  BytesRead += comparer_->BytesRead() - before;
  keepLastPair();
  pairOne_ = pairTwo_ = NoNode;

  // The members of each group gathered in one pass: a size group of a million files may
  // split into half a million groups.
  std::vector<PNodeArray> groups;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (outcome[i] == ContentComparer::Denied)
      Tree->SetNodeKind(Items[i], nkDenied);
    if (outcome[i] < 0)
      continue;
    if (size_t(outcome[i]) >= groups.size())
      groups.resize(size_t(outcome[i]) + 1);
    groups[size_t(outcome[i])].push_back(Items[i]);
  }
  // Groups in the order of their earliest member, each put in front of all others.
  for (const PNodeArray& members : groups) {
    for (PNode m : members)
      Tree->SetNodeKind(m, nkDuplicate);
    AddDuplicateGroup(members, size);
  }
}

void TScanObject::AddDuplicateGroup(const PNodeArray& Items, int64_t Size) {
  const PNode header = Tree->InsertFirst();
  Tree->SetNodeKind(header, nkGroup);
  Tree->NodeData(header)->Size = Size;
  for (PNode member : Items) {
    if (Tree->GetNodeKind(member) != nkDuplicate)
      continue;
    const PNode copy = Tree->AppendChild(header);
    Tree->SetNodeKind(copy, nkDuplicate);
    Tree->SetCheckType(copy, ctCheckBox);
    Tree->SetCheckState(copy, csUncheckedNormal);
    *Tree->NodeData(copy) = *Tree->NodeData(member);
    Tree->SetNodeKind(member, nkConsumed);
  }
}

void TScanObject::GroupDeniedFiles() {
  PNodeArray nodes;
  CollectNodes(nodes, nkDenied);
  if (nodes.empty())
    return;
  const PNode header = Tree->InsertFirst();
  Tree->SetNodeKind(header, nkDeniedGroup);
  Fi* fi = Tree->NodeData(header);
  fi->Name = SharedBytes("Zugriff verweigert.");
  fi->Size = -1;
  for (PNode n : nodes)
    Tree->MoveUnder(n, header);
}

void TScanObject::RemoveSizeGroups() {
  PNodeArray nodes;
  CollectNodes(nodes, nkPlain);
  for (PNode n : nodes)
    Tree->RemoveNode(n);
}

void TScanObject::RemoveEmptyGroups() {
  PNodeArray nodes;
  CollectNodes(nodes, nkGroup);
  for (PNode n : nodes)
    if (Tree->ChildCount(n) == 0)
      Tree->RemoveNode(n);
}
