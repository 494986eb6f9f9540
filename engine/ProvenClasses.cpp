// The lookup of proven classes.
#include "engine/ProvenClasses.h"

#include "engine/ContentComparer.h"

uint64_t ProvenClasses::FolderHash(std::string_view folder) {
  return HashPiece(folder.data(), folder.size());
}

uint64_t ProvenClasses::PlaceHash(uint64_t folderHash, std::string_view name) {
  return folderHash * 0x9E3779B97F4A7C15ULL + HashPiece(name.data(), name.size());
}

size_t ProvenClasses::slotOf(uint64_t device, uint64_t inode, uint64_t place) const {
  uint64_t h = place ^ (inode * 0xC2B2AE3D27D4EB4FULL) ^ (device * 0x165667B19E3779F9ULL);
  h ^= h >> 29;
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.proven || (s.place == place && s.inode == inode && s.device == device))
      return i;
  }
}

void ProvenClasses::grow(size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  for (const Slot& s : old)
    if (s.proven)
      slots_[slotOf(s.device, s.inode, s.place)] = s;
}

void ProvenClasses::Reserve(size_t files) {
  size_t capacity = 1024;
  while (files * 4 > capacity * 3)
    capacity *= 2;
  if (capacity > slots_.size())
    grow(capacity);
}

void ProvenClasses::Add(const ProvenFile& file) {
  if ((count_ + 1) * 4 > slots_.size() * 3)
    grow(slots_.empty() ? 1024 : slots_.size() * 2);
  Slot& s = slots_[slotOf(file.device, file.inode, file.place)];
  if (s.proven && s.proven.search >= file.proven.search)
    return;
  count_ += !s.proven;
  s = Slot{file.device, file.inode,    file.place,  file.size,
           file.modified, file.changed, file.proven};
}

ProvenClass ProvenClasses::Find(const Fi& file) const {
  if (count_ == 0)
    return {};
  const uint64_t place = PlaceHash(FolderHash(file.Dir.view()), file.Name.view());
  const Slot& s = slots_[slotOf(file.Dir.Device(), file.Inode, place)];
  if (!s.proven || s.size != file.Size || s.modified != file.Modified || s.changed != file.Changed)
    return {};
  return s.proven;
}
