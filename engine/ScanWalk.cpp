// The walk: one top-level node per regular file under the roots. Links are never
// followed, other file systems are not entered, and a folder met twice (overlapping
// roots, a bind mount) is walked once, so no file can be listed as its own copy.
#include "engine/MyScanObject.h"

#include "engine/FoundFiles.h"
#include "engine/MountInfo.h"
#include "engine/RootFolder.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int ReadFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

TDateTime StampOf(const struct statx_timestamp& t) {
  return FileTimeToLocalDateTime(FileTime{t.tv_sec, t.tv_nsec});
}

bool IsMountRoot(const struct statx& sx) {
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

}  // namespace

void TScanObject::ScanRoot(const QString& Root) {
  if (Root.isEmpty())
    return;
  const std::string given = PathBytes(Root);
  // Folders are recorded as they really are: a root reached through a link would leave
  // the link in every path, and a later delete must not follow links.
  const MountInfo mounts = MountInfo::OfThisProcess();
  RootFolder root = FindRootFolder(given, &mounts);
  Descriptor readable;
  if (root.state == RootFolder::State::MayHang) {
    if (!awaitRoot(given, root, readable))
      return;
  } else if (root.state == RootFolder::State::Folder) {
    readable = Descriptor(::openat(root.fd.Get(), ".", ReadFolderFlags));
  }
  if (root.state != RootFolder::State::Folder || readable.Get() < 0)
    return;
  struct stat st {};
  if (::fstat(readable.Get(), &st) == 0)
    searchedRoots_.push_back({root.path, uint64_t(st.st_dev)});
  ScanDir(std::move(readable), root.path);
}

bool TScanObject::awaitRoot(const std::string& given, RootFolder& root, Descriptor& readable) {
  // Shared with the helper, which may outlive the search, the window and this object: a
  // call on a server that never answers never returns.
  struct Answer {
    std::mutex lock;
    std::condition_variable arrived;
    bool done = false;
    RootFolder root;
    Descriptor readable;
  };
  const auto answer = std::make_shared<Answer>();
  try {
    std::thread([answer, given] {
      RootFolder found = FindRootFolder(given, nullptr);
      Descriptor fd;
      if (found.state == RootFolder::State::Folder)
        fd = Descriptor(::openat(found.fd.Get(), ".", ReadFolderFlags));
      const std::lock_guard<std::mutex> hold(answer->lock);
      answer->root = std::move(found);
      answer->readable = std::move(fd);
      answer->done = true;
      answer->arrived.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  SetStatusText(QCoreApplication::translate("TScanObject", "Warte auf Antwort von \"") +
                PathText(given) + QStringLiteral("\"..."));
  std::unique_lock<std::mutex> hold(answer->lock);
  while (!answer->done && !Stopped) {
    hold.unlock();
    Tick();
    hold.lock();
    answer->arrived.wait_for(hold, std::chrono::milliseconds(20), [&] { return answer->done; });
  }
  const bool done = answer->done;
  if (done) {
    root = std::move(answer->root);
    readable = std::move(answer->readable);
  }
  hold.unlock();
  SetStatusText(QCoreApplication::translate("TScanObject", "Suche Dateien..."));
  return done;
}

void TScanObject::readEntries(int fd, std::vector<WalkEntry>& entries) {
  // Straight from the kernel through the walk's own descriptor: a directory stream would
  // need a second descriptor and three more calls per folder.
  struct Entry {  // the kernel's linux_dirent64
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  if (listing_.empty())
    listing_.resize(size_t(64) << 10);
  while (!Stopped) {
    const long got = ::syscall(SYS_getdents64, fd, listing_.data(), listing_.size());
    if (got <= 0)
      break;
    for (long at = 0; at < got && !Stopped;) {
      const auto* entry = reinterpret_cast<const Entry*>(listing_.data() + at);
      at += entry->length;
      Tick();
      const char* name = entry->name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        continue;
      entries.push_back({name, entry->type});
    }
  }
}

// The walk keeps a stack of the folders it is in instead of recursing, and one folder open:
// a tree a hundred thousand folders deep needs neither a deep call stack nor a descriptor
// per level. Each folder's entries are read first and then taken in their order, a
// sub-folder entered where it stands, so files are found in the order a recursive walk
// finds them. Going back up, ".." must lead to the folder that was left; where it does not
// (folders moved meanwhile), the folder is reached by its path or the rest of it is skipped.
void TScanObject::ScanDir(Descriptor Folder, const std::string& Dir) {
  // A folder on the way down: the entries still to do, and where its path ends in the
  // walk's path. Its shared record is made with its first file.
  struct Frame {
    uint64_t dev = 0, ino = 0;
    std::vector<WalkEntry> entries;
    size_t next = 0;
    size_t pathEnd = 0;
    SharedFolder folder;
    uint32_t recorded = FolderIndex::NoFolder;  // in the folder index, when one is kept
  };
  FolderIndex* index = GroupFolders ? &walkFolders_ : nullptr;
  // Something in the folder is not listed: it may differ there from any other folder.
  const auto passOver = [&](const Frame& f) {
    if (index)
      index->PassedOver(f.recorded);
  };
  Descriptor current(std::move(Folder));
  FileId id;
  if (current.Get() < 0 || !enterOnce(current.Get(), 0, id))
    return;
  std::string path = Dir;
  std::vector<Frame> frames(1);
  frames.back().dev = id.device;
  frames.back().ino = id.inode;
  frames.back().pathEnd = path.size();
  if (index) {
    frames.back().recorded = index->Add(FolderIndex::NoFolder, LastName(path), path, id);
    frames.back().folder = index->Folders().back().path;
  }
  readEntries(current.Get(), frames.back().entries);
  while (!frames.empty() && !Stopped) {
    Frame& f = frames.back();
    if (f.next == f.entries.size()) {
      frames.pop_back();
      if (frames.empty())
        break;
      Frame& parent = frames.back();
      path.resize(parent.pathEnd);
      current = Descriptor(backUp(current.Get(), FileId{parent.dev, parent.ino}, path));
      if (current.Get() < 0) {
        parent.next = parent.entries.size();
        passOver(parent);
      }
      continue;
    }
    const WalkEntry& e = f.entries[f.next++];
    Tick();
    const char* name = e.name.c_str();
    // What the filter leaves out is not even opened: a folder by its name, a file by its
    // name and then its size.
    if (e.type == DT_DIR && filter_.SkipsFolderNamed(e.name)) {
      passOver(f);
      continue;
    }
    if (e.type == DT_DIR || e.type == DT_UNKNOWN) {
      Descriptor sub(::openat(current.Get(), name,
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
      if (sub.Get() >= 0) {
        FileId subId;
        if ((e.type == DT_UNKNOWN && filter_.SkipsFolderNamed(e.name)) ||
            !enterOnce(sub.Get(), f.dev, subId)) {
          passOver(f);
          continue;
        }
        const size_t parentEnd = path.size();
        path.append(e.name).push_back('/');
        if (filter_.SkipsFolder(subId.device, subId.inode, path)) {
          path.resize(parentEnd);
          passOver(f);
          continue;
        }
        Frame child;
        child.dev = subId.device;
        child.ino = subId.inode;
        child.pathEnd = path.size();
        if (index) {
          child.recorded = index->Add(f.recorded, e.name, path, subId);
          child.folder = index->Folders().back().path;
        }
        readEntries(sub.Get(), child.entries);
        frames.push_back(std::move(child));  // f is gone from here on
        current = std::move(sub);
        continue;
      }
      if (e.type == DT_DIR) {
        passOver(f);
        continue;  // a folder that cannot be listed is skipped silently
      }
    } else if (e.type != DT_REG) {
      // Links, FIFOs, sockets and devices are not files to compare; a link is a name that
      // a copy of its folder must hold as well.
      if (index && !(e.type == DT_LNK && recordLink(current.Get(), f.recorded, e.name)))
        passOver(f);
      continue;
    }
    if (filter_.SkipsFileNamed(e.name)) {
      passOver(f);
      continue;
    }
    struct statx sx {};
    // A file mounted over another one is the same file twice: neither is listed.
    if (::statx(current.Get(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME,
                &sx) != 0 ||
        !S_ISREG(sx.stx_mode) || IsMountRoot(sx) || filter_.SkipsSize(int64_t(sx.stx_size))) {
      if (index && !(S_ISLNK(sx.stx_mode) && recordLink(current.Get(), f.recorded, e.name)))
        passOver(f);
      continue;
    }
    const PNode node = Tree->AppendChild();
    if (node == NoNode) {
      passOver(f);
      continue;
    }
    ++FilesFound;
    if (index)
      index->FileListed(f.recorded);
    if (f.folder.empty())
      f.folder = SharedFolder(path, f.dev, f.ino);
    Fi* fi = Tree->NodeData(node);
    fi->Name = SharedBytes(e.name);
    fi->Dir = f.folder;
    fi->Size = int64_t(sx.stx_size);
    fi->Created = StampOf((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
    fi->Modified = StampOf(sx.stx_mtime);
    fi->Inode = sx.stx_ino;
    fi->Changed = int64_t(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
  }
}

bool TScanObject::recordLink(int folder, uint32_t recorded, const std::string& name) {
  std::string target;
  if (!ReadLinkIn(folder, name, target))
    return false;
  walkFolders_.AddLink(recorded, name, std::move(target));
  return true;
}

int TScanObject::backUp(int from, FileId parent, const std::string& path) {
  const auto same = [&](int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == parent.device &&
           st.st_ino == parent.inode;
  };
  if (from >= 0) {
    Descriptor up(::openat(from, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (same(up.Get()))
      return up.Release();
  }
  Descriptor folder(OpenFolderNoLinks(path));
  if (folder.Get() < 0)
    return -1;
  // OpenFolderNoLinks gives a descriptor for *at calls only; listing needs a readable one.
  Descriptor readable(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  return same(readable.Get()) ? readable.Release() : -1;
}

bool TScanObject::enterOnce(int fd, uint64_t parentDev, FileId& id) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &sx) != 0)
    return false;
  id = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
  if (parentDev != 0) {
    // A mount point inside the walk is left alone, as is a folder of another device.
    if (id.device != parentDev || IsMountRoot(sx))
      return false;
  }
  return walked_.insert(id).second;
}
