// Bounded open files for the comparison.
#include "engine/OpenFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

OpenFiles::OpenFiles(size_t capacity) : capacity_(capacity < 2 ? 2 : capacity) {}

OpenFiles::~OpenFiles() {
  Reset(0);
}

void OpenFiles::Reset(size_t members) {
  for (Entry& e : entries_)
    if (e.fd >= 0)
      ::close(e.fd);
  entries_.assign(members, Entry());
  lru_.clear();
}

void OpenFiles::Close(size_t member) {
  Entry& e = entries_[member];
  if (e.fd < 0)
    return;
  ::close(e.fd);
  e.fd = -1;
  lru_.erase(e.lru);
}

OpenFiles::Status OpenFiles::Get(size_t member, const std::string& path, int64_t expectedSize,
                                 int& fd) {
  Entry& e = entries_[member];
  if (e.fd >= 0) {
    lru_.splice(lru_.begin(), lru_, e.lru);
    fd = e.fd;
    return Status::Ok;
  }
  if (lru_.size() >= capacity_)
    Close(lru_.back());
  // Never block (a FIFO put in place of a file) and never follow a link.
  const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (f < 0)
    return e.known ? Status::Changed : Status::OpenFailed;
  struct stat st {};
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(f);
    return e.known ? Status::Changed : Status::OpenFailed;
  }
  if (e.known ? (st.st_dev != e.dev || st.st_ino != e.ino) : st.st_size != expectedSize) {
    ::close(f);
    return Status::Changed;
  }
  e.known = true;
  e.dev = st.st_dev;
  e.ino = st.st_ino;
  ::posix_fadvise(f, 0, 0, POSIX_FADV_SEQUENTIAL);
  e.fd = f;
  lru_.push_front(member);
  e.lru = lru_.begin();
  fd = f;
  return Status::Ok;
}

bool OpenFiles::Unchanged(size_t member, const std::string& path, int64_t expectedSize) {
  int fd = -1;
  if (Get(member, path, expectedSize, fd) != Status::Ok)
    return false;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_size == expectedSize;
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
