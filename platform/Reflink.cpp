// SPDX-License-Identifier: GPL-3.0-or-later
// Reflinks through FIDEDUPERANGE.
#include "platform/Reflink.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {
// Btrfs refuses larger requests; other file systems take this size too.
constexpr uint64_t Step = uint64_t(16) << 20;

ShareOutcome failure(int error, uint64_t shared) {
  ShareOutcome out;
  out.shared = shared;
  out.error = error;
  switch (error) {
  case EOPNOTSUPP:
  case ENOTTY:
  case EINVAL:  // also what a file system without the operation answers
    out.result = ShareResult::Unsupported;
    break;
  case EXDEV:
    out.result = ShareResult::OtherDevice;
    break;
  case EPERM:
  case EACCES:
  case EBADF:
    out.result = ShareResult::NotWritable;
    break;
  default:
    out.result = ShareResult::Failed;
  }
  return out;
}
}  // namespace

ShareOutcome ShareStorage(int kept, int file, uint64_t size) {
  // One request with one destination.
  const size_t bytes = sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info);
  std::unique_ptr<char[]> buffer(new char[bytes]());
  auto* range = reinterpret_cast<file_dedupe_range*>(buffer.get());
  uint64_t done = 0;
  while (done < size) {
    range->src_offset = done;
    range->src_length = std::min(Step, size - done);
    // The kernel's comparison reads a page at a time: asked ahead, the disk reads in
    // large pieces.
    ::posix_fadvise(kept, off_t(done), off_t(range->src_length), POSIX_FADV_WILLNEED);
    ::posix_fadvise(file, off_t(done), off_t(range->src_length), POSIX_FADV_WILLNEED);
    range->dest_count = 1;
    range->info[0] = {};
    range->info[0].dest_fd = file;
    range->info[0].dest_offset = done;
    if (::ioctl(kept, FIDEDUPERANGE, range) != 0)
      return failure(errno, done);
    const file_dedupe_range_info& info = range->info[0];
    if (info.status == FILE_DEDUPE_RANGE_DIFFERS)
      return {ShareResult::Differs, 0, done};
    if (info.status < 0)
      return failure(-info.status, done);
    if (info.bytes_deduped == 0)  // no progress: the file system takes no more
      return failure(EOPNOTSUPP, done);
    done += info.bytes_deduped;
  }
  return {ShareResult::Shared, 0, done};
}
