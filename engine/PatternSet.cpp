// SPDX-License-Identifier: GPL-3.0-or-later
// The file patterns of a search: one RE2 automaton for the short ones, the rest one by one.
#include "engine/PatternSet.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <numeric>

namespace {

size_t StarRuns(std::string_view pattern) {
  size_t runs = 0;
  for (size_t i = 0; i < pattern.size(); ++i)
    runs += pattern[i] == '*' && (i == 0 || pattern[i - 1] != '*');
  return runs;
}

// The pattern as a regular expression over bytes (RE2 in Latin-1, where each byte is one
// character): '*' and '?' any bytes, newlines too; ASCII letters as a class of both
// cases, since RE2's own case folding would also fold letters beyond ASCII; every other
// byte as its code, so that nothing in a file name is read as regex syntax.
std::string ToRegex(std::string_view pattern) {
  static const char hex[] = "0123456789abcdef";
  std::string regex;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const unsigned char c = pattern[i];
    if (c == '*') {
      if (i == 0 || pattern[i - 1] != '*')
        regex += ".*";
    } else if (c == '?') {
      regex += '.';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      regex += '[';
      regex += char(c | 0x20);
      regex += char(c & ~0x20);
      regex += ']';
    } else {
      regex += "\\x";
      regex += hex[c >> 4];
      regex += hex[c & 15];
    }
  }
  return regex;
}

}  // namespace

// 256 bytes hold the short patterns of everyday lists ("*.bak?", "~$*", "*Kopie*", ...).
// A pattern of more stars keeps a thread alive in the automaton for each star reached, and
// every mix of them is a state of its own: ten patterns "*a*a*...*b" of 127 stars took
// 5.8 ms a name in the automaton, a thousand did not end in minutes (one by one: 5 us).
// RE2 builds states as names need them and keeps them in what the program leaves of the
// memory; when that is full it starts afresh, which costs time (about 1.5 us a byte that
// needs a new state), never a wrong answer. 8 MiB is RE2's own default; 2 MiB was too
// little for 25 patterns such as "*a?c?a?a?*" against names of a and c (300 us a name
// instead of 11).
const PatternSet::Limits PatternSet::kLimits = {256, 2, 8 << 20};

struct PatternSet::Automaton {
  explicit Automaton(const RE2::Options& options) : set(options, RE2::ANCHOR_BOTH) {}
  RE2::Set set;
  std::vector<Glob> globs;  // the same patterns, asked should the automaton fail
};

PatternSet::PatternSet(const std::vector<std::string>& patterns, const Limits& limits) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_dot_nl(true);
  options.set_log_errors(false);
  options.set_max_mem(limits.memory);
  auto automaton = std::make_unique<Automaton>(options);
  // The shortest first, so that the automaton answers for as many as it can.
  std::vector<size_t> order(patterns.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return patterns[a].size() < patterns[b].size(); });
  size_t bytes = 0;
  for (const size_t i : order) {
    const std::string& pattern = patterns[i];
    if (StarRuns(pattern) <= limits.automatonStars &&
        bytes + pattern.size() <= limits.automatonBytes &&
        automaton->set.Add(ToRegex(pattern), nullptr) >= 0) {
      bytes += pattern.size();
      automaton->globs.emplace_back(pattern);
    } else {
      oneByOne_.emplace_back(pattern);
    }
  }
  if (automaton->globs.empty())
    return;
  if (automaton->set.Compile()) {
    automaton_ = std::move(automaton);
    return;
  }
  // Too large for the memory given: every pattern is asked by itself.
  oneByOne_.insert(oneByOne_.end(), automaton->globs.begin(), automaton->globs.end());
}

PatternSet::~PatternSet() = default;
PatternSet::PatternSet(PatternSet&&) noexcept = default;
PatternSet& PatternSet::operator=(PatternSet&&) noexcept = default;

bool PatternSet::Matches(std::string_view name) const {
  if (automaton_) {
    RE2::Set::ErrorInfo error{RE2::Set::kNoError};
    if (automaton_->set.Match(re2::StringPiece(name.data(), name.size()), nullptr, &error))
      return true;
    // Out of memory for even one state: the automaton cannot say, its patterns are asked.
    if (error.kind != RE2::Set::kNoError &&
        std::any_of(automaton_->globs.begin(), automaton_->globs.end(),
                    [&](const Glob& glob) { return glob.Matches(name); }))
      return true;
  }
  if (oneByOne_.empty())
    return false;
  Glob::ByteCounts counts;
  Glob::CountBytes(name, counts);
  return std::any_of(oneByOne_.begin(), oneByOne_.end(),
                     [&](const Glob& glob) { return glob.Matches(name, counts); });
}

size_t PatternSet::InAutomaton() const {
  return automaton_ ? automaton_->globs.size() : 0;
}
