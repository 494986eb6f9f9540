// SPDX-License-Identifier: GPL-3.0-or-later
// The decision which files may go and which copies stay.
#include "platform/RemovalPlan.h"

#include <cstring>
#include <unordered_map>

namespace {

// Stores a refusal that carries only its reason and returns false, so a step can refuse and return
// in one statement.
bool refuse(Refusal& why, FileReason reason) {
  why = Refusal{reason};
  return false;
}

}  // namespace

// The lambda holds the scan by reference, so the scan must outlive the predicate. A ticked row
// inside a protected folder does not count as leaving, so it can still serve as the copy that
// stays.
std::function<bool(PNode)> RemovalPlan::Ticked(TScanObject& scan) {
  return [&scan](PNode n) {
    return scan.Tree->GetCheckState(n) == csCheckedNormal && scan.ProtectedBy(n).empty();
  };
}

// Captures the node by value, so exactly that one row leaves and every other member can be the
// copy that stays.
std::function<bool(PNode)> RemovalPlan::Only(PNode file) {
  return [file](PNode n) { return n == file; };
}

// The plan keeps references to the scan and its tree, so both must outlive it. The operations
// object starts fresh with each plan.
RemovalPlan::RemovalPlan(TScanObject& scan, std::function<bool(PNode)> leaving,
                         DistinctStorage storage)
    : scan_(scan), tree_(*scan.Tree), leaving_(std::move(leaving)), storage_(std::move(storage)) {}

// A member stays for the file only if it is another duplicate row that does not leave, and its
// storage is either distinct (No) or the file itself under another name (SameFile). Any other
// comparison result is written to seenTwice and the member is refused. Only then is the disk asked
// whether the member is still as the search found it.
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

// Returns NoNode when no member stays. seenTwice may hold the result of the cached check even when
// the walk below finds a copy later.
RemovalPlan::Kept RemovalPlan::KeptCopy(PNode file) {
  Kept kept;
  const PNode group = tree_.ParentOf(file);
  // The copy that stayed for the file before is looked at first, so that a group of many
  // leaving files is not walked once per file.
  if (lastKept_ != NoNode && tree_.IsValid(lastKept_) && tree_.ParentOf(lastKept_) == group &&
      stays(file, lastKept_, kept.seenTwice))
    kept.copy = lastKept_;
  // The walk stops at the first member that stays, so a group whose first staying member is near
  // the top is cheap even when it is large.
  for (PNode n = tree_.FirstChildOf(group); n != NoNode && kept.copy == NoNode;
       n = tree_.NextSiblingOf(n))
    if (stays(file, n, kept.seenTwice))
      kept.copy = n;
  // Only a found copy is remembered. A failed search keeps the earlier lastKept_, which the
  // validity checks above screen the next time.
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
    // Cleared per group: the cached answers belong to one group's members, so memory stays bounded
    // by the largest group.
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
        // The first question about a member goes to the disk and later leaving files reuse the
        // answer. For example, 3 leaving and 2 staying members need at most 2 disk checks instead
        // of 6.
        auto [at, added] = unchanged.try_emplace(c, false);
        if (added)
          at->second = StillAsFound(*tree_.NodeData(c), ops_.Folders());
        kept = at->second;
      }
      if (!kept) {
        last.groups.insert(g);
        // Accumulates over all groups: true once any group without a copy had a member that was
        // only the same storage seen another way.
        last.seenTwice = last.seenTwice || seenTwice != SameStorage::No;
        break;
      }
    }
  }
  return last;
}

// Each own change recorded by the operations is copied into every member of the group whose inode
// and device match. Other names of a file the step itself touched then still look unchanged to
// later checks. The cost is changes times members.
void RemovalPlan::adoptOwnChanges(PNode group) {
  for (const OwnChange& c : ops_.Changes())
    for (PNode n = tree_.FirstChildOf(group); n != NoNode; n = tree_.NextSiblingOf(n)) {
      Fi* fi = tree_.NodeData(n);
      if (fi->Inode == c.inode && fi->Dir.Device() == c.device)
        fi->Changed = c.changed;
    }
}

// Protection is checked first, then, for duplicate rows only and unless evenLast is set, whether a
// copy would stay. The disk step runs last, and its own changes are taken into the group whether
// or not it removed the file.
bool RemovalPlan::Remove(PNode file, Removal how, bool evenLast, Refusal& why) {
  if (!ProtectedBy(file).empty())
    return refuse(why, FileReason::Protected);
  if (tree_.GetNodeKind(file) == nkDuplicate && !evenLast && KeptCopy(file).copy == NoNode)
    return refuse(why, FileReason::NoKeptCopy);
  const bool removed = ops_.Remove(*tree_.NodeData(file), how, why);
  adoptOwnChanges(tree_.ParentOf(file));
  return removed;
}

// Tries the group's members in tree order and returns the first that takes the file. FileRefused
// means the file itself cannot be handled, so the walk stops with that reason. Other failures keep
// the last reason that is not CopyChanged (for example CopyChanged, X, Y gives Y). If only
// protected members were skipped, the answer is CopiesProtected; if nothing better than
// CopyChanged was seen, it is the given none.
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
    // Taken in after every attempt, even a failed one, before the result decides whether to go on.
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

// Protected members are passed over as targets (protectedToo is false), so CopiesProtected results
// when they are the only ones left.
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

// Protected members may be targets here, since sharing only reads them.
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
  // Both rows get the key that the operation reported for their side, so the scan knows that they
  // now share storage.
  for (const auto& [row, key] : {std::pair{file, shared.file}, std::pair{target, shared.target}}) {
    scan_.NoteSharedStorage(*tree_.NodeData(row), key);
  }
  return true;
}

namespace {

// 16 bytes of the folder's device and inode in the machine's byte order, followed by the name. The
// string is sized first because the bytes may contain zeros.
std::string RowKey(const Fi& file) {
  std::string key(2 * sizeof(uint64_t), '\0');
  const uint64_t id[2] = {file.Dir.Device(), file.Dir.Inode()};
  std::memcpy(key.data(), id, sizeof id);
  return key.append(file.Name.view());
}

}  // namespace

// The index is built on the first call from every duplicate row; for equal keys the first row
// wins. A hit is returned only if that row is still a duplicate and its key still matches, so a
// row whose record moved gives NoNode and not a wrong row.
PNode RemovalPlan::RowOf(const Fi& file) {
  if (rows_.empty())
    tree_.ForEachNode([&](PNode n) {
      if (tree_.GetNodeKind(n) == nkDuplicate)
        rows_.emplace(RowKey(*tree_.NodeData(n)), n);
    });
  const auto it = rows_.find(RowKey(file));
  if (it == rows_.end() || tree_.GetNodeKind(it->second) != nkDuplicate ||
      RowKey(*tree_.NodeData(it->second)) != it->first)
    return NoNode;
  return it->second;
}

// A member counts only if the scan gives it a folder copy, it does not leave, and, when
// unprotected is set, it holds no protected folder.
PNode RemovalPlan::KeptFolder(PNode row, bool unprotected) {
  for (PNode m = tree_.FirstChildOf(tree_.ParentOf(row)); m != NoNode; m = tree_.NextSiblingOf(m))
    if (m != row && scan_.FolderOfRow(m) != FolderIndex::NoFolder && !leaving_(m) &&
        (!unprotected || ProtectedBy(m).empty()))
      return m;
  return NoNode;
}

// The same rule as stays(), for records of a folder copy that may have no row of their own.
bool RemovalPlan::counterpartStays(const Fi& copy, const Fi& kept) {
  const SameStorage same = storage_.Compare(copy, kept);
  if (same != SameStorage::No && same != SameStorage::SameFile)
    return false;
  return StillAsFound(kept, ops_.Folders());
}

// Updates the kept record itself first, and then, if that record has a row, every member of that
// row's group through the row-based overload.
void RemovalPlan::adoptOwnChanges(Fi& kept) {
  for (const OwnChange& c : ops_.Changes())
    if (kept.Inode == c.inode && kept.Dir.Device() == c.device)
      kept.Changed = c.changed;
  if (const PNode row = RowOf(kept); row != NoNode)
    adoptOwnChanges(tree_.ParentOf(row));
}

// The whole folder is refused before any pair is tried when it is protected or has no kept
// counterpart; a row without a folder copy gives an empty outcome. Otherwise step runs once for
// each pair of matching files. A step that returns false with an empty reason is counted neither
// as done nor as refused.
RemovalPlan::FolderOutcome RemovalPlan::eachFilePair(PNode row, bool unprotectedKept,
                                                     const FileStepOn& step) {
  FolderOutcome out;
  const uint32_t copy = scan_.FolderOfRow(row);
  if (copy == FolderIndex::NoFolder)
    return out;
  FolderCopies& folders = scan_.Folders();
  const std::string path(folders.FolderAt(copy).path.view());
  if (!ProtectedBy(row).empty()) {
    out.refused.emplace_back(path, Refusal{FileReason::Protected});
    return out;
  }
  const PNode keptRow = KeptFolder(row, unprotectedKept);
  if (keptRow == NoNode) {
    out.refused.emplace_back(path, Refusal{FileReason::NoKeptCopy});
    return out;
  }
  folders.Pair(copy, scan_.FolderOfRow(keptRow), {[&](Fi& file, Fi& kept) {
                                                     Refusal why;
                                                     if (step(file, kept, why))
                                                       out.done.push_back(file);
                                                     else if (why)
                                                       out.refused.emplace_back(file.Path(), why);
                                                   },
                                                   {},
                                                   {}});
  return out;
}

RemovalPlan::FolderOutcome RemovalPlan::RemoveFolder(PNode row, Removal how) {
  const uint32_t copy = scan_.FolderOfRow(row);
  FolderCopies& folders = scan_.Folders();
  // Folders where something stays: neither they nor any folder above them in the copy go.
  std::unordered_set<uint32_t> holding;
  // A file is removed only while its counterpart stays. A file that fails with a reason holds its
  // folder.
  FolderOutcome out = eachFilePair(row, false, [&](Fi& file, Fi& kept, Refusal& why) {
    bool removed = false;
    if (!counterpartStays(file, kept)) {
      why = Refusal{FileReason::NoKeptCopy};
    } else {
      removed = ops_.Remove(file, how, why);
      adoptOwnChanges(kept);
      if (why.reason == FileReason::Missing)
        why = Refusal();  // gone before this command: nothing of it to keep
    }
    if (!removed && why)
      holding.insert(folders.FolderOf(file));
    return removed;
  });
  if (!out.refused.empty() && holding.empty())
    return out;  // refused as a whole
  // Starts true when any file stayed; a link that stays sets it later. A folder that fails to go
  // does not.
  bool contentStayed = !holding.empty();
  // The held folder passes the hold to its parent so that no ancestor is removed under it. The top
  // of the copy passes nothing, because its parent lies outside the copy.
  const auto holdAbove = [&](uint32_t folder) {
    if (folder != copy)
      holding.insert(folders.FolderAt(folder).parent);
  };
  // The same choice as in eachFilePair (unprotected false), so this second pass pairs the same two
  // folders.
  const uint32_t kept = scan_.FolderOfRow(KeptFolder(row, false));
  folders.Pair(
      copy, kept,
      {{},
       [&](const FolderIndex::Link& link, const FolderIndex::Link& keptLink) {
         const std::string name(link.name.view());
         Refusal why;
         // A link is removed only while the kept counterpart still leads where it did. A link that
         // was already gone (Missing) counts as done.
         if (!ops_.LinkHolds(folders.FolderAt(keptLink.folder).path,
                             std::string(keptLink.name.view()), keptLink.target))
           why = Refusal{FileReason::NoKeptCopy};
         else if (ops_.RemoveLink(folders.FolderAt(link.folder).path, name, link.target, why) ||
                  why.reason == FileReason::Missing)
           return;
         holding.insert(link.folder);
         contentStayed = true;
         out.refused.emplace_back(std::string(folders.FolderAt(link.folder).path.view()) + name,
                                  why);
       },
       // Deepest first: a folder's contents are done before it.
       [&](uint32_t folder, uint32_t) {
         // A held folder stays and holds its parent.
         if (holding.count(folder)) {
           holdAbove(folder);
           return;
         }
         const FolderIndex::Folder& f = folders.FolderAt(folder);
         // The top folder is removed from the row's own folder record; deeper ones are removed
         // from their parent in the index.
         const SharedFolder& parent =
             folder == copy ? tree_.NodeData(row)->Dir : folders.FolderAt(f.parent).path;
         Refusal why;
         if (ops_.RemoveEmptyFolder(parent, f.path, why)) {
           // gone turns true only when the top folder of the copy itself is removed.
           out.gone = out.gone || folder == copy;
           return;
         }
         holdAbove(folder);
         out.refused.emplace_back(std::string(f.path.view()), why);
       }});
  out.emptied = !contentStayed;
  return out;
}

// Kept folders with protected contents are excluded, since an edit through a new link would change
// a protected file.
RemovalPlan::FolderOutcome RemovalPlan::LinkFolder(PNode row) {
  return eachFilePair(row, true, [&](Fi& file, Fi& kept, Refusal& why) {
    // Returning false with an empty reason keeps the pair out of both done and refused.
    if (file.Inode == kept.Inode && file.Dir.Device() == kept.Dir.Device())
      return false;  // one file already
    const StepResult result = ops_.ReplaceByLink(file, kept, why);
    adoptOwnChanges(kept);
    if (result != StepResult::Done)
      return false;
    // The name now leads to the kept file, and its records say so.
    const PNode fileRow = RowOf(file);
    // Both the folder-copy record and, when one exists, its file row take the kept file's identity
    // and time stamps.
    for (Fi* record : {&file, fileRow != NoNode ? tree_.NodeData(fileRow) : nullptr})
      if (record) {
        record->Inode = kept.Inode;
        record->Created = kept.Created;
        record->Modified = kept.Modified;
        record->Changed = kept.Changed;
      }
    return true;
  });
}

RemovalPlan::FolderOutcome RemovalPlan::ShareFolder(PNode row) {
  // Protected counterparts are allowed here, since sharing only reads them.
  return eachFilePair(row, false, [&](Fi& file, Fi& kept, Refusal& why) {
    FileOperations::SharedNow shared;
    const StepResult result = ops_.ShareStorage(file, kept, shared, why);
    adoptOwnChanges(kept);
    if (result != StepResult::Done)
      return false;
    // Each record of the pair gets the shared-storage key that the operation reported for its
    // side.
    for (const auto& [record, key] : {std::pair{&file, shared.file}, std::pair{&kept, shared.target}}) {
      scan_.NoteSharedStorage(*record, key);
    }
    return true;
  });
}
