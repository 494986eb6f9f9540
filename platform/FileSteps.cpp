// Steps on found files through their checked folders.
#include "platform/FileSteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::function<void(FileStep, const Fi&)>& hook() {
  static std::function<void(FileStep, const Fi&)> h;
  return h;
}

}  // namespace

bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  // File systems without RENAME_NOREPLACE get a plain rename after a look that the new
  // name is free.
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  struct stat st {};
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
  return Descriptor(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

bool StatPinned(int pinned, struct stat& st) {
  return pinned >= 0 && ::fstat(pinned, &st) == 0;
}

std::string PrivateName() {
  static std::atomic<uint64_t> counter{0};
  static const std::string prefix = ".tavinor-" + std::to_string(::getpid()) + "-";
  return prefix + std::to_string(counter++);
}

std::string TakeOut(int folder, const std::string& name) {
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
  return RenameNoReplace(folder, from, folder, to);
}

void RemoveSpareName(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_nlink > 1)
    ::unlinkat(folder, name.c_str(), 0);
}

void NoteOwnChange(int pinned, OwnChanges& changes) {
  struct stat st {};
  if (StatPinned(pinned, st) && st.st_nlink > 0)
    changes.push_back({uint64_t(st.st_dev), uint64_t(st.st_ino), Nanoseconds(st.st_ctim)});
}
