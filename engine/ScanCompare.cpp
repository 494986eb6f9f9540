// SPDX-License-Identifier: GPL-3.0-or-later
// Content comparison of the size groups, the duplicate groups made from it, and the
// closing phases that leave the tree in its final shape and mark shared blocks.
#include "engine/ContentComparer.h"
#include "engine/GroupComparer.h"
#include "engine/MountInfo.h"
#include "engine/MyScanObject.h"
#include "engine/ReadAhead.h"
#include "engine/ReflinkQuery.h"
#include "engine/SizeGroups.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>

void TScanObject::CompareGroups() {
  // A change time counts only where the file system keeps it itself: network and FUSE
  // file systems report what a server or a helper says.
  std::unordered_map<uint64_t, bool> trusted;
  const MountInfo mounts =
      proven_.Count() > 0 ? MountInfo::OfThisProcess() : MountInfo(std::string_view());
  for (const MountInfoEntry& m : mounts.Entries())
    trusted[m.device] = !MayHang(m);
  auto provenOf = [&](const Fi& file) {
    const auto it = trusted.find(file.Dir.Device());
    return it != trusted.end() && it->second ? proven_.Find(file) : ProvenClass{};
  };
  SizeGroups groups(*Tree);
  groups.Reserve(size_t(std::max<int64_t>(CandidateCount, 0)));
  for (PNode n = Tree->FirstNode(); n != NoNode; n = Tree->NextSiblingOf(n)) {
    if (Tree->GetNodeKind(n) != nkPlain || Tree->ChildCount(n) < 2)
      continue;
    groups.AddGroup(Tree->NodeData(n)->Size);
    for (PNode m = Tree->FirstChildOf(n); m != NoNode; m = Tree->NextSiblingOf(m))
      groups.AddMember(m, provenOf(*Tree->NodeData(m)));
  }
  groups.Seal();
  if (groups.Count() == 0)
    return;
  publishHalt();

  if (openFileLimit_ == 0)
    openFileLimit_ = RaiseOpenFileLimit();
  const FileBudget budget = ShareOpenFiles(
      openFileLimit_, groups.Members() >= HelperFrom && groups.Count() > 1, OpenFileCap);
  ReadAhead readAhead(budget.ahead);
  GroupComparer own(budget, MaxPiece, FirstPiece, readAhead);

  // The second comparer takes groups as this thread does; it pauses and stops with the
  // search, and this thread applies every outcome in group order.
  std::unique_ptr<GroupComparer> other;
  std::thread helper;
  std::atomic<bool> helperDone{false};
  if (budget.two) {
    other = std::make_unique<GroupComparer>(budget, MaxPiece, FirstPiece, readAhead);
    helper = std::thread([&] {
      compareOnHelper(*other, groups);
      helperDone = true;
      groups.Wake();
    });
  }

  size_t first = 0;  // the first member of the group this thread compares
  ContentComparer::Hooks hooks;
  hooks.tick = [this] {
    Tick();
    return Stopped;
  };
  hooks.comparing = [&](size_t a, size_t b) {
    pairOne_ = groups.Node(first + a);
    pairTwo_ = groups.Node(first + b);
  };
  hooks.settled = [this](size_t count) { ComparedCount += int64_t(count); };
  size_t applied = 0;
  while (!Stopped) {
    const size_t g = groups.Take();
    if (g == groups.Count())
      break;
    first = groups.First(g);
    // The first pair is the group's first two members, also when nothing needs reading.
    pairOne_ = groups.Node(first);
    pairTwo_ = groups.Node(first + 1);
    own.Compare(groups, g, hooks);
    keepLastPair();
    pairOne_ = pairTwo_ = NoNode;
    applyFinished(groups, applied);
  }
  if (budget.two) {
    while (!helperDone) {
      Tick();
      applyFinished(groups, applied);
      groups.WaitForAny(std::chrono::milliseconds(20));
    }
    helper.join();
    keepLastPair();  // its nodes go with their size groups: their names stay
    helperPair_ = 0;
  }
  ComparedCount += helperSettled_.exchange(0);
  BytesRead += own.BytesRead() + (other ? other->BytesRead() : 0);
  // Every group taken was finished, stopped or not: what was compared is a prefix.
  applyFinished(groups, applied);
}

void TScanObject::compareOnHelper(GroupComparer& comparer, SizeGroups& groups) {
  size_t first = 0;
  ContentComparer::Hooks hooks;
  hooks.tick = [this] {
    Halt halt;
    while ((halt = halt_.load()) == Halt::Pause)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return halt == Halt::Stop;
  };
  hooks.comparing = [&](size_t a, size_t b) {
    helperPair_ = uint64_t(groups.Node(first + a)) << 32 | groups.Node(first + b);
  };
  hooks.settled = [this](size_t count) { helperSettled_ += int64_t(count); };
  while (halt_.load() != Halt::Stop) {
    const size_t g = groups.Take();
    if (g == groups.Count())
      break;
    first = groups.First(g);
    comparer.Compare(groups, g, hooks);
  }
}

void TScanObject::learn(const SizeGroups& groups, size_t group) {
  const size_t first = groups.First(group), end = groups.First(group + 1);
  const ProvenClass one = groups.Proven(first);
  for (size_t i = first; i < end && !learnedNew_; ++i)
    learnedNew_ = !groups.Proven(i) || groups.Proven(i).search != one.search;
  int classes = 0;
  for (size_t i = first; i < end; ++i)
    classes = std::max(classes, groups.Outcome(i) + 1);
  uint32_t unique = nextClass_ + uint32_t(classes);
  for (size_t i = first; i < end; ++i) {
    const int outcome = groups.Outcome(i);
    if (outcome < 0 && outcome != ContentComparer::Unique)
      continue;
    const uint32_t number = outcome >= 0 ? nextClass_ + uint32_t(outcome) : unique++;
    if (groups.File(i)->Changed < startedAt_ - UnseenChangeWindow)
      learned_.push_back({groups.Node(i), number});
  }
  nextClass_ = unique;
}

void TScanObject::applyFinished(const SizeGroups& groups, size_t& applied) {
  for (; applied < groups.Count() && groups.Finished(applied); ++applied) {
    if (Memory)
      learn(groups, applied);
    // The members of each duplicate group gathered in one pass: a size group of a million
    // files may split into half a million groups.
    std::vector<PNodeArray> classes;
    for (size_t i = groups.First(applied); i < groups.First(applied + 1); ++i) {
      const int outcome = groups.Outcome(i);
      if (outcome == ContentComparer::Denied)
        Tree->SetNodeKind(groups.Node(i), nkDenied);
      if (outcome < 0)
        continue;
      if (size_t(outcome) >= classes.size())
        classes.resize(size_t(outcome) + 1);
      classes[size_t(outcome)].push_back(groups.Node(i));
    }
    // Groups in the order of their earliest member, each put in front of all others.
    for (const PNodeArray& members : classes) {
      for (PNode m : members)
        Tree->SetNodeKind(m, nkDuplicate);
      AddDuplicateGroup(members, groups.SizeOf(applied));
    }
  }
}

void TScanObject::AddDuplicateGroup(const PNodeArray& Items, int64_t Size) {
  const PNode header = Tree->InsertFirst();
  Tree->SetNodeKind(header, nkGroup);
  Tree->NodeData(header)->Size = Size;
  for (PNode member : Items) {
    if (Tree->GetNodeKind(member) != nkDuplicate)
      continue;
    Tree->MoveUnder(member, header);
    Tree->SetCheckType(member, ctCheckBox);
    Tree->SetCheckState(member, csUncheckedNormal);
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
  // One folder left is no copy of anything.
  CollectNodes(nodes, nkFolderGroup);
  for (PNode n : nodes)
    if (Tree->ChildCount(n) < 2)
      Tree->RemoveNode(n);
}

void TScanObject::MarkSharedBlocks() {
  FolderHandles folders(64);
  // Asked per file only where the file system can share blocks: elsewhere it costs one
  // statfs per device.
  std::unordered_map<uint64_t, bool> mayShare;
  sharedStorage_.clear();
  for (PNode g = Tree->FirstNode(); g != NoNode && !Stopped; g = Tree->NextSiblingOf(g)) {
    if (Tree->GetNodeKind(g) != nkGroup)
      continue;
    for (PNode n = Tree->FirstChildOf(g); n != NoNode; n = Tree->NextSiblingOf(n)) {
      Fi* fi = Tree->NodeData(n);
      const auto known = mayShare.find(fi->Dir.Device());
      if (Tree->GetNodeKind(n) != nkDuplicate || (known != mayShare.end() && !known->second))
        continue;
      FolderState state = FolderState::Same;
      const int folder = folders.Get(*fi, state);
      if (folder < 0)
        continue;
      if (known == mayShare.end() &&
          !mayShare.emplace(fi->Dir.Device(), MayShareBlocks(folder)).first->second)
        continue;
      Tick();
      const std::string name(fi->Name.view());
      const Descriptor fd(::openat(folder, name.c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
      struct stat st {};
      const uint64_t key = fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && IsSameFile(st, *fi)
                               ? SharedStorageKey(fd.Get())
                               : 0;
      NoteSharedStorage(*fi, key);
    }
  }
}
