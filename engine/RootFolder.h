// SPDX-License-Identifier: GPL-3.0-or-later
// A folder the user named (a search root, a folder on the command line), found as the
// kernel finds it, links followed, but one step at a time: a path of any length works,
// the real path comes out, and a mount that may hang can be left untouched.
#pragma once

#include "engine/FileIdentity.h"

#include <string>
#include <string_view>

class MountInfo;

struct RootFolder {
  enum class State {
    Folder,     // found: path and fd are set
    Missing,    // no such folder, or one on the way cannot be searched
    NotFolder,  // the path leads to something else
    MayHang,    // the next step would touch a mount that may hang; nothing there was asked
  };
  State state = State::Missing;
  // Folder: the real path (no link, no "." or ".."), ending with '/'. MayHang: the real
  // path up to that mount, then the rest as given.
  std::string path;
  Descriptor fd;  // Folder: the folder, as a base for *at calls (O_PATH)
};

// path is absolute. With mounts, the walk stops before its first step onto a mount that
// MayHang, links on the way included; without, every step is taken.
RootFolder FindRootFolder(std::string_view path, const MountInfo* mounts);

// Looking at path, as it is written, would touch a mount that may hang: on the way, or
// through a link on a local disk that leads there. Only local folders are asked.
bool LeadsOntoMountThatMayHang(std::string_view path, const MountInfo& mounts);
