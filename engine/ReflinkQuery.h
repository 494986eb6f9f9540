// SPDX-License-Identifier: GPL-3.0-or-later
// Whether files share their blocks with other files: file systems with reflinks (Btrfs,
// XFS, bcachefs) let separate files use the same blocks, each keeping its own name, owner,
// permissions and times.
#pragma once

#include <cstdint>
#include <string_view>

// The file system holding the open file or folder fd can share blocks between files.
// False on those that never can (ext4, tmpfs ...), so that they are not asked per file.
bool MayShareBlocks(int fd);
// The same from the type a mount table names (btrfs, xfs ...), without touching the mount.
bool MayShareBlocks(std::string_view fileSystemType);

// Any block of the open file is shared with another file, as FIEMAP reports it.
bool HasSharedBlocks(int fd);
// The same, as a token of where the file's blocks lie: 0 when none is shared; otherwise
// equal for two files of one file system exactly when they lie in the same blocks, so that
// files that share all their storage are counted once.
uint64_t SharedStorageKey(int fd);
