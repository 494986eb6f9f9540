// SPDX-License-Identifier: GPL-3.0-or-later
// A file pattern compiled for the linear match.
#include "engine/Glob.h"

#include <algorithm>

namespace {

unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    c = char(Fold(c));
  return folded;
}

// The text, of the piece's size, is met by the piece ('?' any byte; the piece folded).
bool PieceMatches(std::string_view piece, std::string_view text) {
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != char(Fold(text[i])))
      return false;
  return true;
}

}  // namespace

void Glob::CountBytes(std::string_view name, ByteCounts& counts) {
  counts.fill(0);
  for (const char c : name)
    ++counts[Fold(c)];
}

Glob::Glob(std::string_view pattern) {
  ByteCounts named{};
  for (const char c : pattern)
    if (c != '*' && c != '?')
      ++named[Fold(c)];
  for (size_t b = 0; b < named.size(); ++b)
    if (named[b] != 0)
      needs_.emplace_back(uint8_t(b), named[b]);
  std::stable_sort(needs_.begin(), needs_.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });

  const size_t first = pattern.find('*');
  if (first == std::string_view::npos) {
    head_ = Folded(pattern);
    return;
  }
  hasStar_ = true;
  const size_t last = pattern.rfind('*');
  head_ = Folded(pattern.substr(0, first));
  tail_ = Folded(pattern.substr(last + 1));

  // The middle's bytes without its stars, and after which of them a star comes.
  std::string bytes;
  stars_ = {0};
  for (const char c : pattern.substr(first + 1, last - first)) {
    if (c != '*')
      bytes += char(Fold(c));
    else if (stars_.back() != bytes.size())
      stars_.push_back(bytes.size());
  }
  middleSize_ = bytes.size();
  words_ = middleSize_ / 64 + 1;

  size_t classes = 1;
  for (const char c : bytes) {
    const unsigned char b = c;
    if (c == '?' || classOf_[b] != 0)
      continue;
    classOf_[b] = uint8_t(classes);
    if (b >= 'a' && b <= 'z')
      classOf_[b - 'a' + 'A'] = uint8_t(classes);
    ++classes;
  }
  masks_.assign(classes * words_, 0);
  for (size_t i = 0; i < middleSize_; ++i) {
    const size_t bit = i + 1;
    const uint64_t flag = uint64_t(1) << (bit % 64);
    if (bytes[i] == '?') {
      for (size_t k = 0; k < classes; ++k)
        masks_[k * words_ + bit / 64] |= flag;
    } else {
      masks_[classOf_[uint8_t(bytes[i])] * words_ + bit / 64] |= flag;
    }
  }
}

bool Glob::Matches(std::string_view name, const ByteCounts* counts) const {
  if (!hasStar_)
    return name.size() == head_.size() && PieceMatches(head_, name);
  if (name.size() < head_.size() + middleSize_ + tail_.size())
    return false;
  if (!PieceMatches(tail_, name.substr(name.size() - tail_.size())) ||
      !PieceMatches(head_, name.substr(0, head_.size())))
    return false;
  if (counts && std::any_of(needs_.begin(), needs_.end(),
                            [&](const auto& need) { return (*counts)[need.first] < need.second; }))
    return false;
  return middleSize_ == 0 ||
         MiddleMatches(name.substr(head_.size(), name.size() - head_.size() - tail_.size()));
}

bool Glob::MiddleMatches(std::string_view text) const {
  size_t at = 0;  // where the next piece may begin
  for (size_t piece = 0; piece + 1 < stars_.size(); ++piece) {
    // The piece's bits, the first and the last, and where its last byte must lie at the
    // latest for the pieces after it to fit.
    const size_t first = stars_[piece] + 1, last = stars_[piece + 1];
    const size_t end = text.size() - (middleSize_ - last);
    const size_t lowWord = first / 64, highWord = last / 64;
    const uint64_t firstBit = uint64_t(1) << (first % 64);
    const uint64_t lastBit = uint64_t(1) << (last % 64);
    bool found = false;
    if (lowWord == highWord) {
      uint64_t state = 0;
      for (; at < end && !found; ++at) {
        state = ((state << 1) | firstBit) & masks_[classOf_[uint8_t(text[at])] * words_ + lowWord];
        found = (state & lastBit) != 0;
      }
    } else {
      // A piece across words; patterns hold at most 255 bytes, five words, and longer ones
      // only come from tests.
      const size_t span = highWord - lowWord + 1;
      uint64_t few[5] = {};
      std::vector<uint64_t> many;
      uint64_t* const state = span <= 5 ? few : (many.assign(span, 0), many.data());
      for (; at < end && !found; ++at) {
        const uint64_t* const mask = &masks_[classOf_[uint8_t(text[at])] * words_ + lowWord];
        uint64_t carry = firstBit;
        for (size_t w = 0; w < span; ++w) {
          const uint64_t was = state[w];
          state[w] = ((was << 1) | carry) & mask[w];
          carry = was >> 63;
        }
        found = (state[span - 1] & lastBit) != 0;
      }
    }
    if (!found)
      return false;
  }
  return true;
}
