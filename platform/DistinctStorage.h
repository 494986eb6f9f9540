// SPDX-License-Identifier: GPL-3.0-or-later
// Whether two listed names are two copies, each with storage of its own, or may be one file
// seen by two ways in: an overlay and the folders it is made of, or a network or FUSE mount
// that this machine serves itself (or whose server is unknown). Deleting one name of such a
// pair may delete the only contents there are.
// On one file system the inode tells. Across file systems two plain local ones are two
// storages; an overlay is looked through to the files of its layers; a network mount is
// another storage only where its server is another machine, and two mounts of one server may
// show one file twice. Only the mount table is read for network and FUSE mounts, never the
// mounts themselves: a server that does not answer would make the question wait.
#pragma once

#include "engine/MountInfo.h"
#include "engine/MyStructs.h"

#include <string>
#include <unordered_map>
#include <vector>

enum class SameStorage {
  No,          // two storages, proven
  SameFile,    // one inode: names of one file (hard links)
  Overlay,     // an overlay may show the other file through its layers
  ThisMachine  // a network or FUSE mount of this machine, an unknown server, or one server twice
};

class DistinctStorage {
public:
  // thisMachine: the names and addresses a mount's source may give for this machine.
  DistinctStorage(MountInfo mounts, std::vector<std::string> thisMachine);
  // The mounts of this process and this machine's host names and addresses.
  static DistinctStorage OfThisProcess();

  SameStorage Compare(const Fi& a, const Fi& b);
  // The file lies on a plain local file system, where only another name of the same inode
  // can be the same file.
  bool OnPlainStorage(const Fi& file) { return mountOf(file).kind == Kind::Local; }

  // The server named by a network mount's source ("host:/export", "//host/share",
  // "user@host:folder", "https://host/..."); empty where it names none.
  static std::string ServerOf(std::string_view source);

private:
  enum class Kind { Local, Overlay, Remote, Unknown };
  struct Mount {
    Kind kind = Kind::Local;
    std::string server;  // Remote
    const MountInfoEntry* entry = nullptr;
  };
  const Mount& mountOf(const Fi& file);
  // The files of an overlay's upper and lower folders that the name may show; false where
  // they cannot be told.
  bool layerFiles(const Fi& file, const MountInfoEntry& overlay, std::vector<FileId>& out) const;
  bool isThisMachine(const std::string& server) const;

  MountInfo mounts_;
  std::vector<std::string> thisMachine_;  // lower case
  std::unordered_map<uint64_t, Mount> byDevice_;
};
