// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of one size group: classes refined piece by piece.
#include "engine/ContentComparer.h"

#include "engine/ReadAhead.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {
// Pieces kept in memory as the reference of their class, per refinement step; past this
// a reference is read again when a later member might match it.
constexpr size_t ReferenceBudget = size_t(32) << 20;
// After the first block, pieces are at least one read-ahead window of the kernel (the
// disk reads that much anyway) and grow by a quarter of the position: few reads for
// files that share long beginnings, and a file read at most a quarter or one window
// beyond the block where it differs.
constexpr size_t LaterPiece = size_t(64) << 10;
constexpr int64_t GrowthDivisor = 4;
// The cache counts as cold while reads keep waiting: each wait adds, each read served from
// the cache takes one off. A few waits close together are a cold cache; a lone one on a
// warm cache (a page just written back, an access time to note) is not.
constexpr int WaitWeight = 16;
constexpr int ColdAbove = 2 * WaitWeight;
constexpr int ColdMost = 1024;
// Files that share a long beginning often differ at their end (logs, images, recordings):
// once the first pieces of a class match, its last block is read before a middle longer
// than this.
constexpr int64_t ProbeFrom = int64_t(128) << 10;
// Members of a class whose next piece is hinted ahead of the one being read.
constexpr size_t HintWindow = 64;
constexpr int64_t HintBytes = int64_t(256) << 10;
// Pieces read in one batch: bytes at most, and members at most.
constexpr size_t BatchBytes = size_t(4) << 20;
constexpr size_t MaxBatch = 64;

inline uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint64_t rotl(uint64_t v, int r) {
  return (v << r) | (v >> (64 - r));
}
inline uint64_t finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}
}  // namespace

namespace {
// The arena is written all over when a group splits into many classes at once: on huge
// pages that costs a few faults instead of thousands.
std::unique_ptr<char[], void (*)(char*)> HugeBuffer(size_t bytes) {
  constexpr size_t Huge = size_t(2) << 20;
  bytes = (bytes + Huge - 1) / Huge * Huge;
  char* p = static_cast<char*>(std::aligned_alloc(Huge, bytes));
  if (!p)
    throw std::bad_alloc();
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return {p, [](char* q) { std::free(q); }};
}
}  // namespace

uint64_t HashPiece(const char* data, size_t length) {
  // Two independent lanes keep the multiplier busy; quality only has to spread pieces.
  constexpr uint64_t K1 = 0x9E3779B97F4A7C15ULL, K2 = 0xC2B2AE3D27D4EB4FULL;
  uint64_t a = length * K1, b = ~length;
  size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    a = rotl((a ^ load64(data + i)) * K1, 29);
    b = rotl((b ^ load64(data + i + 8)) * K2, 31);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, data + i, length - i < 8 ? length - i : 8);
  a = rotl((a ^ tail) * K1, 29);
  if (length - i > 8) {
    uint64_t tail2 = 0;
    std::memcpy(&tail2, data + i + 8, length - i - 8);
    b = rotl((b ^ tail2) * K2, 31);
  }
  return finish(a ^ rotl(b, 17));
}

ContentComparer::ContentComparer(OpenFiles& files, size_t maxPiece, size_t firstPiece)
    : files_(files),
      maxPiece_(std::max(maxPiece, firstPiece)),
      firstPiece_(firstPiece),
      bufA_(new char[maxPiece_]),
      bufB_(new char[maxPiece_]),
      arena_(HugeBuffer(ReferenceBudget + maxPiece_)),
      batch_(new char[std::max(BatchBytes, maxPiece_)]) {}

ContentComparer::~ContentComparer() {
  files_.CloseThrough(nullptr);
}

void ContentComparer::SetDeferredCloses(size_t most) {
  reads_.SetDeferredCloses(most);
  files_.CloseThrough(most > 0 ? &reads_ : nullptr);
}

bool ContentComparer::Cold() const {
  return cold_ > ColdAbove;
}

size_t ContentComparer::PieceAt(int64_t position, int64_t size) const {
  size_t piece = size_t(position / GrowthDivisor) / firstPiece_ * firstPiece_;
  piece =
      std::clamp(piece, position == 0 ? firstPiece_ : std::max(firstPiece_, LaterPiece), maxPiece_);
  return size_t(std::min<int64_t>(int64_t(piece), size - position));
}

void ContentComparer::settle(size_t member, int outcome) {
  outcome_[member] = outcome;
  files_.Close(member);
  if (hooks_->settled)
    hooks_->settled(1);
}

void ContentComparer::settleChanged(size_t member) {
  changed_[member] = true;
  settle(member, Unique);
}

bool ContentComparer::knownApart(const Class& c) const {
  const uint32_t trust = (*members_)[c.members.front()].trust;
  if (trust == 0)
    return false;
  for (size_t m : c.members)
    if ((*members_)[m].trust != trust)
      return false;
  return true;
}

bool ContentComparer::openMember(size_t member, int64_t position, int& fd) {
  const Member& m = (*members_)[member];
  const auto status = files_.Get(member, *m.file, fd);
  if (status == OpenFiles::Status::Ok) {
    // Read-ahead of the kernel matters only where reads wait for the disk.
    if (position > 0 && Cold())
      files_.ReadOn(member);
    return true;
  }
  if (status == OpenFiles::Status::OpenFailed)
    settle(member, Denied);
  else
    settleChanged(member);
  return false;
}

PieceRead ContentComparer::pieceOf(int fd, int64_t position, size_t length, char* buffer) const {
  PieceRead r;
  r.fd = fd;
  r.offset = position;
  r.length = length;
  r.buffer = buffer;
  r.noWait = noWait_ && readAhead_;
  return r;
}

bool ContentComparer::finishRead(size_t member, const PieceRead& r) {
  bytesRead_ += r.done;
  if (r.unsupported)
    noWait_ = false;
  else if (r.noWait && r.waited)
    cold_ = std::min(cold_ + WaitWeight, ColdMost);
  else if (r.noWait && cold_ > 0)
    --cold_;
  // A short or failed read means the file is not what the walk saw: never identical.
  if (r.done != r.length) {
    settleChanged(member);
    return false;
  }
  return true;
}

bool ContentComparer::readPiece(size_t member, int64_t position, size_t length, char* buffer) {
  int fd = -1;
  if (!openMember(member, position, fd))
    return false;
  PieceRead r = pieceOf(fd, position, length, buffer);
  PieceReads::ReadOne(r);
  return finishRead(member, r);
}

void ContentComparer::hintAhead(const Class& c, size_t i, size_t length, size_t& hinted) {
  if (!readAhead_ || !Cold())
    return;
  hinted = std::max(hinted, i + 1);
  // Past the first piece a file that still matches is likely read on: ask for a window as
  // large as the kernel's own read-ahead of a sequential file, in one request.
  const int64_t window =
      c.position == 0 ? int64_t(length)
                      : std::min(size_ - c.position, std::max<int64_t>(int64_t(length), HintBytes));
  for (; hinted < c.members.size() && hinted <= i + HintWindow; ++hinted) {
    const size_t m = c.members[hinted];
    // A member read before is open (unless it made room for others): it is asked through
    // its own descriptor. One not opened yet is opened ahead by the helper.
    if (c.position > 0)
      files_.Advise(m, c.position, window);
    else
      readAhead_->Hint((*members_)[m].file, window);
  }
}

int ContentComparer::comparePiece(size_t first, size_t second, int64_t position,
                                  size_t length) {
  // Both are opened before either is read, so an unreadable one is known as such.
  int fdA = -1, fdB = -1;
  const bool openA = openMember(first, position, fdA);
  const bool openB = openMember(second, position, fdB);
  bool a = false, b = false;
  if (openA && openB) {
    PieceRead reads[2] = {pieceOf(fdA, position, length, bufA_.get()),
                          pieceOf(fdB, position, length, bufB_.get())};
    reads_.ReadAll(reads, 2);
    a = finishRead(first, reads[0]);
    b = finishRead(second, reads[1]);
  } else {
    a = openA;
    b = openB;
  }
  if (a && b && std::memcmp(bufA_.get(), bufB_.get(), length) == 0)
    return 1;
  if (a)
    settle(first, Unique);
  if (b)
    settle(second, Unique);
  return -1;
}

int ContentComparer::CompareFiles(size_t first, size_t second, int64_t position, int64_t end) {
  Class pair{{first, second}, position, end, end < size_};
  while (pair.position < pair.end) {
    if (hooks_->tick && hooks_->tick()) {
      stopped_ = true;
      return 0;
    }
    if (hooks_->comparing)
      hooks_->comparing(first, second);
    if (const int64_t last = probeAt(pair); last >= 0) {
      if (comparePiece(first, second, last, size_t(size_ - last)) < 0)
        return -1;
      pair.end = last;
      pair.probed = true;
      continue;
    }
    const size_t length = PieceAt(pair.position, pair.end);
    if (comparePiece(first, second, pair.position, length) < 0)
      return -1;
    pair.position += int64_t(length);
  }
  return 1;
}

int64_t ContentComparer::probeAt(const Class& c) const {
  if (c.probed || c.position == 0 || c.end - c.position <= ProbeFrom)
    return -1;
  return (size_ - 1) / int64_t(firstPiece_) * int64_t(firstPiece_);
}

void ContentComparer::probe(Class& c, std::vector<Class>& out) {
  const int64_t last = probeAt(c);
  Class tail{std::move(c.members), last, size_};
  std::vector<Class> parts;
  refine(tail, parts);
  for (Class& part : parts)
    out.push_back(Class{std::move(part.members), c.position, last, true});
}

void ContentComparer::refine(Class& c, std::vector<Class>& out) {
  const size_t length = PieceAt(c.position, c.end);
  struct Bucket {
    std::vector<size_t> members;
    size_t stored = SIZE_MAX;  // offset of the reference piece in the arena
  };
  std::vector<Bucket> buckets;
  std::unordered_multimap<uint64_t, size_t> byHash;
  // The first piece of each new class is kept in the arena as its reference.
  const size_t references = std::max<size_t>(1, ReferenceBudget / length);
  size_t used = 0;
  size_t last = SIZE_MAX;  // the bucket the previous member joined
  auto reference = [&](Bucket& b) -> const char* {
    if (b.stored != SIZE_MAX)
      return arena_.get() + b.stored;
    // Past the memory budget: read the reference again (only when the hash matched).
    while (!b.members.empty()) {
      if (readPiece(b.members.front(), c.position, length, bufB_.get()))
        return bufB_.get();
      b.members.erase(b.members.begin());
    }
    return nullptr;
  };
  size_t hinted = 0;
  // Members are read a batch at a time (with the helper thread), then placed in order.
  const size_t batchSize =
      std::clamp<size_t>(BatchBytes / length, 1, std::min(MaxBatch, files_.Capacity() / 2));
  std::vector<PieceRead> reads;
  std::vector<size_t> batch;
  for (size_t start = 0; start < c.members.size(); start += batchSize) {
    if (hooks_->tick && hooks_->tick()) {
      stopped_ = true;
      return;
    }
    reads.clear();
    batch.clear();
    const size_t end = std::min(c.members.size(), start + batchSize);
    for (size_t i = start; i < end; ++i) {
      hintAhead(c, i, length, hinted);
      int fd = -1;
      if (!openMember(c.members[i], c.position, fd))
        continue;
      reads.push_back(pieceOf(fd, c.position, length, batch_.get() + batch.size() * length));
      batch.push_back(c.members[i]);
    }
    if (hooks_->comparing && !batch.empty())
      hooks_->comparing(c.members.front(), batch.back());
    reads_.ReadAll(reads.data(), reads.size());
    for (size_t k = 0; k < batch.size(); ++k) {
      const size_t m = batch[k];
      if (!finishRead(m, reads[k]))
        continue;
      const char* piece = reads[k].buffer;
      // Most members equal the one before them: try that class first, without hashing.
      if (last != SIZE_MAX && buckets[last].stored != SIZE_MAX &&
          std::memcmp(arena_.get() + buckets[last].stored, piece, length) == 0) {
        buckets[last].members.push_back(m);
        continue;
      }
      const uint64_t h = HashPiece(piece, length);
      bool placed = false;
      auto [from, to] = byHash.equal_range(h);
      for (auto it = from; it != to && !placed; ++it) {
        Bucket& b = buckets[it->second];
        const char* ref = reference(b);
        if (ref && std::memcmp(ref, piece, length) == 0) {
          b.members.push_back(m);
          last = it->second;
          placed = true;
        }
      }
      if (!placed) {
        Bucket b;
        b.members.push_back(m);
        if (used / length < references) {
          std::memcpy(arena_.get() + used, piece, length);
          b.stored = used;
          used += length;
        }
        last = buckets.size();
        byHash.emplace(h, last);
        buckets.push_back(std::move(b));
      }
    }
  }
  for (Bucket& b : buckets) {
    if (b.members.size() == 1)
      settle(b.members.front(), Unique);
    else if (b.members.size() > 1)
      out.push_back(Class{std::move(b.members), c.position + int64_t(length), c.end, c.probed});
  }
}

void ContentComparer::confirm(std::vector<size_t> members,
                              std::vector<std::vector<size_t>>& identical) {
  // A file that grew, was written to or had another file renamed over it while it was
  // read matches over the bytes read only: it is no one's copy.
  std::vector<size_t> kept;
  for (size_t m : members) {
    if (files_.Unchanged(m, *(*members_)[m].file))
      kept.push_back(m);
    else
      settleChanged(m);
  }
  if (kept.size() == 1)
    settle(kept.front(), Unique);
  else if (kept.size() > 1)
    identical.push_back(std::move(kept));
}

std::vector<int> ContentComparer::Compare(const std::vector<Member>& members, int64_t size,
                                          const Hooks& hooks) {
  members_ = &members;
  hooks_ = &hooks;
  size_ = size;
  stopped_ = false;
  const size_t n = members.size();
  outcome_.assign(n, Open);
  changed_.assign(n, false);
  files_.Reset(n);

  std::vector<std::vector<size_t>> identical;
  if (size == 0) {
    // Empty files are identical without a read; only whether they open counts.
    std::vector<size_t> readable;
    for (size_t i = 0; i < n; ++i) {
      int fd;
      const auto status = files_.Get(i, *members[i].file, fd);
      if (status == OpenFiles::Status::Ok) {
        readable.push_back(i);
        files_.Close(i);
      } else {
        if (status == OpenFiles::Status::OpenFailed)
          settle(i, Denied);
        else
          settleChanged(i);
      }
    }
    if (readable.size() == 1)
      settle(readable.front(), Unique);
    else if (!readable.empty())
      identical.push_back(std::move(readable));
  } else {
    std::vector<Class> pending;
    pending.push_back(Class{{}, 0, size});
    for (size_t i = 0; i < n; ++i)
      pending.back().members.push_back(i);
    std::vector<Class> parts;
    while (!pending.empty() && !stopped_) {
      Class c = std::move(pending.back());
      pending.pop_back();
      while (!stopped_) {
        if (c.members.size() == 1) {
          settle(c.members.front(), Unique);
          break;
        }
        if (c.members.empty())
          break;
        if (c.position == c.end) {
          confirm(std::move(c.members), identical);
          break;
        }
        if (knownApart(c)) {
          for (size_t m : c.members)
            settle(m, Unique);
          break;
        }
        if (c.members.size() == 2) {
          if (CompareFiles(c.members[0], c.members[1], c.position, c.end) == 1)
            confirm(std::move(c.members), identical);
          break;
        }
        parts.clear();
        if (probeAt(c) >= 0)
          probe(c, parts);
        else
          refine(c, parts);
        if (parts.size() == 1) {
          c = std::move(parts.front());
          continue;
        }
        // Classes with the earliest member are finished first.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
          pending.push_back(std::move(*it));
        break;
      }
    }
  }

  std::sort(identical.begin(), identical.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  for (size_t id = 0; id < identical.size(); ++id) {
    for (size_t m : identical[id])
      outcome_[m] = int(id);
    if (hooks.settled)
      hooks.settled(identical[id].size());
  }
  files_.Reset(0);
  return outcome_;
}
