// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a named folder step by step.
#include "engine/RootFolder.h"

#include "engine/MountInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// As the kernel counts links on one path before it gives up (ELOOP).
constexpr int MaxLinks = 40;

// Puts the steps of text in front of those still to take, which are kept last first: text's
// last step goes in first, so that its first comes out next.
void putInFront(std::string_view text, std::vector<std::string>& steps) {
  size_t end = text.size();
  while (end > 0) {
    const size_t slash = text.rfind('/', end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > start)
      steps.emplace_back(text.substr(start, end - start));
    if (slash == std::string_view::npos)
      break;
    end = slash;
  }
}

std::string readLink(int folder, const std::string& name, size_t size) {
  std::string text(size + 1, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (n < 0)
      return {};
    if (size_t(n) < text.size()) {
      text.resize(size_t(n));
      return text;
    }
    text.resize(text.size() * 2);  // the link changed meanwhile
  }
}

bool onHangingMount(const MountInfo* mounts, std::string_view path) {
  if (!mounts)
    return false;
  const MountInfoEntry* m = mounts->MountAt(path);
  return m && MayHang(*m);
}

}  // namespace

RootFolder FindRootFolder(std::string_view path, const MountInfo* mounts) {
  RootFolder found;
  if (path.empty() || path.front() != '/')
    return found;
  std::vector<std::string> steps;  // last first
  putInFront(path, steps);
  // Where the walk is: a real path, so the mount of each step is found by its text alone.
  // The walk starts on "/"'s mount and enters another one only at its mount point, so
  // asking at each step's full path whether it is a mount point that may hang suffices.
  std::string real = "/";
  const auto rest = [&] {
    std::string text = real;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
      text.append(text.back() == '/' ? "" : "/").append(*step);
    return text.back() == '/' ? text : text + '/';
  };
  if (onHangingMount(mounts, real)) {
    found.state = RootFolder::State::MayHang;
    found.path = rest();
    return found;
  }
  Descriptor folder(::open("/", FolderFlags));
  int links = 0;
  while (folder.Get() >= 0 && !steps.empty()) {
    const std::string step = std::move(steps.back());
    steps.pop_back();
    if (step == ".")
      continue;
    if (step == "..") {
      // The real path holds no link, so its parent is the folder above, even past a mount.
      if (real != "/") {
        const size_t slash = real.rfind('/');
        real.resize(slash == 0 ? 1 : slash);
        folder = Descriptor(::openat(folder.Get(), "..", FolderFlags));
      }
      continue;
    }
    const std::string next = real + (real == "/" ? "" : "/") + step;
    if (onHangingMount(mounts, next)) {
      steps.push_back(step);
      found.state = RootFolder::State::MayHang;
      found.path = rest();
      return found;
    }
    Descriptor sub(::openat(folder.Get(), step.c_str(), FolderFlags | O_NOFOLLOW));
    if (sub.Get() >= 0) {
      folder = std::move(sub);
      real = next;
      continue;
    }
    struct stat st {};
    if (::fstatat(folder.Get(), step.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return found;
    if (!S_ISLNK(st.st_mode)) {
      // Something else than a folder: at the end it is named so, on the way it is missing.
      if (steps.empty() && !S_ISDIR(st.st_mode))
        found.state = RootFolder::State::NotFolder;
      return found;
    }
    if (++links > MaxLinks)
      return found;
    const std::string target = readLink(folder.Get(), step, size_t(st.st_size));
    if (target.empty())
      return found;
    putInFront(target, steps);
    if (target.front() == '/') {
      real.assign(1, '/');
      folder = Descriptor(::open("/", FolderFlags));
    }
  }
  if (folder.Get() < 0)
    return found;
  found.state = RootFolder::State::Folder;
  found.path = real == "/" ? real : real + '/';
  found.fd = std::move(folder);
  return found;
}

bool LeadsOntoMountThatMayHang(std::string_view path, const MountInfo& mounts) {
  return FindRootFolder(path, &mounts).state == RootFolder::State::MayHang;
}
