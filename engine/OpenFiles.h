// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded set of open files for the comparison: a size group may hold far more files
// than the process may open at once, so files are reopened on demand and the least
// recently used one is closed. A reopened file must still be the same file.
#pragma once

#include "engine/FileIdentity.h"

#include <sys/stat.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class OpenFiles {
public:
  enum class Status { Ok, OpenFailed, Changed };

  // capacity: files open at most; folders: folders kept open besides, through which the
  // files are opened and checked by name. A file that readAhead opened already is taken
  // from it instead of being opened again.
  explicit OpenFiles(size_t capacity, size_t folders = FolderKeep,
                     class ReadAhead* readAhead = nullptr);
  ~OpenFiles();
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // Forgets every file (closing them) and sizes the table for a new size group.
  void Reset(size_t members);
  // The descriptor of member i, the recorded file, opening it if needed. The first open
  // checks that it is still the file the walk saw (inode, size, modification time) and
  // notes its times, the change time also in file; later opens that it is the same file.
  Status Get(size_t member, Fi& file, int& fd);
  void Close(size_t member);
  // The member is read beyond its first piece: the kernel may read further ahead. Most
  // files are read in one piece, and for them this would be a wasted call.
  void ReadOn(size_t member);
  // Asks the kernel to start reading a range of an open member; nothing if it is closed.
  void Advise(size_t member, int64_t offset, int64_t length);
  // True while the member's name, in the folder checked when it was opened, still leads
  // to the file that was read, unchanged since it was first opened: same inode, size,
  // modification and change times.
  bool Unchanged(size_t member, const Fi& file);
  size_t Capacity() const { return capacity_; }
  // Files are closed through the reader, which may leave them for its next call to close;
  // nullptr closes them at once.
  void CloseThrough(class PieceReads* reads) { closer_ = reads; }

  // Folders kept open besides the files, at least.
  static constexpr size_t FolderKeep = 16;

private:
  struct Entry {
    int fd = -1;
    bool known = false;
    bool sequential = false;  // the kernel was told it is read on
    struct stat first {};     // as the first open found it
    std::list<size_t>::iterator lru;
  };
  size_t capacity_;
  class ReadAhead* readAhead_;
  std::vector<Entry> entries_;
  std::list<size_t> lru_;  // most recently used first
  FolderHandles folders_;
  class PieceReads* closer_ = nullptr;

  void closeFile(int fd);
};

// Raises the soft limit of open files to the hard limit; returns the new soft limit.
uint64_t RaiseOpenFileLimit();
