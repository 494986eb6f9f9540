// SPDX-License-Identifier: GPL-3.0-or-later
// Decides which files of one size are identical, reading each file at most once.
//
// The files of a size group start as one class. A class is read piece by piece, all
// its members at the same position, and split by the bytes just read:
//
//     {A B C D E}   piece 1    {A C E} {B D}       (B, D differ from A, C, E)
//     {A C E}       piece 2    {A C} {E}           E: unique, no longer read
//     {A C}         ...        {A C} at the end    identical: a duplicate group
//     {B D}         piece 2    {B} {D}             both unique
//
// A member leaves as soon as no other member can still equal it. The first piece is one
// block (most files differ there); later pieces are at least 64 KiB and grow with the
// position, by a quarter of what was read so far, so a file that differs late is read
// at most a quarter beyond the block where it differs. Once a class's first pieces match
// and a long middle is left, its last block is read next: files that share their
// beginnings mostly differ at the end. A hash of each piece only finds the candidate
// class; byte equality decides.
#pragma once

#include "engine/MyStructs.h"
#include "engine/OpenFiles.h"
#include "engine/PieceReads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContentComparer {
public:
  struct Member {
    // As the walk recorded it; it must stay in place during Compare, which notes in it the
    // change time that the first open found.
    Fi* file;
    // Members with the same trust (not 0) are known to differ from each other: a class
    // made of them alone is not read on.
    uint32_t trust = 0;
  };
  // Per member: the class it ended in (classes numbered in the order of their earliest
  // member), or one of the marks below.
  static constexpr int Unique = -1;  // identical to no other member, or changed since
  static constexpr int Denied = -2;  // could not be opened
  static constexpr int Open = -3;    // not decided: the search was stopped first

  struct Hooks {
    // Called before every piece that is read; true ends the comparison at once.
    std::function<bool()> tick;
    // The pair being compared: the class's first member and the member being read.
    std::function<void(size_t first, size_t second)> comparing;
    // A member's outcome is settled (count of members just settled).
    std::function<void(size_t count)> settled;
  };

  // While reads find the page cache cold, pieces are hinted ahead through readAhead.
  void SetReadAhead(class ReadAhead* readAhead) { readAhead_ = readAhead; }
  // Up to this many of the files it is done with may stay open until its next batch of
  // reads closes them in the same call.
  void SetDeferredCloses(size_t most);
  // True while recent reads had to wait for the disk.
  bool Cold() const;

  ContentComparer(OpenFiles& files, size_t maxPiece = size_t(8) << 20, size_t firstPiece = 4096);
  ~ContentComparer();
  ContentComparer(const ContentComparer&) = delete;
  ContentComparer& operator=(const ContentComparer&) = delete;

  // Compares files that the walk found with the given size; one outcome per member.
  std::vector<int> Compare(const std::vector<Member>& members, int64_t size, const Hooks& hooks);
  // Compares two members from position on, their bytes before it being equal; 1 identical,
  // -1 different, 0 stopped first. Bytes from end on are known to be equal too.
  int CompareFiles(size_t first, size_t second, int64_t position, int64_t end);

  uint64_t BytesRead() const { return bytesRead_; }
  // After Compare: the member was not, or no longer, the file the walk saw.
  bool ChangedSince(size_t member) const { return changed_[member]; }
  size_t PieceAt(int64_t position, int64_t size) const;

private:
  // Members whose bytes before position and from end on are equal. The end is the size
  // until the last block has been looked at (probed).
  struct Class {
    std::vector<size_t> members;
    int64_t position = 0;
    int64_t end = 0;
    bool probed = false;
  };
  // Where the last block of a file begins when it is worth reading before the middle: the
  // class's first pieces matched and a long middle is left; -1 otherwise.
  int64_t probeAt(const Class& c) const;
  // The classes that the last block splits c into, each to be read on from c's position.
  void probe(Class& c, std::vector<Class>& out);
  // Opens a member; an unreadable member is settled (denied or changed) and false returned.
  bool openMember(size_t member, int64_t position, int& fd);
  PieceRead pieceOf(int fd, int64_t position, size_t length, char* buffer) const;
  // Accounts for a finished read; a short one settles the member and gives false.
  bool finishRead(size_t member, const PieceRead& read);
  bool readPiece(size_t member, int64_t position, size_t length, char* buffer);
  void refine(Class& c, std::vector<Class>& out);
  void settle(size_t member, int outcome);
  void settleChanged(size_t member);
  // Every member carries the same trust: they are known to differ.
  bool knownApart(const Class& c) const;
  // Adds a class read to its end to the identical ones, without members changed meanwhile.
  void confirm(std::vector<size_t> members, std::vector<std::vector<size_t>>& identical);
  // One piece of two members compared: 1 equal, -1 different (both settled).
  int comparePiece(size_t first, size_t second, int64_t position, size_t length);
  // Hints the pieces of the members of c after index i, a window ahead.
  void hintAhead(const Class& c, size_t i, size_t length, size_t& hinted);

  OpenFiles& files_;
  size_t maxPiece_;
  size_t firstPiece_;
  const std::vector<Member>* members_ = nullptr;
  const Hooks* hooks_ = nullptr;
  int64_t size_ = 0;
  std::vector<int> outcome_;
  std::vector<bool> changed_;
  // Raw buffers, allocated once: zero-filling them would cost more than the reads.
  std::unique_ptr<char[]> bufA_, bufB_;
  std::unique_ptr<char[], void (*)(char*)> arena_;  // reference pieces of classes being split
  std::unique_ptr<char[]> batch_;                   // the pieces of one batch of members
  uint64_t bytesRead_ = 0;
  ReadAhead* readAhead_ = nullptr;
  PieceReads reads_;
  int cold_ = 0;        // how much recent reads waited for the disk
  bool noWait_ = true;  // the file system answers reads that would wait
  bool stopped_ = false;
};

// A fast 64-bit hash of a piece; it only narrows down, equality is checked on bytes.
uint64_t HashPiece(const char* data, size_t length);
