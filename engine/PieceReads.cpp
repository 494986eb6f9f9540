// Batched piece reads with a helper thread.
#include "engine/PieceReads.h"

#include <sys/uio.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>

namespace {
// Below this many bytes a batch is read by the caller alone: waking the helper would
// cost more than it saves.
constexpr size_t SharedBatchBytes = size_t(256) << 10;

std::atomic<PieceReads::ReadFunction> readFunction{nullptr};
}  // namespace

PieceReads::PieceReads() : helper_([this] { run(); }) {}

PieceReads::~PieceReads() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  helper_.join();
}

void PieceReads::SetReadFunction(ReadFunction read) {
  readFunction.store(read);
}

void PieceReads::ReadOne(PieceRead& r) {
  r.done = 0;
  r.waited = r.unsupported = false;
  const ReadFunction read = readFunction.load(std::memory_order_relaxed);
  if (r.noWait && !read) {
    iovec io{r.buffer, r.length};
    const ssize_t got = ::preadv2(r.fd, &io, 1, off_t(r.offset), RWF_NOWAIT);
    if (got > 0)
      r.done = size_t(got);
    if (got < 0 && errno == EOPNOTSUPP)
      r.unsupported = true;
    else if (r.done < r.length)
      r.waited = true;
  }
  while (r.done < r.length) {
    const ssize_t got = (read ? read : ::pread)(r.fd, r.buffer + r.done, r.length - r.done,
                                                off_t(r.offset + r.done));
    if (got <= 0) {
      if (got < 0 && errno == EINTR)
        continue;
      break;
    }
    r.done += size_t(got);
  }
}

void PieceReads::ReadAll(PieceRead* reads, size_t count) {
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i)
    bytes += reads[i].length;
  if (count < 2 || bytes < SharedBatchBytes) {
    for (size_t i = 0; i < count; ++i)
      ReadOne(reads[i]);
    return;
  }
  // The helper takes the first half, this thread the second.
  const size_t half = count / 2;
  {
    std::lock_guard lock(mutex_);
    batch_ = reads;
    batchCount_ = half;
    busy_ = true;
  }
  wake_.notify_one();
  for (size_t i = half; i < count; ++i)
    ReadOne(reads[i]);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return !busy_; });
}

void PieceReads::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || busy_; });
    if (quit_)
      return;
    PieceRead* reads = batch_;
    const size_t count = batchCount_;
    lock.unlock();
    for (size_t i = 0; i < count; ++i)
      ReadOne(reads[i]);
    lock.lock();
    busy_ = false;
    finished_.notify_one();
  }
}
