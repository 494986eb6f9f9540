// SPDX-License-Identifier: GPL-3.0-or-later
// Folders whose files the user keeps out of every tick and delete: the list as the user
// made it, and the question which of them holds a given folder.
#pragma once

#include "engine/MountInfo.h"
#include "engine/SharedFolder.h"

#include <QObject>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ProtectedFolders : public QObject {
  Q_OBJECT
public:
  // Paths as given, each ending with '/'; the order of adding.
  const std::vector<std::string>& List() const { return folders_; }
  bool Contains(std::string_view folder) const;
  // Replaces the list (a folder given twice is kept once); says so through Changed.
  void SetList(std::vector<std::string> folders);
  // One folder more or less; says so through Added or Removed.
  void Add(std::string folder);
  void Remove(std::string_view folder);

signals:
  void Changed();
  // After the folder is added at the end of the list.
  void Added(const std::string& folder);
  // Before the folder at position leaves the list, and after it has.
  void Removing(size_t position);
  void Removed(const std::string& folder);

private:
  std::vector<std::string> folders_;
  std::unordered_set<std::string> index_;
};

// Which protected folder, if any, holds a folder: the folder itself or one above it is
// protected. Folders are compared by their place in their file system (the mount table
// says which file system a path is on and which of its folders a mount shows), so a
// protected folder reached by another path is still protected: through a symbolic link
// (a protected folder's path is resolved once), a bind mount or a second mount. Nothing
// is asked of a file system that may hang: a protected folder there is taken as written.
// Answers are remembered per folder until the list or the mounts change.
class ProtectionCheck {
public:
  ProtectionCheck() : mounts_(std::string_view()) {}
  // The mounts as they are now; places are worked out again from the resolved paths.
  void SetMounts(MountInfo mounts);
  void Add(const std::string& folder);
  void Remove(const std::string& folder);
  // The protected folder that holds dir, or the empty text.
  const std::string& Covering(const SharedFolder& dir) { return Covering(dir.view()); }
  const std::string& Covering(std::string_view dirPath);
  bool Empty() const { return resolved_.empty(); }
  template <class F>
  void ForEachFolder(F&& f) const {
    for (const auto& entry : resolved_)
      f(entry.first);
  }

private:
  std::string keyOf(const std::string& resolvedPath) const;
  MountInfo mounts_;
  std::unordered_map<std::string, std::string> resolved_;  // folder -> path without links
  // Place (device and path in the file system) -> the folders there, as given.
  std::unordered_map<std::string, std::vector<std::string>> byPlace_;
  std::unordered_map<std::string, const std::string*> answers_;  // folder -> covering one
  const std::string none_;
};
