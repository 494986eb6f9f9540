// SPDX-License-Identifier: GPL-3.0-or-later
// Protected folders and the check against them.
#include "engine/ProtectedFolders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Appends '/' only when it is missing, so "/home/a" and "/home/a/" both become "/home/a/" and
// count as one folder; an empty text becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}

// The folder's path without symbolic links; as given where it is gone or where asking
// could wait for a server.
std::string Resolved(const std::string& folder, const MountInfo& mounts) {
  if (mounts.MayHang(folder))
    return folder;
  char buffer[PATH_MAX];
  // realpath drops the trailing '/', so it is added back; where realpath fails, for example
  // because the folder is gone, the folder is kept as given.
  return ::realpath(folder.c_str(), buffer) ? WithSlash(buffer) : folder;
}

}  // namespace

// The text must match exactly: stored entries all end with '/', so asking for "/a" does not find
// "/a/".
bool ProtectedFolders::Contains(std::string_view folder) const {
  return index_.count(std::string(folder)) > 0;
}

void ProtectedFolders::SetList(std::vector<std::string> folders) {
  folders_.clear();
  index_.clear();
  for (std::string& f : folders) {
    f = WithSlash(std::move(f));
    // A repeat after normalising, such as "/a" after "/a/", is dropped, so the first spelling
    // keeps its place; Changed is emitted once for the whole list.
    if (index_.insert(f).second)
      folders_.push_back(std::move(f));
  }
  emit Changed();
}

void ProtectedFolders::Add(std::string folder) {
  folder = WithSlash(std::move(folder));
  if (!index_.insert(folder).second)
    return;
  folders_.push_back(folder);
  emit Added(folder);
}

void ProtectedFolders::Remove(std::string_view folder) {
  const auto at = index_.find(std::string(folder));
  if (at == index_.end())
    return;
  // The text is copied first because erasing invalidates *at, and the copy is still needed for the
  // search in folders_ and for Removed.
  const std::string gone = *at;
  index_.erase(at);
  const auto it = std::find(folders_.begin(), folders_.end(), gone);
  // Removing carries the position while the folder is still in the list, so listeners can drop
  // that row before it goes.
  emit Removing(size_t(it - folders_.begin()));
  folders_.erase(it);
  emit Removed(gone);
}

// The key is the device number's raw bytes followed by the path within that file system, so equal
// keys mean the same place however the folder was reached.
std::string ProtectionCheck::keyOf(const std::string& resolvedPath) const {
  const MountInfo::Place place = mounts_.PlaceOf(resolvedPath);
  std::string key(sizeof place.device, '\0');
  std::memcpy(key.data(), &place.device, sizeof place.device);
  return key + place.path;
}

// Paths are not resolved again, only mapped to their places under the new mounts; cached answers
// may now be wrong, so they go.
void ProtectionCheck::SetMounts(MountInfo mounts) {
  mounts_ = std::move(mounts);
  byPlace_.clear();
  answers_.clear();
  for (const auto& [folder, resolved] : resolved_)
    byPlace_[keyOf(resolved)].push_back(folder);
}

void ProtectionCheck::Add(const std::string& folder) {
  if (resolved_.count(folder))
    return;
  const std::string resolved = Resolved(folder, mounts_);
  resolved_.emplace(folder, resolved);
  byPlace_[keyOf(resolved)].push_back(folder);
  // A new protected folder can cover folders that were answered "none" before.
  answers_.clear();
}

void ProtectionCheck::Remove(const std::string& folder) {
  const auto it = resolved_.find(folder);
  if (it == resolved_.end())
    return;
  const auto place = byPlace_.find(keyOf(it->second));
  if (place != byPlace_.end()) {
    std::erase(place->second, folder);
    // An emptied bucket is erased, so an empty byPlace_ in Covering means that nothing is
    // protected.
    if (place->second.empty())
      byPlace_.erase(place);
  }
  resolved_.erase(it);
  answers_.clear();
}

const std::string& ProtectionCheck::Covering(std::string_view dirPath) {
  if (byPlace_.empty() || dirPath.empty())
    return none_;
  const std::string dir(dirPath);
  if (const auto it = answers_.find(dir); it != answers_.end())
    return it->second ? *it->second : none_;
  // Up the folder's place in its file system, from the folder itself to the top.
  std::string key = keyOf(dir);
  // With an 8-byte device, start is 9, the length of the key for the top folder "/"; the walk
  // stops after checking that key.
  const size_t start = sizeof(uint64_t) + 1;  // the device, then the path's first '/'
  const std::string* found = nullptr;
  while (!found) {
    if (const auto it = byPlace_.find(key); it != byPlace_.end())
      found = &it->second.front();
    if (key.size() <= start)
      break;
    // Cuts off the last part: "/a/b/c/" becomes "/a/b/", then "/a/", then "/". A miss is stored as
    // nullptr, so a repeated miss costs one lookup.
    key.resize(key.rfind('/', key.size() - 2) + 1);
  }
  answers_.emplace(dir, found);
  return found ? *found : none_;
}
