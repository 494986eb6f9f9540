// SPDX-License-Identifier: GPL-3.0-or-later
// The walk's record of its folders.
#include "engine/FolderIndex.h"

uint32_t FolderIndex::Add(uint32_t parent, std::string_view name, const std::string& path,
                          FileId id) {
  // The new folder's index is its position in folders_, so indices follow the order of Add calls.
  const auto index = uint32_t(folders_.size());
  folders_.push_back({parent, SharedBytes(name), SharedFolder(path, id.device, id.inode)});
  // emplace keeps an earlier entry, so a repeated identity still finds the first folder added with
  // it.
  byId_.emplace(id, index);
  return index;
}

void FolderIndex::AddLink(uint32_t folder, std::string_view name, std::string target) {
  links_.push_back({folder, SharedBytes(name), std::move(target)});
}

uint32_t FolderIndex::Find(uint64_t device, uint64_t inode) const {
  const auto it = byId_.find(FileId{device, inode});
  return it == byId_.end() ? NoFolder : it->second;
}

std::string_view LastName(std::string_view path) {
  // Dropping the trailing slash first turns "/a/b/" into "/a/b", whose last name is "b"; "/"
  // becomes empty.
  if (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
