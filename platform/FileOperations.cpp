// Removing and replacing found files.
#include "platform/FileOperations.h"

#include "engine/SharedBlocks.h"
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

bool refuse(QString* reason, const QString& why) {
  if (reason)
    *reason = why;
  return false;
}

LinkResult refuseLink(QString* reason, LinkResult result, const QString& why) {
  refuse(reason, why);
  return result;
}

bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

const QString OtherFileSystem = QStringLiteral("die Kopie liegt auf einem anderen Dateisystem");
const QString TargetChanged = QStringLiteral("die Kopie hat sich verändert");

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

}  // namespace

FileOperations::FileOperations() : folders_(CommandFolders) {}

bool FileOperations::check(const Fi& file, int& folder, Descriptor& pinned, struct stat& st,
                           QString* reason) {
  const std::string name(file.Name.view());
  FolderState state = FolderState::Same;
  folder = plainName(name) ? folders_.Get(file, state) : -1;
  if (folder < 0)
    return refuse(reason, NotTheFileFound());
  pinned = PinEntry(folder, name);
  if (pinned.Get() < 0)
    return refuse(reason, errno == ENOENT ? QStringLiteral("die Datei fehlt") : NotTheFileFound());
  return (StatPinned(pinned.Get(), st) && IsAsRecorded(st, file)) ||
         refuse(reason, NotTheFileFound());
}

bool FileOperations::Remove(const Fi& file, Removal how, QString* reason) {
  changes_.clear();
  int folder = -1;
  Descriptor pinned;
  struct stat st {};
  if (!check(file, folder, pinned, st, reason))
    return false;
  // Only a file with other names can be a kept copy whose change time the step moves.
  OwnChanges ignored;
  OwnChanges& changes = st.st_nlink > 1 ? changes_ : ignored;
  if (how == Removal::Trash)
    return trash_.Move(folder, pinned.Get(), file, reason, changes);
  const std::string name(file.Name.view());
  AtFileStep(FileStep::TakeOut, file);
  const std::string aside = TakeOut(folder, name);
  if (aside.empty())
    return refuse(reason, ReasonFor(errno, folder, name));
  if (::fstatat(folder, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, pinned.Get(), file)) {
    // Another file had taken the name in the last moment: it goes back, untouched.
    if (!PutBack(folder, aside, name))
      return refuse(reason, NotTheFileFound() +
                                QStringLiteral("; sie liegt jetzt als \"%1\" im selben Verzeichnis")
                                    .arg(QString::fromStdString(aside)));
    return refuse(reason, NotTheFileFound());
  }
  AtFileStep(FileStep::Unlink, file);
  if (::unlinkat(folder, aside.c_str(), 0) != 0) {
    const int error = errno;
    PutBack(folder, aside, name);
    return refuse(reason, ReasonFor(error, folder, name));
  }
  if (&changes == &changes_)
    NoteOwnChange(pinned.Get(), changes_);
  return true;
}

LinkResult FileOperations::ReplaceByLink(const Fi& file, const Fi& target, QString* reason) {
  changes_.clear();
  if (file.Dir.Device() != target.Dir.Device())
    return refuseLink(reason, LinkResult::TargetRefused, OtherFileSystem);
  int targetFolder = -1, folder = -1;
  Descriptor pinnedTarget, pinnedFile;
  struct stat st {};
  if (!check(target, targetFolder, pinnedTarget, st, nullptr))
    return refuseLink(reason, LinkResult::TargetRefused, TargetChanged);
  // The target's folder may be closed by the next Get: keep one of its own.
  const Descriptor from(::openat(targetFolder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!check(file, folder, pinnedFile, st, reason))
    return LinkResult::CopyRefused;
  if (file.Inode == target.Inode)
    return LinkResult::Linked;  // one file already
  const std::string name(file.Name.view()), targetName(target.Name.view());
  if (!sameOwnerAndRights({folder, pinnedFile.Get(), name},
                          {from.Get(), pinnedTarget.Get(), targetName}))
    return refuseLink(reason, LinkResult::TargetRefused,
                      QStringLiteral("andere Besitzer oder Rechte als die verbleibende Kopie"));

  // The temporary link could not be removed again where the copy itself cannot.
  if (!StickyAllowsRemoving(folder, st.st_uid))
    return refuseLink(reason, LinkResult::CopyRefused, ReasonFor(EPERM, folder, name));

  // The link is made from the pinned target itself, not from its name, under a temporary
  // name beside the copy.
  std::string link;
  for (int attempt = 0; attempt < 100 && link.empty(); ++attempt) {
    const std::string candidate = PrivateName();
    AtFileStep(FileStep::Link, file);
    int done = ::linkat(AT_FDCWD, procPath(pinnedTarget.Get()).c_str(), folder, candidate.c_str(),
                        AT_SYMLINK_FOLLOW);
    // Where /proc is missing or refuses, or the target lost its last name: by name,
    // proved below.
    if (done != 0 && errno != EEXIST && errno != EXDEV && errno != EMLINK)
      done = ::linkat(from.Get(), targetName.c_str(), folder, candidate.c_str(), 0);
    if (done == 0)
      link = candidate;
    else if (errno == EXDEV)
      return refuseLink(reason, LinkResult::TargetRefused, OtherFileSystem);
    else if (errno == EMLINK)
      return refuseLink(reason, LinkResult::TargetRefused, ReasonFor(EMLINK, folder, name));
    else if (errno == EPERM)
      return refuseLink(reason, LinkResult::TargetRefused,
                        QStringLiteral("die verbleibende Kopie lässt keine Verknüpfung zu"));
    else if (errno != EEXIST)
      return refuseLink(reason, LinkResult::CopyRefused, ReasonFor(errno, folder, name));
  }
  if (link.empty())
    return refuseLink(reason, LinkResult::CopyRefused, ReasonFor(EEXIST, folder, name));
  AtFileStep(FileStep::Linked, file);
  if (::fstatat(folder, link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, pinnedTarget.Get(), target)) {
    RemoveSpareName(folder, link);
    return refuseLink(reason, LinkResult::TargetRefused, TargetChanged);
  }
  if (placeLink(file, folder, pinnedFile.Get(), link, reason) != LinkResult::Linked)
    return LinkResult::CopyRefused;
  NoteOwnChange(pinnedFile.Get(), changes_);
  NoteOwnChange(pinnedTarget.Get(), changes_);
  return LinkResult::Linked;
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

bool FileOperations::ShareStorage(const Fi& file, const Fi& target, SharedNow& shared,
                                  QString* reason) {
  changes_.clear();
  shared = {};
  int folder = -1, targetFolder = -1;
  Descriptor pinnedFile, pinnedTarget;
  struct stat st {};
  if (!check(file, folder, pinnedFile, st, reason))
    return false;
  // Opened before the target's folder is looked up, which may close this one.
  const Descriptor copy(openChecked(file, folder, pinnedFile.Get()));
  if (copy.Get() < 0)
    return refuse(reason, NotTheFileFound());
  if (file.Dir.Device() != target.Dir.Device())
    return refuse(reason, OtherFileSystem);
  if (!check(target, targetFolder, pinnedTarget, st, nullptr))
    return refuse(reason, TargetChanged);
  const Descriptor kept(openChecked(target, targetFolder, pinnedTarget.Get()));
  if (kept.Get() < 0)
    return refuse(reason, TargetChanged);
  if (file.Inode == target.Inode)
    return true;  // one file already

  // From here on the kernel compares what it shares: a change to either file in the last
  // moment makes the range differ instead of being lost.
  AtFileStep(FileStep::Share, file);
  const ShareOutcome out = ::ShareStorage(kept.Get(), copy.Get(), uint64_t(file.Size));
  switch (out.result) {
  case ShareResult::Shared:
    // Shared through the descriptor: the row may say so only while its name still leads
    // to that file.
    if (::fstatat(folder, std::string(file.Name.view()).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isPinnedFile(st, pinnedFile.Get(), file))
      return refuse(reason, NotTheFileFound());
    shared = {HasSharedBlocks(copy.Get()), HasSharedBlocks(kept.Get())};
    return true;
  case ShareResult::Differs:
    return refuse(reason, QStringLiteral("der Inhalt weicht von der Kopie ab"));
  case ShareResult::Unsupported:
    return refuse(reason,
                  QStringLiteral("das Dateisystem kann keinen Speicher zwischen Dateien teilen"));
  case ShareResult::OtherDevice:
    return refuse(reason, OtherFileSystem);
  case ShareResult::NotWritable:
    return refuse(reason, QStringLiteral("keine Schreibberechtigung für die Datei"));
  case ShareResult::Failed:
    break;
  }
  return refuse(reason, ReasonFor(out.error, folder, std::string(file.Name.view())));
}

LinkResult FileOperations::placeLink(const Fi& file, int folder, int pinnedFile,
                                     const std::string& link, QString* reason) {
  const std::string name(file.Name.view());
  // Unchanged up to the last moment, as far as its descriptor tells.
  struct stat st {};
  if (!StatPinned(pinnedFile, st) || !IsAsRecorded(st, file)) {
    RemoveSpareName(folder, link);
    return refuseLink(reason, LinkResult::CopyRefused, NotTheFileFound());
  }
  AtFileStep(FileStep::Exchange, file);
  if (::renameat2(folder, link.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    RemoveSpareName(folder, link);
    return refuseLink(reason, LinkResult::CopyRefused,
                      error == EINVAL || error == ENOSYS
                          ? QStringLiteral("das Dateisystem kann Namen nicht in einem Schritt "
                                           "tauschen")
                          : ReasonFor(error, folder, name));
  }
  // What left the copy's name must be the checked copy; else the exchange is undone.
  if (::fstatat(folder, link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isPinnedFile(st, pinnedFile, file)) {
    if (::renameat2(folder, link.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0)
      RemoveSpareName(folder, link);
    return refuseLink(reason, LinkResult::CopyRefused, NotTheFileFound());
  }
  AtFileStep(FileStep::Unlink, file);
  ::unlinkat(folder, link.c_str(), 0);
  return LinkResult::Linked;
}
