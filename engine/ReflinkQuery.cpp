// SPDX-License-Identifier: GPL-3.0-or-later
// Whether files share blocks, asked through statfs and FIEMAP.
#include "engine/ReflinkQuery.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {
// Not in every version of linux/magic.h.
constexpr int64_t BcachefsMagic = 0xca451a4e;
constexpr int64_t Ocfs2Magic = 0x7461636f;
}  // namespace

// When fstatfs fails the answer is false, so the caller skips any per-file FIEMAP query.
bool MayShareBlocks(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0)
    return false;
  // f_type is cast to int64_t so that it compares with the constants above on platforms where its
  // type differs.
  switch (int64_t(fs.f_type)) {
  case BTRFS_SUPER_MAGIC:
  case XFS_SUPER_MAGIC:
  case BcachefsMagic:
  case Ocfs2Magic:
    return true;
  default:
    return false;
  }
}

// Only these exact lowercase type names count; any other name gives false.
bool MayShareBlocks(std::string_view fileSystemType) {
  return fileSystemType == "btrfs" || fileSystemType == "xfs" || fileSystemType == "bcachefs" ||
         fileSystemType == "ocfs2";
}

bool HasSharedBlocks(int fd) {
  return SharedStorageKey(fd) != 0;
}

uint64_t SharedStorageKey(int fd) {
  constexpr unsigned Extents = 64;
  // Up to 64 extents are fetched per ioctl; longer files take several rounds.
  const size_t bytes = sizeof(fiemap) + Extents * sizeof(fiemap_extent);
  std::unique_ptr<char[]> buffer(new char[bytes]);
  auto* map = reinterpret_cast<fiemap*>(buffer.get());
  // FNV-1a over every extent's place and length: files cloned whole have the same map.
  uint64_t key = 14695981039346656037ull;
  const auto mix = [&key](uint64_t value) {
    for (int b = 0; b < 8; ++b) {
      key ^= (value >> (8 * b)) & 0xFF;
      key *= 1099511628211ull;
    }
  };
  bool shared = false;
  uint64_t start = 0;
  while (true) {
    std::fill(buffer.get(), buffer.get() + bytes, 0);
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_extent_count = Extents;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
      return shared ? key | 1 : 0;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& e = map->fm_extents[i];
      shared = shared || (e.fe_flags & FIEMAP_EXTENT_SHARED);
      mix(e.fe_logical);
      mix(e.fe_physical);
      mix(e.fe_length);
      if (e.fe_flags & FIEMAP_EXTENT_LAST)
        return shared ? key | 1 : 0;
      // The next batch starts where this extent ends; this is used only when a batch of 64 ends
      // without an extent marked last.
      start = e.fe_logical + e.fe_length;
    }
  }
}
