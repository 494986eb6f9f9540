// The decision which files may go and which copies stay.
#include "platform/RemovalPlan.h"

#include <unordered_map>

namespace {

bool refuse(Refusal& why, FileReason reason) {
  why = Refusal{reason};
  return false;
}

}  // namespace

std::function<bool(PNode)> RemovalPlan::Ticked(TScanObject& scan) {
  return [&scan](PNode n) {
    return scan.Tree->GetCheckState(n) == csCheckedNormal && scan.ProtectedBy(n).empty();
  };
}

std::function<bool(PNode)> RemovalPlan::Only(PNode file) {
  return [file](PNode n) { return n == file; };
}

RemovalPlan::RemovalPlan(TScanObject& scan, std::function<bool(PNode)> leaving,
                         DistinctStorage storage)
    : scan_(scan), tree_(*scan.Tree), leaving_(std::move(leaving)), storage_(std::move(storage)) {}

bool RemovalPlan::stays(PNode file, PNode copy, SameStorage& seenTwice) {
  if (copy == file || tree_.GetNodeKind(copy) != nkDuplicate || leaving_(copy))
    return false;
  const SameStorage same = storage_.Compare(*tree_.NodeData(file), *tree_.NodeData(copy));
  if (same != SameStorage::No && same != SameStorage::SameFile) {
    seenTwice = same;
    return false;
  }
  return StillAsFound(*tree_.NodeData(copy), ops_.Folders());
}

RemovalPlan::Kept RemovalPlan::KeptCopy(PNode file) {
  Kept kept;
  const PNode group = tree_.ParentOf(file);
  // The copy that stayed for the file before is looked at first, so that a group of many
  // leaving files is not walked once per file.
  if (lastKept_ != NoNode && tree_.IsValid(lastKept_) && tree_.ParentOf(lastKept_) == group &&
      stays(file, lastKept_, kept.seenTwice))
    kept.copy = lastKept_;
  for (PNode n = tree_.FirstChildOf(group); n != NoNode && kept.copy == NoNode;
       n = tree_.NextSiblingOf(n))
    if (stays(file, n, kept.seenTwice))
      kept.copy = n;
  if (kept.copy != NoNode)
    lastKept_ = kept.copy;
  return kept;
}

RemovalPlan::LastCopies RemovalPlan::GroupsWithoutCopy(const std::function<void()>& tick) {
  LastCopies last;
  PNodeArray groups;
  scan_.CollectNodes(groups, nkGroup);
  std::unordered_map<PNode, bool> unchanged;  // asked once per member here
  for (PNode g : groups) {
    if (tick)
      tick();
    unchanged.clear();
    for (PNode f = tree_.FirstChildOf(g); f != NoNode; f = tree_.NextSiblingOf(f)) {
      if (tree_.GetNodeKind(f) != nkDuplicate || !leaving_(f))
        continue;
      SameStorage seenTwice = SameStorage::No;
      bool kept = false;
      for (PNode c = tree_.FirstChildOf(g); c != NoNode && !kept; c = tree_.NextSiblingOf(c)) {
        if (c == f || tree_.GetNodeKind(c) != nkDuplicate || leaving_(c))
          continue;
        const SameStorage same = storage_.Compare(*tree_.NodeData(f), *tree_.NodeData(c));
        if (same != SameStorage::No && same != SameStorage::SameFile) {
          seenTwice = same;
          continue;
        }
        auto [at, added] = unchanged.try_emplace(c, false);
        if (added)
          at->second = StillAsFound(*tree_.NodeData(c), ops_.Folders());
        kept = at->second;
      }
      if (!kept) {
        last.groups.insert(g);
        last.seenTwice = last.seenTwice || seenTwice != SameStorage::No;
        break;
      }
    }
  }
  return last;
}

void RemovalPlan::adoptOwnChanges(PNode group) {
  for (const OwnChange& c : ops_.Changes())
    for (PNode n = tree_.FirstChildOf(group); n != NoNode; n = tree_.NextSiblingOf(n)) {
      Fi* fi = tree_.NodeData(n);
      if (fi->Inode == c.inode && fi->Dir.Device() == c.device)
        fi->Changed = c.changed;
    }
}

bool RemovalPlan::Remove(PNode file, Removal how, bool evenLast, Refusal& why) {
  if (!ProtectedBy(file).empty())
    return refuse(why, FileReason::Protected);
  if (tree_.GetNodeKind(file) == nkDuplicate && !evenLast && KeptCopy(file).copy == NoNode)
    return refuse(why, FileReason::NoKeptCopy);
  const bool removed = ops_.Remove(*tree_.NodeData(file), how, why);
  adoptOwnChanges(tree_.ParentOf(file));
  return removed;
}

PNode RemovalPlan::firstTaking(PNode file, bool protectedToo, FileReason none,
                               const Attempt& attempt, Refusal& why) {
  const PNode group = tree_.ParentOf(file);
  bool protectedSeen = false, tried = false;
  Refusal best;
  for (PNode t = tree_.FirstChildOf(group); t != NoNode; t = tree_.NextSiblingOf(t)) {
    if (t == file || tree_.GetNodeKind(t) != nkDuplicate || leaving_(t))
      continue;
    if (!protectedToo && !ProtectedBy(t).empty()) {
      protectedSeen = true;
      continue;
    }
    tried = true;
    Refusal r;
    const StepResult result = attempt(*tree_.NodeData(file), *tree_.NodeData(t), r);
    adoptOwnChanges(group);
    if (result == StepResult::Done)
      return t;
    if (result == StepResult::FileRefused) {
      why = std::move(r);
      return NoNode;
    }
    // Of the copies tried, the most telling reason; a changed copy tells least.
    if (r.reason != FileReason::CopyChanged || !best)
      best = std::move(r);
  }
  if (!tried && protectedSeen)
    why = Refusal{FileReason::CopiesProtected};
  else if (!best || best.reason == FileReason::CopyChanged)
    why = Refusal{none};
  else
    why = std::move(best);
  return NoNode;
}

bool RemovalPlan::Link(PNode file, Refusal& why) {
  if (!ProtectedBy(file).empty())
    return refuse(why, FileReason::Protected);
  const PNode target = firstTaking(
      file, false, FileReason::NoLinkTarget,
      [&](const Fi& f, const Fi& t, Refusal& r) { return ops_.ReplaceByLink(f, t, r); }, why);
  if (target == NoNode)
    return false;
  // The name now leads to the kept file, and its record says so.
  Fi* fi = tree_.NodeData(file);
  const Fi* kept = tree_.NodeData(target);
  fi->Inode = kept->Inode;
  fi->Created = kept->Created;
  fi->Modified = kept->Modified;
  fi->Changed = kept->Changed;
  return true;
}

bool RemovalPlan::Share(PNode file, Refusal& why) {
  if (!ProtectedBy(file).empty())
    return refuse(why, FileReason::Protected);
  FileOperations::SharedNow shared;
  const PNode target = firstTaking(
      file, true, FileReason::NoShareTarget,
      [&](const Fi& f, const Fi& t, Refusal& r) { return ops_.ShareStorage(f, t, shared, r); },
      why);
  if (target == NoNode)
    return false;
  tree_.NodeData(file)->SharedBlocks = shared.file;
  tree_.NodeData(target)->SharedBlocks = shared.target;
  return true;
}
