// Folders whose files the user keeps out of every tick and delete: the list as the user
// made it, and the question which of them holds a given folder.
#pragma once

#include "engine/SharedFolder.h"

#include <QObject>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ProtectedFolders : public QObject {
  Q_OBJECT
public:
  // Paths as given, each ending with '/'; the order of adding.
  const std::vector<std::string>& List() const { return folders_; }
  // Replaces the list (a folder given twice is kept once); says so through Changed.
  void SetList(std::vector<std::string> folders);
  void Add(std::string folder);
  void Remove(std::string_view folder);

signals:
  void Changed();

private:
  std::vector<std::string> folders_;
};

// Which protected folder, if any, holds a folder: the folder itself or one above it is
// protected. Folders are compared by identity (device and inode, links followed), taken
// when the check is made, so a protected folder reached by another path (a symbolic link,
// a bind mount) is still protected. Answers are remembered per folder.
class ProtectionCheck {
public:
  explicit ProtectionCheck(const std::vector<std::string>& folders);

  // The protected folder that holds dir, or the empty text. The walk's identity of dir is
  // used where it was recorded.
  const std::string& Covering(const SharedFolder& dir);
  const std::string& Covering(std::string_view dirPath);
  bool Empty() const { return identities_.empty(); }

private:
  using Identity = std::pair<uint64_t, uint64_t>;
  struct IdentityHash {
    size_t operator()(const Identity& id) const { return id.first * 1000003u ^ id.second; }
  };
  int covering(std::string_view path, const Identity* known);

  std::vector<std::string> folders_;
  std::unordered_map<Identity, int, IdentityHash> identities_;  // identity -> index in folders_
  std::unordered_map<std::string, int> answers_;                // folder path -> index, or -1
  const std::string none_;
};
