// SPDX-License-Identifier: GPL-3.0-or-later
// The mounted file systems as drives: which ones a search can cover, of which drive type.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Drive types as the search dialog knows them from Windows.
constexpr uint32_t DRIVE_REMOVABLE = 2;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_REMOTE = 4;
constexpr uint32_t DRIVE_CDROM = 5;
constexpr uint32_t DRIVE_RAMDISK = 6;

struct MountEntry {
  std::string MountPoint;  // the file system's own bytes, escapes decoded
  std::string Source;      // device, share or the kernel's name for it
  std::string FsType;
  uint32_t DriveType = 0;
  QString Label;          // empty when the device has none
  int64_t Capacity = -1;  // bytes; -1 when unknown or not asked
  // Network and FUSE file systems: touching them can wait for a server or a helper
  // process forever, so nothing on the UI thread may.
  bool MayHang = false;
};

class DriveList {
public:
  // Everything is read from the running system.
  DriveList();
  // A table that reads mountinfo text and nothing else: no device is removable or has a
  // label, every mount point is a folder, no size is known.
  static DriveList Fake(std::string mountinfo);

  // The drives of the table: unique mount points in path order, pseudo file systems
  // left out.
  std::vector<MountEntry> Drives() const;
  std::vector<MountEntry> Parse(std::string_view mountinfo) const;

  // What the table asks of the system; each may be replaced.
  std::function<std::string()> ReadTable;
  std::function<bool(const std::string& device)> IsRemovable;
  std::function<QString(const std::string& device)> LabelOf;
  // Never asked about a mount that MayHang.
  std::function<bool(const std::string& mountPoint)> IsFolder;
  std::function<int64_t(const std::string& mountPoint)> CapacityOf;
};

