// SPDX-License-Identifier: GPL-3.0-or-later
// The file patterns with wildcards of one search, compiled once and held against every
// file name the walk meets.
#pragma once

#include "engine/Glob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Patterns as Glob reads them. Short patterns of at most two stars, up to a small size
// together, go into one automaton (RE2::Set) that answers for all of them in one pass over
// the name. Beyond that its states would grow with every star and pattern byte (RE2 then
// builds a new state for nearly every byte of a name); such patterns are held against the
// name one by one instead, each turned away early where it can be or else followed in
// time linear in the name.
class PatternSet {
public:
  struct Limits {
    size_t automatonBytes;  // the automaton's patterns, their bytes together
    size_t automatonStars;  // runs of stars in one of the automaton's patterns
    int64_t memory;         // what RE2 may take for the automaton and its cached states
  };
  static const Limits kLimits;

  explicit PatternSet(const std::vector<std::string>& patterns, const Limits& limits = kLimits);
  ~PatternSet();
  PatternSet(PatternSet&&) noexcept;
  PatternSet& operator=(PatternSet&&) noexcept;

  bool Matches(std::string_view name) const;
  // How many of the patterns the automaton answers for.
  size_t InAutomaton() const;

private:
  struct Automaton;
  std::unique_ptr<Automaton> automaton_;
  std::vector<Glob> oneByOne_;
};
