// SPDX-License-Identifier: GPL-3.0-or-later
// A file system of its own for a test: Btrfs, XFS with reflinks or ext4 in an image file on
// a loop device, or a tmpfs, mounted in a private mount namespace of the test's process
// (each test runs in a process of its own) until the end of the test. Needs root and the
// mkfs program; Mounted() is false otherwise.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

class LoopMount {
public:
  // kind: "btrfs", "xfs", "ext4" or "tmpfs"; the image and the mount point go into folder
  // (ending with '/').
  LoopMount(const std::string& folder, std::string_view kind, const char* size = "400M")
      : dir_(folder + "mnt-" + std::string(kind) + "/") {
    static const bool privateMounts =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateMounts || ::mkdir(dir_.c_str(), 0755) != 0)
      return;
    if (kind == "tmpfs") {
      const std::string options = "size=" + std::string(size);
      mounted_ = ::mount("tavinor-test", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
      return;
    }
    const std::string mkfs = kind == "btrfs" ? "mkfs.btrfs -q -f"
                             : kind == "xfs" ? "mkfs.xfs -q -f -m reflink=1"
                                             : "mkfs.ext4 -q -F";
    const std::string image = folder + std::string(kind) + ".img";
    mounted_ =
        std::system(("truncate -s " + std::string(size) + " '" + image + "' && " + mkfs + " '" +
                     image + "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + dir_ + "'")
                        .c_str()) == 0;
  }
  ~LoopMount() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
  }
  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;

  bool Mounted() const { return mounted_; }
  // The mount point, ending with '/'.
  const std::string& Dir() const { return dir_; }

private:
  std::string dir_;
  bool mounted_ = false;
};
