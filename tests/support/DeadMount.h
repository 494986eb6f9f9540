// SPDX-License-Identifier: GPL-3.0-or-later
// A file system whose server never answers: a FUSE mount that nobody serves, in a private
// mount namespace of the test's process (root only; Mounted() is false otherwise). Anything
// that touches it waits until the connection is cut. A watchdog cuts it after a time, so
// that a test that hangs there fails (Cut() tells) instead of holding up the run.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class DeadMount {
public:
  // Mounts on folder (ending with '/'), which must exist.
  explicit DeadMount(const std::string& folder,
                     std::chrono::seconds watchdog = std::chrono::seconds(30))
      : dir_(folder) {
    static const bool privateMounts =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateMounts)
      return;
    fuse_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse_ < 0)
      return;
    const std::string options =
        "fd=" + std::to_string(fuse_) + ",rootmode=40000,user_id=0,group_id=0";
    mounted_ =
        ::mount("tavinor-test", dir_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_)
      return;
    watchdog_ = std::thread([this, watchdog] {
      std::unique_lock<std::mutex> hold(lock_);
      if (!ended_.wait_for(hold, watchdog, [this] { return done_; }))
        cut_ = closeDevice();
    });
  }
  ~DeadMount() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    ended_.notify_all();
    if (watchdog_.joinable())
      watchdog_.join();
    // Cut first: what still waits on the mount (a helper thread) returns, then it goes.
    closeDevice();
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
  }
  DeadMount(const DeadMount&) = delete;
  DeadMount& operator=(const DeadMount&) = delete;

  bool Mounted() const { return mounted_; }
  // The mount point, ending with '/'.
  const std::string& Dir() const { return dir_; }
  // The watchdog had to cut the connection: something waited on the mount that long.
  bool Cut() const { return cut_; }

private:
  // Closing the device ends the connection: every call waiting on it fails (ENOTCONN).
  bool closeDevice() {
    const int fd = fuse_.exchange(-1);
    return fd >= 0 && ::close(fd) == 0;
  }

  std::string dir_;
  std::atomic<int> fuse_{-1};
  bool mounted_ = false;
  std::atomic<bool> cut_{false};
  std::mutex lock_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watchdog_;
};
