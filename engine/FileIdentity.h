// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching a file that the walk recorded, and only that file. Its folder is opened
// without following a symbolic link anywhere on the way and must still be the folder the
// walk saw (device and inode); the file is then named relative to that folder, so that no
// path is too long and no folder can be swapped in between.
#pragma once

#include "engine/MyStructs.h"

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A descriptor that is closed with its holder.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

private:
  int fd_;
};

// Opens an absolute folder path as a base for the *at calls (O_PATH), following no
// symbolic link on the way, whatever the path's length; -1 when that fails.
int OpenFolderNoLinks(std::string_view path);

enum class FolderState { Same, Gone, Replaced };
// The folder of a recorded file, opened as above, while it is still the folder the walk
// saw; -1 otherwise, with the reason in state.
int OpenFolderOf(const Fi& file, FolderState* state = nullptr);

// The state of the file now, named in its folder, not following a link.
bool StatIn(int folder, const Fi& file, struct stat& st);
// The text the symbolic link name in folder holds, whatever its length; false when name
// is no link or cannot be read.
bool ReadLinkIn(int folder, const std::string& name, std::string& target);
// A time stamp in nanoseconds.
inline int64_t Nanoseconds(const timespec& t) {
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
// st is the recorded file: a regular file with its device, inode, size and modification
// time (within a millisecond, the precision the list shows and sorts by). Its change time
// may have moved: renaming a file moves it.
bool IsSameFile(const struct stat& st, const Fi& file);
// st is the recorded file, unchanged: its change time too.
bool IsAsRecorded(const struct stat& st, const Fi& file);
class FolderHandles;
// The file exists now, unchanged, as the search recorded it.
bool StillAsFound(const Fi& file, FolderHandles& folders);

// Opens the recorded file (path: its Dir and Name) for reading, never through a symbolic
// link and never blocking, as on a FIFO put in its place: by its whole path where the
// kernel takes that in one piece, else relative to its folder. -1 when it cannot be
// opened; what is opened may be another file than the recorded one.
int OpenFoundFile(const Fi& file, const std::string& path, FolderHandles& folders);

// The folders of a search's files, opened once and kept while they are used again (the
// members of a size group often share folders); the least recently used goes first.
class FolderHandles {
public:
  explicit FolderHandles(size_t keep);
  // The folder's descriptor, owned by this object and valid until the next call; -1 with
  // the reason in state when the folder cannot be used.
  int Get(const Fi& file, FolderState& state);
  size_t Capacity() const { return keep_; }

private:
  struct Entry {
    SharedFolder folder;
    Descriptor fd;
    std::list<FileId>::iterator used;
  };
  // The deepest kept folder above path, for paths too long to be opened whole.
  Entry* baseFor(std::string_view path);
  size_t keep_;
  std::unordered_map<FileId, Entry, FileIdHash> entries_;
  std::list<FileId> order_;  // most recently used first
};
