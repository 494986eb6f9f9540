// SPDX-License-Identifier: GPL-3.0-or-later
// Batched piece reads: through io_uring, or shared with a helper thread.
#include "engine/PieceReads.h"

#include <liburing.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {
// Below this many bytes a batch is read by the caller alone: waking the helper would
// cost more than it saves.
constexpr size_t SharedBatchBytes = size_t(256) << 10;

// Batches up to this size go through the ring; the comparison's batches of first pieces
// are 64 reads of 4 KiB.
constexpr size_t RingBatchBytes = size_t(1) << 20;
constexpr unsigned RingEntries = 64;
// Room in the ring for the reads of one round and the closes that go with them.
constexpr unsigned RingSlots = 2 * RingEntries;
constexpr uint64_t CloseTag = ~uint64_t(0);

std::atomic<PieceReads::ReadFunction> readFunction{nullptr};
std::atomic<bool> ringAllowed{true};
}  // namespace

struct PieceReads::Ring {
  io_uring ring{};
  bool ready = false;
  Ring() { ready = io_uring_queue_init(RingSlots, &ring, 0) == 0; }
  ~Ring() {
    if (ready)
      io_uring_queue_exit(&ring);
  }
};

PieceReads::PieceReads() : pending_(new bool[RingEntries]), helper_([this] { run(); }) {
  if (ringAllowed.load()) {
    auto ring = std::make_unique<Ring>();
    if (ring->ready)
      ring_ = std::move(ring);
  }
}

void PieceReads::SetRingAllowed(bool allowed) {
  ringAllowed.store(allowed);
}

void PieceReads::SetDeferredCloses(size_t most) {
  deferredCloses_ = std::min<size_t>(most, RingSlots - RingEntries);
  closes_.reserve(deferredCloses_);
  while (closes_.size() > deferredCloses_) {
    ::close(closes_.back());
    closes_.pop_back();
  }
}

void PieceReads::Close(int fd) {
  if (fd < 0)
    return;
  if (!ring_ || deferredCloses_ == 0) {
    ::close(fd);
    return;
  }
  closes_.push_back(fd);
  if (closes_.size() >= deferredCloses_)
    closeDeferred();
}

// The closes held, in one call of their own.
void PieceReads::closeDeferred() {
  if (closes_.empty() || !ring_)
    return;
  roundInRing(nullptr, 0, false);
}

PieceReads::~PieceReads() {
  closeDeferred();
  for (int fd : closes_)
    ::close(fd);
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
  readRest(r);
}

void PieceReads::ReadAll(PieceRead* reads, size_t count) {
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i)
    bytes += reads[i].length;
  if (count >= 2 && ring_ && bytes <= RingBatchBytes &&
      !readFunction.load(std::memory_order_relaxed)) {
    readInRing(reads, count);
    return;
  }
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

// Read as ReadOne reads, with the same results: a first round without waiting where a read
// asks for it, then rounds that wait, each for every read that still lacks bytes.
void PieceReads::readInRing(PieceRead* reads, size_t count) {
  for (size_t start = 0; start < count; start += RingEntries) {
    const size_t n = std::min<size_t>(RingEntries, count - start);
    PieceRead* part = reads + start;
    for (size_t i = 0; i < n; ++i) {
      part[i].done = 0;
      part[i].waited = part[i].unsupported = false;
      pending_[i] = part[i].length > 0;
    }
    bool noWaitRound = true;
    while (std::any_of(pending_.get(), pending_.get() + n, [](bool p) { return p; })) {
      if (!ring_ || !roundInRing(part, n, noWaitRound)) {
        // The ring failed: whatever is left is read the plain way.
        for (size_t i = 0; i < n; ++i)
          if (pending_[i])
            readRest(part[i]);
        break;
      }
      noWaitRound = false;
    }
  }
}

void PieceReads::readRest(PieceRead& r) {
  const ReadFunction read = readFunction.load(std::memory_order_relaxed);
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

// One round: every pending read asked at once. False when the ring cannot go on; reads it
// never took stay pending, and every read it took has completed.
bool PieceReads::roundInRing(PieceRead* reads, size_t count, bool noWaitRound) {
  io_uring* ring = &ring_->ring;
  unsigned queued = 0;
  // The closes go first: the ring takes its entries in order, so any it did not take are
  // the last ones of the list.
  size_t closes = 0;
  for (int fd : closes_) {
    io_uring_sqe* sqe = io_uring_get_sqe(ring);
    if (!sqe) {
      ::close(fd);
      continue;
    }
    io_uring_prep_close(sqe, fd);
    io_uring_sqe_set_data64(sqe, CloseTag);
    closes_[closes++] = fd;
    ++queued;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!pending_[i])
      continue;
    PieceRead& r = reads[i];
    io_uring_sqe* sqe = io_uring_get_sqe(ring);
    if (!sqe)
      break;
    io_uring_prep_read(sqe, r.fd, r.buffer + r.done, unsigned(r.length - r.done),
                       uint64_t(r.offset) + r.done);
    if (noWaitRound && r.noWait)
      sqe->rw_flags = RWF_NOWAIT;
    io_uring_sqe_set_data64(sqe, i);
    ++queued;
  }
  int submitted;
  do
    submitted = io_uring_submit(ring);
  while (submitted == -EINTR);
  const unsigned taken = submitted > 0 ? unsigned(submitted) : 0;
  for (unsigned seen = 0; seen < taken;) {
    io_uring_cqe* cqe = nullptr;
    const int wait = io_uring_wait_cqe(ring, &cqe);
    if (wait == -EINTR || wait == -EAGAIN)
      continue;
    if (wait < 0) {
      // Unheard of on a working ring: it goes, and what is still missing is read the plain
      // way. Its closes may or may not have run; closing again could hit a descriptor opened
      // since under the same number, so they are left.
      closes_.clear();
      ring_.reset();
      return false;
    }
    const uint64_t tag = io_uring_cqe_get_data64(cqe);
    const int res = cqe->res;
    io_uring_cqe_seen(ring, cqe);
    ++seen;
    if (tag == CloseTag)
      continue;  // a descriptor is closed even when close reports an error
    const size_t i = size_t(tag);
    PieceRead& r = reads[i];
    const bool askedNoWait = noWaitRound && r.noWait;
    if (res > 0)
      r.done += size_t(res);
    if (askedNoWait) {
      if (res == -EOPNOTSUPP)
        r.unsupported = true;
      else if (r.done < r.length)
        r.waited = true;
      // Asked again, waiting, as a plain read would be after it.
      pending_[i] = r.done < r.length;
    } else {
      pending_[i] = r.done < r.length && (res > 0 || res == -EINTR);
    }
  }
  if (taken < closes)
    for (size_t k = taken; k < closes; ++k)
      ::close(closes_[k]);
  closes_.clear();
  if (taken < queued) {
    // What the ring did not take must never reach the kernel later: the ring goes, and this
    // reader reads the plain way from now on.
    ring_.reset();
    return false;
  }
  return true;
}
