// SPDX-License-Identifier: GPL-3.0-or-later
// Mounts read from mountinfo text.
#include "engine/MountInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

namespace {

// Compares exact bytes, so the type names in the list must match case and spelling.
bool oneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Gives an empty string when the file cannot be opened; a read error ends the loop and keeps what
// was read before it.
std::string readWholeFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buffer[16384];
  ssize_t n;
  // Reads until read returns 0 at the end or a negative value on error.
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, size_t(n));
  ::close(fd);
  return text;
}

// "/a/b/" and "/a/b" name the same folder; mount points are kept without the '/'.
std::string_view withoutSlash(std::string_view path) {
  // Only slashes after the first byte go, so "/" and "///" both come out as "/".
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

}  // namespace

bool IsNetworkFileSystem(std::string_view type, std::string_view source) {
  // Shares of a virtual machine's host count as network drives, as they do on Windows.
  return oneOf(type, {"nfs",
                      "nfs4",
                      "cifs",
                      "smb3",
                      "smbfs",
                      "ncpfs",
                      "9p",
                      "afs",
                      "ceph",
                      "glusterfs",
                      "lustre",
                      "davfs",
                      "sshfs",
                      "virtiofs",
                      "vboxsf",
                      "fuse.sshfs",
                      "fuse.rclone",
                      "fuse.s3fs",
                      "fuse.gcsfuse",
                      "fuse.davfs2",
                      "fuse.curlftpfs",
                      "fuse.glusterfs",
                      "fuse.ceph-fuse",
                      "fuse.smbnetfs",
                      "fuse.vmhgfs-fuse"}) ||
         // davfs2 and friends mount as plain "fuse" with the address as source.
         (type.substr(0, 4) == "fuse" && source.find("://") != std::string_view::npos);
}

bool IsFuseFileSystem(std::string_view type) {
  // A prefix test, so "fuse", "fuseblk" and every "fuse.*" type count.
  return type.substr(0, 4) == "fuse";
}

bool MayHang(const MountInfoEntry& mount) {
  return IsNetworkFileSystem(mount.fsType, mount.source) || IsFuseFileSystem(mount.fsType);
}

std::string UnescapeMountField(std::string_view field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs a backslash and exactly three octal digits after it, so "a\040b" becomes "a b", while
    // a lone backslash or "\09" is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Runs of spaces yield no empty fields: "a  b" gives two, an empty line none. The fields view
// line, which must outlive them.
std::vector<std::string_view> SplitMountFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    if (end > start)
      fields.push_back(line.substr(start, end - start));
    if (space == std::string_view::npos)
      break;
    start = space + 1;
  }
  return fields;
}

MountInfo::MountInfo(std::string_view text) {
  size_t start = 0;
  // A last line without '\n' is still parsed.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::vector<std::string_view> f = SplitMountFields(text.substr(start, end - start));
    start = end + 1;
    // id, parent, major:minor, root, mount point, options, optional fields..., "-",
    // type, source, super options.
    size_t dash = 6;
    // The first six fields are fixed; optional fields run until the lone "-".
    while (dash < f.size() && f[dash] != "-")
      ++dash;
    // Lines without a type and a source after the dash are skipped.
    if (dash + 2 >= f.size())
      continue;
    MountInfoEntry e;
    const std::string_view numbers = f[2];
    const size_t colon = numbers.find(':');
    if (colon == std::string_view::npos)
      continue;
    // std::stoull throws on a major or minor that is not a number, and that leaves the
    // constructor.
    const uint64_t major = std::stoull(std::string(numbers.substr(0, colon)));
    const uint64_t minor = std::stoull(std::string(numbers.substr(colon + 1)));
    // As makedev builds it.
    e.device = ((major & 0xfffff000ULL) << 32) | ((major & 0xfffULL) << 8) |
               ((minor & 0xffffff00ULL) << 12) | (minor & 0xffULL);
    e.root = UnescapeMountField(f[3]);
    e.mountPoint = std::string(withoutSlash(UnescapeMountField(f[4])));
    e.fsType = UnescapeMountField(f[dash + 1]);
    e.source = UnescapeMountField(f[dash + 2]);
    // Options stay escaped, unlike the other fields.
    if (dash + 3 < f.size())
      e.options = std::string(f[dash + 3]);
    // Mount points that are not absolute are left out of both entries_ and byPoint_.
    if (e.mountPoint.empty() || e.mountPoint[0] != '/')
      continue;
    // A later line for the same point overwrites the index, so lookups find the last mount there.
    byPoint_[e.mountPoint] = entries_.size();
    entries_.push_back(std::move(e));
  }
}

std::string MountInfo::ReadText() {
  return readWholeFile("/proc/self/mountinfo");
}

MountInfo MountInfo::OfThisProcess() {
  return MountInfo(ReadText());
}

// For "/home/u/x" this tries "/home/u/x", "/home/u", "/home" and then "/".
const MountInfoEntry* MountInfo::MountOf(std::string_view path) const {
  // From the path itself up to "/": the first mount point met holds it.
  std::string_view p = withoutSlash(path);
  for (;;) {
    if (const auto it = byPoint_.find(std::string(p)); it != byPoint_.end())
      return &entries_[it->second];
    if (p.size() <= 1)
      return nullptr;
    const size_t slash = p.rfind('/');
    p = slash == 0 ? std::string_view("/") : p.substr(0, slash);
  }
}

// With mount point "/mnt/d" and root "/srv", "/mnt/d/x" gives "/srv/x/" and "/mnt/d" itself gives
// "/srv/". Without a mount, the folder stays as given, with a leading and a trailing '/' ensured.
MountInfo::Place MountInfo::PlaceOf(std::string_view folder) const {
  Place place;
  const MountInfoEntry* m = MountOf(folder);
  std::string_view rest = folder;
  if (m) {
    place.device = m->device;
    // For the mount "/" the whole folder is the rest; otherwise the mount point's length is cut
    // off, leaving "" or a part starting with '/'.
    rest = m->mountPoint == "/" ? folder : folder.substr(m->mountPoint.size());
    place.path = m->root == "/" ? std::string() : m->root;
  }
  place.path.append(rest);
  if (place.path.empty() || place.path.front() != '/')
    place.path.insert(place.path.begin(), '/');
  if (place.path.back() != '/')
    place.path.push_back('/');
  return place;
}

const MountInfoEntry* MountInfo::MountAt(std::string_view path) const {
  // Only an exact mount point matches, after any final slashes are dropped.
  const auto it = byPoint_.find(std::string(withoutSlash(path)));
  return it == byPoint_.end() ? nullptr : &entries_[it->second];
}

bool MountInfo::MayHang(std::string_view path) const {
  const MountInfoEntry* m = MountOf(path);
  // The '::' reaches the free MayHang, which this member's name hides.
  return m && ::MayHang(*m);
}
