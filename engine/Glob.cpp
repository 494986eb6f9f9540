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
  std::vector<size_t> loopBits = {0};
  for (const char c : pattern.substr(first + 1, last - first)) {
    if (c != '*')
      bytes += char(Fold(c));
    else if (loopBits.back() != bytes.size())
      loopBits.push_back(bytes.size());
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
  loops_.assign(words_, 0);
  for (const size_t bit : loopBits)
    loops_[bit / 64] |= uint64_t(1) << (bit % 64);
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
  // Patterns hold at most 255 bytes, four words; longer ones only reach here from tests.
  uint64_t few[4];
  std::vector<uint64_t> many;
  uint64_t* const state = words_ <= 4 ? few : (many.resize(words_), many.data());
  std::fill(state, state + words_, 0);
  state[0] = 1;
  const size_t endWord = middleSize_ / 64;
  const uint64_t endBit = uint64_t(1) << (middleSize_ % 64);
  for (const char c : text) {
    const uint64_t* const mask = &masks_[classOf_[uint8_t(c)] * words_];
    uint64_t carry = 0;
    for (size_t w = 0; w < words_; ++w) {
      const uint64_t was = state[w];
      state[w] = (((was << 1) | carry) & mask[w]) | (was & loops_[w]);
      carry = was >> 63;
    }
    // The last star follows the middle: whatever comes after is taken.
    if (state[endWord] & endBit)
      return true;
  }
  return false;
}
