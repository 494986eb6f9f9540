// Asks the kernel, from a helper thread, to start reading pieces of files that the
// comparison will need soon. On a cold cache this keeps many reads in flight instead of
// waiting for one file after the other; it reads nothing into the program itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class ReadAhead {
public:
  ReadAhead();
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Queues a hint; hints beyond the queue's bound are dropped, they are only hints.
  void Hint(std::string path, int64_t offset, int64_t length);

private:
  struct Request {
    std::string path;
    int64_t offset, length;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  bool quit_ = false;
  std::thread worker_;
};
