// SPDX-License-Identifier: GPL-3.0-or-later
// What earlier searches proved of files' contents. Within one search, files of one size
// that ended in one class are identical and files in different classes differ; a later
// search may take that over for a file only while its place and identity are exactly as
// recorded then (the change time included, which no program can set back).
#pragma once

#include "engine/MyStructs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A class proven by an earlier search: the search (1 and up) and its class number there.
struct ProvenClass {
  uint32_t search = 0;
  uint32_t number = 0;
  explicit operator bool() const { return search != 0; }
  bool operator==(const ProvenClass& o) const { return search == o.search && number == o.number; }
};

// A file as a search compared it, and the class it ended in.
struct ProvenFile {
  uint64_t place = 0;  // ProvenClasses::PlaceHash of its folder and name
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  TDateTime modified = 0;
  int64_t changed = 0;  // nanoseconds
  ProvenClass proven;
};

class ProvenClasses {
public:
  // Room for this many files without growing on the way.
  void Reserve(size_t files);
  void Add(const ProvenFile& file);
  // The class proven for the file, if its place and identity are as recorded; the newest
  // search's where several recorded it.
  ProvenClass Find(const Fi& file) const;
  size_t Count() const { return count_; }

  // A hash of a place, so that the lookup need not keep the names: of the folder once for
  // all its files, then with each name.
  static uint64_t FolderHash(std::string_view folder);
  static uint64_t PlaceHash(uint64_t folderHash, std::string_view name);

private:
  // Open addressing in one array: a million lookups stay within a few cache misses each.
  // Devices are few: a slot names its device by a number in devices_.
  struct Slot {
    uint64_t inode, place;
    int64_t size;
    TDateTime modified;
    int64_t changed;
    uint32_t number;
    uint16_t search;  // 0: the slot is free
    uint16_t device;
  };
  size_t slotOf(uint16_t device, uint64_t inode, uint64_t place) const;
  // The device's number; a new one is added unless adding is false (then UINT16_MAX).
  uint16_t deviceNumber(uint64_t device, bool adding);
  uint16_t knownDevice(uint64_t device) const;
  void grow(size_t capacity);
  std::vector<uint64_t> devices_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// A file a search compared, with the class it ended in (numbered within this search; a
// file identical to no other has a class of its own).
struct LearnedFile {
  Fi file;
  uint32_t number;
};

// Where what searches learned is kept between them. Load runs on a helper thread while
// the search walks; Save on another after a complete search, while the list is shown.
class SearchMemory {
public:
  virtual ~SearchMemory() = default;
  // Fills proven; leaves it empty when nothing can be trusted.
  virtual void Load(ProvenClasses& proven) = 0;
  // roots: the real folders the search walked (each ending with '/') and their devices;
  // what was kept of them before is replaced by learned.
  struct Root {
    std::string path;
    uint64_t device;
  };
  virtual void Save(const std::vector<LearnedFile>& learned, const std::vector<Root>& roots) = 0;
};
