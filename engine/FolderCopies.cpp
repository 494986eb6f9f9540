// SPDX-License-Identifier: GPL-3.0-or-later
// Finding folders that are copies, and walking a copy beside its counterpart.
#include "engine/FolderCopies.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

// Every member is reset by assigning a default-constructed object.
void FolderCopies::Clear() {
  *this = FolderCopies();
}

void FolderCopies::Find(FolderIndex index, const ResultTree& tree) {
  // Clear comes first so nothing from an earlier search remains. Classifying needs the placed
  // entries, and gathering needs the classes.
  Clear();
  index_ = std::move(index);
  std::vector<uint32_t> grouped;
  placeEntries(tree, grouped);
  classify(grouped);
  gatherGroups();
}

// Each folder's entries in one array, by counting: its files that are members of duplicate
// groups (the group is the content), its sub-folders and its links.
void FolderCopies::placeEntries(const ResultTree& tree, std::vector<uint32_t>& grouped) {
  const auto& folders = index_.Folders();
  const size_t n = folders.size();
  struct Placed {
    uint32_t folder, cls;
  };
  std::vector<Placed> placed;
  grouped.assign(n, 0);
  // Room for every member at once: growing would copy the records again and again.
  size_t members = 0;
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g))
    if (tree.GetNodeKind(g) == nkGroup)
      members += tree.ChildCount(g);
  placed.reserve(members);
  files_.reserve(members);
  uint32_t group = 0;
  // group counts every top-level node, groups or not, so each duplicate group gets a distinct
  // number.
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g), ++group) {
    if (tree.GetNodeKind(g) != nkGroup)
      continue;
    for (PNode m = tree.FirstChildOf(g); m != NoNode; m = tree.NextSiblingOf(m)) {
      const Fi* fi = tree.NodeData(m);
      // Only duplicate children count; other kinds of children take no place.
      if (tree.GetNodeKind(m) != nkDuplicate)
        continue;
      const uint32_t folder = index_.Find(fi->Dir.Device(), fi->Dir.Inode());
      if (folder == FolderIndex::NoFolder)
        continue;
      placed.push_back({folder, group});
      // files_[i] and placed[i] describe the same member, so the index i links them below.
      files_.push_back(*fi);
      ++grouped[folder];
    }
  }
  // Counting sort: first_[f + 1] first counts f's entries, and the partial sum turns the counts
  // into starts. Folder 0 with two files and folder 1 with one sub-folder give [0,2,1], then
  // [0,2,3].
  first_.assign(n + 1, 0);
  for (const Placed& p : placed)
    ++first_[p.folder + 1];
  for (const FolderIndex::Folder& f : folders)
    if (f.parent != FolderIndex::NoFolder)
      ++first_[f.parent + 1];
  for (const FolderIndex::Link& l : index_.Links())
    ++first_[l.folder + 1];
  std::partial_sum(first_.begin(), first_.end(), first_.begin());
  entries_.resize(first_[n]);
  // next[f] is the next free slot in f's range.
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  // The names point into files_ and the index, which no longer grow.
  for (size_t i = 0; i < placed.size(); ++i)
    entries_[next[placed[i].folder]++] = {files_[i].Name.view(), Kind::File, placed[i].cls,
                                          uint32_t(i)};
  for (uint32_t f = 0; f < n; ++f)
    if (folders[f].parent != FolderIndex::NoFolder)
      entries_[next[folders[f].parent]++] = {folders[f].name.view(), Kind::Folder, NoClass, f};
  // Links with the same target text share a number in cls. Targets "x", "y", "x" get 0, 1, 0, so
  // two links match only when name and target both match.
  std::unordered_map<std::string, uint32_t> targets;
  const auto& links = index_.Links();
  for (uint32_t i = 0; i < links.size(); ++i) {
    const uint32_t target =
        targets.try_emplace(links[i].target, uint32_t(targets.size())).first->second;
    entries_[next[links[i].folder]++] = {links[i].name.view(), Kind::Link, target, i};
  }
}

bool FolderCopies::sameEntries(uint32_t a, uint32_t b) const {
  // Classify sorted both ranges by name, so comparing position by position is enough.
  const uint32_t size = first_[a + 1] - first_[a];
  if (size != first_[b + 1] - first_[b])
    return false;
  for (uint32_t i = 0; i < size; ++i) {
    const Entry& x = entries_[first_[a] + i];
    const Entry& y = entries_[first_[b] + i];
    if (x.kind != y.kind || x.cls != y.cls || x.name != y.name)
      return false;
  }
  return true;
}

// Children before parents: the walk recorded every folder after its parent.
void FolderCopies::classify(const std::vector<uint32_t>& grouped) {
  const auto& folders = index_.Folders();
  const size_t n = folders.size();
  class_.assign(n, NoClass);
  size_.assign(n, 0);
  count_.assign(n, 0);
  newest_.assign(n, 0);
  std::unordered_map<size_t, std::vector<uint32_t>> byHash;  // -> a folder of each class
  uint32_t classes = 0;
  // Every folder comes after its parent, so going backwards classifies each sub-folder before the
  // folder holding it.
  for (uint32_t f = uint32_t(n); f-- > 0;) {
    const auto begin = entries_.begin() + first_[f], end = entries_.begin() + first_[f + 1];
    // A folder can be a copy only if the walk read it whole, every file in it is a duplicate, and
    // each of its sub-folders has a class.
    bool eligible = folders[f].complete && grouped[f] == folders[f].files;
    size_t hash = 0;
    for (auto e = begin; e != end; ++e) {
      if (e->kind == Kind::File) {
        const Fi& file = files_[e->item];
        size_[f] += file.Size;
        ++count_[f];
        newest_[f] = std::max(newest_[f], file.Modified);
      } else if (e->kind == Kind::Folder) {
        // A sub-folder entry takes the child's class, so equal sub-folders compare equal through
        // cls.
        e->cls = class_[e->item];
        eligible = eligible && e->cls != NoClass;
        size_[f] += size_[e->item];
        count_[f] += count_[e->item];
        newest_[f] = std::max(newest_[f], newest_[e->item]);
      }
    }
    if (!eligible)
      continue;
    // Sorting by name makes folders with the same entries in a different order hash and compare
    // alike.
    std::sort(begin, end, [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (auto e = begin; e != end; ++e)
      hash = (hash * 1000003) ^ std::hash<std::string_view>()(e->name) ^
             (size_t(e->cls) << 2 | size_t(e->kind));
    // byHash keeps one folder of each class per hash. The hash only narrows the search;
    // sameEntries decides.
    std::vector<uint32_t>& same = byHash[hash];
    for (uint32_t other : same)
      if (sameEntries(f, other)) {
        class_[f] = class_[other];
        break;
      }
    if (class_[f] == NoClass) {
      class_[f] = classes++;
      same.push_back(f);
    }
  }
}

void FolderCopies::gatherGroups() {
  const auto& folders = index_.Folders();
  std::unordered_map<uint32_t, std::vector<uint32_t>> byClass;
  // Folders without files under them are never offered as copies.
  for (uint32_t f = 0; f < folders.size(); ++f)
    if (class_[f] != NoClass && count_[f] > 0)
      byClass[class_[f]].push_back(f);
  for (auto& [cls, members] : byClass) {
    if (members.size() < 2)
      continue;
    // Shown by the copy above when its members lie one in each folder of one class.
    std::vector<uint32_t> parents;
    bool covered = true;
    for (uint32_t m : members) {
      const uint32_t p = folders[m].parent;
      covered = covered && p != FolderIndex::NoFolder && class_[p] != NoClass &&
                class_[p] == class_[folders[members[0]].parent];
      parents.push_back(p);
    }
    // If every parent is in one class and no two members share a parent, the group of the parents
    // already shows these members. For example, /x/a and /y/a are left out when x and y are
    // copies.
    std::sort(parents.begin(), parents.end());
    if (covered && std::adjacent_find(parents.begin(), parents.end()) == parents.end())
      continue;
    Group group;
    group.members = std::move(members);
    // All members are of one class, so the first member's size and file count hold for each of
    // them.
    group.size = size_[group.members[0]];
    group.files = count_[group.members[0]];
    group.linked.assign(group.members.size(), 0);
    // Each member is walked against the first, counting paired files with the same inode on the
    // same device, which are hard links rather than copies.
    for (size_t i = 1; i < group.members.size(); ++i)
      Pair(group.members[i], group.members[0],
           {[&](Fi& copy, Fi& kept) {
              group.linked[i] +=
                  copy.Inode == kept.Inode && copy.Dir.Device() == kept.Dir.Device();
            },
            {},
            {}});
    // Only non-zero counts are stored; LinkedIn answers 0 for the rest.
    for (size_t i = 1; i < group.members.size(); ++i)
      if (group.linked[i] > 0)
        linked_.emplace(group.members[i], group.linked[i]);
    groups_.push_back(std::move(group));
  }
  // Largest groups come first, with ties ordered by the first member's path.
  std::sort(groups_.begin(), groups_.end(), [&](const Group& a, const Group& b) {
    if (a.size != b.size)
      return a.size > b.size;
    return folders[a.members[0]].path.view() < folders[b.members[0]].path.view();
  });
}

int64_t FolderCopies::LinkedIn(uint32_t folder) const {
  const auto it = linked_.find(folder);
  return it == linked_.end() ? 0 : it->second;
}

void FolderCopies::Pair(uint32_t copy, uint32_t kept, const Visitor& visit) {
  struct Frame {
    uint32_t copy, kept, at;
  };
  // A stack of its own: copies may be as deep as the walk goes.
  std::vector<Frame> frames{{copy, kept, 0}};
  while (!frames.empty()) {
    Frame& top = frames.back();
    const uint32_t size = first_[top.copy + 1] - first_[top.copy];
    // A folder is done after its last entry. When the entry counts differ, nothing is paired and
    // it is done at once. Sub-folders finish before their parent, since they sit above it on the
    // stack.
    if (top.at == size || size != first_[top.kept + 1] - first_[top.kept]) {
      const Frame done = top;
      frames.pop_back();
      if (visit.folderDone)
        visit.folderDone(done.copy, done.kept);
      continue;
    }
    const Entry& a = entries_[first_[top.copy] + top.at];
    const Entry& b = entries_[first_[top.kept] + top.at];
    // at is advanced before any push, because push_back may move frames and leave top dangling.
    ++top.at;
    // Entries at the same position pair only when their kind and name match.
    if (a.kind != b.kind || a.name != b.name)
      continue;  // not of one class: nothing pairs there
    if (a.kind == Kind::File && visit.file)
      visit.file(files_[a.item], files_[b.item]);
    else if (a.kind == Kind::Link && visit.link)
      visit.link(index_.Links()[a.item], index_.Links()[b.item]);
    else if (a.kind == Kind::Folder)
      frames.push_back({a.item, b.item, 0});
  }
}

void FolderCopies::ForEachFolderIn(uint32_t folder, const std::function<void(uint32_t)>& f) const {
  // f is called on folder itself and then on every folder beneath it, through an explicit stack.
  std::vector<uint32_t> todo{folder};
  while (!todo.empty()) {
    const uint32_t at = todo.back();
    todo.pop_back();
    f(at);
    for (uint32_t i = first_[at]; i < first_[at + 1]; ++i)
      if (entries_[i].kind == Kind::Folder)
        todo.push_back(entries_[i].item);
  }
}
