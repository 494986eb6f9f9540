// SPDX-License-Identifier: GPL-3.0-or-later
// The mounts as /proc/self/mountinfo lists them: which mount holds a path, which place in
// its file system the path is (a bind mount shows a folder of a file system somewhere
// else), and whether touching it may wait for a server. Read from the text alone: nothing
// here touches a mounted file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct MountInfoEntry {
  uint64_t device = 0;     // major and minor, as in st_dev
  std::string root;        // the folder of the file system that the mount shows
  std::string mountPoint;  // without a final '/', except "/" itself
  std::string fsType;
  std::string source;
  // The file system's own options as the text has them, comma-separated; a comma or space
  // within a value is escaped (UnescapeMountField).
  std::string options;
};

class MountInfo {
public:
  // Parses mountinfo text; a later mount on the same point hides the earlier one.
  explicit MountInfo(std::string_view text);
  // The running process's mounts, and their text.
  static MountInfo OfThisProcess();
  static std::string ReadText();
  // Every mount, in the text's order (hidden ones too).
  const std::vector<MountInfoEntry>& Entries() const { return entries_; }

  // The mount that holds path (absolute, as the file system spells it): the one with the
  // longest mount point at or above it; null when the text listed none.
  const MountInfoEntry* MountOf(std::string_view path) const;
  // The mount whose mount point is path itself; null when path is no mount point.
  const MountInfoEntry* MountAt(std::string_view path) const;

  // Where a folder is, whatever path or mount reaches it: its file system and the path
  // within that file system, ending with '/'.
  struct Place {
    uint64_t device = 0;
    std::string path;
    bool operator==(const Place& o) const { return device == o.device && path == o.path; }
  };
  Place PlaceOf(std::string_view folder) const;

  // Touching path may wait for a server or a helper process (network and FUSE mounts).
  bool MayHang(std::string_view path) const;

private:
  std::vector<MountInfoEntry> entries_;
  std::unordered_map<std::string, size_t> byPoint_;
};

// Network file systems: a server that does not answer makes every call on them wait.
bool IsNetworkFileSystem(std::string_view type, std::string_view source);
bool IsFuseFileSystem(std::string_view type);
// Touching anything on the mount may wait for a server or a helper process.
bool MayHang(const MountInfoEntry& mount);

// Decodes the octal escapes (\040 for a space) of a mountinfo field.
std::string UnescapeMountField(std::string_view field);
// The fields of a mountinfo line, split at spaces.
std::vector<std::string_view> SplitMountFields(std::string_view line);
