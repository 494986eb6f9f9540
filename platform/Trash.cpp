// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's trash, written by the program itself: a trash library that takes paths
// would follow a folder swapped in after the check.
#include "platform/Trash.h"

#include "engine/MountInfo.h"
#include "platform/FileReasons.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

struct TrashCan::Bin {
  std::string top;  // the folder that Path= is relative to; empty for the home trash
  uint64_t device = 0;
  Descriptor files, info;
  FileReason refusal = FileReason::None;  // why this trash takes nothing, when it does not
};

namespace {

constexpr size_t NameMax = 255;
const char* const InfoSuffix = ".trashinfo";

// Path= of a .trashinfo: the bytes as they are, escaped as in a URI.
std::string escapePath(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The name in the trash: the file's own, else numbered; short enough for its .trashinfo.
std::string trashName(const std::string& name, int n) {
  std::string number;
  if (n > 1)
    number.append(".").append(std::to_string(n));
  const size_t room = NameMax - std::char_traits<char>::length(InfoSuffix) - number.size();
  std::string out = name.substr(0, std::min(name.size(), room));
  out.append(number);
  return out;
}

// A sub-folder of parent that only the user may use, made when missing.
Descriptor ownFolder(int parent, const char* name, int& error) {
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
    error = errno;
    return Descriptor();
  }
  Descriptor d(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (d.Get() < 0 || ::fstat(d.Get(), &st) != 0 || st.st_uid != ::geteuid()) {
    error = d.Get() < 0 ? errno : EPERM;
    return Descriptor();
  }
  return d;
}

// The reason when the trash itself refuses.
FileReason trashRefusal(int error) {
  switch (error) {
  case EROFS:
    return FileReason::ReadOnlyFileSystem;
  case ENOSPC:
  case EDQUOT:
    return FileReason::NoSpace;
  default:
    return FileReason::NoTrash;
  }
}

bool refuse(Refusal& why, FileReason reason) {
  why = Refusal{reason};
  return false;
}

// Opens files/ and info/ inside a trash folder; the reason when it cannot.
bool openParts(int trash, Descriptor& files, Descriptor& info, FileReason& refusal) {
  int error = 0;
  files = ownFolder(trash, "files", error);
  if (files.Get() >= 0)
    info = ownFolder(trash, "info", error);
  if (info.Get() >= 0)
    return true;
  refusal = trashRefusal(error);
  return false;
}

std::string homeTrashPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/')
    return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.local/share/Trash" : std::string();
}

// The device a folder is on, or would be on when made: that of its nearest existing
// ancestor.
bool deviceOf(std::string path, uint64_t& device) {
  for (;;) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      device = st.st_dev;
      return true;
    }
    const size_t slash = path.rfind('/');
    if (path.size() <= 1 || slash == std::string::npos)
      return false;
    path.resize(slash == 0 ? 1 : slash);
  }
}

}  // namespace

TrashCan::TrashCan() = default;
TrashCan::~TrashCan() = default;

TrashCan::Bin* TrashCan::homeBin(const Fi& file) {
  Bin* home = nullptr;
  for (auto& b : bins_)
    if (b->top.empty())
      home = b.get();
  if (!home) {
    bins_.push_back(std::make_unique<Bin>());
    home = bins_.back().get();
    const std::string path = homeTrashPath();
    if (path.empty() || !deviceOf(path, home->device)) {
      home->refusal = trashRefusal(0);
    } else {
      // The user's own folders: made as needed, links in the path followed as the desktop
      // itself does.
      for (size_t slash = path.find('/', 1); slash != std::string::npos;
           slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
      ::mkdir(path.c_str(), 0700);
      const Descriptor trash(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (trash.Get() < 0)
        home->refusal = trashRefusal(errno);
      else
        openParts(trash.Get(), home->files, home->info, home->refusal);
    }
  }
  return home->refusal == FileReason::None && home->device == file.Dir.Device() ? home : nullptr;
}

TrashCan::Bin* TrashCan::topBin(const Fi& file, Refusal& why) {
  // The top of the file's mount; within it, the highest folder still on the file's device
  // (a sub-volume has a device of its own, and a file cannot be renamed out of it).
  std::string folder(file.Dir.view());
  if (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (!mounts_)
    mounts_ = std::make_unique<MountInfo>(MountInfo::OfThisProcess());
  const MountInfoEntry* mount = mounts_->MountOf(folder);
  std::string top = mount ? mount->mountPoint : std::string("/");
  for (size_t next = top == "/" ? 0 : top.size();;) {
    struct stat st {};
    if ((::lstat(top.c_str(), &st) == 0 && st.st_dev == file.Dir.Device()) || next >= folder.size())
      break;
    next = std::min(folder.find('/', next + 1), folder.size());
    top = folder.substr(0, next);
  }
  for (auto& b : bins_)
    if (b->top == top) {
      if (b->refusal != FileReason::None)
        return refuse(why, b->refusal), nullptr;
      return b.get();
    }
  auto bin = std::make_unique<Bin>();
  Bin& b = *bin;
  bins_.push_back(std::move(bin));
  b.top = top;
  b.device = file.Dir.Device();
  b.refusal = trashRefusal(0);
  const Descriptor topFolder(OpenFolderNoLinks(top));
  struct stat st {};
  struct statfs fs {};
  // A trash in memory would be gone at the next start, with the files in it.
  if (topFolder.Get() < 0 || ::fstat(topFolder.Get(), &st) != 0 || st.st_dev != b.device ||
      ::fstatfs(topFolder.Get(), &fs) != 0 || fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC)
    return refuse(why, b.refusal), nullptr;
  const std::string uid = std::to_string(::geteuid());
  int error = 0;
  // An administrator's shared .Trash: a real folder with the sticky bit, else not used.
  if (::fstatat(topFolder.Get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_ISVTX)) {
    const Descriptor shared(
        ::openat(topFolder.Get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor mine =
        shared.Get() < 0 ? Descriptor() : ownFolder(shared.Get(), uid.c_str(), error);
    if (mine.Get() >= 0 && openParts(mine.Get(), b.files, b.info, b.refusal)) {
      b.refusal = FileReason::None;
      return &b;
    }
  }
  const Descriptor own = ownFolder(topFolder.Get(), (".Trash-" + uid).c_str(), error);
  if (own.Get() >= 0 && openParts(own.Get(), b.files, b.info, b.refusal)) {
    b.refusal = FileReason::None;
    return &b;
  }
  if (own.Get() < 0)
    b.refusal = trashRefusal(error);
  return refuse(why, b.refusal), nullptr;
}

TrashCan::Outcome TrashCan::moveInto(Bin& bin, int folder, StepWitness& witness, const Fi& file,
                                     Refusal& why) {
  const std::string name(file.Name.view()), path = file.Path();
  std::string original = path;
  if (!bin.top.empty())
    original = path.substr(bin.top == "/" ? 1 : bin.top.size() + 1);
  const std::string text =
      "[Trash Info]\nPath=" + escapePath(original) + "\nDeletionDate=" + deletionDate() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string inTrash = trashName(name, n), info = inTrash + InfoSuffix;
    struct stat st {};
    if (::fstatat(bin.files.Get(), inTrash.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      continue;
    // The .trashinfo first: claiming its name claims the name in files/ as well.
    const Descriptor out(::openat(bin.info.Get(), info.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0) {
      if (errno == EEXIST)
        continue;
      return refuse(why, trashRefusal(errno)), Outcome::Refused;
    }
    if (::write(out.Get(), text.data(), text.size()) != ssize_t(text.size())) {
      const int error = errno;
      ::unlinkat(bin.info.Get(), info.c_str(), 0);
      return refuse(why, trashRefusal(error == 0 ? ENOSPC : error)), Outcome::Refused;
    }
    AtFileStep(FileStep::Trash, file);
    if (!witness.Ready()) {
      ::unlinkat(bin.info.Get(), info.c_str(), 0);
      return refuse(why, ChangedOrReplaced(folder, name, witness.Pinned())), Outcome::Refused;
    }
    if (!RenameNoReplace(folder, name, bin.files.Get(), inTrash)) {
      const int error = errno;
      ::unlinkat(bin.info.Get(), info.c_str(), 0);
      if (error == EEXIST)
        continue;
      if (error == EXDEV)
        return Outcome::OtherMount;
      why = ReasonFor(error, folder, name);
      return Outcome::Refused;
    }
    // What arrived must be the checked file, unchanged; anything else goes back where it
    // was.
    struct stat held {};
    const bool arrived =
        ::fstatat(bin.files.Get(), inTrash.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        StatPinned(witness.Pinned(), held) && st.st_dev == held.st_dev &&
        st.st_ino == held.st_ino && IsSameFile(st, file);
    if (arrived)
      witness.Stepped(0);
    if (!arrived || !witness.Proven()) {
      if (arrived)
        witness.Ready();
      if (RenameNoReplace(bin.files.Get(), inTrash, folder, name)) {
        ::unlinkat(bin.info.Get(), info.c_str(), 0);
        if (arrived)
          witness.Stepped(0);
      }
      return refuse(why, arrived ? FileReason::ChangedSinceSearch : FileReason::NotTheFileFound),
             Outcome::Refused;
    }
    return Outcome::Moved;
  }
  return refuse(why, trashRefusal(EEXIST)), Outcome::Refused;
}

bool TrashCan::Move(int folder, StepWitness& witness, const Fi& file, Refusal& why) {
  if (Bin* home = homeBin(file)) {
    const Outcome o = moveInto(*home, folder, witness, file, why);
    if (o != Outcome::OtherMount)
      return o == Outcome::Moved;
  }
  // Another mount than the home trash's, though maybe the same file system.
  Bin* top = topBin(file, why);
  if (!top)
    return false;
  const Outcome o = moveInto(*top, folder, witness, file, why);
  if (o == Outcome::OtherMount)
    refuse(why, trashRefusal(0));
  return o == Outcome::Moved;
}
