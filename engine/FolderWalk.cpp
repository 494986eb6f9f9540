// SPDX-License-Identifier: GPL-3.0-or-later
// Links are never followed, other file systems are not entered, and a folder met twice
// (overlapping roots, a bind mount) is walked once, so no file can be listed as its own
// copy.
#include "engine/FolderWalk.h"

#include "engine/MyFunctions.h"
#include "engine/SearchFilter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>

namespace {

constexpr int ReadFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

bool IsMountRoot(const struct statx& sx) {
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool MayBeFolder(const WalkEntry& e) { return e.type == DT_DIR || e.type == DT_UNKNOWN; }

// A descriptor of the walk's parent folder, reached from the folder in from (-1 for none)
// by "..", else by its path; -1 when neither leads to that folder.
int BackUp(int from, FileId parent, const std::string& path) {
  const auto same = [&](int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == parent.device &&
           st.st_ino == parent.inode;
  };
  if (from >= 0) {
    Descriptor up(::openat(from, "..", ReadFolderFlags));
    if (same(up.Get()))
      return up.Release();
  }
  Descriptor folder(OpenFolderNoLinks(path));
  if (folder.Get() < 0)
    return -1;
  // OpenFolderNoLinks gives a descriptor for *at calls only; listing needs a readable one.
  Descriptor readable(::openat(folder.Get(), ".", ReadFolderFlags));
  return same(readable.Get()) ? readable.Release() : -1;
}

}  // namespace

// --- WalkLog

WalkLog::WalkLog() : first_(new Block(BlockSize)), last_(first_) {}

WalkLog::~WalkLog() {
  for (Block* b = first_; b;) {
    Block* next = b->next.load(std::memory_order_acquire);
    delete b;
    b = next;
  }
}

void WalkLog::write(Kind kind, std::string_view name, const void* data, size_t size) {
  // Names are NAME_MAX (255) bytes at most where Linux makes them, but a file system may
  // list longer ones: two bytes hold any.
  const auto nameLength = uint16_t(std::min<size_t>(name.size(), UINT16_MAX));
  const size_t length = Head + size + nameLength;
  if (last_->filled.load(std::memory_order_relaxed) + length > last_->bytes.size()) {
    auto* block = new Block(std::max(BlockSize, length));
    last_->next.store(block, std::memory_order_release);
    last_ = block;
  }
  const size_t at = last_->filled.load(std::memory_order_relaxed);
  char* out = last_->bytes.data() + at;
  out[0] = char(kind);
  std::memcpy(out + 1, &nameLength, sizeof nameLength);
  if (size)
    std::memcpy(out + Head, data, size);
  if (nameLength)  // an empty name may have no bytes at all to copy from
    std::memcpy(out + Head + size, name.data(), nameLength);
  last_->filled.store(at + length, std::memory_order_release);
}

void WalkLog::Enter(std::string_view name, FileId id) { write(Kind::Enter, name, &id, sizeof id); }

void WalkLog::Leave() { write(Kind::Leave, {}, nullptr, 0); }

void WalkLog::File(std::string_view name, const WalkFile& file) {
  write(Kind::File, name, &file, sizeof file);
}

void WalkLog::Link(std::string_view name, std::string target) {
  // The target's length, then the target.
  std::string data(sizeof(size_t), '\0');
  const size_t length = target.size();
  std::memcpy(data.data(), &length, sizeof length);
  data += target;
  write(Kind::Link, name, data.data(), data.size());
}

void WalkLog::PassOver() { write(Kind::PassOver, {}, nullptr, 0); }

void WalkLog::Handed(const std::shared_ptr<WalkJob>& job) {
  {
    const std::lock_guard<std::mutex> hold(handedLock_);
    handed_.push_back(job);
  }
  write(Kind::Handed, {}, nullptr, 0);
}

void WalkLog::Close() { closed_.store(true, std::memory_order_release); }

size_t WalkLog::TellNew(WalkSink& sink) {
  size_t told = 0;
  while (first_) {
    Block* next = first_->next.load(std::memory_order_acquire);
    const size_t filled = first_->filled.load(std::memory_order_acquire);
    if (toldUpTo_ == filled) {
      if (!next)
        break;
      delete first_;  // told: let it go
      first_ = next;
      toldUpTo_ = 0;
      continue;
    }
    const char* in = first_->bytes.data() + toldUpTo_;
    const auto kind = Kind(in[0]);
    uint16_t nameLength = 0;
    std::memcpy(&nameLength, in + 1, sizeof nameLength);
    in += Head;
    size_t size = 0;
    switch (kind) {
      case Kind::Enter: {
        FileId id;
        std::memcpy(&id, in, sizeof id);
        size = sizeof id;
        sink.Enter(std::string_view(in + size, nameLength), id);
        break;
      }
      case Kind::Leave: sink.Leave(); break;
      case Kind::File: {
        WalkFile file;
        std::memcpy(&file, in, sizeof file);
        size = sizeof file;
        sink.File(std::string_view(in + size, nameLength), file);
        break;
      }
      case Kind::Link: {
        size_t length = 0;
        std::memcpy(&length, in, sizeof length);
        size = sizeof length + length;
        sink.Link(std::string_view(in + size, nameLength), std::string(in + sizeof length, length));
        break;
      }
      case Kind::PassOver: sink.PassOver(); break;
      case Kind::Handed: {
        std::shared_ptr<WalkJob> job;
        {
          const std::lock_guard<std::mutex> hold(handedLock_);
          job = std::move(handed_.front());
          handed_.pop_front();
        }
        sink.Handed(job);
        break;
      }
    }
    toldUpTo_ += Head + size + nameLength;
    ++told;
  }
  return told;
}

// --- FolderWalk

FolderWalk::FolderWalk(WalkCrew& crew, WalkSink& sink, bool onMain, const WalkJob* job)
    : crew_(crew), sink_(sink), onMain_(onMain), job_(job) {}

bool FolderWalk::halted() {
  if (onMain_)
    return crew_.Stopped();
  while (crew_.Paused() && !crew_.Ended())
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return crew_.Ended();
}

void FolderWalk::readEntries(int fd, std::vector<WalkEntry>& entries) {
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
  while (!halted()) {
    const long got = ::syscall(SYS_getdents64, fd, listing_.data(), listing_.size());
    if (got <= 0)
      break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const Entry*>(listing_.data() + at);
      at += entry->length;
      if (onMain_)
        crew_.Tick();
      const char* name = entry->name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        continue;
      entries.push_back({name, entry->type});
    }
  }
}

// The walker keeps a stack of the folders it is in instead of recursing, and one folder
// open: a tree a hundred thousand folders deep needs neither a deep call stack nor a
// descriptor per level. Each folder's entries are read first and then taken in their
// order, a sub-folder entered where it stands. Going back up, ".." must lead to the folder
// that was left; where it does not (folders moved meanwhile), the folder is reached by its
// path or the rest of it is skipped.
void FolderWalk::Run(Descriptor folder, const std::string& path, FileId id,
                     std::vector<WalkEntry>* some) {
  Descriptor current(std::move(folder));
  Frame root;
  root.dev = id.device;
  root.ino = id.inode;
  root.pathEnd = path.size();
  if (some)
    root.entries = std::move(*some);
  else
    readEntries(current.Get(), root.entries);
  root.end = root.entries.size();
  {
    const std::lock_guard<std::mutex> hold(lock_);
    path_ = path;
    frames_.push_back(std::move(root));
  }
  crew_.Joined(this, job_);
  crew_.Offered(this);
  WalkEntry e;
  while (!frames_.empty() && !halted()) {
    Frame& f = frames_.back();
    bool more;
    std::shared_ptr<WalkJob> given;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      more = f.next < f.end;
      if (more) {
        const size_t at = f.next++;
        const auto it = std::find_if(f.given.begin(), f.given.end(),
                                     [&](const Given& g) { return g.at == at; });
        if (it != f.given.end()) {
          given = std::move(it->job);
          f.given.erase(it);
        } else {
          e = std::move(f.entries[at]);  // no thief looks before next
        }
      }
    }
    if (given) {
      sink_.Handed(given);  // where the entry stands
    } else if (more) {
      if (onMain_)
        crew_.Tick();
      take(e, current);
    } else {
      pop(current);
    }
  }
  crew_.Left(this);
  const std::lock_guard<std::mutex> hold(lock_);
  frames_.clear();
}

void FolderWalk::pop(Descriptor& current) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    frames_.pop_back();
    if (frames_.empty())
      return;
    path_.resize(frames_.back().pathEnd);
  }
  sink_.Leave();
  Frame& parent = frames_.back();
  current = Descriptor(BackUp(current.Get(), FileId{parent.dev, parent.ino}, path_));
  if (current.Get() < 0) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      parent.end = parent.next;
      parent.given.clear();  // their walkers' findings are let go untold
    }
    if (crew_.NoteFolders())
      sink_.PassOver();
  }
}

void FolderWalk::noteLinkOrPassOver(int folder, const std::string& name, bool maybeLink) {
  // A link is a name that a copy of its folder must hold as well.
  if (!crew_.NoteFolders())
    return;
  std::string target;
  if (maybeLink && ReadLinkIn(folder, name, target))
    sink_.Link(name, std::move(target));
  else
    sink_.PassOver();
}

void FolderWalk::take(const WalkEntry& e, Descriptor& current) {
  const FilterCheck& filter = crew_.Filter();
  const Frame& f = frames_.back();
  const char* name = e.name.c_str();
  // What the filter leaves out is not even opened: a folder by its name, a file by its
  // name and then its size.
  if (e.type == DT_DIR && filter.SkipsFolderNamed(e.name)) {
    noteLinkOrPassOver(current.Get(), e.name, false);
    return;
  }
  if (MayBeFolder(e)) {
    Descriptor sub(::openat(current.Get(), name,
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (sub.Get() >= 0) {
      FileId subId;
      if ((e.type == DT_UNKNOWN && filter.SkipsFolderNamed(e.name)) ||
          !crew_.EnterOnce(sub.Get(), f.dev, subId)) {
        noteLinkOrPassOver(current.Get(), e.name, false);
        return;
      }
      const size_t parentEnd = path_.size();
      {
        const std::lock_guard<std::mutex> hold(lock_);
        path_.append(e.name).push_back('/');
      }
      if (filter.SkipsFolder(subId.device, subId.inode, path_)) {
        {
          const std::lock_guard<std::mutex> hold(lock_);
          path_.resize(parentEnd);
        }
        noteLinkOrPassOver(current.Get(), e.name, false);
        return;
      }
      Frame child;
      child.dev = subId.device;
      child.ino = subId.inode;
      child.pathEnd = path_.size();
      readEntries(sub.Get(), child.entries);
      child.end = child.entries.size();
      sink_.Enter(e.name, subId);
      {
        const std::lock_guard<std::mutex> hold(lock_);
        frames_.push_back(std::move(child));  // f is gone from here on
      }
      current = std::move(sub);
      crew_.Offered(this);
      return;
    }
    if (e.type == DT_DIR) {
      noteLinkOrPassOver(current.Get(), e.name, false);
      return;  // a folder that cannot be listed is skipped silently
    }
  } else if (e.type != DT_REG) {
    // Links, FIFOs, sockets and devices are not files to compare.
    noteLinkOrPassOver(current.Get(), e.name, e.type == DT_LNK);
    return;
  }
  if (filter.SkipsFileNamed(e.name)) {
    noteLinkOrPassOver(current.Get(), e.name, false);
    return;
  }
  struct statx sx {};
  // A file mounted over another one is the same file twice: neither is listed.
  if (::statx(current.Get(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME,
              &sx) != 0 ||
      !S_ISREG(sx.stx_mode) || IsMountRoot(sx) || filter.SkipsSize(int64_t(sx.stx_size))) {
    noteLinkOrPassOver(current.Get(), e.name, S_ISLNK(sx.stx_mode));
    return;
  }
  WalkFile file;
  file.size = int64_t(sx.stx_size);
  const statx_timestamp& created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  file.created = FileTime{created.tv_sec, created.tv_nsec};
  file.modified = FileTime{sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  file.inode = sx.stx_ino;
  file.changed = int64_t(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
  sink_.File(e.name, file);
}

size_t FolderWalk::nextToGive(Frame& f) const {
  // Entries only ever leave the candidates, so the search goes on where it last stopped:
  // a thief holds the walker's lock for a moment only.
  size_t i = std::max(f.next, f.searchFrom);
  while (i < f.end &&
         (!MayBeFolder(f.entries[i]) ||
          std::any_of(f.given.begin(), f.given.end(), [&](const Given& g) { return g.at == i; })))
    ++i;
  f.searchFrom = i;
  return i;
}

bool FolderWalk::HasMore() {
  const std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(frames_.begin(), frames_.end(),
                     [&](Frame& f) { return nextToGive(f) < f.end; });
}

std::shared_ptr<WalkJob> FolderWalk::GiveAway() {
  const std::lock_guard<std::mutex> hold(lock_);
  // The next sub-folder of the deepest folder that has one left: what the taker finds is
  // told only once this walker gets there, and it should not wait long for that.
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    const size_t at = nextToGive(*f);
    if (at == f->end)
      continue;
    auto job = std::make_shared<WalkJob>();
    job->path = path_.substr(0, f->pathEnd);
    job->id = FileId{f->dev, f->ino};
    job->entries.push_back(f->entries[at]);
    f->given.push_back({at, job});
    return job;
  }
  return nullptr;
}

// --- WalkCrew

WalkCrew::WalkCrew(Setup setup, std::unordered_set<FileId, FileIdHash>& walked)
    : setup_(std::move(setup)), walked_(walked) {}

WalkCrew::~WalkCrew() {
  ending_ = true;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    wake_.notify_all();
  }
  for (std::thread& helper : helpers_)
    helper.join();
}

void WalkCrew::Walk(Descriptor folder, const std::string& path, FileId id, WalkSink& sink) {
  for (int i = 0; i < setup_.helpers && helpers_.size() < size_t(setup_.helpers); ++i) {
    try {
      helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      break;  // the walk goes on with the threads it has
    }
  }
  if (setup_.handOverEachFolder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (size_t(idle_.load()) < helpers_.size() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FolderWalk walk(*this, sink, true, nullptr);
  walk.Run(std::move(folder), path, id);
}

bool WalkCrew::EnterOnce(int fd, uint64_t parentDev, FileId& id) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &sx) != 0)
    return false;
  id = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
  // A mount point inside the walk is left alone, as is a folder of another device.
  if (parentDev != 0 && (id.device != parentDev || IsMountRoot(sx)))
    return false;
  const std::lock_guard<std::mutex> hold(walkedLock_);
  return walked_.insert(id).second;
}

void WalkCrew::Offered(FolderWalk* walk) {
  if (idle_.load(std::memory_order_relaxed) == 0)
    return;
  if (getenv("NONOTIFY") == nullptr) wake_.notify_one();
  if (!setup_.handOverEachFolder)
    return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (idle_.load() > 0 && walk->HasMore() && std::chrono::steady_clock::now() < until) {
    wake_.notify_one();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WalkCrew::Joined(FolderWalk* walk, const WalkJob* job) {
  const std::lock_guard<std::mutex> hold(lock_);
  walks_.push_back({walk, job});
}

void WalkCrew::Left(FolderWalk* walk) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(walks_, [&](const Running& r) { return r.walk == walk; });
}

std::shared_ptr<WalkJob> WalkCrew::steal(const WalkJob* from) {
  const std::lock_guard<std::mutex> hold(lock_);
  // The walk that started first holds the entries reached last of all.
  for (const Running& r : walks_)
    if (!from || r.job == from)
      if (auto job = r.walk->GiveAway()) {
        ++handedOver_;
        return job;
      }
  return nullptr;
}

void WalkCrew::run(const std::shared_ptr<WalkJob>& job, bool onMain) {
  // Reached again by its path, which holds no link, and only while it is still the folder
  // the other walker was in; otherwise the sub-folder handed over is not listed.
  if (setup_.beforeHandOver)
    setup_.beforeHandOver(job->path);
  Descriptor base(OpenFolderNoLinks(job->path));
  Descriptor folder(base.Get() >= 0 ? ::openat(base.Get(), ".", ReadFolderFlags) : -1);
  struct stat st {};
  if (folder.Get() >= 0 && ::fstat(folder.Get(), &st) == 0 && st.st_dev == job->id.device &&
      st.st_ino == job->id.inode) {
    FolderWalk walk(*this, job->log, onMain, job.get());
    walk.Run(std::move(folder), job->path, job->id, &job->entries);
  } else if (NoteFolders()) {
    job->log.PassOver();
  }
  job->entries = {};
  job->log.Close();
  const std::lock_guard<std::mutex> hold(lock_);
  wake_.notify_all();
}

void WalkCrew::help() {
  for (;;) {
    std::shared_ptr<WalkJob> job;
    {
      std::unique_lock<std::mutex> hold(lock_);
      while (!ending_ && !job) {
        if (!Paused()) {
          hold.unlock();
          job = steal();
          hold.lock();
          if (job)
            break;
        }
        ++idle_;
        wake_.wait_for(hold, std::chrono::milliseconds(20));
        --idle_;
      }
    }
    if (!job)
      return;
    run(job, false);
  }
}

bool WalkCrew::Tell(WalkJob& job, WalkSink& sink) {
  for (;;) {
    // Closed first: what was written before it is all there is.
    const bool closed = job.log.Closed();
    const size_t told = job.log.TellNew(sink);
    if (closed)
      return true;
    if (Stopped())
      return false;
    if (told > 0)
      continue;
    // Caught up with its walker: take the part of its work that comes next, so that this
    // thread keeps busy and the walker does not run far ahead.
    if (auto other = steal(&job)) {
      run(other, true);
      continue;
    }
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait_for(hold, std::chrono::microseconds(500));
    }
    Tick();
  }
}
