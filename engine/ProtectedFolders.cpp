#include "engine/ProtectedFolders.h"

#include <sys/stat.h>
#include <algorithm>

namespace {
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}
}  // namespace

void ProtectedFolders::SetList(std::vector<std::string> folders) {
  folders_.clear();
  for (std::string& f : folders) {
    f = WithSlash(std::move(f));
    if (std::find(folders_.begin(), folders_.end(), f) == folders_.end())
      folders_.push_back(std::move(f));
  }
  emit Changed();
}

void ProtectedFolders::Add(std::string folder) {
  folder = WithSlash(std::move(folder));
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end())
    return;
  folders_.push_back(std::move(folder));
  emit Changed();
}

void ProtectedFolders::Remove(std::string_view folder) {
  const auto it = std::find(folders_.begin(), folders_.end(), folder);
  if (it == folders_.end())
    return;
  folders_.erase(it);
  emit Changed();
}

ProtectionCheck::ProtectionCheck(const std::vector<std::string>& folders) : folders_(folders) {
  for (size_t i = 0; i < folders_.size(); ++i) {
    struct stat st {};
    // A folder that is gone protects nothing until it is back.
    if (::stat(folders_[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      identities_.emplace(Identity(st.st_dev, st.st_ino), int(i));
  }
}

const std::string& ProtectionCheck::Covering(const SharedFolder& dir) {
  if (identities_.empty())
    return none_;
  const Identity recorded(dir.Device(), dir.Inode());
  const int i = covering(dir.view(), dir.Inode() != 0 ? &recorded : nullptr);
  return i < 0 ? none_ : folders_[size_t(i)];
}

const std::string& ProtectionCheck::Covering(std::string_view dirPath) {
  if (identities_.empty())
    return none_;
  const int i = covering(dirPath, nullptr);
  return i < 0 ? none_ : folders_[size_t(i)];
}

// Walks up from the folder one path step at a time until a protected identity or a
// folder already answered; every folder passed gets the answer.
int ProtectionCheck::covering(std::string_view path, const Identity* known) {
  std::vector<std::string_view> passed;
  int answer = -1;
  while (!path.empty()) {
    if (const auto it = answers_.find(std::string(path)); it != answers_.end()) {
      answer = it->second;
      break;
    }
    passed.push_back(path);
    Identity id;
    struct stat st {};
    if (known) {
      id = *known;
      known = nullptr;
    } else if (::stat(std::string(path).c_str(), &st) == 0) {
      id = Identity(st.st_dev, st.st_ino);
    }
    if (const auto it = identities_.find(id); it != identities_.end()) {
      answer = it->second;
      break;
    }
    // The parent: the path up to the '/' before the last one ("/" has none).
    const size_t end = path.size() >= 2 ? path.rfind('/', path.size() - 2) : std::string::npos;
    path = end == std::string::npos ? std::string_view() : path.substr(0, end + 1);
  }
  for (std::string_view p : passed)
    answers_.emplace(std::string(p), answer);
  return answer;
}
