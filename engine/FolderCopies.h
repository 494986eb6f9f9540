// SPDX-License-Identifier: GPL-3.0-or-later
// Folders whose whole contents are copies of each other: the same names, each file identical
// byte for byte to its counterpart (members of one duplicate group, or one file under two
// names), the same sub-folders and the same links. Found after the comparison from what the
// walk recorded, reading nothing: each folder gets a class from its sorted entries, children
// before parents, and folders of one class are copies. Only the highest copies are listed: a
// class whose members lie one in each folder of a class of copies is shown by that class.
#pragma once

#include "engine/FolderIndex.h"
#include "engine/ResultTree.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class FolderCopies {
public:
  struct Group {
    std::vector<uint32_t> members;  // folders of the index, in the walk's order
    std::vector<int64_t> linked;    // per member: its files that are names of the first's
    int64_t size = 0;               // the bytes of one member's files
    int64_t files = 0;              // the files of one member, sub-folders included
  };

  void Clear();
  // Finds the copies among the duplicate groups of tree, with what the walk recorded.
  void Find(FolderIndex index, const ResultTree& tree);

  // Largest first.
  const std::vector<Group>& Groups() const { return groups_; }
  const FolderIndex::Folder& FolderAt(uint32_t folder) const { return index_.Folders()[folder]; }
  // The newest modification of a file in the folder or below.
  TDateTime NewestIn(uint32_t folder) const { return newest_[folder]; }
  // The folder that holds a file the walk listed; FolderIndex::NoFolder for none.
  uint32_t FolderOf(const Fi& file) const {
    return index_.Find(file.Dir.Device(), file.Dir.Inode());
  }
  // Its files, sub-folders included; 0 for no folder.
  int64_t FilesIn(uint32_t folder) const { return folder < count_.size() ? count_[folder] : 0; }
  // Its files that are other names of the files of the first member of its group (hard
  // links), which take no space of their own.
  int64_t LinkedIn(uint32_t folder) const;

  // Walks two folders of one class side by side, deepest first: each file and link with its
  // counterpart, and each folder after everything in it. The records may be changed: they
  // are the ones the folder commands prove against.
  struct Visitor {
    std::function<void(Fi& copy, Fi& kept)> file;
    std::function<void(const FolderIndex::Link& copy, const FolderIndex::Link& kept)> link;
    std::function<void(uint32_t copy, uint32_t kept)> folderDone;
  };
  void Pair(uint32_t copy, uint32_t kept, const Visitor& visit);
  // The folder and every folder below it.
  void ForEachFolderIn(uint32_t folder, const std::function<void(uint32_t)>& f) const;

private:
  static constexpr uint32_t NoClass = UINT32_MAX;
  enum class Kind : uint8_t { File, Folder, Link };
  struct Entry {
    std::string_view name;
    Kind kind;
    uint32_t cls;   // a file's duplicate group, a folder's class, a link's target
    uint32_t item;  // into files_, the index's folders or its links
  };
  void placeEntries(const ResultTree& tree, std::vector<uint32_t>& grouped);
  void classify(const std::vector<uint32_t>& grouped);
  void gatherGroups();
  bool sameEntries(uint32_t a, uint32_t b) const;

  FolderIndex index_;
  std::vector<Fi> files_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> first_;  // per folder, where its entries begin; one more at the end
  std::vector<uint32_t> class_;
  std::vector<int64_t> size_, count_;
  std::vector<TDateTime> newest_;
  std::vector<Group> groups_;
  std::unordered_map<uint32_t, int64_t> linked_;
};
