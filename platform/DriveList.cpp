// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list: /proc/self/mountinfo read as the drives a search can cover.
#include "platform/DriveList.h"

#include "engine/MountInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>

namespace {

bool OneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// True for path itself and everything below it.
bool IsAtOrUnder(std::string_view path, std::string_view folder) {
  return StartsWith(path, folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Kernel plumbing and read-only package images (snaps, composefs): no user files in them.
// autofs is only the trigger of an automount; touching it would mount, maybe from a
// server, and the real mount shows up on its own once it is there.
bool IsPseudo(std::string_view type) {
  return OneOf(type, {"proc",
                      "sysfs",
                      "cgroup",
                      "cgroup2",
                      "devpts",
                      "devtmpfs",
                      "mqueue",
                      "debugfs",
                      "tracefs",
                      "securityfs",
                      "pstore",
                      "bpf",
                      "configfs",
                      "fusectl",
                      "hugetlbfs",
                      "autofs",
                      "binfmt_misc",
                      "efivarfs",
                      "nsfs",
                      "rpc_pipefs",
                      "nfsd",
                      "selinuxfs",
                      "pipefs",
                      "sockfs",
                      "squashfs",
                      "erofs",
                      "fuse.gvfsd-fuse",
                      "fuse.portal",
                      "fuse.xdg-document-portal",
                      "fuse.lxcfs",
                      "fuse.snapfuse",
                      "fuse.squashfuse"});
}

// 0 for a mount that is no drive.
uint32_t DriveTypeOf(const std::string& type, const std::string& source,
                     const std::string& mountPoint, const DriveList& table) {
  if (IsPseudo(type))
    return 0;
  if (IsNetworkFileSystem(type, source))
    return DRIVE_REMOTE;
  if (OneOf(type, {"iso9660", "udf"}))
    return DRIVE_CDROM;
  if (OneOf(type, {"tmpfs", "ramfs"})) {
    // The system's runtime folders are RAM file systems too, but hold no user files.
    for (std::string_view system : {"/dev", "/run", "/proc", "/sys"})
      if (IsAtOrUnder(mountPoint, system))
        return 0;
    return DRIVE_RAMDISK;
  }
  if (StartsWith(source, "/dev/"))
    return table.IsRemovable && table.IsRemovable(source) ? DRIVE_REMOVABLE : DRIVE_FIXED;
  // AppImages run from a FUSE mount of their own.
  if (IsFuseFileSystem(type))
    return StartsWith(mountPoint, "/tmp/.mount_") ? 0 : DRIVE_FIXED;
  // Container roots and pools whose source is no device path.
  if (OneOf(type, {"overlay", "zfs", "aufs"}))
    return DRIVE_FIXED;
  return 0;
}

// Sorts a folder right after its parent: '/' ranks below every other byte.
bool MountPointLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto rank = [](char c) { return c == '/' ? 0 : int(static_cast<unsigned char>(c)) + 1; };
    return rank(x) < rank(y);
  });
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// A small sysfs file's contents; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {};
  char buffer[64];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool SystemIsRemovable(const std::string& device) {
  const std::string real = RealPath(device);
  const std::string name = real.substr(real.rfind('/') + 1);
  if (name.empty())
    return false;
  // A partition has no flag of its own; its disk's sits one level up in sysfs.
  std::string flag = ReadSmallFile("/sys/class/block/" + name + "/removable");
  if (flag.empty())
    flag = ReadSmallFile("/sys/class/block/" + name + "/../removable");
  return StartsWith(flag, "1");
}

// udev writes unsafe characters of a label as \xHH.
QString DecodeUdevName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += char(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// Links and device nodes only: nothing here can wait for a disk or a server.
QString SystemLabelOf(const std::string& device) {
  const char* folder = "/dev/disk/by-label/";
  DIR* dir = ::opendir(folder);
  if (!dir)
    return {};
  const std::string target = RealPath(device);
  QString label;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    if (RealPath(folder + name) == target) {
      label = DecodeUdevName(name);
      break;
    }
  }
  ::closedir(dir);
  return label;
}

bool SystemIsFolder(const std::string& mountPoint) {
  struct stat st {};
  return ::stat(mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t SystemCapacityOf(const std::string& mountPoint) {
  struct statvfs vfs {};
  if (::statvfs(mountPoint.c_str(), &vfs) != 0)
    return -1;
  return int64_t(vfs.f_blocks) * int64_t(vfs.f_frsize);
}

}  // namespace

DriveList::DriveList()
    : ReadTable(MountInfo::ReadText),
      IsRemovable(SystemIsRemovable),
      LabelOf(SystemLabelOf),
      IsFolder(SystemIsFolder),
      CapacityOf(SystemCapacityOf) {}

DriveList DriveList::Fake(std::string mountinfo) {
  DriveList table;
  table.ReadTable = [text = std::move(mountinfo)] { return text; };
  table.IsRemovable = [](const std::string&) { return false; };
  table.LabelOf = [](const std::string&) { return QString(); };
  table.IsFolder = [](const std::string&) { return true; };
  table.CapacityOf = [](const std::string&) { return int64_t(-1); };
  return table;
}

std::vector<MountEntry> DriveList::Drives() const {
  return Parse(ReadTable ? ReadTable() : std::string());
}

std::vector<MountEntry> DriveList::Parse(std::string_view mountinfo) const {
  // One entry per mount point; a later mount over the same point hides the earlier one.
  std::map<std::string, MountEntry, decltype(&MountPointLess)> byPoint(&MountPointLess);
  const MountInfo mounts(mountinfo);
  for (const MountInfoEntry& m : mounts.Entries()) {
    MountEntry e;
    e.MountPoint = m.mountPoint;
    e.FsType = m.fsType;
    e.Source = m.source;
    e.DriveType = DriveTypeOf(e.FsType, e.Source, e.MountPoint, *this);
    if (e.DriveType == 0) {
      byPoint.erase(e.MountPoint);
      continue;
    }
    byPoint.insert_or_assign(e.MountPoint, std::move(e));
  }

  std::vector<MountEntry> drives;
  drives.reserve(byPoint.size());
  for (auto& [point, e] : byPoint) {
    e.MayHang = e.DriveType == DRIVE_REMOTE || IsFuseFileSystem(e.FsType);
    // A bind mount of a single file (containers have several) is no drive.
    if (!e.MayHang && IsFolder && !IsFolder(point))
      continue;
    if (!e.MayHang && CapacityOf)
      e.Capacity = CapacityOf(point);
    if (StartsWith(e.Source, "/dev/") && LabelOf)
      e.Label = LabelOf(e.Source);
    drives.push_back(std::move(e));
  }
  return drives;
}
