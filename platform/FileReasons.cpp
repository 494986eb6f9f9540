// SPDX-License-Identifier: GPL-3.0-or-later
// Why steps on found files failed, as codes.
#include "platform/FileReasons.h"

#include "platform/FileSteps.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// An attribute counts only where stx_attributes_mask says the file system reports it; otherwise
// its bit in stx_attributes tells nothing.
bool hasAttribute(const struct statx& sx, uint64_t attribute) {
  return (sx.stx_attributes_mask & attribute) && (sx.stx_attributes & attribute);
}

// The user the file system checks: the file-system user id, which setfsuid may have moved.
uid_t fileSystemUser() {
  // setfsuid always returns the previous file-system user id, and -1 is no valid id, so this only
  // reads the current id and changes nothing.
  const int current = ::setfsuid(uid_t(-1));
  return uid_t(current);
}

// The power to remove any file (CAP_FOWNER), as the file system sees this thread now.
bool ownsEveryFile() {
  // Version 3 of the capability header needs two 32-bit data words, and pid 0 asks about the
  // calling thread. The capability's number picks the word (divided by 32) and the bit within it
  // (the remainder).
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  return ::syscall(SYS_capget, &header, data) == 0 &&
         (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32)));
}

// The flag of an entry that forbids removing or renaming it, from statx; None without one.
FileReason flagOf(const struct statx& sx, bool folder) {
  // Unchangeable is asked before append-only, so a file with both flags reports Immutable.
  if (hasAttribute(sx, STATX_ATTR_IMMUTABLE))
    return folder ? FileReason::FolderImmutable : FileReason::Immutable;
  if (hasAttribute(sx, STATX_ATTR_APPEND))
    return folder ? FileReason::FolderAppendOnly : FileReason::AppendOnly;
  return FileReason::None;
}

// Asks why the system answered EPERM. The file's own flag comes first, then the folder's flag,
// then a sticky folder of another owner. NotPermitted is returned when none of these explains it.
// A statx that fails only skips its own checks.
FileReason notPermitted(int folder, const std::string& name) {
  struct statx file {}, dir {};
  const bool haveFile = ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_UID, &file) == 0;
  const bool haveDir =
      ::statx(folder, "", AT_EMPTY_PATH, STATX_UID | STATX_MODE | STATX_TYPE, &dir) == 0;
  if (haveFile && flagOf(file, false) != FileReason::None)
    return flagOf(file, false);
  if (haveDir && flagOf(dir, true) != FileReason::None)
    return flagOf(dir, true);
  if (haveFile && !StickyAllowsRemoving(folder, file.stx_uid))
    return FileReason::StickyFolder;
  return FileReason::NotPermitted;
}

}  // namespace

// A folder that cannot be read, or has no sticky bit, puts no owner rule on removal.
bool StickyAllowsRemoving(int folder, uid_t fileOwner) {
  struct stat dir {};
  if (::fstat(folder, &dir) != 0 || !(dir.st_mode & S_ISVTX))
    return true;
  const uid_t me = fileSystemUser();
  return dir.st_uid == me || fileOwner == me || ownsEveryFile();
}

// Only device and inode are compared. If the name still leads to the pinned file, the file itself
// changed (ChangedSinceSearch). If it leads elsewhere or to nothing, another entry took the name
// (NotTheFileFound).
FileReason ChangedOrReplaced(int folder, const std::string& name, int pinned) {
  return NameHolds(folder, name, pinned) ? FileReason::ChangedSinceSearch
                                         : FileReason::NotTheFileFound;
}

FileReason FileFlags(int folder, const std::string& name) {
  struct statx sx {};
  // A mask of 0 still returns the attribute flags. A failed statx yields None, so the step itself
  // reports the error.
  return ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 ? flagOf(sx, false)
                                                                         : FileReason::None;
}

FileReason FolderFlags(int folder) {
  struct statx sx {};
  return ::statx(folder, "", AT_EMPTY_PATH, 0, &sx) == 0 ? flagOf(sx, true) : FileReason::None;
}

// ENOSPC and EDQUOT share NoSpace. Any errno not listed keeps its value in SystemError.
Refusal ReasonFor(int error, int folder, const std::string& name) {
  switch (error) {
  case EPERM:
    return {notPermitted(folder, name)};
  case EACCES:
    return {FileReason::FolderNotWritable};
  case EROFS:
    return {FileReason::ReadOnlyFileSystem};
  case ENOSPC:
  case EDQUOT:
    return {FileReason::NoSpace};
  case EMLINK:
    return {FileReason::TooManyLinks};
  case ENOENT:
    return {FileReason::Missing};
  case EBUSY:
    return {FileReason::Busy};
  case EXDEV:
    return {FileReason::OtherFileSystem};
  case ENAMETOOLONG:
    return {FileReason::NameTooLong};
  case EIO:
    return {FileReason::IoError};
  default:
    return {FileReason::SystemError, error};
  }
}
