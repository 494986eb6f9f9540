// SPDX-License-Identifier: GPL-3.0-or-later
// The search as a whole, and the engine's queries over the result tree.
#include "engine/MyScanObject.h"

#include "engine/ContentComparer.h"
#include "engine/MountInfo.h"
#include "engine/OpenFiles.h"
#include "engine/ProgressDisplay.h"
#include "engine/ProtectedFolders.h"
#include "engine/ReadAhead.h"
#include "engine/ReflinkQuery.h"

#include <QCoreApplication>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

TScanObject::TScanObject()
    : Clock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {}

TScanObject::~TScanObject() {
  FinishSaving();
}

void TScanObject::FinishSaving() {
  if (saver_.joinable())
    saver_.join();
}

void TScanObject::startSaving() {
  // The records are copied (their names and folders shared): the list may change while
  // they are written.
  std::vector<LearnedFile> files;
  files.reserve(learned_.size());
  for (const LearnedNode& l : learned_)
    files.push_back({*Tree->NodeData(l.node), l.number});
  saver_ = std::thread([memory = Memory, files = std::move(files), roots = searchedRoots_] {
    memory->Save(files, roots);
  });
}

// The order of the phases matters. Memory's knowledge is loaded beside the walk. The size groups
// come before the comparison, and the comparison before saving. Protected rows are marked only
// after the size groups are removed and folder groups added, inside EndSearch.
void TScanObject::Execute() {
  Stopped = false;
  if (!Roots.isEmpty() && Tree) {
    // 0 means the process limit has not been raised yet, so it is raised once, on the first
    // search, and kept for later ones.
    if (openFileLimit_ == 0)
      openFileLimit_ = RaiseOpenFileLimit();
    walked_.clear();
    walkFolders_ = FolderIndex();
    searchedRoots_.clear();
    learned_.clear();
    learnedNew_ = false;
    nextClass_ = 0;
    // Wall-clock nanoseconds, unlike Clock, because they are measured against file change times.
    startedAt_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    proven_ = ProvenClasses();
    // Joining the previous saver first means Load reads what the last search saved, and saver_ is
    // no longer joinable when startSaving assigns it again.
    FinishSaving();  // the last search's knowledge first
    std::atomic<bool> loaded{false};
    std::thread loader;
    if (Memory)
      loader = std::thread([this, &loaded] {
        Memory->Load(proven_);
        loaded = true;
      });
    // When the filter leaves out nothing, the default check is used and the mount table is not
    // read.
    filter_ = Filter.LeavesOutNothing() ? FilterCheck()
                                        : FilterCheck(Filter, MountInfo::OfThisProcess());
    BeginSearch();
    SetStatusText(QCoreApplication::translate("TScanObject", "Suche Dateien..."));
    // Stop is looked at between roots; a root already being walked is ended by the walk itself.
    for (const QString& root : Roots) {
      if (Stopped)
        break;
      ScanRoot(root);
    }
    // The roots are used up: the next Execute searches nothing unless new roots are set.
    Roots.clear();
    walked_.clear();
    SetStatusText(FormatCount(FilesFound) +
                  QCoreApplication::translate("TScanObject", " - Dateien gefunden..."));
    // The proven classes are needed only by the comparison, so the walk never waits for the
    // loader.
    awaitProven(loader, loaded);
    GroupBySize();
    // Sorting a million sizes leaves tens of megabytes free on the heap; the comparison,
    // which holds the most, should not start on top of them.
    malloc_trim(0);
    CompareGroups();
    // Only a search that ran to its end and read some group hands its knowledge to Memory.
    if (Memory && !Stopped && learnedNew_)
      startSaving();
    // startSaving has copied the records, so they and the proven classes can be freed before the
    // later phases.
    learned_ = {};
    proven_ = ProvenClasses();
    GroupDeniedFiles();
    RemoveSizeGroups();
    MarkSharedBlocks();
    AddFolderGroups();
    EndSearch();
  }
  // This is also set when Roots was empty or no tree was set and nothing ran.
  Stopped = true;
  if (Display)
    Display->SetApplicationTitle(QStringLiteral("Tavinor"));
}

// The 5 ms poll calls Tick, so the windows keep responding and a pause is honoured. Joining at
// once would freeze them until Load returns.
void TScanObject::awaitProven(std::thread& loader, const std::atomic<bool>& loaded) {
  if (!loader.joinable())
    return;
  while (!loaded) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  loader.join();
}

void TScanObject::CollectNodes(PNodeArray& Nodes, NodeKind Kind) const {
  Nodes.clear();
  if (!Tree)
    return;
  Tree->ForEachNode([&](PNode n) {
    if (Tree->GetNodeKind(n) == Kind)
      Nodes.push_back(n);
  });
}

int64_t TScanObject::CountNodes(NodeKind Kind) const {
  int64_t count = 0;
  if (Tree)
    Tree->ForEachNode([&](PNode n) { count += Tree->GetNodeKind(n) == Kind; });
  return count;
}

void TScanObject::forEachStorage(
    NodeKind kind, const std::function<void(int64_t, int64_t, int64_t)>& each) const {
  if (!Tree)
    return;
  // Members of one storage hold the same bytes, so they are members of one group: siblings
  // are compared, a list at a time from its first. A file is its device and inode; a file
  // whose blocks are shared is where its blocks lie.
  struct Unit {
    uint64_t device, id;
    bool blocks;
    int64_t size;
    bool operator<(const Unit& o) const {
      // blocks is part of the key, so an inode number never matches a shared-storage key of the
      // same value. Equal units sort next to each other, which is all the following loop needs.
      return std::tie(device, blocks, id) < std::tie(o.device, o.blocks, o.id);
    }
    bool same(const Unit& o) const {
      return device == o.device && blocks == o.blocks && id == o.id;
    }
  };
  std::vector<Unit> units;
  // Each sibling list is taken once, from its first node, the one with no previous sibling. For
  // example, three 100-byte rows where two are hard links of one inode give storage 300 and count
  // 3. After sorting, the two equal units are adjacent, which leaves 200 and 2.
  Tree->ForEachNode([&](PNode first) {
    if (Tree->PrevSiblingOf(first) != NoNode)
      return;
    units.clear();
    int64_t storage = 0, count = 0, size = 0;
    for (PNode n = first; n != NoNode; n = Tree->NextSiblingOf(n)) {
      if (Tree->GetNodeKind(n) != kind)
        continue;
      const Fi* fi = Tree->NodeData(n);
      storage += fi->Size;
      ++count;
      size = fi->Size;
      // A row with inode 0 counts in storage but can never be merged with another.
      if (fi->Inode == 0)
        continue;
      const FileId id{fi->Dir.Device(), fi->Inode};
      const auto blocks = sharedStorage_.find(id);
      if (blocks != sharedStorage_.end())
        units.push_back({id.device, blocks->second, true, fi->Size});
      else
        units.push_back({id.device, id.inode, false, fi->Size});
    }
    // A list without rows of kind is not reported at all.
    if (count == 0)
      return;
    std::sort(units.begin(), units.end());
    for (size_t i = 1; i < units.size(); ++i)
      if (units[i].same(units[i - 1])) {
        storage -= units[i].size;
        --count;
      }
    each(storage, count, size);
  });
}

int64_t TScanObject::SumSizes(NodeKind Kind) const {
  int64_t sum = 0;
  forEachStorage(Kind, [&](int64_t storage, int64_t, int64_t) { sum += storage; });
  return sum;
}

int64_t TScanObject::FreeableSize() const {
  int64_t sum = 0;
  // Each distinct storage beyond the first frees one row's size: three distinct 100-byte copies
  // give 200. An empty file frees nothing.
  forEachStorage(nkDuplicate, [&](int64_t, int64_t units, int64_t size) {
    if (size > 0)
      sum += (units - 1) * size;
  });
  return sum;
}

TScanObject::TickedFiles TScanObject::Ticked() const {
  TickedFiles ticked;
  if (!Tree)
    return ticked;
  ticked = {Tree->CheckedCount(), Tree->CheckedBytes()};
  // A ticked folder row adds its folder's file count less one, and the size stored on its parent
  // row.
  for (const auto& [row, folder] : folderRows_)
    if (Tree->GetCheckState(row) == csCheckedNormal) {
      ticked.files += folderCopies_.FilesIn(folder) - 1;
      ticked.bytes += Tree->NodeData(Tree->ParentOf(row))->Size;
    }
  return ticked;
}

bool TScanObject::TickedOnSharingFileSystem() {
  if (!Tree)
    return false;
  SharingAnswer& known = sharingAnswer_;
  // The answer is kept while neither the ticks nor the set of nodes changed. The initial
  // tickChanges of ~0 forces the first walk.
  if (known.tickChanges == Tree->TickChanges() && known.nodesCreated == Tree->NodesCreated())
    return known.any;
  // The answer is stored before the walk, so the early return for no ticks leaves false cached.
  known = {Tree->TickChanges(), Tree->NodesCreated(), false};
  if (Tree->CheckedCount() == 0)
    return false;
  const MountInfo mounts = MountInfo::OfThisProcess();
  // One verdict per mount entry, so MayShareBlocks is asked once per file system, not once per
  // row. A file under no mount counts as not sharing.
  std::unordered_map<const MountInfoEntry*, bool> sharing;
  Tree->ForEachNode([&](PNode n) {
    // ForEachNode cannot stop early, so once a sharing row is found every later node returns at
    // once.
    if (known.any || Tree->GetCheckState(n) != csCheckedNormal)
      return;
    const MountInfoEntry* mount = mounts.MountOf(Tree->NodeData(n)->Dir.view());
    auto [at, added] = sharing.try_emplace(mount, false);
    if (added)
      at->second = mount && MayShareBlocks(mount->fsType);
    known.any = at->second;
  });
  return known.any;
}

bool TScanObject::SharesBlocks(const Fi& file) const {
  return file.Inode != 0 && sharedStorage_.count(FileId{file.Dir.Device(), file.Inode}) > 0;
}

void TScanObject::NoteSharedStorage(const Fi& file, uint64_t key) {
  const FileId id{file.Dir.Device(), file.Inode};
  // Key 0 removes the file, so SharesBlocks and forEachStorage treat it as a file of its own
  // again.
  if (key == 0)
    sharedStorage_.erase(id);
  else
    sharedStorage_[id] = key;
}

void TScanObject::SortBy(int Column, SortDirection Direction) {
  if (!Tree)
    return;
  showSortedBy(Column, Direction);
  Tree->SortByColumn(Column, Direction);
}

void TScanObject::showSortedBy(int Column, SortDirection Direction) {
  HeaderState& h = Tree->Header;
  h.SortColumn = Column;
  h.Direction = Direction;
  // Image 0 marks ascending and 1 descending. A column outside the header, such as -1, leaves
  // every column without a mark.
  std::fill(h.Images.begin(), h.Images.end(), -1);
  if (Column >= 0 && size_t(Column) < h.Images.size())
    h.Images[size_t(Column)] = Direction == SortDirection::Ascending ? 0 : 1;
}

void TScanObject::ProtectRows() {
  if (!protection_)
    protection_ = std::make_unique<ProtectionCheck>();
  // Taken before the list is brought up to date: an empty list that stays empty skips the walk
  // over the rows.
  const bool noneBefore = protection_->Empty();
  // An empty list has no rows to mark: the folders are resolved once there are some.
  if (!Tree || Tree->TotalCount() == 0) {
    // The stale flag makes the next single-folder change redo this whole update once rows exist.
    protectionStale_ = true;
    return;
  }
  protectionStale_ = false;
  protection_->SetMounts(MountInfo::OfThisProcess());
  static const std::vector<std::string> nothing;
  const std::vector<std::string>& list = Protected ? Protected->List() : nothing;
  // Folders to drop are collected first and removed after, so protection_ is not changed while
  // ForEachFolder walks it.
  std::vector<std::string> gone;
  protection_->ForEachFolder([&](const std::string& folder) {
    if (!Protected || !Protected->Contains(folder))
      gone.push_back(folder);
  });
  for (const std::string& folder : gone)
    protection_->Remove(folder);
  for (const std::string& folder : list)
    protection_->Add(folder);
  // Rows get their check boxes when they are made; with nothing protected, they have them.
  if (noneBefore && protection_->Empty())
    return;
  markRows();
}

void TScanObject::FolderProtected(const std::string& folder) {
  // Without a built, current check, a single change is handled by the full update.
  if (!protection_ || protectionStale_)
    return ProtectRows();
  protection_->Add(folder);
  markRows();
}

void TScanObject::FolderUnprotected(const std::string& folder) {
  if (!protection_ || protectionStale_)
    return ProtectRows();
  protection_->Remove(folder);
  markRows();
}

void TScanObject::markRows() {
  if (!Tree)
    return;
  // The folder-row marks are rebuilt in the same walk, each before that row's own verdict, because
  // ProtectedBy reads them for folder copies.
  folderRowsProtected_.clear();
  Tree->ForEachNode([&](PNode n) {
    const NodeKind kind = Tree->GetNodeKind(n);
    if (kind == nkFolderCopy)
      if (const std::string& folder = protectedInFolder(n); !folder.empty())
        folderRowsProtected_.emplace(n, folder);
    if (kind != nkDuplicate && kind != nkFolderCopy)
      return;
    if ((kind == nkDuplicate ? protection_->Covering(Tree->NodeData(n)->Dir)
                             : ProtectedBy(n))
            .empty()) {
      Tree->SetCheckType(n, ctCheckBox);
    } else {
      // The tick is cleared before the check box goes, so a protected row never stays ticked
      // without a box to clear it.
      Tree->SetCheckState(n, csUncheckedNormal);
      Tree->SetCheckType(n, ctNone);
    }
  });
}

const std::string& TScanObject::ProtectedBy(PNode node) {
  static const std::string none;
  // The empty text is a static, so the returned reference stays valid after the call.
  if (!protection_ || protection_->Empty() || !Tree || !Tree->IsValid(node))
    return none;
  // Every file row, unreadable ones too: a check box is only what the list shows.
  const NodeKind kind = Tree->GetNodeKind(node);
  if (kind == nkFolderCopy) {
    // Worked out with the rows' marks: a copy may hold thousands of folders.
    const auto it = folderRowsProtected_.find(node);
    return it == folderRowsProtected_.end() ? none : it->second;
  }
  if (kind != nkDuplicate && kind != nkDenied)
    return none;
  return protection_->Covering(Tree->NodeData(node)->Dir);
}

const std::string& TScanObject::protectedInFolder(PNode row) {
  static const std::string none;
  const uint32_t folder = FolderOfRow(row);
  if (folder == FolderIndex::NoFolder)
    return none;
  // Protected above the folder, or anywhere in it: removing the copy would touch it.
  const std::string* found = nullptr;
  // ForEachFolderIn cannot stop early; after the first covering folder is found, the rest are
  // skipped.
  folderCopies_.ForEachFolderIn(folder, [&](uint32_t f) {
    if (!found)
      if (const std::string& p = protection_->Covering(folderCopies_.FolderAt(f).path); !p.empty())
        found = &p;
  });
  return found ? *found : none;
}
