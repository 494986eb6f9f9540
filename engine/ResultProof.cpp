// SPDX-License-Identifier: GPL-3.0-or-later
// Proof of a saved result.
#include "engine/ResultProof.h"

#include "engine/FileIdentity.h"
#include "engine/ReflinkQuery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

struct MemberRef {
  uint32_t group, member;
};

// Where the member's blocks lie when it shares them (0 when not), asked only where its file
// system can share blocks.
uint64_t SharedStorage(int folder, const Fi& file, std::unordered_map<uint64_t, bool>& mayShare) {
  auto known = mayShare.find(file.Dir.Device());
  if (known == mayShare.end())
    known = mayShare.emplace(file.Dir.Device(), MayShareBlocks(folder)).first;
  if (!known->second)
    return 0;
  const std::string name(file.Name.view());
  const Descriptor fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  return fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && IsSameFile(st, file)
             ? SharedStorageKey(fd.Get())
             : 0;
}

}  // namespace

ProofOutcome ProveSavedResult(SavedResult& result, const std::atomic<bool>& stop) {
  ProofOutcome outcome;
  std::vector<MemberRef> order;
  for (size_t g = 0; g < result.Groups.size(); ++g)
    for (size_t m = 0; m < result.Groups[g].Members.size(); ++m)
      order.push_back({uint32_t(g), uint32_t(m)});
  const auto memberOf = [&](const MemberRef& r) -> SavedMember& {
    return result.Groups[r.group].Members[r.member];
  };
  const auto recordOf = [&](const MemberRef& r) -> Fi& { return memberOf(r).Record; };
  // Folder by folder, each opened once, a folder's sub-folders right after it: a folder
  // too deep to be opened whole is reached from the last one kept above it.
  std::stable_sort(order.begin(), order.end(), [&](const MemberRef& a, const MemberRef& b) {
    return recordOf(a).Dir.view() < recordOf(b).Dir.view();
  });
  // Where each member's answer goes, by its place in the groups.
  std::vector<size_t> firstOf(result.Groups.size() + 1, 0);
  for (size_t g = 0; g < result.Groups.size(); ++g)
    firstOf[g + 1] = firstOf[g] + result.Groups[g].Members.size();
  std::vector<uint8_t> proven(order.size(), 0);

  std::atomic<bool> stopped{false};
  const auto prove = [&](size_t from, size_t to) {
    FolderHandles folders(64);
    std::unordered_map<uint64_t, bool> mayShare;
    FileId lastFolder{};
    std::string_view lastPath;
    int folder = -1;
    for (size_t i = from; i < to; ++i) {
      if ((i - from) % 256 == 0 && stop.load(std::memory_order_relaxed)) {
        stopped = true;
        return;
      }
      Fi& file = recordOf(order[i]);
      // A folder that is gone or replaced is asked once for all its members.
      const FileId id{file.Dir.Device(), file.Dir.Inode()};
      if (i == from || !(id == lastFolder) || file.Dir.view() != lastPath) {
        FolderState state = FolderState::Same;
        folder = folders.Get(file, state);
        lastFolder = id;
        lastPath = file.Dir.view();
      }
      struct stat st {};
      if (folder < 0 || !StatIn(folder, file, st) || !IsAsRecorded(st, file))
        continue;
      proven[firstOf[order[i].group] + order[i].member] = 1;
      memberOf(order[i]).SharedStorage = SharedStorage(folder, file, mayShare);
    }
  };
  // A few threads, each on folders of its own: with a cold cache the disk then reads
  // several inodes at once, with a warm one both cores work.
  constexpr size_t Threads = 4, AtLeast = 4096;
  const size_t parts = std::min(Threads, std::max<size_t>(1, order.size() / AtLeast));
  std::vector<size_t> bounds{0};
  for (size_t p = 1; p < parts; ++p) {
    size_t at = std::max(bounds.back(), order.size() * p / parts);
    while (at > 0 && at < order.size() &&
           recordOf(order[at]).Dir.view() == recordOf(order[at - 1]).Dir.view())
      ++at;
    bounds.push_back(at);
  }
  bounds.push_back(order.size());
  std::vector<std::thread> helpers;
  for (size_t p = 1; p + 1 < bounds.size(); ++p) {
    try {
      helpers.emplace_back(prove, bounds[p], bounds[p + 1]);
    } catch (const std::system_error&) {
      prove(bounds[p], bounds[p + 1]);  // no thread to be had: here, one after the other
    }
  }
  prove(bounds[0], bounds[1]);
  for (std::thread& t : helpers)
    t.join();
  if (stopped)
    return outcome;

  std::vector<SavedGroup> kept;
  kept.reserve(result.Groups.size());
  for (size_t g = 0; g < result.Groups.size(); ++g) {
    SavedGroup& group = result.Groups[g];
    std::vector<SavedMember> members;
    members.reserve(group.Members.size());
    for (size_t m = 0; m < group.Members.size(); ++m) {
      if (proven[firstOf[g] + m])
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
