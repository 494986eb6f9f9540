// SPDX-License-Identifier: GPL-3.0-or-later
// The read-ahead helper thread.
#include "engine/ReadAhead.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr size_t QueueBound = 1024;
}

ReadAhead::ReadAhead(size_t keep) : keep_(keep), worker_([this] { run(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  worker_.join();
  for (auto& [file, e] : entries_)
    if (e.fd >= 0)
      ::close(e.fd);
}

void ReadAhead::Hint(const Fi* file, int64_t length) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= QueueBound || ready_ + queue_.size() >= keep_)
      return;
    if (!entries_.try_emplace(file).second)
      return;
    queue_.push_back({file, length});
  }
  wake_.notify_one();
}

int ReadAhead::Take(const Fi* file, struct stat& st) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(file);
  if (it == entries_.end())
    return -1;
  if (it->second.state == State::Queued) {
    it->second.state = State::Dropped;  // the helper forgets it when it comes to it
    return -1;
  }
  // Other hints may add entries meanwhile, which moves them: look the file up again.
  opened_.wait(lock, [&] {
    it = entries_.find(file);
    return it == entries_.end() || it->second.state != State::Opening;
  });
  if (it == entries_.end())
    return -1;
  const int fd = it->second.fd;
  if (it->second.state == State::Ready) {
    st = it->second.st;
    --ready_;
  }
  entries_.erase(it);
  return fd;
}

void ReadAhead::run() {
  FolderHandles folders(4);
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_)
      return;
    const Request r = queue_.front();
    queue_.pop_front();
    auto it = entries_.find(r.file);
    if (it->second.state == State::Dropped) {
      entries_.erase(it);
      continue;
    }
    it->second.state = State::Opening;
    lock.unlock();
    // Opened and checked as the comparison opens a file; what it is, it decides.
    Descriptor fd(OpenFoundFile(*r.file, r.file->Path(), folders));
    struct stat st {};
    const bool regular = fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    if (regular)
      ::posix_fadvise(fd.Get(), 0, r.length, POSIX_FADV_WILLNEED);
    lock.lock();
    Entry& e = entries_[r.file];  // Take waits while Opening: the entry is still there
    if (regular) {
      e.state = State::Ready;
      e.fd = fd.Release();
      e.st = st;
      ++ready_;
    } else {
      e.state = State::Dropped;  // Take finds -1 and opens the file itself
    }
    opened_.notify_all();
  }
}
