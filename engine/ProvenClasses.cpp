// The lookup of proven classes.
#include "engine/ProvenClasses.h"

uint64_t ProvenClasses::PlaceHash(std::string_view folder, std::string_view name) {
  // FNV-1a over both, with the boundary marked: only narrows the lookup of one inode.
  uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes)
      h = (h ^ c) * 0x100000001b3ULL;
    h = (h ^ 0x2f) * 0x100000001b3ULL;
  };
  mix(folder);
  mix(name);
  return h;
}

void ProvenClasses::Add(const ProvenFile& file) {
  const Key key{file.device, file.inode, PlaceHash(file.folder, file.name)};
  const Entry entry{file.size, file.modified, file.changed, file.proven};
  auto [it, added] = entries_.emplace(key, entry);
  if (!added && it->second.proven.search < file.proven.search)
    it->second = entry;
}

ProvenClass ProvenClasses::Find(const Fi& file) const {
  if (entries_.empty())
    return {};
  const auto it =
      entries_.find(Key{file.Dir.Device(), file.Inode, PlaceHash(file.Dir.view(), file.Name.view())});
  if (it == entries_.end())
    return {};
  const Entry& e = it->second;
  if (e.size != file.Size || e.modified != file.Modified || e.changed != file.Changed)
    return {};
  return e.proven;
}
