#include "scanner/rule_dispatch.hpp"

#include <algorithm>
#include <vector>
#include <string_view>

namespace tessary {

namespace {

bool active_in(const scan_rule& rule, scan_mode m) {
  return (rule.modes >> static_cast<int>(m)) & 1u;
}

// Actions that never decline their match (each returns `more` or a token on
// every path).  A one-character rule with one of them takes its byte
// whenever matching comes down to one character, so a one-character rule
// listed after it for the same byte never runs and is left out.
bool never_declines(rule_action action) {
  return action == rule_action::skip || action == rule_action::start_word ||
         action == rule_action::word_character || action == rule_action::other_character ||
         action == rule_action::newline || action == rule_action::tab;
}

// The rules of `listed` that can run, in order: a one-character rule after
// a one-character rule that never declines cannot.
void drop_unreachable(std::vector<int>& listed) {
  bool taken = false;
  std::erase_if(listed, [&](int r) {
    if (scan_rules[r].pattern != rule_pattern::match_char) return false;
    if (taken) return true;
    taken = never_declines(scan_rules[r].action);
    return false;
  });
}

// The runs the candidate loop takes as one: the keyword rules of
// Fundamental mode, and the subparameter rules.  0 for the other rules.
int run_kind(int r) {
  const scan_rule& rule = scan_rules[r];
  if (rule.pattern == rule_pattern::match_keyword && r >= first_keyword_rule - 1) return 1;
  if (rule.pattern == rule_pattern::match_subparameter && rule.action == rule_action::subparameter)
    return 2;
  return 0;
}

// Sets run_after for the rules listed from `begin` on.
void mark_runs(std::vector<rule_dispatch::listed_rule>& rules, std::size_t begin) {
  for (std::size_t i = rules.size(); i-- > begin;) {
    const int kind = run_kind(rules[i].rule);
    const bool continued = kind != 0 && i + 1 < rules.size() && run_kind(rules[i + 1].rule) == kind;
    rules[i].run_after = continued ? static_cast<uint8_t>(rules[i + 1].run_after + 1) : 0;
  }
}

}  // namespace

bool operator==(const rule_dispatch::listed_rule& a, const rule_dispatch::listed_rule& b) {
  return a.rule == b.rule && a.group == b.group && a.member == b.member &&
         a.run_after == b.run_after;
}

bool operator==(const rule_dispatch::range& a, const rule_dispatch::range& b) {
  return a.begin == b.begin && a.end == b.end;
}

bool operator==(const dispatch_view& a, const dispatch_view& b) {
  return std::ranges::equal(a.rules, b.rules) && std::ranges::equal(a.by_first, b.by_first) &&
         std::ranges::equal(a.one_character, b.one_character) &&
         std::ranges::equal(a.skips_blanks, b.skips_blanks) &&
         std::ranges::equal(a.narrowed, b.narrowed) &&
         std::ranges::equal(a.by_second, b.by_second);
}

rule_dispatch build_rule_dispatch() {
  rule_dispatch d;
  auto& rules = d.rules;
  auto& by_first = d.by_first;
  auto& one_character = d.one_character;
  auto& skips_blanks = d.skips_blanks;
  auto& narrowed = d.narrowed;
  auto& by_second = d.by_second;
  using range = rule_dispatch::range;
  constexpr std::size_t crowded = rule_dispatch::crowded;
  std::array<int8_t, rule_count> group_of;
  group_of.fill(-1);
  for (int g = 0; g < pattern_group_count; ++g)
    for (int k = 0; k < pattern_groups[g].count; ++k)
      group_of[static_cast<std::size_t>(pattern_groups[g].first_rule - 1 + k)] =
          static_cast<int8_t>(g);
  // Whether the rule can match text that starts with the bytes held in
  // the probe, and whether it read past them.
  scan_buffer probe;
  auto can_start = [&](int r, std::string_view bytes, bool* read_on = nullptr) {
    probe.hold_only(bytes);
    match_span s = match_pattern(scan_rules[r].pattern, probe, scan_rules[r].arg);
    if (read_on) *read_on = probe.looked_past_end();
    return s.matched() || probe.looked_past_end();
  };
  std::vector<std::array<bool, 256>> starts(rule_count);
  std::vector<std::array<bool, 256>> reads_on(rule_count);
  for (int r = 0; r < rule_count; ++r) {
    auto& rule_starts = starts[static_cast<std::size_t>(r)];
    auto& rule_reads_on = reads_on[static_cast<std::size_t>(r)];
    for (std::size_t b = 0; b < 256; ++b) {
      if (scan_rules[r].pattern == rule_pattern::match_char) {
        // One byte of the rule's classes, and nothing read after it: the
        // answer of the probe, without running it.
        rule_starts[b] = has_class(static_cast<int>(b), static_cast<uint32_t>(scan_rules[r].arg));
        rule_reads_on[b] = false;
        continue;
      }
      const char byte = static_cast<char>(b);
      rule_starts[b] = can_start(r, std::string_view(&byte, 1), &rule_reads_on[b]);
    }
  }
  auto list = [&](int r) {
    int8_t g = group_of[static_cast<std::size_t>(r)];
    auto member = static_cast<uint8_t>(g < 0 ? 0 : r + 1 - pattern_groups[g].first_rule);
    rules.push_back({static_cast<uint8_t>(r), g, member});
  };
  std::vector<int> active;
  std::vector<int> listed;
  for (int m = 0; m < mode_count; ++m) {
    active.clear();
    for (int r = 0; r < rule_count; ++r)
      if (active_in(scan_rules[r], static_cast<scan_mode>(m))) active.push_back(r);
    for (std::size_t b = 0; b < 256; ++b) {
      const std::size_t slot = static_cast<std::size_t>(m) * 256 + b;
      listed.clear();
      bool one = true;
      bool some_read_on = false;
      for (int r : active) {
        if (!starts[static_cast<std::size_t>(r)][b]) continue;
        listed.push_back(r);
        if (scan_rules[r].pattern != rule_pattern::match_char) one = false;
        some_read_on = some_read_on || reads_on[static_cast<std::size_t>(r)][b];
      }
      drop_unreachable(listed);
      one_character[slot] = one;
      if (b == ' ')
        skips_blanks[static_cast<std::size_t>(m)] =
            one && !listed.empty() && scan_rules[listed.front()].action == rule_action::skip;
      by_first[slot].begin = static_cast<uint32_t>(rules.size());
      for (int r : listed) list(r);
      mark_runs(rules, by_first[slot].begin);
      by_first[slot].end = static_cast<uint32_t>(rules.size());
      narrowed[slot] = -1;
      if (listed.size() <= crowded || !some_read_on) continue;
      narrowed[slot] = static_cast<int32_t>(by_second.size() / 256);
      for (int second = 0; second < 256; ++second) {
        const char bytes[2] = {static_cast<char>(b), static_cast<char>(second)};
        range narrow;
        narrow.begin = static_cast<uint32_t>(rules.size());
        for (int r : listed)
          // A rule that matched the first byte without reading on
          // matches whatever follows.
          if (!reads_on[static_cast<std::size_t>(r)][b] || can_start(r, std::string_view(bytes, 2)))
            list(r);
        mark_runs(rules, narrow.begin);
        narrow.end = static_cast<uint32_t>(rules.size());
        by_second.push_back(narrow);
      }
    }
  }
  return d;
}

}  // namespace tessary
