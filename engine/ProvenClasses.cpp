// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup of proven classes.
#include "engine/ProvenClasses.h"

#include "engine/ContentComparer.h"

#include <algorithm>

// The folder's text is hashed once, then reused through PlaceHash for every name in that folder.
uint64_t ProvenClasses::FolderHash(std::string_view folder) {
  return HashPiece(folder.data(), folder.size());
}

// The folder hash is multiplied before the name's hash is added, so the same name in two folders
// gives different places.
uint64_t ProvenClasses::PlaceHash(uint64_t folderHash, std::string_view name) {
  return folderHash * 0x9E3779B97F4A7C15ULL + HashPiece(name.data(), name.size());
}

uint16_t ProvenClasses::knownDevice(uint64_t device) const {
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i] == device)
      return uint16_t(i);
  return UINT16_MAX;
}

// Adding stops once UINT16_MAX - 1 devices are known, so UINT16_MAX never becomes a real index and
// can mean "unknown".
uint16_t ProvenClasses::deviceNumber(uint64_t device, bool adding) {
  const uint16_t known = knownDevice(device);
  if (known != UINT16_MAX || !adding || devices_.size() >= UINT16_MAX - 1)
    return known;
  devices_.push_back(device);
  return uint16_t(devices_.size() - 1);
}

// Linear probing returns the first slot that is free or holds this exact file. The loop ends only
// because Add keeps at least a quarter of the slots free.
size_t ProvenClasses::slotOf(uint16_t device, uint64_t inode, uint64_t place) const {
  uint64_t h = place ^ (inode * 0xC2B2AE3D27D4EB4FULL) ^ (uint64_t(device) << 48);
  h ^= h >> 29;
  // Any capacity, not only powers of two: the table stays a third larger than its files.
  const size_t capacity = slots_.size();
  __extension__ using Wide = unsigned __int128;  // a GCC and Clang type, not ISO C++
  // The 128-bit product maps h onto any capacity without a modulo: h = 2^63 with 4001 slots gives
  // slot 2000. The index wraps to 0 after the last slot.
  for (size_t i = size_t(Wide(h) * capacity >> 64);; i = i + 1 == capacity ? 0 : i + 1) {
    const Slot& s = slots_[i];
    if (s.search == 0 || (s.place == place && s.inode == inode && s.device == device))
      return i;
  }
}

// Positions depend on capacity, so every used slot is placed again in the new array.
void ProvenClasses::grow(size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  for (const Slot& s : old)
    if (s.search != 0)
      slots_[slotOf(s.device, s.inode, s.place)] = s;
}

void ProvenClasses::Reserve(size_t files) {
  // 3000 files give 4001 slots; Add's three-quarter limit, 3000 × 4 ≤ 4001 × 3, then holds without
  // growing.
  const size_t capacity = std::max<size_t>(1024, files + files / 3 + 1);
  if (capacity > slots_.size())
    grow(capacity);
}

void ProvenClasses::Add(const ProvenFile& file) {
  if (file.proven.search == 0 || file.proven.search > UINT16_MAX)
    return;
  const uint16_t device = deviceNumber(file.device, true);
  if (device == UINT16_MAX)
    return;
  // Growing happens before the slot is taken, so the reference s is never left pointing into the
  // old array.
  if ((count_ + 1) * 4 > slots_.size() * 3)
    grow(std::max<size_t>(1024, slots_.size() * 2));
  Slot& s = slots_[slotOf(device, file.inode, file.place)];
  // An equal or newer search already in the slot wins: if search 5 recorded the file, a later Add
  // from search 3 changes nothing.
  if (s.search >= file.proven.search)
    return;
  count_ += s.search == 0;
  s = Slot{file.inode,   file.place,          file.size,
           file.modified, file.changed,       file.proven.number,
           uint16_t(file.proven.search), device};
}

// knownDevice is used, not deviceNumber, so a lookup never adds a device. An unknown device has no
// slots at all.
ProvenClass ProvenClasses::Find(const Fi& file) const {
  if (count_ == 0)
    return {};
  const uint16_t device = knownDevice(file.Dir.Device());
  if (device == UINT16_MAX)
    return {};
  // The place hash is built the same way as when the file was recorded. A match in slotOf still
  // needs the same size, modification time and change time.
  const uint64_t place = PlaceHash(FolderHash(file.Dir.view()), file.Name.view());
  const Slot& s = slots_[slotOf(device, file.Inode, place)];
  if (s.search == 0 || s.size != file.Size || s.modified != file.Modified ||
      s.changed != file.Changed)
    return {};
  return {s.search, s.number};
}
