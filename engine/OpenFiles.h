// A bounded set of open files for the comparison: a size group may hold far more files
// than the process may open at once, so files are reopened on demand and the least
// recently used one is closed. A reopened file must still be the same file.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class OpenFiles {
public:
  enum class Status { Ok, OpenFailed, Changed };

  explicit OpenFiles(size_t capacity);
  ~OpenFiles();
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // Forgets every file (closing them) and sizes the table for a new size group.
  void Reset(size_t members);
  // The descriptor of member i, opening it if needed. The first open checks that the
  // path names a regular file of the expected size; later opens that it is the same file.
  Status Get(size_t member, const std::string& path, int64_t expectedSize, int& fd);
  void Close(size_t member);
  // True while the member is still the same regular file of the expected size.
  bool Unchanged(size_t member, const std::string& path, int64_t expectedSize);
  size_t Capacity() const { return capacity_; }

private:
  struct Entry {
    int fd = -1;
    bool known = false;
    uint64_t dev = 0, ino = 0;
    std::list<size_t>::iterator lru;
  };
  size_t capacity_;
  std::vector<Entry> entries_;
  std::list<size_t> lru_;  // most recently used first
};

// Raises the soft limit of open files to the hard limit; returns the new soft limit.
uint64_t RaiseOpenFileLimit();
