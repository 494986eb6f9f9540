// What earlier searches proved of files' contents. Within one search, files of one size
// that ended in one class are identical and files in different classes differ; a later
// search may take that over for a file only while its place and identity are exactly as
// recorded then (the change time included, which no program can set back).
#pragma once

#include "engine/MyStructs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A class proven by an earlier search: the search (1 and up) and its class number there.
struct ProvenClass {
  uint32_t search = 0;
  uint64_t number = 0;
  explicit operator bool() const { return search != 0; }
  bool operator==(const ProvenClass& o) const { return search == o.search && number == o.number; }
};

// A file as a search compared it, and the class it ended in.
struct ProvenFile {
  std::string_view folder;  // path bytes, ending with '/'
  std::string_view name;
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  TDateTime modified = 0;
  int64_t changed = 0;  // nanoseconds
  ProvenClass proven;
};

class ProvenClasses {
public:
  void Add(const ProvenFile& file);
  // The class proven for the file, if its place and identity are as recorded; the newest
  // search's where several recorded it.
  ProvenClass Find(const Fi& file) const;
  size_t Count() const { return entries_.size(); }

  // A hash of a place, so that the lookup need not keep the names.
  static uint64_t PlaceHash(std::string_view folder, std::string_view name);

private:
  struct Key {
    uint64_t device, inode, place;
    bool operator==(const Key& o) const {
      return device == o.device && inode == o.inode && place == o.place;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return size_t(k.inode * 0x9E3779B97F4A7C15ULL ^ k.place ^ k.device); }
  };
  struct Entry {
    int64_t size;
    TDateTime modified;
    int64_t changed;
    ProvenClass proven;
  };
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

// A file the running search compared, by its node in the result tree, with the class it
// ended in (numbered within this search; a file identical to no other has a class of its
// own).
struct LearnedFile {
  PNode node;
  uint64_t number;
};

// Where what searches learned is kept between them. Load runs on a helper thread while
// the search walks; Save only after a complete search.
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
  virtual void Save(const class ResultTree& tree, const std::vector<LearnedFile>& learned,
                    const std::vector<Root>& roots) = 0;
};
