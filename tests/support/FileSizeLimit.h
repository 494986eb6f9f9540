// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk for tests: while one of these lives, this process writes no file beyond a
// size.
#pragma once

#include <signal.h>
#include <sys/resource.h>

// Writes beyond the size fail with EFBIG instead of raising SIGXFSZ. Works for root too,
// whom permissions do not stop.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};
