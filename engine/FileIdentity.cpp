// SPDX-License-Identifier: GPL-3.0-or-later
// Safe access to recorded files.
#include "engine/FileIdentity.h"

#include "engine/NodeCompare.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

// Closes only a held descriptor. Release leaves -1 behind, so a moved-from or released Descriptor
// closes nothing.
Descriptor::~Descriptor() {
  if (fd_ >= 0)
    ::close(fd_);
}

// Without this check, self-assignment would close fd_ and then take back the same, now closed,
// number from Release.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

namespace {

// O_PATH opens a folder only as a base for the *at calls, not for reading. O_DIRECTORY makes any
// step that is not a folder fail.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// One step at a time from base (the folder the path starts in, -1 for "/"), for paths the
// kernel will not take whole (longer than PATH_MAX) or a kernel without openat2:
// O_NOFOLLOW refuses a link in any step.
int openStepByStep(int base, std::string_view path) {
  // Reopening base as "." gives a descriptor that folder owns, so replacing folder later never
  // closes the caller's base.
  Descriptor folder(base < 0 ? ::open("/", FolderFlags) : ::openat(base, ".", FolderFlags));
  size_t start = 0;
  while (folder.Get() >= 0 && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos)
      end = path.size();
    // Empty steps from doubled, leading or trailing slashes are skipped: "/a//b/" takes the steps
    // "a" and "b".
    if (end > start) {
      const std::string step(path.substr(start, end - start));
      // ".." would climb out of the folder reached so far, and neither it nor "." is a recorded
      // step.
      if (step == "." || step == "..")
        return -1;
      // Each assignment closes the previous step's folder. A failed step leaves -1, which ends the
      // loop and is returned.
      folder = Descriptor(::openat(folder.Get(), step.c_str(), FolderFlags | O_NOFOLLOW));
    }
    // Past the last step, start becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return folder.Release();
}

// The folder in fd is the one the file's record names.
bool isFolderOf(int fd, const Fi& file) {
  // Device and inode, not the path, decide, so another folder moved in under the same path is told
  // apart.
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == file.Dir.Device() &&
         st.st_ino == file.Dir.Inode();
}

}  // namespace

int OpenFolderNoLinks(std::string_view path) {
  if (path.empty() || path.front() != '/')
    return -1;
  // openat2 takes only paths under PATH_MAX; longer paths go straight to the step-by-step walk.
  if (path.size() < PATH_MAX) {
    open_how how{};
    how.flags = FolderFlags;
    // Unlike O_NOFOLLOW, which checks only the last name, RESOLVE_NO_SYMLINKS refuses a link in
    // any component.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const std::string whole(path);
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, whole.c_str(), &how, sizeof how));
    if (fd >= 0)
      return fd;
  }
  // Also where openat2 is missing or refused (old kernels, some sandboxes); a genuine
  // failure fails again.
  return openStepByStep(-1, path);
}

int OpenFolderOf(const Fi& file, FolderState* state) {
  Descriptor folder(OpenFolderNoLinks(file.Dir.view()));
  const FolderState result = folder.Get() < 0                  ? FolderState::Gone
                             : !isFolderOf(folder.Get(), file) ? FolderState::Replaced
                                                               : FolderState::Same;
  if (state)
    *state = result;
  // A replaced folder is closed here with its Descriptor, and the caller gets -1.
  return result == FolderState::Same ? folder.Release() : -1;
}

bool ReadLinkIn(int folder, const std::string& name, std::string& target) {
  // readlinkat truncates without saying so, so a result that fills the buffer may be cut off. A
  // 300-byte target reads 256, then 300 of 512 bytes, and is trimmed to 300.
  target.assign(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (got < 0)
      return false;
    if (size_t(got) < target.size()) {
      target.resize(size_t(got));
      return true;
    }
    target.resize(target.size() * 2);
  }
}

bool StatIn(int folder, const Fi& file, struct stat& st) {
  const std::string name(file.Name.view());
  // With AT_SYMLINK_NOFOLLOW, a link put in the file's place is described itself, and IsSameFile
  // then rejects it through S_ISREG.
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsSameFile(const struct stat& st, const Fi& file) {
  return S_ISREG(st.st_mode) && st.st_ino == file.Inode && st.st_dev == file.Dir.Device() &&
         int64_t(st.st_size) == file.Size &&
         CompareTimes(FileTimeToLocalDateTime(FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}),
                      file.Modified) == 0;
}

bool IsAsRecorded(const struct stat& st, const Fi& file) {
  // Adds the change time, compared to the nanosecond.
  return IsSameFile(st, file) && Nanoseconds(st.st_ctim) == file.Changed;
}

bool StillAsFound(const Fi& file, FolderHandles& folders) {
  FolderState state = FolderState::Same;
  // The reason in state is not needed: only an usable descriptor matters.
  const int folder = folders.Get(file, state);
  struct stat st {};
  return folder >= 0 && StatIn(folder, file, st) && IsAsRecorded(st, file);
}

int OpenFoundFile(const Fi& file, const std::string& path, FolderHandles& folders) {
  // With O_NONBLOCK, a FIFO swapped in does not hang the open. With O_NOCTTY, a terminal does not
  // become the controlling terminal.
  constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  if (path.size() < PATH_MAX) {
    open_how how{};
    how.flags = Flags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int fd = int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    // Only a missing openat2 (ENOSYS) falls back. Any other failure, a link on the way among them,
    // is returned as it is.
    if (fd >= 0 || errno != ENOSYS)
      return fd;
  }
  FolderState state = FolderState::Same;
  const int folder = folders.Get(file, state);
  const std::string name(file.Name.view());
  // The name is opened relative to a folder checked to be the walk's, and O_NOFOLLOW refuses a
  // link as the last name.
  return folder < 0 ? -1 : ::openat(folder, name.c_str(), Flags);
}

// A capacity of at least one keeps Get's eviction from running on an empty list.
FolderHandles::FolderHandles(size_t keep) : keep_(keep < 1 ? 1 : keep) {}

FolderHandles::Entry* FolderHandles::baseFor(std::string_view path) {
  Entry* base = nullptr;
  // The test is on text: the longest kept folder path that is a prefix of path wins.
  for (auto& [key, e] : entries_)
    if (path.substr(0, e.folder.size()) == e.folder.view() &&
        (!base || e.folder.size() > base->folder.size()))
      base = &e;
  return base;
}

int FolderHandles::Get(const Fi& file, FolderState& state) {
  const FileId key{file.Dir.Device(), file.Dir.Inode()};
  if (auto it = entries_.find(key); it != entries_.end()) {
    // A hit moves its key to the front in constant time, which keeps order_ in least-recently-used
    // order.
    order_.splice(order_.begin(), order_, it->second.used);
    state = FolderState::Same;
    return it->second.fd.Get();
  }
  const std::string_view path = file.Dir.view();
  // Only paths too long for openat2 look for a kept base; the others go through OpenFolderOf.
  Entry* base = path.size() >= PATH_MAX ? baseFor(path) : nullptr;
  Descriptor fd;
  if (base) {
    // Step by step from there, not from "/": a tree thousands of levels deep is reached
    // in steps of the distance between its files.
    fd = Descriptor(openStepByStep(base->fd.Get(), path.substr(base->folder.size())));
    state = fd.Get() < 0 ? FolderState::Gone : FolderState::Same;
    // This is the same device and inode check that OpenFolderOf makes.
    if (fd.Get() >= 0 && !isFolderOf(fd.Get(), file)) {
      fd = Descriptor();
      state = FolderState::Replaced;
    }
  } else {
    fd = Descriptor(OpenFolderOf(file, &state));
  }
  // Failures are not kept, so the next call for this folder tries again.
  if (fd.Get() < 0)
    return -1;
  // The least recently used entry goes first, and its descriptor closes with it; this is why a
  // returned descriptor is valid only until the next call.
  if (entries_.size() >= keep_) {
    entries_.erase(order_.back());
    order_.pop_back();
  }
  order_.push_front(key);
  Entry& e = entries_[key];
  e.folder = file.Dir;
  e.fd = std::move(fd);
  // The entry keeps its list position, so a later hit can splice it without a search.
  e.used = order_.begin();
  return e.fd.Get();
}
