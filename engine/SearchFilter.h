// SPDX-License-Identifier: GPL-3.0-or-later
// What a search leaves out: files by size, by name pattern and hidden names, folders by
// their name or as one folder. With nothing set, nothing is left out.
#pragma once

#include "engine/MyStructs.h"
#include "engine/PatternSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class MountInfo;

struct SearchFilter {
  int64_t SmallerThan = 0;  // files of fewer bytes are skipped; 0: none
  int64_t LargerThan = -1;  // files of more bytes are skipped; -1: none
  bool SkipEmpty = false;
  bool SkipHidden = false;  // names beginning with a dot, files and folders
  // As the user gave them: an entry with a '/' is one folder, wherever a path or mount
  // reaches it; one without is a folder name, skipped wherever it occurs.
  std::vector<std::string> ExcludedFolders;
  // Patterns against file names: '*' any run of characters, '?' any one; every other
  // character stands for itself, and letters match in either case.
  std::vector<std::string> FilePatterns;

  // Patterns beyond these are refused: each file name is held against the patterns.
  static constexpr size_t MaxPatterns = 1000;
  static constexpr size_t MaxPatternLength = 255;

  bool LeavesOutNothing() const;
};

// The name matches the pattern (as above), in time linear in the name's length, whatever
// the pattern; the way the search holds one pattern against a name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// A filter made ready for a walk: plain names and "*.ext" patterns in hash sets, the other
// patterns compiled, excluded folders by device and inode, taken when the search starts.
class FilterCheck {
public:
  FilterCheck() = default;  // leaves out nothing
  // Folders on a mount that may hang are not asked: they are compared by their path.
  FilterCheck(const SearchFilter& filter, const MountInfo& mounts);

  // A folder entry, by its name alone: it is not even opened.
  bool SkipsFolderNamed(std::string_view name) const;
  // A folder opened: one of the excluded folders. path ends with '/'.
  bool SkipsFolder(uint64_t device, uint64_t inode, std::string_view path) const;
  // A file entry, by its name alone: it is not even asked for its size.
  bool SkipsFileNamed(std::string_view name) const;
  bool SkipsSize(int64_t size) const;

private:
  int64_t smallerThan_ = 0, largerThan_ = -1;
  bool skipEmpty_ = false, skipHidden_ = false;
  std::unordered_set<std::string> folderNames_;  // lower case
  std::unordered_set<FileId, FileIdHash> folders_;
  std::unordered_set<std::string> folderPaths_;  // on mounts that may hang
  std::unordered_set<std::string> names_;        // plain patterns, lower case
  std::unordered_set<std::string> extensions_;   // "*.tmp" as ".tmp", lower case
  std::unique_ptr<PatternSet> patterns_;         // the rest; none when there are none
};
