// SPDX-License-Identifier: GPL-3.0-or-later
// The search filter and its matching.
#include "engine/SearchFilter.h"

#include "engine/Glob.h"
#include "engine/MountInfo.h"

#include <sys/stat.h>
#include <algorithm>

namespace {

// ASCII only: other bytes, UTF-8 letters among them, stay as they are, so names and extensions in
// the hash sets match non-ASCII letters only in the same case.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

// A negative SmallerThan counts as no lower limit too, as SkipsSize tests it with "> 0".
bool SearchFilter::LeavesOutNothing() const {
  return SmallerThan <= 0 && LargerThan < 0 && !SkipEmpty && !SkipHidden &&
         ExcludedFolders.empty() && FilePatterns.empty();
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  return Glob(pattern).Matches(name);
}

// Entries without '/' become folder names; entries with one get a trailing '/'. On a mount that
// may hang the path is kept as text; elsewhere stat, which follows links, turns it into device and
// inode, and an entry that does not exist or is no folder is dropped.
FilterCheck::FilterCheck(const SearchFilter& filter, const MountInfo& mounts)
    : smallerThan_(filter.SmallerThan),
      largerThan_(filter.LargerThan),
      skipEmpty_(filter.SkipEmpty),
      skipHidden_(filter.SkipHidden) {
  for (const std::string& entry : filter.ExcludedFolders) {
    if (entry.empty())
      continue;
    if (entry.find('/') == std::string::npos) {
      folderNames_.insert(LowerCase(entry));
      continue;
    }
    // "/home/x" becomes "/home/x/", the form in which SkipsFolder gets its paths.
    std::string path = entry.back() == '/' ? entry : entry + '/';
    if (mounts.MayHang(path)) {
      folderPaths_.insert(std::move(path));
      continue;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      folders_.insert({uint64_t(st.st_dev), uint64_t(st.st_ino)});
  }
  // Only the first MaxPatterns patterns count; empty ones and ones over MaxPatternLength are
  // skipped without taking a place.
  const size_t count = std::min(filter.FilePatterns.size(), SearchFilter::MaxPatterns);
  std::vector<std::string> wildcards;
  for (size_t i = 0; i < count; ++i) {
    const std::string& pattern = filter.FilePatterns[i];
    if (pattern.empty() || pattern.size() > SearchFilter::MaxPatternLength)
      continue;
    // "*.tmp" goes to extensions_ as ".tmp"; "*.tar.gz" (second dot), "*." (nothing after the dot)
    // and "a?.txt" go to the compiled set; "a.txt" is a plain name.
    const std::string_view rest = std::string_view(pattern).substr(1);
    if (!HasWildcard(pattern))
      names_.insert(LowerCase(pattern));
    else if (pattern[0] == '*' && rest.size() > 1 && rest[0] == '.' &&
             rest.find('.', 1) == std::string_view::npos && !HasWildcard(rest))
      extensions_.insert(LowerCase(rest));
    else
      wildcards.push_back(pattern);
  }
  if (!wildcards.empty())
    patterns_ = std::make_unique<PatternSet>(wildcards);
}

bool FilterCheck::SkipsFolderNamed(std::string_view name) const {
  if (skipHidden_ && !name.empty() && name[0] == '.')
    return true;
  return !folderNames_.empty() && folderNames_.count(LowerCase(name)) != 0;
}

bool FilterCheck::SkipsFolder(uint64_t device, uint64_t inode, std::string_view path) const {
  if (!folders_.empty() && folders_.count({device, inode}) != 0)
    return true;
  // The path must be spelled exactly as the entry plus '/', since no lookup is made on a mount
  // that may hang.
  return !folderPaths_.empty() && folderPaths_.count(std::string(path)) != 0;
}

bool FilterCheck::SkipsFileNamed(std::string_view name) const {
  if (skipHidden_ && !name.empty() && name[0] == '.')
    return true;
  if (names_.empty() && extensions_.empty() && !patterns_)
    return false;
  const std::string lower = LowerCase(name);
  if (names_.count(lower) != 0)
    return true;
  // Only the part from the last dot is looked up: "a.tar.gz" is tested as ".gz".
  if (const size_t dot = lower.rfind('.');
      dot != std::string::npos && !extensions_.empty() && extensions_.count(lower.substr(dot)) != 0)
    return true;
  // The compiled set gets the name as given, not lowered.
  return patterns_ && patterns_->Matches(name);
}

// SmallerThan 100 skips 99 bytes but keeps 100; LargerThan 0 skips every file that is not empty.
bool FilterCheck::SkipsSize(int64_t size) const {
  return (skipEmpty_ && size == 0) || (smallerThan_ > 0 && size < smallerThan_) ||
         (largerThan_ >= 0 && size > largerThan_);
}
