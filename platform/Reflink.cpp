// Reflinks through FIDEDUPERANGE, and shared blocks through FIEMAP.
#include "platform/Reflink.h"

#include <linux/fiemap.h>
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

bool HasSharedBlocks(int fd) {
  constexpr unsigned Extents = 64;
  const size_t bytes = sizeof(fiemap) + Extents * sizeof(fiemap_extent);
  std::unique_ptr<char[]> buffer(new char[bytes]);
  auto* map = reinterpret_cast<fiemap*>(buffer.get());
  uint64_t start = 0;
  while (true) {
    std::fill(buffer.get(), buffer.get() + bytes, 0);
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_flags = 0;
    map->fm_extent_count = Extents;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
      return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& e = map->fm_extents[i];
      if (e.fe_flags & FIEMAP_EXTENT_SHARED)
        return true;
      if (e.fe_flags & FIEMAP_EXTENT_LAST)
        return false;
      start = e.fe_logical + e.fe_length;
    }
  }
}
