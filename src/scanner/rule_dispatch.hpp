// Which scanner rules are worth trying at a position: for every mode and
// first byte the rules that can match there, in rule order, narrowed by the
// second byte where many rules read on.  The table depends on the rules
// alone.  `build_rule_dispatch` derives it from the rules' patterns (the
// definition); the build runs that derivation once, in a program of its own,
// and writes the result as data that `built_rule_dispatch` reads, so that a
// run does not spend its start deriving it.  A unit test compares the two.
#pragma once

#include <array>
#include <span>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scanner/scan_buffer.hpp"
#include "scanner/scanner_state.hpp"

namespace tessary {

// For every mode and first byte, the rules worth trying, in rule order.  A
// slot crowded with rules that read on (the keywords after "[", the
// subparameters of a letter) is narrowed
// further by the second byte.  Built once and shared by every scanner.
struct rule_dispatch {
  struct listed_rule {
    uint8_t rule;    // index into scan_rules
    int8_t group;    // index into pattern_groups, or -1
    uint8_t member;  // the rule's place in its group
    // For a keyword rule of Fundamental mode or a subparameter rule, how
    // many rules of its kind follow it directly in the list (the candidate
    // loop takes such a run as one); 0 for the others.
    uint8_t run_after = 0;
  };
  struct range {
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  // More rules than this get narrowed: the keywords after "[" are, and the
  // subparameters of a letter with the word rules of the letter.  The build
  // derives the narrowing, so a run pays nothing for it; a slot of a few
  // rules is left whole, where the second look would save little.
  static constexpr std::size_t crowded = 4;

  std::vector<listed_rule> rules;
  std::array<range, mode_count * 256> by_first{};
  // Whether every rule listed for the mode and byte is a one-character rule.
  std::array<bool, mode_count * 256> one_character{};
  // For the blank of each mode: whether the rule that wins it is a plain
  // skip.  Such a rule is the first listed, all of them one-character rules,
  // and a skip never declines, so a blank there only moves the position.
  std::array<bool, mode_count> skips_blanks{};
  // For a narrowed slot, the index of its 256 ranges by second byte in
  // `by_second`; -1 for the others.
  std::array<int32_t, mode_count * 256> narrowed{};
  std::vector<range> by_second;
};

// The table as the scanner reads it, wherever it is kept: in a rule_dispatch,
// or in the constant data that the build derived.
struct dispatch_view {
  using listed_rule = rule_dispatch::listed_rule;
  using range = rule_dispatch::range;

  std::span<const listed_rule> rules;
  std::span<const range> by_first;
  std::span<const bool> one_character;
  std::span<const bool> skips_blanks;
  std::span<const int32_t> narrowed;
  std::span<const range> by_second;

  // The rules to try at a position whose first byte gives `slot`.
  range candidates(std::size_t slot, scan_buffer& in) const {
    if (narrowed[slot] < 0) return by_first[slot];
    // Some rule of the slot reads the second byte anyway, so looking at it
    // first reads no further than matching does.
    int second = in.peek(1);
    if (second == scan_buffer::end_of_data) return by_first[slot];
    return by_second[static_cast<std::size_t>(narrowed[slot]) * 256 +
                     static_cast<std::size_t>(second)];
  }
};

inline dispatch_view view_of(const rule_dispatch& d) {
  return {d.rules, d.by_first, d.one_character, d.skips_blanks, d.narrowed, d.by_second};
}

bool operator==(const rule_dispatch::listed_rule& a, const rule_dispatch::listed_rule& b);
bool operator==(const rule_dispatch::range& a, const rule_dispatch::range& b);
// Equal contents.
bool operator==(const dispatch_view& a, const dispatch_view& b);

// The table derived from the rules' patterns.
rule_dispatch build_rule_dispatch();

// The table the build derived, as a view of its constant data
// (built_dispatch.cpp).
dispatch_view built_rule_dispatch();

}  // namespace tessary
