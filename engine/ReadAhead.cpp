// The read-ahead helper thread.
#include "engine/ReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t QueueBound = 1024;
}

ReadAhead::ReadAhead() : worker_([this] { run(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  worker_.join();
}

void ReadAhead::Hint(std::string path, int64_t offset, int64_t length) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= QueueBound)
      return;
    queue_.push_back({std::move(path), offset, length});
  }
  wake_.notify_one();
}

void ReadAhead::run() {
  while (true) {
    Request r;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_)
        return;
      r = std::move(queue_.front());
      queue_.pop_front();
    }
    const int fd =
        ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
      continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      ::posix_fadvise(fd, r.offset, r.length, POSIX_FADV_WILLNEED);
    ::close(fd);
  }
}
