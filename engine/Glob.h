// SPDX-License-Identifier: GPL-3.0-or-later
// One file pattern made ready to be held against many names, in time linear in the name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// '*' any run of bytes, '?' any one byte, every other byte stands for itself, ASCII letters
// in either case. Most names are turned away in a few steps: by their length, by the
// pattern's fixed start and end, or, given the name's byte counts, because the name holds
// fewer of some byte than the pattern names. The pieces between the first and the last star
// are then found in turn in one pass over the name, 64 pattern bytes to a machine word.
class Glob {
public:
  // How often each byte occurs in a name, ASCII letters counted as lower case.
  using ByteCounts = std::array<uint32_t, 256>;
  static void CountBytes(std::string_view name, ByteCounts& counts);

  explicit Glob(std::string_view pattern);

  bool Matches(std::string_view name) const { return Matches(name, nullptr); }
  // The same, counts being the name's.
  bool Matches(std::string_view name, const ByteCounts& counts) const {
    return Matches(name, &counts);
  }

private:
  bool Matches(std::string_view name, const ByteCounts* counts) const;
  bool MiddleMatches(std::string_view text) const;

  std::string head_, tail_;  // before the first star, after the last; ASCII in lower case
  bool hasStar_ = false;
  // The pattern's bytes other than '?' and '*' with how often it names each, lower case,
  // the most named first.
  std::vector<std::pair<uint8_t, uint32_t>> needs_;
  // Between the first and the last star: bit i stands for "the first i bytes of the middle
  // are met", masks_ holds per byte class the bits a byte of that class may advance to
  // (class 0: every byte the middle does not name), and stars_ the bits a star follows.
  // The pieces between two stars are found in turn, each where it first ends, which for
  // such patterns never loses a match.
  size_t middleSize_ = 0;  // bytes of the middle, stars left out
  size_t words_ = 0;
  std::array<uint8_t, 256> classOf_{};
  std::vector<uint64_t> masks_;  // words_ per class
  std::vector<size_t> stars_;    // from 0 up to middleSize_
};
