// SPDX-License-Identifier: GPL-3.0-or-later
// Removing and replacing found files.
#include "platform/FileOperations.h"

#include "engine/FolderIndex.h"

#include "engine/ReflinkQuery.h"
#include "platform/FileReasons.h"
#include "platform/Reflink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Folders kept open by one command.
constexpr size_t CommandFolders = 64;

bool refuse(Refusal& why, Refusal reason) {
  why = std::move(reason);
  return false;
}
bool refuse(Refusal& why, FileReason reason) {
  return refuse(why, Refusal{reason});
}

StepResult refuseStep(Refusal& why, StepResult result, FileReason reason) {
  refuse(why, reason);
  return result;
}

bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string procPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The extended attributes of the file open in fd, ACLs among them, by name; false when
// they cannot be read.
bool attributesOf(int fd, Attributes& out) {
  std::string names;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
      return errno == ENOTSUP;  // a file system without them: none
    names.resize(size_t(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(size_t(got));
      break;
    }
    if (errno != ERANGE)
      return false;
  }
  for (size_t start = 0; start < names.size();) {
    const std::string name(names.c_str() + start);
    start += name.size() + 1;
    std::string value;
    for (;;) {
      const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
      if (size < 0)
        return false;
      value.resize(size_t(size));
      const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(size_t(got));
        break;
      }
      if (errno != ERANGE)
        return false;
    }
    out.emplace_back(name, std::move(value));
  }
  std::sort(out.begin(), out.end());
  return true;
}

// The extended attributes of a pinned file, read through the name in its folder: a
// descriptor that only pins cannot read them. The name must still lead to that file.
bool attributesOf(int folder, const std::string& name, int pinned, Attributes& out) {
  const Descriptor fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {}, held {};
  return fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && StatPinned(pinned, held) &&
         st.st_dev == held.st_dev && st.st_ino == held.st_ino && attributesOf(fd.Get(), out);
}

// A link shares owner, group, permissions and extended attributes with the file it leads
// to: the copy's name may take only a file that has the copy's own.
struct Pinned {
  int folder, pinned;
  std::string name;
};
bool sameOwnerAndRights(const Pinned& a, const Pinned& b) {
  struct stat sa {}, sb {};
  if (!StatPinned(a.pinned, sa) || !StatPinned(b.pinned, sb) || sa.st_uid != sb.st_uid ||
      sa.st_gid != sb.st_gid || (sa.st_mode & 07777) != (sb.st_mode & 07777))
    return false;
  Attributes xa, xb;
  return attributesOf(a.folder, a.name, a.pinned, xa) &&
         attributesOf(b.folder, b.name, b.pinned, xb) && xa == xb;
}

// what is the pinned file and still the recorded one (its change time aside).
bool isPinnedFile(const struct stat& what, int pinned, const Fi& file) {
  struct stat held {};
  return StatPinned(pinned, held) && what.st_dev == held.st_dev && what.st_ino == held.st_ino &&
         IsSameFile(what, file);
}

// Why st is not the recorded file: the same file changed since, or another one.
FileReason notAsRecorded(const struct stat& st, const Fi& file) {
  return S_ISREG(st.st_mode) && st.st_ino == file.Inode && st.st_dev == file.Dir.Device()
             ? FileReason::ChangedSinceSearch
             : FileReason::NotTheFileFound;
}

// The spare name of the target removed again, as a step of its own.
void removeSpare(int folder, const std::string& link, StepWitness& target) {
  target.Ready();
  if (RemoveSpareName(folder, link))
    target.Stepped(-1);
}

// Swaps the two names back after an exchange that must not stand, and removes the spare
// name of the target.
void exchangeBack(int folder, const std::string& link, const std::string& name, StepWitness& copy,
                  StepWitness& target) {
  copy.Ready();
  target.Ready();
  if (::renameat2(folder, link.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0)
    return;
  copy.Stepped(0);
  target.Stepped(0);
  removeSpare(folder, link, target);
}

}  // namespace

FileOperations::FileOperations() : folders_(CommandFolders) {}

bool FileOperations::check(const Fi& file, int& folder, Descriptor& pinned, struct stat& st,
                           Refusal& why) {
  const std::string name(file.Name.view());
  FolderState state = FolderState::Same;
  folder = plainName(name) ? folders_.Get(file, state) : -1;
  if (folder < 0)
    return refuse(why, FileReason::NotTheFileFound);
  pinned = PinEntry(folder, name);
  if (pinned.Get() < 0)
    return refuse(why, errno == ENOENT ? FileReason::Missing : FileReason::NotTheFileFound);
  if (!StatPinned(pinned.Get(), st))
    return refuse(why, FileReason::NotTheFileFound);
  return IsAsRecorded(st, file) || refuse(why, notAsRecorded(st, file));
}

bool FileOperations::Remove(const Fi& file, Removal how, Refusal& why) {
  changes_.clear();
  int folder = -1;
  Descriptor pinned;
  struct stat st {};
  if (!check(file, folder, pinned, st, why))
    return false;
  StepWitness witness(pinned.Get(), st);
  if (how == Removal::Trash) {
    const bool moved = trash_.Move(folder, witness, file, why);
    witness.NoteOwn(changes_);
    return moved;
  }
  const std::string name(file.Name.view());
  AtFileStep(FileStep::TakeOut, file);
  if (!witness.Ready())
    return refuse(why, ChangedOrReplaced(folder, name, pinned.Get()));
  const std::string aside = TakeOut(folder, name);
  if (aside.empty())
    return refuse(why, ReasonFor(errno, folder, name));
  // Put back whatever was taken out, as a step of its own.
  auto putBack = [&](Refusal reason) {
    witness.Ready();
    if (!PutBack(folder, aside, name))
      return refuse(why, Refusal{FileReason::MovedAside, 0, aside});
    witness.Stepped(0);
    witness.NoteOwn(changes_);
    return refuse(why, std::move(reason));
  };
  if (::fstatat(folder, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, pinned.Get(), file)) {
    // Another file had taken the name in the last moment: it goes back, untouched.
    if (!PutBack(folder, aside, name))
      return refuse(why, Refusal{FileReason::MovedAside, 0, aside});
    return refuse(why, FileReason::NotTheFileFound);
  }
  // What was taken out is the pinned file: its state is the one the step left.
  if (!witness.Stepped(0, &st))
    return putBack({FileReason::ChangedSinceSearch});
  AtFileStep(FileStep::Unlink, file);
  if (!witness.Ready())
    return putBack({FileReason::ChangedSinceSearch});
  if (::unlinkat(folder, aside.c_str(), 0) != 0)
    return putBack(ReasonFor(errno, folder, name));
  // A file whose last name went has no other name to take its change time.
  if (!witness.LastName()) {
    witness.Stepped(-1);
    witness.NoteOwn(changes_);
  }
  return true;
}

StepResult FileOperations::ReplaceByLink(const Fi& file, const Fi& target, Refusal& why) {
  changes_.clear();
  if (file.Dir.Device() != target.Dir.Device())
    return refuseStep(why, StepResult::TargetRefused, FileReason::OtherFileSystem);
  int targetFolder = -1, folder = -1;
  Descriptor pinnedTarget, pinnedFile;
  struct stat targetState {}, fileState {};
  if (!check(target, targetFolder, pinnedTarget, targetState, why))
    return refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
  // The target's folder may be closed by the next Get: keep one of its own.
  const Descriptor from(::openat(targetFolder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!check(file, folder, pinnedFile, fileState, why))
    return StepResult::FileRefused;
  if (file.Inode == target.Inode)
    return StepResult::Done;  // one file already
  const std::string name(file.Name.view()), targetName(target.Name.view());
  // Everything that could refuse the link is asked before the target gains a name: a
  // refused attempt leaves the target as it was.
  if (!sameOwnerAndRights({folder, pinnedFile.Get(), name},
                          {from.Get(), pinnedTarget.Get(), targetName}))
    return refuseStep(why, StepResult::TargetRefused, FileReason::OwnerOrRights);
  if (const FileReason flag = FileFlags(folder, name); flag != FileReason::None)
    return refuseStep(why, StepResult::FileRefused, flag);
  if (const FileReason flag = FolderFlags(folder); flag != FileReason::None)
    return refuseStep(why, StepResult::FileRefused, flag);
  if (FileFlags(from.Get(), targetName) != FileReason::None)
    return refuseStep(why, StepResult::TargetRefused, FileReason::CopyRefusesLink);
  // The temporary link could not be removed again where the copy itself cannot.
  if (!StickyAllowsRemoving(folder, fileState.st_uid))
    return refuseStep(why, StepResult::FileRefused, FileReason::StickyFolder);

  StepWitness kept(pinnedTarget.Get(), targetState), copy(pinnedFile.Get(), fileState);
  struct Record {
    const StepWitness &kept, &copy;
    OwnChanges& changes;
    ~Record() {
      kept.NoteOwn(changes);
      copy.NoteOwn(changes);
    }
  } record{kept, copy, changes_};

  // The link is made from the pinned target itself, not from its name, under a temporary
  // name beside the copy.
  std::string link;
  for (int attempt = 0; attempt < 100 && link.empty(); ++attempt) {
    const std::string candidate = PrivateName();
    AtFileStep(FileStep::Link, file);
    if (!kept.Ready())
      return refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
    int done = ::linkat(AT_FDCWD, procPath(pinnedTarget.Get()).c_str(), folder, candidate.c_str(),
                        AT_SYMLINK_FOLLOW);
    // Where /proc is missing or refuses, or the target lost its last name: by name,
    // proved below.
    if (done != 0 && errno != EEXIST && errno != EXDEV && errno != EMLINK)
      done = ::linkat(from.Get(), targetName.c_str(), folder, candidate.c_str(), 0);
    if (done == 0) {
      link = candidate;
      kept.Stepped(1);
    } else if (errno == EXDEV) {
      return refuseStep(why, StepResult::TargetRefused, FileReason::OtherFileSystem);
    } else if (errno == EMLINK) {
      return refuseStep(why, StepResult::TargetRefused, FileReason::TooManyLinks);
    } else if (errno == EPERM) {
      return refuseStep(why, StepResult::TargetRefused, FileReason::CopyRefusesLink);
    } else if (errno != EEXIST) {
      return refuse(why, ReasonFor(errno, folder, name)), StepResult::FileRefused;
    }
  }
  if (link.empty())
    return refuse(why, ReasonFor(EEXIST, folder, name)), StepResult::FileRefused;
  AtFileStep(FileStep::Linked, file);
  struct stat st {};
  if (!kept.Proven() || ::fstatat(folder, link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, pinnedTarget.Get(), target)) {
    removeSpare(folder, link, kept);
    return refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
  }
  return placeLink(file, folder, link, copy, kept, why);
}

StepResult FileOperations::placeLink(const Fi& file, int folder, const std::string& link,
                                     StepWitness& copy, StepWitness& target, Refusal& why) {
  const std::string name(file.Name.view());
  // Both as they were checked, up to the last moment.
  AtFileStep(FileStep::Exchange, file);
  const bool copyReady = copy.Ready(), targetReady = target.Ready();
  if (!copyReady || !targetReady) {
    removeSpare(folder, link, target);
    return !copyReady ? refuseStep(why, StepResult::FileRefused,
                                   ChangedOrReplaced(folder, name, copy.Pinned()))
                      : refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
  }
  if (::renameat2(folder, link.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    removeSpare(folder, link, target);
    if (error == EINVAL || error == ENOSYS)
      return refuseStep(why, StepResult::FileRefused, FileReason::NoExchange);
    return refuse(why, ReasonFor(error, folder, name)), StepResult::FileRefused;
  }
  target.Stepped(0);
  // What left the copy's name must be the checked copy; else the exchange is undone, and
  // the copy, which no step touched, claims nothing.
  struct stat st {};
  if (::fstatat(folder, link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, copy.Pinned(), file)) {
    target.Ready();
    if (::renameat2(folder, link.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
      target.Stepped(0);
      removeSpare(folder, link, target);
    }
    return refuseStep(why, StepResult::FileRefused, FileReason::NotTheFileFound);
  }
  copy.Stepped(0);
  // The copy goes only while both are still as the steps left them.
  if (copy.Proven() && target.Proven()) {
    AtFileStep(FileStep::Unlink, file);
    const bool copyReady = copy.Ready(), targetReady = target.Ready();
    if (copyReady && targetReady) {
      if (::unlinkat(folder, link.c_str(), 0) == 0) {
        copy.Stepped(-1);
        return StepResult::Done;
      }
      const int error = errno;
      exchangeBack(folder, link, name, copy, target);
      return refuse(why, ReasonFor(error, folder, name)), StepResult::FileRefused;
    }
  }
  const bool copyChanged = !copy.Proven();
  exchangeBack(folder, link, name, copy, target);
  return copyChanged ? refuseStep(why, StepResult::FileRefused, FileReason::ChangedSinceSearch)
                     : refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
}

Descriptor FileOperations::openChecked(const Fi& file, int folder, int pinned) {
  const std::string name(file.Name.view());
  Descriptor fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !isPinnedFile(st, pinned, file) ||
      !IsAsRecorded(st, file))
    return Descriptor();
  return fd;
}

StepResult FileOperations::ShareStorage(const Fi& file, const Fi& target, SharedNow& shared,
                                        Refusal& why) {
  changes_.clear();
  shared = {};
  int folder = -1, targetFolder = -1;
  Descriptor pinnedFile, pinnedTarget;
  struct stat st {};
  if (!check(file, folder, pinnedFile, st, why))
    return StepResult::FileRefused;
  const std::string name(file.Name.view());
  if (const FileReason flag = FileFlags(folder, name); flag != FileReason::None)
    return refuseStep(why, StepResult::FileRefused, flag);
  // Opened before the target's folder is looked up, which may close this one.
  const Descriptor copy(openChecked(file, folder, pinnedFile.Get()));
  if (copy.Get() < 0)
    return refuseStep(why, StepResult::FileRefused, FileReason::ChangedSinceSearch);
  if (file.Dir.Device() != target.Dir.Device())
    return refuseStep(why, StepResult::TargetRefused, FileReason::OtherFileSystem);
  Refusal ignored;
  if (!check(target, targetFolder, pinnedTarget, st, ignored))
    return refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
  const Descriptor kept(openChecked(target, targetFolder, pinnedTarget.Get()));
  if (kept.Get() < 0)
    return refuseStep(why, StepResult::TargetRefused, FileReason::CopyChanged);
  if (file.Inode == target.Inode)
    return StepResult::Done;  // one file already

  // From here on the kernel compares what it shares: a change to either file in the last
  // moment makes the range differ instead of being lost.
  AtFileStep(FileStep::Share, file);
  const ShareOutcome out = ::ShareStorage(kept.Get(), copy.Get(), uint64_t(file.Size));
  switch (out.result) {
  case ShareResult::Shared:
    // Shared through the descriptor: the row may say so only while its name still leads
    // to that file.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isPinnedFile(st, pinnedFile.Get(), file))
      return refuseStep(why, StepResult::FileRefused, FileReason::NotTheFileFound);
    shared = {SharedStorageKey(copy.Get()), SharedStorageKey(kept.Get())};
    return StepResult::Done;
  case ShareResult::Differs:
    return refuseStep(why, StepResult::FileRefused, FileReason::ContentDiffers);
  case ShareResult::Unsupported:
    return refuseStep(why, StepResult::FileRefused, FileReason::CannotShare);
  case ShareResult::OtherDevice:
    return refuseStep(why, StepResult::TargetRefused, FileReason::OtherFileSystem);
  case ShareResult::NotWritable:
    return refuseStep(why, StepResult::FileRefused, FileReason::FileNotWritable);
  case ShareResult::Failed:
    break;
  }
  return refuse(why, ReasonFor(out.error, folder, name)), StepResult::FileRefused;
}

namespace {

// The folder of records in folder: by its identity where the walk gave it one, else by its
// path, never through a link.
Descriptor OpenRecordedFolder(const SharedFolder& folder, FolderHandles& handles, int& fd) {
  if (folder.Inode() != 0) {
    Fi record;
    record.Dir = folder;
    FolderState state = FolderState::Same;
    fd = handles.Get(record, state);
    return Descriptor();
  }
  Descriptor own(OpenFolderNoLinks(folder.view()));
  fd = own.Get();
  return own;
}

}  // namespace

bool FileOperations::RemoveEmptyFolder(const SharedFolder& parent, const SharedFolder& folder,
                                       Refusal& why) {
  changes_.clear();
  int fd = -1;
  const Descriptor own = OpenRecordedFolder(parent, folders_, fd);
  if (fd < 0)
    return refuse(why, FileReason::NotTheFileFound);
  const std::string name(LastName(folder.view()));
  struct stat st {};
  if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return refuse(why, errno == ENOENT ? FileReason::Missing : FileReason::NotTheFileFound);
  if (!S_ISDIR(st.st_mode) || uint64_t(st.st_dev) != folder.Device() ||
      uint64_t(st.st_ino) != folder.Inode())
    return refuse(why, FileReason::NotTheFileFound);
  Fi at;
  at.Dir = folder;
  AtFileStep(FileStep::RemoveFolder, at);
  // Another empty folder renamed in between would go instead: an empty folder holds
  // nothing to lose.
  if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0)
    return true;
  if (errno == ENOTEMPTY || errno == EEXIST)
    return refuse(why, FileReason::FolderNotEmpty);
  return refuse(why, ReasonFor(errno, fd, name));
}

bool FileOperations::LinkHolds(const SharedFolder& folder, const std::string& name,
                               const std::string& target) {
  int fd = -1;
  const Descriptor own = OpenRecordedFolder(folder, folders_, fd);
  std::string now;
  return fd >= 0 && ReadLinkIn(fd, name, now) && now == target;
}

bool FileOperations::RemoveLink(const SharedFolder& folder, const std::string& name,
                                const std::string& target, Refusal& why) {
  changes_.clear();
  int fd = -1;
  const Descriptor own = OpenRecordedFolder(folder, folders_, fd);
  if (fd < 0)
    return refuse(why, FileReason::NotTheFileFound);
  std::string now;
  if (!ReadLinkIn(fd, name, now))
    return refuse(why, errno == ENOENT ? FileReason::Missing : FileReason::NotTheFileFound);
  if (now != target)
    return refuse(why, FileReason::ChangedSinceSearch);
  Fi at;
  at.Dir = folder;
  at.Name = SharedBytes(name);
  AtFileStep(FileStep::TakeOut, at);
  const std::string aside = TakeOut(fd, name);
  if (aside.empty())
    return refuse(why, ReasonFor(errno, fd, name));
  if (!ReadLinkIn(fd, aside, now) || now != target) {
    if (!PutBack(fd, aside, name))
      return refuse(why, Refusal{FileReason::MovedAside, 0, aside});
    return refuse(why, FileReason::NotTheFileFound);
  }
  if (::unlinkat(fd, aside.c_str(), 0) == 0)
    return true;
  const int error = errno;
  if (!PutBack(fd, aside, name))
    return refuse(why, Refusal{FileReason::MovedAside, 0, aside});
  return refuse(why, ReasonFor(error, fd, name));
}
