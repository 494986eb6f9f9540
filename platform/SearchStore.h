// SPDX-License-Identifier: GPL-3.0-or-later
// What searches learned, kept between them in one SQLite file in the user's cache folder
// (readable by the user alone: it holds file names). For each file compared: its folder
// and name as bytes, its identity (device, inode, size, modification and change time) and
// its class of identical files within its size, numbered per search. A store that cannot
// be read whole (damaged, another version) is set aside and started anew, never used in
// part.
#pragma once

#include "engine/ProvenClasses.h"

#include <string>

class SearchStore : public SearchMemory {
public:
  // The file; DefaultPath() where none is given.
  explicit SearchStore(std::string path = DefaultPath());
  // $XDG_CACHE_HOME/tavinor/searches.sqlite (~/.cache when unset).
  static std::string DefaultPath();
  const std::string& Path() const { return path_; }

  void Load(ProvenClasses& proven) override;
  void Save(const std::vector<LearnedFile>& learned, const std::vector<Root>& roots) override;
  // Forgets everything; false when the file is there and could not be removed.
  bool Clear();

  // The version the store's layout carries; a file with another is set aside.
  static constexpr int Version = 1;

private:
  // Moves an unusable file out of the way (beside it, ".unreadable").
  void setAside();
  std::string path_;
};
