// Reads a batch of pieces of open files, sharing the work with a helper thread when the
// batch is large enough to gain: copying from the page cache is most of a warm
// comparison, and a second core halves it.
#pragma once

#include <sys/types.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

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

private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  PieceRead* batch_ = nullptr;
  size_t batchCount_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  std::thread helper_;
};
