#include "scanner/scanner.hpp"

#include <algorithm>
#include <iterator>
#include <new>

#include "scanner/scanner_state.hpp"
#include "scanner/tokens.hpp"
#include "support/fatal.hpp"

namespace tessary {

namespace {

bool active_in(const scan_rule& rule, scan_mode m) {
  return (rule.modes >> static_cast<int>(m)) & 1u;
}

}  // namespace

// For every mode and first byte, the rules worth trying, in rule order.  A
// slot crowded with rules that read on (the keywords after "[") is narrowed
// further by the second byte.  The
// table depends on the rules only, so it is built once and shared by every
// scanner.
struct rule_dispatch {
  struct listed_rule {
    uint8_t rule;    // index into scan_rules
    int8_t group;    // index into pattern_groups, or -1
    uint8_t member;  // the rule's place in its group
  };
  struct range {
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  // More rules than this get narrowed: the keywords after "[" are; building
  // the narrowing for the few subparameters of a letter would cost a short
  // run more than it saves.
  static constexpr std::size_t crowded = 16;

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

  rule_dispatch() {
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
      match_span s = scan_rules[r].pattern(probe, scan_rules[r].arg);
      if (read_on) *read_on = probe.looked_past_end();
      return s.matched() || probe.looked_past_end();
    };
    std::vector<std::array<bool, 256>> starts(rule_count);
    std::vector<std::array<bool, 256>> reads_on(rule_count);
    for (int r = 0; r < rule_count; ++r) {
      auto& rule_starts = starts[static_cast<std::size_t>(r)];
      auto& rule_reads_on = reads_on[static_cast<std::size_t>(r)];
      for (std::size_t b = 0; b < 256; ++b) {
        if (scan_rules[r].pattern == match_char) {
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
          if (scan_rules[r].pattern != match_char) one = false;
          some_read_on = some_read_on || reads_on[static_cast<std::size_t>(r)][b];
        }
        one_character[slot] = one;
        if (b == ' ')
          skips_blanks[static_cast<std::size_t>(m)] =
              one && !listed.empty() && scan_rules[listed.front()].action == &scanner_state::skip;
        by_first[slot].begin = static_cast<uint32_t>(rules.size());
        for (int r : listed) list(r);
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
            if (!reads_on[static_cast<std::size_t>(r)][b] ||
                can_start(r, std::string_view(bytes, 2)))
              list(r);
          narrow.end = static_cast<uint32_t>(rules.size());
          by_second.push_back(narrow);
        }
      }
    }
  }
};

namespace {

const rule_dispatch& shared_dispatch() {
  static const rule_dispatch table;
  return table;
}

}  // namespace

scanner_state::scanner_state(parse_context& ctx, scan_options options)
    : ctx_(ctx), dispatch_(shared_dispatch()), options_(options) {}

void scanner_state::ensure_buffer() {
  if (!buffer_) buffer_ = std::make_unique<scan_buffer>();
  if (!buffer_->attached()) {
    reading_standard_input_ = ctx_.input == nullptr;
    if (reading_standard_input_ && !standard_input_)
      standard_input_ = std::make_unique<file_input>(stdin);
    buffer_->attach(reading_standard_input_ ? standard_input_.get() : ctx_.input);
    at_input_start_ = true;
  }
}

// A UTF-8 byte order mark as the first three bytes of the input is dropped
// with a warning, and the text after it starts in column 1.  Anywhere else
// its bytes are invalid characters like any other.
void scanner_state::skip_byte_order_mark() {
  at_input_start_ = false;
  static constexpr int mark[] = {0xEF, 0xBB, 0xBF};
  for (std::size_t i = 0; i < std::size(mark); ++i)
    if (buffer_->peek(i) != mark[i]) return;
  buffer_->advance(std::size(mark));
  loc_ = here();
  icm_report(ctx_, Severity::Warning, &loc_, "UTF-8 byte order mark ignored.");
}

int scanner_state::next_token() {
  accumulator_.clear();
  if (skip_requested_) {
    skip_requested_ = false;
    icm_report(ctx_, Severity::Debug, &loc_, "lex input stream: flushing keyword");
    push(scan_mode::FlushKeyword);
  }
  if (mode_ != scan_mode::Initial) {
    apply_hint();
    hint_ = 0;
  }
  ensure_buffer();
  if (at_input_start_) skip_byte_order_mark();
  while (!match_and_act()) {
  }
  return token_;
}

namespace {

// What each value hint (1 to 7) pushes, whether it starts a value's saved
// location, and its trace.
struct hint_action {
  scan_mode mode;
  bool leading_blanks;  // LeadingBlanks on top of the value mode
  bool saves_location;
  const char* trace;
};

constexpr hint_action hint_actions[] = {
    {scan_mode::String, true, true, "lex state: String"},
    {scan_mode::Block, false, true, "lex state: Block"},
    {scan_mode::FileName, false, false, "lex state: FileName"},
    {scan_mode::Word, true, true, "lex state: WORD"},
    {scan_mode::NodeName, false, false, "lex state: NodeName"},
    {scan_mode::Number, false, false, "lex state: Number"},
    {scan_mode::SGRRatio, false, false, "lex state: SGR Ratio"},
};

}  // namespace

// The traces made for nearly every token (hints, newlines, values) are
// counted inline by icm_counted_only when the verbosity drops them, so that
// they make no variadic call.
void scanner_state::apply_hint() {
  if (hint_ >= 1 && hint_ <= 7) {
    const hint_action& h = hint_actions[hint_ - 1];
    push(h.mode);
    if (h.saves_location) saved_ = here();
    if (h.leading_blanks) push(scan_mode::LeadingBlanks);
    if (!icm_counted_only(ctx_, Severity::Debug))
      icm_report(ctx_, Severity::Debug, &loc_, "%s", h.trace);
    return;
  }
  // No value due: the trace names the mode a pop would return to.
  if (icm_counted_only(ctx_, Severity::Debug)) return;
  scan_mode below = stack_.empty() ? mode_ : stack_.back();
  if (below == scan_mode::Fundamental)
    icm_report(ctx_, Severity::Debug, &loc_, "lex state: Fundamental");
  else
    icm_report(ctx_, Severity::Debug, &loc_, "lex state: Default (%d)", static_cast<int>(below));
}

// Finds the candidates at the position and runs them, longest first, the
// lowest rule number first among equals, until one does not decline.
bool scanner_state::match_and_act() {
  int first = buffer_->peek(0);
  if (first == scan_buffer::end_of_data) {
    // The end of the input: what was being assembled is dropped, and a
    // later call reads the stream again.
    buffer_->restart();
    accumulator_.clear();
    token_ = token_end_of_input;
    return true;
  }
  std::size_t slot = static_cast<std::size_t>(mode_) * 256 + static_cast<std::size_t>(first);
  if (first == ' ' && options_.blank_runs &&
      dispatch_.skips_blanks[static_cast<std::size_t>(mode_)]) {
    skip_blank_run();
    return false;
  }
  if (mode_ == scan_mode::Number && options_.plain_numbers &&
      (has_class(first, cc_digit | cc_sign) || first == '.') && take_plain_number())
    return true;
  if (dispatch_.one_character[slot]) {
    // Every rule listed matches just this character: they take their turns
    // in rule order until one does not decline.
    const rule_dispatch::range listed = dispatch_.by_first[slot];
    for (uint32_t i = listed.begin; i < listed.end; ++i) {
      outcome o = run_rule(scan_rules[dispatch_.rules[i].rule], 1);
      if (o != outcome::decline) return o == outcome::token;
    }
    fatal_scanner_error("scanner jammed");
  }
  // The spans of every rule listed that matches; the members of a pattern
  // group take theirs from the group's one scan.
  std::size_t count = 0;
  int scanned_group = -1;
  std::array<match_span, largest_pattern_group> group_spans{};
  const rule_dispatch::range tried = dispatch_.candidates(slot, *buffer_);
  for (uint32_t i = tried.begin; i < tried.end; ++i) {
    const rule_dispatch::listed_rule& listed = dispatch_.rules[i];
    const scan_rule& rule = scan_rules[listed.rule];
    match_span s;
    if (listed.group >= 0) {
      if (scanned_group != listed.group) {
        pattern_groups[listed.group].match(*buffer_, group_spans.data());
        scanned_group = listed.group;
      }
      s = group_spans[listed.member];
    } else if (rule.pattern == match_char) {
      s = {1, 1, 0};  // a one-character rule is listed only for the bytes it matches
    } else {
      s = rule.pattern(*buffer_, rule.arg);
    }
    if (s.matched()) candidates_[count++] = {listed.rule, s};
  }
  const candidate* const begin = candidates_.data();
  const candidate* const end = begin + count;
  auto reach = [](const candidate& c) { return c.span.longest + c.span.context; };
  auto covers = [](const candidate& c, int64_t length) {
    return c.span.shortest + c.span.context <= length && length <= c.span.longest + c.span.context;
  };
  int64_t length = 0;
  for (const candidate* c = begin; c != end; ++c) length = std::max(length, reach(*c));
  const candidate* next = begin;
  while (length > 0) {
    const candidate* c = next;
    while (c != end && !covers(*c, length)) ++c;
    if (c == end) {
      // No rule left on this length: the longest shorter prefix any rule
      // matches.
      int64_t shorter = 0;
      for (const candidate* o = begin; o != end; ++o) {
        int64_t top = std::min(reach(*o), length - 1);
        if (top >= o->span.shortest + o->span.context) shorter = std::max(shorter, top);
      }
      length = shorter;
      next = begin;
      continue;
    }
    switch (run_rule(scan_rules[c->rule], length - c->span.context)) {
      case outcome::token:
        return true;
      case outcome::more:
        return false;
      case outcome::decline:
        next = c + 1;
        break;
    }
  }
  fatal_scanner_error("scanner jammed");
}

outcome scanner_state::run_rule(const scan_rule& rule, int64_t length) {
  auto n = static_cast<std::size_t>(length);
  text_ = buffer_->view(n);
  buffer_->advance(n);
  place_match();
  if (!rule.action) fatal_scanner_error("internal error: no action found");
  outcome o = (this->*rule.action)(rule.arg);
  if (o == outcome::decline) {
    buffer_->give_back(n);
    undo_placement();
  } else if (n > scan_buffer::block_size) {
    // A match this long may have grown the buffer: the room goes back now,
    // before the value it joins is interned.
    buffer_->shrink_to_held();
  }
  return o;
}

// The blanks held from the position on, in a mode whose rule for a blank is a
// plain skip, taken at once.  Matched one by one, each blank would win by
// that rule, move the column by one and leave its own one-column location on
// the current line; a blank never ends a line, so nothing is reported, and
// the mode stays, so the next blank would go the same way.  The run stops at
// the end of the characters held: the next match refills as it would have.
// The text of a match is read only by that match's own action, so it is not
// copied here.
void scanner_state::skip_blank_run() {
  const std::size_t n = buffer_->held_run(' ');
  buffer_->advance(n);
  column_ += static_cast<int64_t>(n);
  loc_.first_column = loc_.last_column = column_ - 1;
  loc_.first_line = loc_.last_line = line_;
}

// A number in Number mode taken at once, when the rules would surely return
// it unchanged.  Matching would try the number rules (one scan for all four),
// the every-mode rules (one-character rules, which lose to a number on
// length or, for a one-digit number, on rule order), and run the longest
// number rule.  Of those, the exponent, decimal and integer rules share one
// action that never declines: pop and return NUMBER with the text.  The
// scaled-number rule may decline, so a scale letter after the mantissa, and
// any other letter there that is not a whole exponent, is left to the rules.
// The text holds no newline, so its placement is the columns and the line
// alone.  When the scan would look past the characters held, the rules take
// the number too, so that the buffer refills where it always does.  The
// text is copied from the buffer; `text_` is read only by the rules'
// actions, and none of them ran.
bool scanner_state::take_plain_number() {
  const std::string_view held = buffer_->held();
  std::array<match_span, number_form_count> forms;
  if (!held_number_forms(held, forms.data())) return false;
  const match_span& exponent = forms[0];
  const match_span& scaled = forms[1];
  if (scaled.matched()) return false;
  const int64_t length = std::max({exponent.longest, forms[2].longest, forms[3].longest});
  if (length == 0) return false;  // no mantissa: a sign or "." alone
  // Without an exponent the scan looked at the character after the mantissa.
  if (!exponent.matched() && has_class(held[static_cast<std::size_t>(length)], cc_letter))
    return false;
  const std::string_view text = held.substr(0, static_cast<std::size_t>(length));
  buffer_->advance(text.size());
  loc_.first_column = column_;
  column_ += length;
  loc_.last_column = column_ - 1;
  loc_.first_line = loc_.last_line = line_;
  pop();
  number_token(text);
  return true;
}

// The line and column of the match, and the checks at the end of a line.
void scanner_state::place_match() {
  // A text holds a newline only as its last character.
  auto length = static_cast<int64_t>(text_.size());
  bool ends_line = !text_.empty() && text_.back() == '\n';
  if (ends_line) ++line_;
  loc_.first_column = column_;
  column_ += length;
  loc_.last_column = column_ - 1;
  if (ends_line && pending_line_error_) {
    icm_report(ctx_, Severity::Error, &loc_, "%s", pending_line_error_);
    pending_line_error_ = nullptr;
  }
  loc_.first_line = loc_.last_line = line_;
  if (!ends_line) return;
  // A newline belongs to the line it ends; alone in column 1 it keeps the
  // number of the line after it.
  if (loc_.first_column > 1) loc_.first_line = loc_.last_line = line_ - 1;
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "newline found at end of token.");
  // A line's length is a count of columns, as long as a column number.
  constexpr long longest_line = 120;
  if (loc_.last_column - 1 > longest_line)
    icm_report(ctx_, Severity::Error, &loc_, "Line contains %li characters.  The maximum is %li.",
               static_cast<long>(loc_.last_column - 1), longest_line);
  column_ = 1;
}

void scanner_state::undo_placement() {
  if (!text_.empty() && text_.back() == '\n')
    --line_;
  else
    column_ -= static_cast<int64_t>(text_.size());
}

void scanner_state::push(scan_mode m) {
  if (stack_.size() == stack_.capacity()) {
    try {
      stack_.reserve(stack_.capacity() + 25);
    } catch (const std::bad_alloc&) {
      fatal_scanner_error("out of memory expanding start-condition stack");
    }
  }
  stack_.push_back(mode_);
  mode_ = m;
}

void scanner_state::pop() {
  if (stack_.empty()) fatal_scanner_error("start-condition stack underflow");
  mode_ = stack_.back();
  stack_.pop_back();
}

void scanner_state::read_back(char c) {
  buffer_->read_back(c);
  if (c == '\n') {
    column_ = 1;
    --line_;
  } else {
    --column_;
  }
}

void scanner_state::skip_to_keyword() {
  icm_report(ctx_, Severity::Debug, &loc_, "Advancing input stream to the next keyword");
  skip_requested_ = true;
}

void scanner_state::reset() {
  after_newline_ = false;
  pending_line_error_ = nullptr;
  last_keyword_ = 0;
  hint_ = 0;
  skip_requested_ = false;
  column_ = 1;
  comment_char_ = '|';
  subparameters_enabled_ = true;
  if (mode_ == scan_mode::Initial) return;
  do pop();
  while (mode_ != scan_mode::Initial);
}

void scanner_state::restart_for_version(Name version) {
  const char* v = version ? version : "";
  icm_report(ctx_, Severity::Info, &loc_,
             "Reinitializing lexical analyzer for '[ICM Ver] %s' parse", v);
  scratch_ = "[Begin Header]\n[ICM Ver] ";
  scratch_ += v;
  scratch_ += '\n';
  ensure_buffer();
  for (std::size_t i = scratch_.size(); i-- > 0;) read_back(scratch_[i]);
  reset();
}

void scanner_state::release_input() {
  if (!buffer_ || reading_standard_input_) return;
  buffer_->discard();
  buffer_->detach();
}

// ---- The public face -------------------------------------------------------

Scanner::Scanner(parse_context& ctx, scan_options options)
    : state_(std::make_unique<scanner_state>(ctx, options)) {}
Scanner::~Scanner() = default;

int Scanner::scan_next_token() {
  return state_->next_token();
}
const semantic_value& Scanner::token_value() const {
  return state_->value();
}
const location& Scanner::token_location() const {
  return state_->where();
}
void Scanner::scan_set_hint(int hint) {
  state_->set_hint(hint);
}
void Scanner::scan_skip_to_keyword() {
  state_->skip_to_keyword();
}
void Scanner::scan_disable_subparameters() {
  state_->disable_subparameters();
}
void Scanner::scan_mark_version_seen() {
  state_->mark_version_seen();
}
void Scanner::scan_reset() {
  state_->reset();
}
void Scanner::scan_restart_for_version(Name version) {
  state_->restart_for_version(version);
}
void Scanner::scan_release_input() {
  state_->release_input();
}

}  // namespace tessary
