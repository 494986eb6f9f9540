// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a batch of pieces of open files. A batch of small pieces goes to the kernel in
// one io_uring call, which on a cold disk also puts all its reads in flight at once; a
// batch of large pieces is shared with a helper thread, since copying from the page
// cache is most of a warm comparison and a second core halves it. Without io_uring
// (an old kernel, a sandbox that forbids it) every read is a plain pread.
#pragma once

#include <sys/types.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct PieceRead {
  int fd = -1;
  int64_t offset = 0;
  size_t length = 0;
  char* buffer = nullptr;
  bool noWait = false;  // ask without waiting first, to learn whether the cache is cold
  // Results.
  size_t done = 0;
  bool waited = false;       // the piece was not all in the page cache
  bool unsupported = false;  // the file system cannot answer without waiting
};

class PieceReads {
public:
  PieceReads();
  ~PieceReads();
  PieceReads(const PieceReads&) = delete;
  PieceReads& operator=(const PieceReads&) = delete;

  void ReadAll(PieceRead* reads, size_t count);
  static void ReadOne(PieceRead& read);

  // The system's pread, or for tests a reader that fails part-way as a failing disk or
  // network does; nullptr restores pread.
  using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t length, off_t offset);
  static void SetReadFunction(ReadFunction read);
  // For tests: readers made from now on read every batch the plain way.
  static void SetRingAllowed(bool allowed);
  bool HasRing() const { return ring_ != nullptr; }

  // Up to this many descriptors are closed by the call of the next batch instead of a
  // call each (0: each at once, also where there is no ring). Those it holds are closed
  // at the latest when it is destroyed.
  void SetDeferredCloses(size_t most);
  void Close(int fd);

private:
  struct Ring;
  void run();
  void readInRing(PieceRead* reads, size_t count);
  bool roundInRing(PieceRead* reads, size_t count, bool noWaitRound);
  void closeDeferred();
  static void readRest(PieceRead& read);

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  PieceRead* batch_ = nullptr;
  size_t batchCount_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  std::unique_ptr<Ring> ring_;
  std::unique_ptr<bool[]> pending_;  // per read of a ring's round: still lacks bytes
  std::vector<int> closes_;          // descriptors the next call closes
  size_t deferredCloses_ = 0;
  std::thread helper_;
};
