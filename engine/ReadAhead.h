// SPDX-License-Identifier: GPL-3.0-or-later
// Opens, from a helper thread, files that the comparison will read soon and asks the
// kernel to start reading them. On a cold cache this keeps many reads in flight instead
// of waiting for one file after the other. The comparison takes the descriptor opened
// here instead of opening the file again, so a hint costs no second open.
#pragma once

#include "engine/FileIdentity.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

class ReadAhead {
public:
  // keep: descriptors opened ahead and not yet taken, at most.
  explicit ReadAhead(size_t keep);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Asks for the file's first length bytes. Hints beyond the bounds, and a second hint
  // for a file, are dropped: they are only hints.
  void Hint(const Fi* file, int64_t length);
  // The descriptor opened for the file, with what fstat found then, or -1: then the
  // caller opens the file itself, and a hint still waiting is dropped.
  int Take(const Fi* file, struct stat& st);

private:
  enum class State { Queued, Opening, Ready, Dropped };
  struct Entry {
    State state = State::Queued;
    int fd = -1;
    struct stat st {};
  };
  struct Request {
    const Fi* file;
    int64_t length;
  };
  void run();

  size_t keep_;
  std::mutex mutex_;
  std::condition_variable wake_, opened_;
  std::deque<Request> queue_;
  std::unordered_map<const Fi*, Entry> entries_;
  size_t ready_ = 0;
  bool quit_ = false;
  std::thread worker_;
};
