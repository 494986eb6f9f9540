// Proof of a saved result.
#include "engine/ResultProof.h"

#include "engine/FoundFiles.h"
#include "engine/SharedBlocks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct MemberRef {
  uint32_t group, member;
};

// Whether the member's file shares blocks, asked only where its file system can share them.
bool SharesBlocks(int folder, const Fi& file, std::unordered_map<uint64_t, bool>& mayShare) {
  auto known = mayShare.find(file.Dir.Device());
  if (known == mayShare.end())
    known = mayShare.emplace(file.Dir.Device(), MayShareBlocks(folder)).first;
  if (!known->second)
    return false;
  const std::string name(file.Name.view());
  const Descriptor fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  return fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && IsSameFile(st, file) &&
         HasSharedBlocks(fd.Get());
}

}  // namespace

ProofOutcome ProveSavedResult(SavedResult& result, const std::atomic<bool>& stop) {
  ProofOutcome outcome;
  std::vector<MemberRef> order;
  for (size_t g = 0; g < result.Groups.size(); ++g)
    for (size_t m = 0; m < result.Groups[g].Members.size(); ++m)
      order.push_back({uint32_t(g), uint32_t(m)});
  const auto recordOf = [&](const MemberRef& r) -> Fi& {
    return result.Groups[r.group].Members[r.member].Record;
  };
  // Folder by folder, each opened once, a folder's sub-folders right after it: a folder
  // too deep to be opened whole is reached from the last one kept above it.
  std::stable_sort(order.begin(), order.end(), [&](const MemberRef& a, const MemberRef& b) {
    return recordOf(a).Dir.view() < recordOf(b).Dir.view();
  });

  std::vector<std::vector<bool>> proven(result.Groups.size());
  for (size_t g = 0; g < result.Groups.size(); ++g)
    proven[g].assign(result.Groups[g].Members.size(), false);
  FolderHandles folders(64);
  std::unordered_map<uint64_t, bool> mayShare;
  FileId lastFolder{};
  std::string_view lastPath;
  int folder = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i % 256 == 0 && stop.load(std::memory_order_relaxed))
      return outcome;
    Fi& file = recordOf(order[i]);
    // A folder that is gone or replaced is asked once for all its members.
    const FileId id{file.Dir.Device(), file.Dir.Inode()};
    if (i == 0 || !(id == lastFolder) || file.Dir.view() != lastPath) {
      FolderState state = FolderState::Same;
      folder = folders.Get(file, state);
      lastFolder = id;
      lastPath = file.Dir.view();
    }
    struct stat st {};
    if (folder < 0 || !StatIn(folder, file, st) || !IsAsRecorded(st, file))
      continue;
    proven[order[i].group][order[i].member] = true;
    file.SharedBlocks = SharesBlocks(folder, file, mayShare);
  }

  std::vector<SavedGroup> kept;
  kept.reserve(result.Groups.size());
  for (size_t g = 0; g < result.Groups.size(); ++g) {
    SavedGroup& group = result.Groups[g];
    std::vector<SavedMember> members;
    members.reserve(group.Members.size());
    for (size_t m = 0; m < group.Members.size(); ++m) {
      if (proven[g][m])
        members.push_back(std::move(group.Members[m]));
      else
        ++outcome.Changed;
    }
    if (members.size() < 2)
      continue;
    group.Members = std::move(members);
    kept.push_back(std::move(group));
  }
  result.Groups = std::move(kept);
  outcome.Complete = true;
  return outcome;
}
