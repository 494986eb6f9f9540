// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded open files for the comparison.
#include "engine/OpenFiles.h"

#include "engine/PieceReads.h"
#include "engine/ReadAhead.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

// A capacity of 0 or 1 is raised to 2, and fewer folders than FolderKeep are raised to FolderKeep.
OpenFiles::OpenFiles(size_t capacity, size_t folders, ReadAhead* readAhead)
    : capacity_(capacity < 2 ? 2 : capacity),
      readAhead_(readAhead),
      folders_(std::max(folders, FolderKeep)) {}

OpenFiles::~OpenFiles() {
  Reset(0);
}

// Every open descriptor is closed before the table is replaced, so none is left behind; the
// destructor uses this with 0 members.
void OpenFiles::Reset(size_t members) {
  for (Entry& e : entries_)
    if (e.fd >= 0)
      closeFile(e.fd);
  entries_.assign(members, Entry());
  lru_.clear();
}

void OpenFiles::Close(size_t member) {
  Entry& e = entries_[member];
  if (e.fd < 0)
    return;
  closeFile(e.fd);
  e.fd = -1;
  e.sequential = false;
  // The stored iterator removes the member from the LRU list without a search.
  lru_.erase(e.lru);
}

void OpenFiles::closeFile(int fd) {
  if (closer_)
    closer_->Close(fd);
  else
    ::close(fd);
}

namespace {
bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

OpenFiles::Status OpenFiles::Get(size_t member, Fi& file, int& fd) {
  Entry& e = entries_[member];
  if (e.fd >= 0) {
    // A hit only moves the member to the front of the LRU list.
    lru_.splice(lru_.begin(), lru_, e.lru);
    fd = e.fd;
    return Status::Ok;
  }
  // The least recently used file is closed before a new one opens, so at most capacity_ stay open.
  if (lru_.size() >= capacity_)
    Close(lru_.back());
  // Once a member was opened, any later failure to open it means it changed, since it was there
  // before.
  const Status failed = e.known ? Status::Changed : Status::OpenFailed;
  struct stat st {};
  // Only a first open takes a descriptor from readAhead, which also fills st.
  Descriptor opened(!e.known && readAhead_ ? readAhead_->Take(&file, st) : -1);
  if (opened.Get() < 0) {
    // Through the folder the walk saw, kept open: only the name is looked up.
    FolderState state = FolderState::Same;
    const int folder = folders_.Get(file, state);
    if (folder < 0)
      return failed;
    opened = Descriptor(::openat(folder, file.Name.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (opened.Get() < 0 || ::fstat(opened.Get(), &st) != 0)
      return failed;
  }
  if (!S_ISREG(st.st_mode))
    return failed;
  // A first open is checked against the walk's record, a reopen against the device and inode of
  // the first open.
  if (e.known ? (st.st_dev != e.first.st_dev || st.st_ino != e.first.st_ino)
              : !IsSameFile(st, file))
    return Status::Changed;
  if (!e.known) {
    e.known = true;
    e.first = st;
    // What is compared from here on; the end of the comparison checks it is still so.
    file.Changed = Nanoseconds(st.st_ctim);
  }
  // Only here does the descriptor pass from opened to the entry.
  e.fd = opened.Release();
  lru_.push_front(member);
  e.lru = lru_.begin();
  fd = e.fd;
  return Status::Ok;
}

void OpenFiles::ReadOn(size_t member) {
  Entry& e = entries_[member];
  if (e.fd < 0 || e.sequential)
    return;
  // The advice is given once per open; Close clears the flag so that a reopened descriptor gets it
  // again.
  e.sequential = true;
  ::posix_fadvise(e.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void OpenFiles::Advise(size_t member, int64_t offset, int64_t length) {
  if (entries_[member].fd >= 0)
    ::posix_fadvise(entries_[member].fd, offset, length, POSIX_FADV_WILLNEED);
}

bool OpenFiles::Unchanged(size_t member, const Fi& file) {
  const Entry& e = entries_[member];
  struct stat st {};
  // By name, not through the open descriptor: another file may have been renamed over it.
  FolderState state = FolderState::Same;
  // A member never opened has no first stat to compare with and counts as changed.
  const int folder = e.known ? folders_.Get(file, state) : -1;
  return folder >= 0 && StatIn(folder, file, st) && S_ISREG(st.st_mode) &&
         st.st_dev == e.first.st_dev && st.st_ino == e.first.st_ino &&
         st.st_size == e.first.st_size && sameTime(st.st_mtim, e.first.st_mtim) &&
         sameTime(st.st_ctim, e.first.st_ctim);
}

uint64_t RaiseOpenFileLimit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0)
    return 256;
  if (lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
    ::getrlimit(RLIMIT_NOFILE, &lim);
  }
  return lim.rlim_cur;
}
