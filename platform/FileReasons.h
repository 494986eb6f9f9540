// SPDX-License-Identifier: GPL-3.0-or-later
// Why a step on a found file, or the plan before it, refused: a code that the windows turn
// into words. Logic decides on codes, never on texts.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

enum class FileReason {
  None,
  // The file itself.
  NotTheFileFound,     // another file, a link or a folder under its name
  ChangedSinceSearch,  // still the file found, but changed since (contents, times, rights)
  MovedAside,          // another file took its name and could not be put back: see aside
  Missing,
  Immutable,
  AppendOnly,
  FolderImmutable,
  FolderAppendOnly,
  StickyFolder,  // only the owner may remove files in this folder
  NotPermitted,
  FolderNotWritable,
  FileNotWritable,
  ReadOnlyFileSystem,
  NoSpace,
  Busy,
  NameTooLong,
  IoError,
  SystemError,  // see error
  NoTrash,
  NoExchange,   // the file system cannot swap two names in one step
  CannotShare,  // the file system cannot share blocks between files
  FolderNotEmpty,  // a folder holds what came into it since the search
  // The copy that stays, or the one a link or shared storage would take.
  OtherFileSystem,
  CopyChanged,
  OwnerOrRights,
  CopyRefusesLink,
  TooManyLinks,
  ContentDiffers,
  // The plan: no copy would stay.
  NoKeptCopy,
  NoLinkTarget,
  NoShareTarget,
  CopiesProtected,
  Protected,
};

// A refusal with what its words need.
struct Refusal {
  Refusal() = default;
  Refusal(FileReason reason, int error = 0, std::string aside = {})
      : reason(reason), error(error), aside(std::move(aside)) {}
  FileReason reason = FileReason::None;
  int error = 0;      // the system's error, for SystemError
  std::string aside;  // the name the file was left under, for MovedAside
  explicit operator bool() const { return reason != FileReason::None; }
};

// The reason for error (an errno value) from a step on the entry name in folder. Where the
// system's answer is ambiguous (EPERM), the file and its folder are asked why:
// unchangeable, append-only, or a sticky folder of another owner.
Refusal ReasonFor(int error, int folder, const std::string& name);

// The flag that keeps the file name in folder from being renamed, replaced or shared,
// asked before any step changes anything: unchangeable or append-only. None without one,
// or where the flags cannot be read (the step itself then tells).
FileReason FileFlags(int folder, const std::string& name);
// The same for the folder itself, where nothing may then be renamed or removed.
FileReason FolderFlags(int folder);

// Why a file checked before is no longer as it was: the name in folder still leads to the
// pinned file, which changed, or to another file.
FileReason ChangedOrReplaced(int folder, const std::string& name, int pinned);

// False where the folder's sticky bit keeps the user from removing a file of another
// owner (the folder is not the user's either, and the user has no power over files).
bool StickyAllowsRemoving(int folder, uid_t fileOwner);
