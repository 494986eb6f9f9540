// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies or one storage seen twice.
#include "platform/DistinctStorage.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Lowers ASCII letters only; any other byte, including UTF-8, stays as it is. Host names and
// addresses are compared without case.
std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

// The folders an overlay is made of, from its options: the upper one and every lower one,
// data-only layers included. Within a value, "\:" is a colon of a folder's name.
std::vector<std::string> overlayLayers(std::string_view options) {
  std::vector<std::string> layers;
  auto addList = [&](const std::string& list) {
    std::string layer;
    for (size_t i = 0; i < list.size(); ++i) {
      // A backslash takes the next byte as is, so "a\:b" stays one folder "a:b". A lone trailing
      // backslash is kept as an ordinary byte.
      if (list[i] == '\\' && i + 1 < list.size()) {
        layer += list[++i];
      } else if (list[i] == ':') {
        // Empty pieces, from "::" or a leading or trailing colon, are dropped.
        if (!layer.empty())
          layers.push_back(layer);
        layer.clear();
      } else {
        layer += list[i];
      }
    }
    if (!layer.empty())
      layers.push_back(layer);
  };
  size_t start = 0;
  // The <= reads the option after the last comma too. An empty options string yields one empty
  // option, which has no '=' and is skipped.
  while (start <= options.size()) {
    size_t end = options.find(',', start);
    if (end == std::string_view::npos)
      end = options.size();
    const std::string_view option = options.substr(start, end - start);
    start = end + 1;
    const size_t equals = option.find('=');
    if (equals == std::string_view::npos)
      continue;
    const std::string_view key = option.substr(0, equals);
    // The value goes through UnescapeMountField first; only afterwards does addList read its "\:"
    // escapes.
    const std::string value = UnescapeMountField(option.substr(equals + 1));
    // upperdir is a single folder. lowerdir, lowerdir+ and datadir+ are colon lists, so repeated
    // lowerdir+ options add layers rather than replacing them.
    if (key == "upperdir")
      layers.push_back(value);
    else if (key == "lowerdir" || key == "lowerdir+" || key == "datadir+")
      addList(value);
  }
  return layers;
}

// Names that point back to this machine by their form alone: localhost, 127.x, the IPv6 loopback,
// the unspecified addresses, and 127.x mapped into IPv6.
bool isLoopback(const std::string& server) {
  return server == "localhost" || server.rfind("localhost.", 0) == 0 ||
         server.rfind("127.", 0) == 0 || server == "::1" || server == "0.0.0.0" || server == "::" ||
         server.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

DistinctStorage::DistinctStorage(MountInfo mounts, std::vector<std::string> thisMachine)
    : mounts_(std::move(mounts)) {
  // Lowered once here, because ServerOf lowers the servers they are compared with.
  for (std::string& name : thisMachine)
    thisMachine_.push_back(lowerCase(std::move(name)));
}

DistinctStorage DistinctStorage::OfThisProcess() {
  std::vector<std::string> names;
  char host[HOST_NAME_MAX + 1] = {};
  // The zeroed buffer, with one byte held back from gethostname, keeps a terminating zero even
  // when the name is cut short.
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) {
    names.emplace_back(host);
    // A qualified name also adds its first label: "box.example" adds "box" too.
    if (const char* dot = std::strchr(host, '.'))
      names.emplace_back(host, size_t(dot - host));
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    // Every interface address is added in text form, so a mount from one of this machine's own
    // addresses counts as this machine.
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr)
        continue;
      char text[INET6_ADDRSTRLEN] = {};
      if (a->ifa_addr->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                    sizeof text);
      else if (a->ifa_addr->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr, text,
                    sizeof text);
      // Address families other than these two leave text empty and add nothing.
      if (text[0])
        names.emplace_back(text);
    }
    ::freeifaddrs(list);
  }
  return DistinctStorage(MountInfo::OfThisProcess(), std::move(names));
}

std::string DistinctStorage::ServerOf(std::string_view source) {
  std::string_view rest = source;
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/:"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
      rest.remove_prefix(at + 1);
    return lowerCase(std::string(rest));
  }
  // "//server/share" gives the text up to the next slash.
  if (rest.substr(0, 2) == "//") {  // //server/share
    rest.remove_prefix(2);
    return lowerCase(std::string(rest.substr(0, rest.find('/'))));
  }
  // A user is dropped only when its '@' comes before the first ':' or '/', so "me@host:/x" gives
  // "host" and an '@' in the folder part is left alone.
  if (const size_t at = rest.find('@');
      at != std::string_view::npos && at < rest.find_first_of(":/"))
    rest.remove_prefix(at + 1);                // user@server:folder
  // Bracketed address: "[fe80::1]:/export" gives "fe80::1". An unclosed bracket gives an empty
  // server.
  if (!rest.empty() && rest.front() == '[') {  // [address]:/export
    const size_t close = rest.find(']');
    return close == std::string_view::npos ? std::string()
                                           : lowerCase(std::string(rest.substr(1, close - 1)));
  }
  // Otherwise host:folder. No colon, a leading colon, or a slash before the colon (a local path
  // such as "/dev/sda1") gives an empty server.
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      rest.substr(0, colon).find('/') != std::string_view::npos)
    return {};
  return lowerCase(std::string(rest.substr(0, colon)));
}

bool DistinctStorage::isThisMachine(const std::string& server) const {
  return isLoopback(server) ||
         std::find(thisMachine_.begin(), thisMachine_.end(), server) != thisMachine_.end();
}

const DistinctStorage::Mount& DistinctStorage::mountOf(const Fi& file) {
  const uint64_t device = file.Dir.Device();
  // Results are kept per device in byDevice_, so the mount table is searched only once per device.
  if (const auto it = byDevice_.find(device); it != byDevice_.end())
    return it->second;
  Mount m;
  // By its device where the mount table lists it; a file system's inner parts (Btrfs
  // sub-volumes) have devices of their own and are found by the path.
  for (const MountInfoEntry& e : mounts_.Entries())
    if (e.device == device)
      m.entry = &e;
  if (!m.entry)
    m.entry = mounts_.MountOf(file.Dir.view());
  if (m.entry) {
    const MountInfoEntry& e = *m.entry;
    // A FUSE file system whose source is a /dev/ node is treated as a local disk, not as a network
    // mount.
    const bool fuseOnDisk = e.fsType == "fuseblk" && e.source.rfind("/dev/", 0) == 0;
    if (e.fsType == "overlay") {
      m.kind = Kind::Overlay;
    } else if (IsNetworkFileSystem(e.fsType, e.source) ||
               (IsFuseFileSystem(e.fsType) && !fuseOnDisk)) {
      m.server = ServerOf(e.source);
      // A network mount with no readable server, or served by this machine, may show data that is
      // also reachable by a local path, so it is Unknown rather than Remote.
      m.kind = m.server.empty() || isThisMachine(m.server) ? Kind::Unknown : Kind::Remote;
    }
  }
  return byDevice_.emplace(device, std::move(m)).first->second;
}

bool DistinctStorage::layerFiles(const Fi& file, const MountInfoEntry& overlay,
                                 std::vector<FileId>& out) const {
  const std::string path = file.Path();
  const std::string& point = overlay.mountPoint;
  // The path must lie below the mount point. With point "/mnt/o", "/mnt/o/a" passes and
  // "/mnt/ob/a" fails at the '/' test; a mount at "/" takes every path.
  if (point != "/" && (path.compare(0, point.size(), point) != 0 || path[point.size()] != '/'))
    return false;  // reached by another path than the mount's: its place is unknown
  std::string inside = point == "/" ? path : path.substr(point.size());
  // A mount of a sub-folder has another root. Root "/sub" and inside "/a" give "/sub/a" within
  // each layer.
  if (overlay.root != "/")
    inside.insert(0, overlay.root);
  const std::vector<std::string> layers = overlayLayers(overlay.options);
  if (layers.empty())
    return false;
  // A layer that lacks the entry (ENOENT, ENOTDIR) is skipped. Any other lstat error leaves the
  // layers unknown and returns false.
  for (const std::string& layer : layers) {
    struct stat st {};
    if (::lstat((layer + inside).c_str(), &st) == 0)
      out.push_back({uint64_t(st.st_dev), uint64_t(st.st_ino)});
    else if (errno != ENOENT && errno != ENOTDIR)
      return false;
  }
  return true;
}

SameStorage DistinctStorage::Compare(const Fi& a, const Fi& b) {
  // On one device only the inode decides.
  if (a.Dir.Device() == b.Dir.Device())
    return a.Inode == b.Inode ? SameStorage::SameFile : SameStorage::No;
  const Mount& ma = mountOf(a);
  const Mount& mb = mountOf(b);
  // Unknown on either side, or two remote mounts of the same server, yields ThisMachine.
  if (ma.kind == Kind::Unknown || mb.kind == Kind::Unknown ||
      (ma.kind == Kind::Remote && mb.kind == Kind::Remote && ma.server == mb.server))
    return SameStorage::ThisMachine;
  // With no overlay involved, different devices of known kinds count as distinct storage.
  if (ma.kind != Kind::Overlay && mb.kind != Kind::Overlay)
    return SameStorage::No;
  // What each may be: itself, and through an overlay the files of its layers.
  std::vector<FileId> ia{{a.Dir.Device(), a.Inode}}, ib{{b.Dir.Device(), b.Inode}};
  // An overlay whose layers cannot be resolved answers Overlay rather than No.
  if ((ma.kind == Kind::Overlay && !layerFiles(a, *ma.entry, ia)) ||
      (mb.kind == Kind::Overlay && !layerFiles(b, *mb.entry, ib)))
    return SameStorage::Overlay;
  // Any device and inode pair found in both lists means one file underneath.
  for (const FileId& x : ia)
    if (std::find(ib.begin(), ib.end(), x) != ib.end())
      return SameStorage::Overlay;
  return SameStorage::No;
}
