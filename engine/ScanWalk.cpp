// The walk: one top-level node per regular file under the roots. Links are never
// followed, other file systems are not entered, and a folder met twice (overlapping
// roots, a bind mount) is walked once, so no file can be listed as its own copy.
#include "engine/MyScanObject.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QFile>
#include <cstdlib>

namespace {

TDateTime StampOf(const struct statx_timestamp& t) {
  return FileTimeToLocalDateTime(FileTime{t.tv_sec, t.tv_nsec});
}

bool IsMountRoot(const struct statx& sx) {
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Closes a listing on every way out of a folder.
struct Listing {
  DIR* dir = nullptr;
  ~Listing() {
    if (dir)
      ::closedir(dir);
  }
};

}  // namespace

void TScanObject::ScanRoot(const QString& Root) {
  if (Root.isEmpty())
    return;
  std::string path = QFile::encodeName(Root).toStdString();
  if (path.back() != '/')
    path += '/';
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return;
  // Folders are recorded as they really are: a root reached through a link would leave
  // the link in every path, and a later delete must not follow links.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
    if (path.back() != '/')
      path += '/';
  }
  ScanDir(path);
}

void TScanObject::ScanDir(const std::string& Dir) {
  const int fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return;
  DirId id;
  if (!enterOnce(fd, 0, id)) {
    ::close(fd);
    return;
  }
  scanDirFd(fd, SharedFolder(Dir, id.dev, id.ino), id);
}

bool TScanObject::enterOnce(int fd, uint64_t parentDev, DirId& id) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &sx) != 0)
    return false;
  id = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
  if (parentDev != 0) {
    // A mount point inside the walk is left alone, as is a folder of another device.
    if (id.dev != parentDev || IsMountRoot(sx))
      return false;
  }
  return walked_.insert(id).second;
}

void TScanObject::scanDirFd(int fd, const SharedFolder& dir, DirId id) {
  Listing listing;
  listing.dir = ::fdopendir(fd);
  if (!listing.dir) {
    ::close(fd);
    return;
  }
  const std::string_view dirPath = dir.view();
  std::string child;
  while (true) {
    if (Stopped)
      break;
    errno = 0;
    const dirent* entry = ::readdir(listing.dir);
    if (!entry)
      break;
    Tick();
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
      continue;
    const unsigned char type = entry->d_type;
    if (type == DT_DIR || type == DT_UNKNOWN) {
      const int sub =
          ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (sub >= 0) {
        DirId subId;
        if (!enterOnce(sub, id.dev, subId)) {
          ::close(sub);
          continue;
        }
        child.assign(dirPath);
        child.append(name);
        child.push_back('/');
        scanDirFd(sub, SharedFolder(child, subId.dev, subId.ino), subId);
        continue;
      }
      if (type == DT_DIR)
        continue;  // a folder that cannot be listed is skipped silently
    } else if (type != DT_REG) {
      continue;  // links, FIFOs, sockets and devices are not files to compare
    }
    struct statx sx {};
    // A file mounted over another one is the same file twice: neither is listed.
    if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME,
                &sx) != 0 ||
        !S_ISREG(sx.stx_mode) || IsMountRoot(sx))
      continue;
    const PNode node = Tree->AppendChild();
    if (node == NoNode)
      continue;
    ++FilesFound;
    Fi* fi = Tree->NodeData(node);
    fi->Name = SharedBytes(name);
    fi->Dir = dir;
    fi->Size = int64_t(sx.stx_size);
    fi->Created = StampOf((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
    fi->Modified = StampOf(sx.stx_mtime);
    fi->Inode = sx.stx_ino;
  }
}
