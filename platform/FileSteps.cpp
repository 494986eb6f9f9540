// SPDX-License-Identifier: GPL-3.0-or-later
// Steps on found files through their checked folders.
#include "platform/FileSteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// The hook is a function-local static, built on first use and empty until SetFileStepHook is
// called.
std::function<void(FileStep, const Fi&)>& hook() {
  static std::function<void(FileStep, const Fi&)> h;
  return h;
}

}  // namespace

bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  // EINVAL or ENOSYS means the flag is not supported here, and only they lead to the fallback;
  // every other error is returned with errno as renameat2 left it.
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  // File systems without RENAME_NOREPLACE get a plain rename after a look that the new
  // name is free.
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  struct stat st {};
  // Any entry, even a dangling symbolic link (the name is not followed), counts as taken and gives
  // EEXIST.
  if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

void SetFileStepHook(std::function<void(FileStep, const Fi&)> h) {
  hook() = std::move(h);
}

void AtFileStep(FileStep step, const Fi& file) {
  if (hook())
    hook()(step, file);
}

Descriptor PinEntry(int folder, const std::string& name) {
  // With O_NOFOLLOW a symbolic link under the name is pinned itself, not its target. A failed
  // openat gives a Descriptor holding -1.
  return Descriptor(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

bool StatPinned(int pinned, struct stat& st) {
  // A negative descriptor fails without a call.
  return pinned >= 0 && ::fstat(pinned, &st) == 0;
}

bool NameHolds(int folder, const std::string& name, int pinned) {
  struct stat st {}, held {};
  // Only device and inode must match, so a pinned file that changed since still holds its name.
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         StatPinned(pinned, held) && st.st_dev == held.st_dev && st.st_ino == held.st_ino;
}

std::string PrivateName() {
  // The atomic counter gives each call in this process a new number, and the pid keeps processes
  // apart. For process 4242, the third call yields ".tavinor-4242-2".
  static std::atomic<uint64_t> counter{0};
  static const std::string prefix = ".tavinor-" + std::to_string(::getpid()) + "-";
  return prefix + std::to_string(counter++);
}

std::string TakeOut(int folder, const std::string& name) {
  // EEXIST means the private name is taken, so the next number is tried. Any other error ends the
  // attempts, with errno left from the rename. After 100 taken names the result is empty with
  // EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string aside = PrivateName();
    if (RenameNoReplace(folder, name, folder, aside))
      return aside;
    if (errno != EEXIST)
      return {};
  }
  errno = EEXIST;
  return {};
}

bool PutBack(int folder, const std::string& from, const std::string& to) {
  // Because nothing is replaced, a new entry under to makes this fail, and the file stays under
  // from.
  return RenameNoReplace(folder, from, folder, to);
}

bool RemoveSpareName(int folder, const std::string& name) {
  struct stat st {};
  // Only a regular file with at least two links loses this name. A symbolic link, a folder or a
  // file's last name stays.
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_nlink > 1 && ::unlinkat(folder, name.c_str(), 0) == 0;
}

namespace {

// What no step of the program changes on a file whose name it moves, links or removes.
bool sameButNames(const struct stat& a, const struct stat& b) {
  // Link count and change time are left out, since renaming and linking move them.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
         a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_size == b.st_size &&
         Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim);
}

}  // namespace

StepWitness::StepWitness(int pinned, const struct stat& checked)
    : pinned_(pinned), last_(checked) {}

bool StepWitness::Ready() {
  struct stat now {};
  // Once proven_ is false, it stays false. Before a step, even the link count and change time must
  // be as last seen: nothing may have happened in between.
  proven_ = proven_ && StatPinned(pinned_, now) && sameButNames(now, last_) &&
            now.st_nlink == last_.st_nlink &&
            Nanoseconds(now.st_ctim) == Nanoseconds(last_.st_ctim);
  return proven_;
}

bool StepWitness::Stepped(int links, const struct stat* now) {
  stepped_ = true;
  struct stat read {};
  if (!now)
    now = StatPinned(pinned_, read) ? &read : nullptr;
  // Change time is not compared here, since the step itself moves it. Example: linking a file that
  // had 1 link, with links = 1, is accepted only at 2 links. last_ then takes the new state, so
  // the next Ready compares against it.
  proven_ = proven_ && now && sameButNames(*now, last_) &&
            int64_t(now->st_nlink) == int64_t(last_.st_nlink) + links;
  if (proven_)
    last_ = *now;
  return proven_;
}

void StepWitness::NoteOwn(OwnChanges& changes) const {
  // A file with no link left has no name that could adopt the change time.
  if (stepped_ && proven_ && last_.st_nlink > 0)
    changes.push_back({uint64_t(last_.st_dev), uint64_t(last_.st_ino), Nanoseconds(last_.st_ctim)});
}
