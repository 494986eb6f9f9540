// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a walk went through and what it saw in each, kept so that folders whose whole
// contents are copies can be found after the comparison without walking again.
#pragma once

#include "engine/MyStructs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FolderIndex {
public:
  static constexpr uint32_t NoFolder = UINT32_MAX;
  struct Folder {
    uint32_t parent = NoFolder;  // none for a root of the search
    SharedBytes name;            // its name in its parent
    SharedFolder path;           // ending with '/', with its identity
    uint32_t files = 0;          // regular files the walk listed in it
    // Every entry was listed as a file or folder, or read as a link. A folder with an entry
    // the search passed over (left out, unreadable, another mount, special) may differ there.
    bool complete = true;
  };
  struct Link {
    uint32_t folder;
    SharedBytes name;
    std::string target;  // as the link holds it: the link is compared, never followed
  };

  // A folder entered by the walk; parents come before their sub-folders.
  uint32_t Add(uint32_t parent, std::string_view name, const std::string& path, FileId id);
  void PassedOver(uint32_t folder) { folders_[folder].complete = false; }
  void FileListed(uint32_t folder) { ++folders_[folder].files; }
  void AddLink(uint32_t folder, std::string_view name, std::string target);
  // The folder of that identity; NoFolder when the walk did not enter it.
  uint32_t Find(uint64_t device, uint64_t inode) const;

  const std::vector<Folder>& Folders() const { return folders_; }
  const std::vector<Link>& Links() const { return links_; }
  bool Empty() const { return folders_.empty(); }

private:
  std::vector<Folder> folders_;
  std::vector<Link> links_;
  std::unordered_map<FileId, uint32_t, FileIdHash> byId_;
};

// The last name in a folder path ending with '/' ("b" of "/a/b/"); empty for "/".
std::string_view LastName(std::string_view path);
