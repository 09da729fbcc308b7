#include "scanner/scanner.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "scanner/common_actions.hpp"
#include "scanner/folded_words.hpp"
#include "scanner/rule_dispatch.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner/tokens.hpp"
#include "support/fatal.hpp"

namespace tessary {


namespace {

// The table is derived from the rules when the build runs (see
// rule_dispatch.hpp).
const dispatch_view& shared_dispatch() {
  static const dispatch_view table = built_rule_dispatch();
  return table;
}

// For every byte, whether WORD mode's word-character rule wins it (see
// take_word_run): a printable character but for the comment-character
// candidates.  One byte each, which the run's loop reads in one step.
constexpr std::array<bool, 256> word_run_characters = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c)
    t[c] = (char_classes[c] & (cc_printable | cc_punctuation)) == cc_printable;
  return t;
}();

bool is_word_run_character(int c) {
  return c >= 0 && word_run_characters[static_cast<std::size_t>(c)];
}

// How the candidate loop finds a rule's span.
enum class rule_kind : uint8_t {
  one_character,    // listed only for the bytes it matches
  subparameter,     // its action declines, without a trace, out of its context;
                    // its pattern is called directly
  keyword,          // matches only where no other keyword rule does; its
                    // pattern is called directly
  unknown_keyword,  // matches where a keyword rule does, over the same text
  pattern,          // its pattern, or its group's, looks at the input
};

const std::array<rule_kind, rule_count>& shared_rule_kinds() {
  static const std::array<rule_kind, rule_count> kinds = [] {
    std::array<rule_kind, rule_count> k{};
    for (std::size_t r = 0; r < k.size(); ++r)
      k[r] = scan_rules[r].pattern == rule_pattern::match_char ? rule_kind::one_character
             : scan_rules[r].action == rule_action::subparameter &&
                     scan_rules[r].pattern == rule_pattern::match_subparameter
                 ? rule_kind::subparameter
             : scan_rules[r].pattern == rule_pattern::match_keyword ? rule_kind::keyword
             : scan_rules[r].pattern == rule_pattern::match_unknown_keyword
                 ? rule_kind::unknown_keyword
                 : rule_kind::pattern;
    return k;
  }();
  return kinds;
}

// Whether the rules listed from `from` to `end` can only be candidates that
// lose to a longer one, or on rule order to one found before them: rules of
// one character, and with a keyword matched the other keyword rules (left
// untried) and the unknown-keyword rule (the keyword's text).  None of them
// reads past the first byte.
bool rest_is_plain(const dispatch_view& dispatch, const std::array<rule_kind, rule_count>& kinds,
                   uint32_t from, uint32_t end, bool keyword_matched) {
  for (uint32_t i = from; i < end; ++i) {
    const rule_kind kind = kinds[dispatch.rules[i].rule];
    if (kind == rule_kind::one_character) continue;
    if (keyword_matched && (kind == rule_kind::keyword || kind == rule_kind::unknown_keyword))
      continue;
    return false;
  }
  return true;
}

}  // namespace

scanner_state::scanner_state(parse_context& ctx, scan_options options)
    : ctx_(ctx),
      dispatch_(shared_dispatch()),
      options_(options),
      newline_rules_alone_(newline_rule_alone(dispatch_)),
      leading_blanks_alone_(options.leading_blanks && leading_blank_rules_alone(dispatch_)),
      word_values_(options.word_values && options.word_runs && leading_blanks_alone_ &&
                   word_end_rules_alone(dispatch_)),
      line_ends_(options.line_ends && newline_rule_first(dispatch_, scan_mode::Fundamental) &&
                 newline_rule_first(dispatch_, scan_mode::FileName)),
      hinted_values_(options.hinted_values),
      numbers_ahead_(options.plain_numbers && options.blank_runs &&
                      dispatch_.skips_blanks[static_cast<std::size_t>(scan_mode::Number)]),
      sole_candidates_(options.sole_candidates) {}

void scanner_state::attach_buffer() {
  if (!buffer_) buffer_.emplace();
  if (!buffer_->attached()) {
    reading_standard_input_ = ctx_.input == nullptr;
    if (reading_standard_input_ && !standard_input_)
      standard_input_ = std::make_unique<file_input>(stdin);
    buffer_->attach(reading_standard_input_ ? standard_input_.get() : ctx_.input);
    at_input_start_ = true;
    steady_ = false;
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

// The steps before matching that most tokens skip (a skip to a keyword, a
// buffer to attach, the byte order mark) are looked at only while steady_
// does not vouch that none is due.
// A value due by a hint is taken here, where the call saves little;
// everything else goes on to matched_token.
int scanner_state::next_token() {
  accumulator_.clear();
  if (steady_) {
    if (hint_ != 0) {
      if (hinted_values_ && take_hinted_value()) return token_;
    } else if (mode_ == scan_mode::Fundamental && !after_newline_ && line_ends_) {
      // A line's end with no value due: the trace of the mode, then the
      // newline as the matching gives it to its rule (take_newline), which
      // ends the line with a token.
      const std::string_view held = buffer_->held();
      if (!held.empty() && held[0] == '\n') {
        if (!icm_counted_only(ctx_, Severity::Debug)) mode_trace();
        take_newline();
        return token_;
      }
    }
  }
  return matched_token();
}

int scanner_state::matched_token() {
  if (!steady_ && skip_requested_) {
    skip_requested_ = false;
    icm_report(ctx_, Severity::Debug, &loc_, "lex input stream: flushing keyword");
    push(scan_mode::FlushKeyword);
  }
  if (mode_ != scan_mode::Initial) {
    apply_hint();
    hint_ = 0;
  }
  if (!steady_) {
    ensure_buffer();
    if (at_input_start_) skip_byte_order_mark();
    steady_ = true;
  }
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
    hint_trace();
    return;
  }
  if (!icm_counted_only(ctx_, Severity::Debug)) mode_trace();
}

// No value due: the trace names the mode a pop would return to.
void scanner_state::mode_trace() {
  scan_mode below = stack_.empty() ? mode_ : stack_.back();
  if (below == scan_mode::Fundamental)
    icm_report(ctx_, Severity::Debug, &loc_, "lex state: Fundamental");
  else
    icm_report(ctx_, Severity::Debug, &loc_, "lex state: Default (%d)", static_cast<int>(below));
}

void scanner_state::hint_trace() {
  const hint_action& h = hint_actions[hint_ - 1];
  if (!icm_counted_only(ctx_, Severity::Debug)) icm_report(ctx_, Severity::Debug, &loc_, "%s", h.trace);
}

// The keyword rules listed from `i` on, which are consecutive (keywords are
// numbered together), taken as one: the keywords that the word key leaves
// possible are compared with the input, in rule order, until one matches
// (no two match the same text); its span becomes the next candidate and
// `matched`.  Returns the index of the last keyword rule listed.
inline uint32_t scanner_state::take_keyed_keyword(uint32_t i, std::size_t& count, int64_t& length,
                                           match_span& matched) {
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_->held().data());
  for (uint64_t words = keyword_key.candidates(p); words != 0; words &= words - 1) {
    const int keyword = std::countr_zero(words);
    const match_span s = keyword_span(*buffer_, keyword);
    if (!s.matched()) continue;
    matched = s;
    candidates_[count++] = {static_cast<uint8_t>(first_keyword_rule - 1 + keyword), s};
    length = std::max(length, s.longest + s.context);
    break;
  }
  return i + dispatch_.rules[i].run_after;
}

// The subparameter rules listed from `i` on, consecutive like the keywords',
// taken as one: those that the word key and, with context guards, the
// keyword before leave possible are compared with the input in rule order,
// and each that matches becomes a candidate.  Returns the index of the last
// subparameter rule listed.
inline uint32_t scanner_state::take_keyed_subparameters(uint32_t i, std::size_t& count,
                                                 int64_t& length) {
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_->held().data());
  uint64_t words = subparameter_key.candidates(p);
  if (options_.context_guards) words &= subparameters_enabled_ ? context_words_ : 0;
  // Entries of one name (its forms with and without "=", its contexts)
  // share the comparison and the count of blanks after it.
  int compared = -1;
  bool spelled = false;
  int64_t blanks = -1;
  for (; words != 0; words &= words - 1) {
    const int entry = std::countr_zero(words);
    const int name = subparameter_first_of_name[static_cast<std::size_t>(entry)];
    if (name != compared) {
      compared = name;
      spelled = spells_folded(*buffer_, folded_subparameters[static_cast<std::size_t>(entry)],
                              lower_case);
      blanks = -1;
    }
    if (!spelled) continue;
    const auto length_of_name =
        static_cast<int64_t>(folded_subparameters[static_cast<std::size_t>(entry)].length);
    const equals_form form = subparameters[entry].form;
    if (form != equals_form::none && blanks < 0)
      blanks = run_from(*buffer_, length_of_name, cc_blank | cc_tab);
    const match_span s = subparameter_span_after(*buffer_, form, length_of_name, blanks);
    if (!s.matched()) continue;
    candidates_[count++] = {static_cast<uint8_t>(first_subparameter_rule - 1 + entry), s};
    length = std::max(length, s.longest + s.context);
  }
  return i + dispatch_.rules[i].run_after;
}

// Finds the candidates at the position and runs them, longest first, the
// lowest rule number first among equals, until one does not decline.  The
// shortcuts that take a run of characters and return no token go on to the
// next position here.
bool scanner_state::match_and_act() {
  int first;
  for (;;) {
    first = buffer_->peek(0);
    if (first == scan_buffer::end_of_data) {
      // The end of the input: what was being assembled is dropped, and a
      // later call reads the stream again.
      buffer_->restart();
      accumulator_.clear();
      token_ = token_end_of_input;
      return true;
    }
    if (first == ' ' && options_.blank_runs &&
        dispatch_.skips_blanks[static_cast<std::size_t>(mode_)]) {
      skip_blank_run();
      continue;
    }
    // The shortcuts of the mode; those that return a token end the call.
    bool taken = false;
    switch (mode_) {
      case scan_mode::LeadingBlanks:
        if (word_values_ && take_word_value()) return true;
        taken = leading_blanks_alone_ && first != '\n';
        if (taken) take_leading_blanks(first);
        break;
      case scan_mode::Word:
        if (word_values_ && is_word_run_character(first)) {
          const std::size_t length = whole_word_length(0);
          if (length != 0) {
            take_whole_word(0, length);
            pop();
            return true;
          }
        }
        taken = options_.word_runs && is_word_run_character(first);
        if (taken) take_word_run();
        break;
      case scan_mode::String:
      case scan_mode::Block:
        taken = options_.text_runs && take_text_run();
        break;
      case scan_mode::NodeName:
        if (options_.node_names && take_node_name()) return true;
        break;
      case scan_mode::Fundamental:
      case scan_mode::FileName:
        if (first == '\n' && line_ends_) {
          if (take_newline()) return true;
          taken = true;
        }
        break;
      case scan_mode::Number:
        if (options_.plain_numbers && (has_class(first, cc_digit | cc_sign) || first == '.') &&
            take_plain_number())
          return true;
        break;
      default:
        break;
    }
    if (!taken) break;
  }
  const std::size_t slot = static_cast<std::size_t>(mode_) * 256 + static_cast<std::size_t>(first);
  if (dispatch_.one_character[slot]) {
    // Every rule listed matches just this character: they take their turns
    // in rule order until one does not decline.
    const dispatch_view::range listed = dispatch_.by_first[slot];
    // The rule that starts a word is listed in Fundamental mode alone.
    if (mode_ == scan_mode::Fundamental && listed.begin < listed.end &&
        scan_rules[dispatch_.rules[listed.begin].rule].action == rule_action::start_word &&
        take_started_word())
      return true;
    for (uint32_t i = listed.begin; i < listed.end; ++i) {
      outcome o = take_and_act(scan_rules[dispatch_.rules[i].rule], 1, true);
      if (o != outcome::decline) return o == outcome::token;
    }
    fatal_scanner_error("scanner jammed");
  }
  // The spans of every rule listed that matches, and the longest reach among
  // them; the members of a pattern group take theirs from the group's one
  // scan.
  const std::array<rule_kind, rule_count>& kinds = shared_rule_kinds();
  std::size_t count = 0;
  int64_t length = 0;
  int scanned_group = -1;
  bool keyword_matched = false;
  match_span matched_keyword;
  const dispatch_view::range tried = dispatch_.candidates(slot, *buffer_);
  const bool word_keys_held = options_.word_keys && buffer_->held().size() >= word_key_hold;
  // Whether the first candidate was run and declined before the others were
  // found (see run_sole_candidate), and whether one may be run so after the
  // rule listed before `from`.
  bool first_declined = false;
  auto sole_due = [&](uint32_t from) {
    return sole_candidates_ && !first_declined && (count == 0 || (count == 1 && length > 1)) &&
           rest_is_plain(dispatch_, kinds, from, tried.end, keyword_matched);
  };
  for (uint32_t i = tried.begin; i < tried.end; ++i) {
    const dispatch_view::listed_rule& listed = dispatch_.rules[i];
    const rule_kind kind = kinds[listed.rule];
    match_span s;
    if (kind == rule_kind::one_character) {
      s = {1, 1, 0};  // a one-character rule is listed only for the bytes it matches
    } else {
      const int arg = scan_rules[listed.rule].arg;
      if (kind == rule_kind::subparameter) {
        if (word_keys_held) {
          i = take_keyed_subparameters(i, count, length);
          if (sole_due(i + 1))
            if (const outcome o = run_sole_candidate(count, length, i + 1, tried.end, first_declined);
                o != outcome::decline)
              return o == outcome::token;
          continue;
        }
        if (options_.context_guards && !subparameter_applies(arg)) continue;
        s = subparameter_span(*buffer_, arg);
      } else if (kind == rule_kind::keyword) {
        // A keyword's text ends at its first "]", so two keywords that both
        // matched would match the same text, which no two do; the others
        // differ from the input before that "]", within what was read.
        if (keyword_matched) continue;
        if (word_keys_held && listed.rule >= first_keyword_rule - 1) {
          i = take_keyed_keyword(i, count, length, matched_keyword);
          keyword_matched = matched_keyword.matched();
          if (sole_due(i + 1))
            if (const outcome o = run_sole_candidate(count, length, i + 1, tried.end, first_declined);
                o != outcome::decline)
              return o == outcome::token;
          continue;
        }
        s = keyword_span(*buffer_, arg);
      } else if (kind == rule_kind::unknown_keyword && keyword_matched) {
        // For the same reason the unknown-keyword rule, "[", keyword
        // characters and "]", matches just the keyword's text, and reads no
        // further.
        s = matched_keyword;
      } else if (listed.group >= 0) {
        if (scanned_group != listed.group) {
          pattern_groups[listed.group].match(*buffer_, group_spans_.data());
          scanned_group = listed.group;
        }
        s = group_spans_[listed.member];
      } else {
        s = match_pattern(scan_rules[listed.rule].pattern, *buffer_, arg);
      }
    }
    if (!s.matched()) continue;
    if (kind == rule_kind::keyword) {
      keyword_matched = true;
      matched_keyword = s;
    }
    candidates_[count++] = {listed.rule, s};
    length = std::max(length, s.longest + s.context);
  }
  const candidate* const begin = candidates_.data();
  const candidate* const end = begin + count;
  auto reach = [](const candidate& c) { return c.span.longest + c.span.context; };
  auto covers = [](const candidate& c, int64_t length) {
    return c.span.shortest + c.span.context <= length && length <= c.span.longest + c.span.context;
  };
  const candidate* next = first_declined ? begin + 1 : begin;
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

// The candidates found so far, `count` of them, run as the candidate loop
// would run them, without finding the others, when at most one was found
// and only plain rules are listed after them (rest_is_plain, from `from` to
// `end`).  A sole candidate longer than one character is the
// longest and the first in rule order at its length, so it runs first; when
// it declines, the caller finds the others and `first_declined` makes the
// loop go on after it, where it would have been.  With none found every
// candidate is one character long, so the rules listed run in rule order
// until one does not decline, as in a slot of one-character rules; all
// declining jams the scanner there too.
outcome scanner_state::run_sole_candidate(std::size_t count, int64_t length, uint32_t from,
                                          uint32_t end, bool& first_declined) {
  if (count == 1) {
    const candidate& c = candidates_[0];
    const outcome o = run_rule(scan_rules[c.rule], length - c.span.context);
    first_declined = o == outcome::decline;
    return o;
  }
  if (from < end && scan_rules[dispatch_.rules[from].rule].action == rule_action::start_word &&
      take_started_word())
    return outcome::token;
  for (uint32_t i = from; i < end; ++i) {
    const outcome o = take_and_act(scan_rules[dispatch_.rules[i].rule], 1, true);
    if (o != outcome::decline) return o;
  }
  fatal_scanner_error("scanner jammed");
}

// A word that the rule starting a word would start, taken at once when it is
// held whole (word_values): the rule places its first character, reads it
// back, makes that place the word's and pushes WORD (with room on the stack,
// so the push grows nothing), where the word's characters and their end go
// to take_whole_word, which pops it.  The placement and read-back leave only
// the word's place behind.
bool scanner_state::take_started_word() {
  if (!word_values_ || stack_.size() >= stack_.capacity()) return false;
  const std::size_t length = whole_word_length(0);
  if (length == 0) return false;
  saved_ = loc_ = here();
  take_whole_word(0, length);
  return true;
}

// The action of a one-character rule: the common ones inline
// (common_actions.hpp), the other frequent ones by a direct call, the rest
// through act.
[[gnu::always_inline]] inline outcome scanner_state::act_on_character(rule_action action, int arg) {
  switch (action) {
    case rule_action::skip:
      return skip(arg);
    case rule_action::comment_or_decline:
      return comment_or_decline(arg);
    case rule_action::newline:
      return newline(arg);
    case rule_action::start_word:
      return start_word(arg);
    case rule_action::word_character:
      return word_character(arg);
    case rule_action::leading_blank:
      return leading_blank(arg);
    case rule_action::leading_blanks_done:
      return leading_blanks_done(arg);
    case rule_action::append_text:
      return append_text(arg);
    case rule_action::text_tab:
      return text_tab(arg);
    case rule_action::block_newline:
      return block_newline(arg);
    case rule_action::end_word_at_blank:
      return end_word_at_blank(arg);
    case rule_action::end_word_at_newline:
      return end_word_at_newline(arg);
    case rule_action::string_newline:
      return string_newline(arg);
    case rule_action::other_character:
      return other_character(arg);
    case rule_action::open_paren:
      return open_paren(arg);
    case rule_action::close_paren:
      return close_paren(arg);
    default:
      return act(action, arg);
  }
}

// The action of a rule that can match more than one character: the
// frequent ones by a direct call, the rest through act.  Nothing is inlined
// here, so that the call stays lean.
[[gnu::always_inline]] inline outcome scanner_state::act_on_text(rule_action action, int arg) {
  switch (action) {
    case rule_action::subparameter:
      return subparameter(arg);
    case rule_action::node_name:
      return node_name(arg);
    case rule_action::keyword_in_column_one:
      return keyword_in_column_one(arg);
    case rule_action::number:
      return number(arg);
    default:
      return act(action, arg);
  }
}

// The match, `length` characters, taken and placed, and the rule's action
// run on it; a decline gives it back.
[[gnu::always_inline]] inline outcome scanner_state::take_and_act(const scan_rule& rule,
                                                                  int64_t length,
                                                                  bool one_character) {
  auto n = static_cast<std::size_t>(length);
  text_ = buffer_->view(n);
  buffer_->advance(n);
  place_match();
  outcome o =
      one_character ? act_on_character(rule.action, rule.arg) : act_on_text(rule.action, rule.arg);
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

outcome scanner_state::run_rule(const scan_rule& rule, int64_t length) {
  return take_and_act(rule, length, false);
}

// A newline in Fundamental mode or where a file name is due, given to the
// newline rule as the matching loop would give it (newline_rule_first): the
// match taken and placed as take_and_act takes it, then the rule's action;
// true when it returned a token.
inline bool scanner_state::take_newline() {
  text_ = buffer_->view(1);
  buffer_->advance(1);
  place_match();
  return newline(0) == outcome::token;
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

// In LeadingBlanks mode, the blanks held from the position on, or the byte
// that ends them.  Matched one by one, each blank goes to the leading-blank
// rule, a one-character rule that moves the column by one, leaves the
// blank's own location on the current line and makes the column after it
// the value's first and last column, and keeps the mode; so a run leaves
// its last blank's location.  It stops at the end of the characters held,
// so that the buffer refills where the next match would.  Any other byte but
// a newline goes to the rule that ends the blanks, which leaves the byte's
// own location, reads it back (the buffer puts back the byte it just
// passed, and the column goes back by one), pops the mode and puts the
// position at the value's last line and column; the byte is then matched
// again in the value's mode.  Neither reports anything, and the text of a
// match is read only by its own action, so it is not set here.
void scanner_state::take_leading_blanks(int first) {
  if (first == ' ') {
    skip_blank_run();
    saved_.first_column = saved_.last_column = column_;
    return;
  }
  loc_ = here();
  pop();
  column_ = saved_.last_column;
  line_ = saved_.last_line;
}

// The word characters held from the position on, in WORD mode, added to the
// word at once.  A character printable and not one of the comment-character
// candidates is won there by the word-character rule, the mode's first for
// it (the rule before it takes only those candidates); the rule is a
// one-character rule that never declines: it adds the character to the word,
// moves the column by one, leaves the character's own location on the
// current line and makes it the word's last column, and the mode stays.  So
// the run leaves the location of its last character, as matching each one
// would.  The run stops at the end of the characters held, so that the
// buffer refills where the next match would refill it.  The text of a match
// is read only by that match's own action, so it is not set here.
void scanner_state::take_word_run() {
  const std::string_view held = buffer_->held();
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  // The end mark after the characters held is not printable: it stops the
  // run.
  std::size_t n = 1;
  while (word_run_characters[p[n]]) ++n;
  accumulator_.append(held.substr(0, n));
  buffer_->advance(n);
  column_ += static_cast<int64_t>(n);
  loc_.first_column = loc_.last_column = column_ - 1;
  loc_.first_line = loc_.last_line = line_;
  saved_.last_column = loc_.first_column;
}

// A word due in WORD mode with LeadingBlanks over it, taken at once when the
// blanks, the word and the blank or newline after it are held: the blanks
// and the character that ends them as take_leading_blanks takes them, then
// the word as take_whole_word takes it.  Matching would do the same steps:
// the blanks are no skipped run there (word_end_rules_alone), the first word
// character ends them (no newline), and in WORD mode it starts a run.
bool scanner_state::take_word_value() {
  if (stack_.empty() || stack_.back() != scan_mode::Word) return false;
  const auto* const p = reinterpret_cast<const unsigned char*>(buffer_->held().data());
  // The end mark after the characters held is no blank and no word
  // character.
  std::size_t blanks = 0;
  while (p[blanks] == ' ') ++blanks;
  const std::size_t length = whole_word_length(blanks);
  if (length == 0) return false;
  pop();
  take_word_after_blanks(blanks, length);
  pop();
  return true;
}

// The blanks and the word as take_word_value takes them once the modes are
// popped, or would be (take_due_word): the blank run leaves its last blank's
// column after it in the value's location (skip_blank_run, take_leading_blanks),
// and the byte that ends it puts the position at the value's last line and
// column; its own location is replaced by the word's before anything reads
// it.
void scanner_state::take_word_after_blanks(std::size_t blanks, std::size_t length) {
  if (blanks > 0) saved_.first_column = saved_.last_column = column_ + static_cast<int64_t>(blanks);
  column_ = saved_.last_column;
  line_ = saved_.last_line;
  take_whole_word(blanks, length);
}

// A word due by its hint taken as next_token would take it when
// take_word_value takes it there: the hint pushes WORD and LeadingBlanks
// (with room on the stack, so no push grows it), saves the position as the
// value's location and makes its trace; the first match then finds the
// blanks, the word and its end held, and take_word_value pops both modes.
// Nothing between reads the mode, so the pushes and pops are left out.
bool scanner_state::take_due_word() {
  if (!word_values_ || stack_.size() + 2 > stack_.capacity()) return false;
  const auto* const p = reinterpret_cast<const unsigned char*>(buffer_->held().data());
  std::size_t blanks = 0;
  while (p[blanks] == ' ') ++blanks;
  const std::size_t length = whole_word_length(blanks);
  if (length == 0) return false;
  saved_ = here();
  hint_trace();
  hint_ = 0;
  take_word_after_blanks(blanks, length);
  return true;
}

// The value a hint makes due, a word, a node name or a number, taken at
// once when next_token would surely take it so (see take_due_word,
// take_due_node_name and take_number_ahead).  The hint is applied only outside Initial mode.
inline bool scanner_state::take_hinted_value() {
  if (hint_ < 1 || hint_ > 7 || mode_ == scan_mode::Initial) return false;
  const scan_mode due = hint_actions[hint_ - 1].mode;
  if (due == scan_mode::Word) return take_due_word();
  if (due == scan_mode::NodeName) return take_due_node_name();
  // Of number_ahead_allowed's conditions, steady_ vouches for the skip, the
  // buffer and the input's start, and numbers_ahead_ for the switches.
  return due == scan_mode::Number && numbers_ahead_ && stack_.size() < stack_.capacity() &&
         take_held_number(true);
}

// The length of the run of word characters from `from` on when it is held
// with a blank or a newline after it; else 0.
std::size_t scanner_state::whole_word_length(std::size_t from) const {
  const std::string_view held = buffer_->held();
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  std::size_t n = from;
  while (word_run_characters[p[n]]) ++n;
  if (n == from || n >= held.size() || (p[n] != ' ' && p[n] != '\n')) return 0;
  return n - from;
}

// The `length` word characters `from` the position on in WORD mode, with
// the blank or newline held after them, taken as the word run and the rule
// that ends the word take them (the caller pops WORD): the run adds them to
// the word and makes the last one its last column (take_word_run); the end,
// a one-character match that the first rule listed for it takes without
// declining (word_end_rules_alone), is placed and read back, and the word's
// location becomes the token's.  A blank leaves the column after the word;
// a newline is placed as place_line_end places it, with its checks, then
// leaves the position at the word's last line and column.  The characters
// are all held, so no step reads the stream.  A short word not begun
// earlier is interned from the buffer, which names it as its copy would.
void scanner_state::take_whole_word(std::size_t from, std::size_t length) {
  const std::string_view held = buffer_->held();
  const std::string_view word = held.substr(from, length);
  const int64_t end = column_ + static_cast<int64_t>(length);
  saved_.last_column = end - 1;
  text_ = held.substr(from + length, 1);
  buffer_->advance(from + length);
  if (text_[0] == '\n') {
    loc_ = {line_, end, line_, end};
    report_line_error();
    line_end_checks();
    line_ = saved_.last_line;
    column_ = saved_.last_column;
  } else {
    column_ = end;
  }
  loc_ = saved_;
  constexpr std::size_t interned_from_buffer = 256;
  if (accumulator_.empty() && length < interned_from_buffer) {
    named_token(WORD, ctx_.intern(word));
    return;
  }
  accumulator_.append(word);
  named_token(WORD, accumulator_.intern_in(ctx_.names()));
}

// The text of a string or block from the position on, added to the value at
// once up to the first character some other rule takes.  In String and
// Block mode the text-run rule is the first to list a text-run character
// and matches the whole run, longer than any one-character rule, and its
// action adds the run to the value and never declines; a punctuation
// character other than the comment character goes to the comment rule,
// which declines it without a trace, and then to the rule that adds it to
// the value.  Each such match moves the column by its length, holds no
// newline, leaves its own location on the current line and keeps the mode;
// so the pieces taken leave the location of the last one.  A run that
// reaches the end of the characters held is left to the rules, which read
// on, so that the buffer refills where they refill it; a piece longer than
// a block is followed by the room going back, as after its match.  The
// text of a match is read only by that match's own action, so it is not
// set here.
bool scanner_state::take_text_run() {
  const std::string_view held = buffer_->held();
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  const auto* const held_end = p + held.size();
  const auto comment = static_cast<unsigned char>(comment_char_);
  const unsigned char* end = p;   // the end of the pieces taken
  const unsigned char* last = p;  // the start of the last of them
  std::size_t longest = 0;
  // The end mark after the characters held is neither text nor
  // punctuation: it stops both loops.
  for (;;) {
    const unsigned char* piece = end;
    const uint32_t cls = char_classes[*piece];
    if (cls & cc_text_run) {
      do ++piece;
      while (char_classes[*piece] & cc_text_run);
      if (piece == held_end) break;
    } else if ((cls & cc_punctuation) && *piece != comment) {
      ++piece;
    } else {
      break;
    }
    last = end;
    longest = std::max(longest, static_cast<std::size_t>(piece - end));
    end = piece;
  }
  if (end == p) return false;
  const auto taken = static_cast<std::size_t>(end - p);
  accumulator_.append(held.substr(0, taken));
  buffer_->advance(taken);
  loc_.first_column = column_ + (last - p);
  column_ += static_cast<int64_t>(taken);
  loc_.last_column = column_ - 1;
  loc_.first_line = loc_.last_line = line_;
  if (longest > scan_buffer::block_size) buffer_->shrink_to_held();
  return true;
}

// A node name in NodeName mode given to the node-name rule at once, when the
// name and the character that ends it are held.  Matching would try the
// mode's rules for a name character: the printable-character rule and the
// every-mode rules match one character; the node-name rule matches the name
// with the ending character as trailing context, one more than the
// joined-name rule can take before a blank, TAB, line end or ")"; so the
// node-name rule wins with the name, and its action never declines.  Every
// pattern read the characters up to the ending one, held, so nothing is
// refilled either way.
bool scanner_state::take_node_name() {
  const std::size_t n = held_node_name_length(0);
  if (n == 0) return false;
  // The rule's action pops NodeName mode and never declines.
  pop();
  take_held_node_name(n);
  return true;
}

// The length of the node name held from `from` on with the character that
// ends it held after it; else 0.
std::size_t scanner_state::held_node_name_length(std::size_t from) const {
  const std::string_view held = buffer_->held();
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  // The end mark after the characters held is no name character.
  std::size_t n = from;
  while (char_classes[p[n]] & cc_name) ++n;
  if (n == from || n == held.size() || !(char_classes[p[n]] & cc_name_end)) return 0;
  return n - from;
}

// The node-name rule's match, the `length` characters held from the
// position on, taken as take_and_act takes it (it holds no newline), and the
// rule's token made but for the pop.
void scanner_state::take_held_node_name(std::size_t length) {
  text_ = buffer_->view(length);
  buffer_->advance(length);
  place_match();
  value_token(NODE_NAME, text_);
  if (length > scan_buffer::block_size) buffer_->shrink_to_held();
}

// A node name due by its hint taken as next_token would take it when
// take_node_name takes it there: the hint pushes NodeName mode (with room on
// the stack) and makes its trace; the blanks before the name are skipped as
// a run (only where the mode skips them so), whose placement the name's
// replaces; the name's rule pops the mode.  Nothing between reads the mode.
bool scanner_state::take_due_node_name() {
  if (!options_.node_names || stack_.size() >= stack_.capacity()) return false;
  const auto* const p = reinterpret_cast<const unsigned char*>(buffer_->held().data());
  std::size_t blanks = 0;
  while (p[blanks] == ' ') ++blanks;
  if (blanks > 0 && !(options_.blank_runs &&
                      dispatch_.skips_blanks[static_cast<std::size_t>(scan_mode::NodeName)]))
    return false;
  const std::size_t length = held_node_name_length(blanks);
  if (length == 0) return false;
  hint_trace();
  hint_ = 0;
  buffer_->advance(blanks);
  column_ += static_cast<int64_t>(blanks);
  take_held_node_name(length);
  return true;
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
  number_digits read;
  const int64_t length = plain_number_length(held, read);
  if (length == 0) return false;
  pop();
  take_number_text(held, static_cast<std::size_t>(length), &read);
  return true;
}

// The length of the plain number the held characters start with, or 0 when
// the rules must take what is there, in one pass over the bytes that reads
// the number's digits as well.  The number rules' one scan reads an optional
// sign, the whole digits, "." and the fraction digits; with no digit in
// either there is no mantissa.  A letter after the mantissa makes it a scale
// letter or a half exponent for the rules, except "E" followed by up to two
// signs and digits, a whole exponent that the number runs to the end of;
// after a whole exponent nothing more is looked at.  Every character the
// scan reads must be held: the scan reads the one after each run, so a run
// that meets the end of the bytes held leaves the number to the rules.
namespace {

constexpr uint64_t powers_of_ten_to_eight[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};

// The digits that the eight bytes at `p` start with, `count` of them (0 to
// 8), added to `value` as one digit at a time would (times ten each,
// wrapping past 64 bits).  The bytes are read as one little-endian word, the
// first in the low byte: after the xor with "0" a digit is 0 to 9, and a
// byte is another when its low seven bits plus 0x76 reach the top bit or the
// top bit is set.  The digits moved to the top bytes with zeros below them
// (leading zeros) convert by three multiplications.
uint64_t leading_digits(const unsigned char* p, uint64_t value, std::size_t& count) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native != std::endian::little) {
    word = 0;
    for (int b = 7; b >= 0; --b) word = word << 8 | p[b];
  }
  const uint64_t x = word ^ (ones * '0');
  const uint64_t other = (((x & (ones * 0x7F)) + ones * 0x76) | x) & (ones * 0x80);
  count = static_cast<std::size_t>(std::countr_zero(other)) / 8;  // 8 when none is other
  if (count == 0) return value;
  uint64_t d = x << (8 * (8 - count));
  d = d * 10 + (d >> 8);
  constexpr uint64_t pairs = 0x000000FF000000FF;
  d = ((((d & pairs) * 0x000F424000000064) + (((d >> 16) & pairs) * 0x0000271000000001)) >> 32) &
      0xFFFFFFFF;
  return value * powers_of_ten_to_eight[count] + d;
}

// plain_number_length, inlined where the row numbers are measured.
inline int64_t measure_plain_number(std::string_view held, number_digits& read) {
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  const std::size_t n = held.size();
  // The end mark after the held bytes is no digit, sign, point or letter, so
  // every run stops at it without counting; a run that stopped there met the
  // end held.  A NUL among the held bytes stops a run too, before the end.
  auto digit_run = [p](std::size_t i, uint64_t& value) {
    for (uint64_t d; (d = p[i] - uint64_t{'0'}) < 10; ++i) value = value * 10 + d;
    return i;
  };
  auto is_sign = [](unsigned char c) { return ((c - '+') & 0xFD) == 0; };  // "+" or "-"
  auto is_digit = [](unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; };
  const unsigned char sign = p[0];
  const std::size_t whole = is_sign(sign) ? 1 : 0;
  uint64_t digits = 0;
  std::size_t i = digit_run(whole, digits);
  std::size_t count = i - whole;
  std::size_t fraction = 0;
  if (p[i] == '.') {
    const std::size_t first = i + 1;
    // A fraction's first eight bytes are looked at in one word when held
    // (see leading_digits); the byte loop goes on after eight digits.
    if (n - first >= 8) {
      std::size_t word_count = 0;
      digits = leading_digits(p + first, digits, word_count);
      i = first + word_count;
      if (word_count == 8) i = digit_run(i, digits);
    } else {
      i = digit_run(first, digits);
    }
    fraction = i - first;
    count += fraction;
  }
  if (i >= n || count == 0) return 0;
  const unsigned char after = p[i];
  // The power of ten is read only in the short form, where the fraction has
  // at most 19 digits.
  bool short_form = sign != '+' && count <= 19;
  int32_t scale = -static_cast<int32_t>(fraction);
  std::size_t end = i;
  if ((after | 0x20) != 'e') {
    if (char_classes[after] & cc_letter) return 0;
  } else if (n - i > 4 && is_sign(p[i + 1]) && is_digit(p[i + 2]) && is_digit(p[i + 3]) &&
             !is_digit(p[i + 4])) {
    // The usual exponent, a sign and two digits with a byte held after
    // them, read as the steps below read it.
    const auto exponent = static_cast<int32_t>((p[i + 2] - '0') * 10 + (p[i + 3] - '0'));
    if (short_form) scale += p[i + 1] == '-' ? -exponent : exponent;
    end = i + 4;
  } else {
    // At most two signs, the last one giving the exponent's sign.
    std::size_t e = i + 1;
    std::size_t signs = 0;
    bool minus = false;
    if (is_sign(p[e])) {
      minus = p[e] == '-';
      signs = 1;
      ++e;
      if (is_sign(p[e])) {
        minus = p[e] == '-';
        signs = 2;
        ++e;
      }
    }
    const std::size_t first = e;
    uint64_t exponent = 0;  // read only when it has at most four digits
    // Two digits, the usual exponent, without the loop.
    if (is_digit(p[e]) && is_digit(p[e + 1]) && !is_digit(p[e + 2])) {
      exponent = (p[e] - uint64_t{'0'}) * 10 + (p[e + 1] - uint64_t{'0'});
      e += 2;
    } else {
      e = digit_run(e, exponent);
    }
    if (e >= n || e == first) return 0;
    short_form = short_form && signs <= 1 && e - first <= 4;
    if (short_form) scale += minus ? -static_cast<int32_t>(exponent) : static_cast<int32_t>(exponent);
    end = e;
  }
  read.digits = digits;
  read.negative = sign == '-';
  read.scale = scale;
  read.short_form = short_form;
  return static_cast<int64_t>(end);
}

}  // namespace

int64_t scanner_state::plain_number_length(std::string_view held, number_digits& read) {
  return measure_plain_number(held, read);
}

// The number the held characters start with, `length` long.  A short one
// is copied by one move of a fixed size when that many characters are held
// (the bytes past the number are copied too and cut off by the NUL).
void scanner_state::take_number_text(std::string_view held, std::size_t length,
                                     const number_digits* digits) {
  const bool short_text = length < short_number_room && held.size() >= short_number_room;
  if (short_text) {
    std::memcpy(short_number_text_.data(), held.data(), short_number_room);
    short_number_text_[length] = '\0';
    short_digits_kept_ = digits != nullptr;
    if (digits) short_number_digits_ = *digits;
  }
  buffer_->advance(length);
  loc_.first_column = column_;
  column_ += static_cast<int64_t>(length);
  loc_.last_column = column_ - 1;
  loc_.first_line = loc_.last_line = line_;
  if (short_text)
    named_token(NUMBER, short_number_text_.data());
  else
    number_token(held.substr(0, length));
}

// The next token taken here when next_token would surely make it a plain
// number: the number hint is due and nothing else is (no skip to a keyword,
// the input started), and the held characters are blanks that Number mode
// skips as a run followed by a number take_plain_number takes.  Then the
// steps of next_token run in its order (the hint with its trace, the blank
// run, the number with its trace), so tokens, locations and reports are the
// same; anything else is left where it is for next_token.  The hint's push
// of Number mode and the number's pop leave the stack as it was, so both are
// left out while the stack has room for the push (a push that must grow it
// is left to next_token, with its report when memory runs out).
bool scanner_state::take_number_ahead() {
  return number_ahead_allowed() && take_held_number();
}

// Taking a number changes none of the conditions of number_ahead_allowed
// but the hint, which is set again to a number hint, and the receiver does
// not call the scanner: so they are looked at once.  So is whether the
// traces of a number are only counted, which nothing here or in the
// receiver changes.
std::size_t scanner_state::take_numbers_ahead(int hint, number_receiver& receiver,
                                             bool& line_end) {
  line_end = false;
  if (!number_ahead_allowed() || hint < 1 || hint > 7 ||
      hint_actions[hint - 1].mode != scan_mode::Number)
    return 0;
  const bool in_runs =
      options_.number_runs && ctx_.sink && ctx_.sink->only_counts(Severity::Debug);
  std::size_t taken = 0;
  int64_t measured = 0;
  for (;;) {
    taken += in_runs ? take_number_runs(hint, receiver, measured)
                     : take_numbers_alone(hint, receiver, measured);
    if (!line_end_before_number(measured)) break;
    take_line_end();
    hint_ = hint;
  }
  if (line_end_held()) {
    take_line_end();
    hint_ = hint;
    line_end = true;
  }
  return taken;
}

// Each number as take_held_number takes it, handed on alone after its
// traces; its text as token_value gives it.
std::size_t scanner_state::take_numbers_alone(int hint, number_receiver& receiver,
                                              int64_t measured) {
  std::size_t taken = 0;
  if (measured != 0) take_measured_number(held_blanks(buffer_->held()), measured);
  while (measured != 0 || take_held_number()) {
    measured = 0;
    held_number& alone = run_[0];
    alone.digits = held_digits_;
    alone.offset = 0;
    alone.length = static_cast<std::size_t>(loc_.last_column - loc_.first_column + 1);
    receiver.take({value_.text(), loc_.first_line, loc_.first_column, run_.data(), 1});
    hint_ = hint;
    ++taken;
  }
  return taken;
}

// The numbers held before the line end measured first, as take_held_number
// measures each after the one before, and then taken together: each
// number's two traces (the hint's and the token's) counted, the position and
// the column moved past the last, which is taken as take_measured_number
// takes it, so that its token, text and location are as after taking them
// one by one.  The numbers have no newline, so they lie on one line; a run
// that fills its room is followed by another.
std::size_t scanner_state::take_number_runs(int hint, number_receiver& receiver,
                                            int64_t measured) {
  std::size_t taken = 0;
  for (;;) {
    const std::string_view held = buffer_->held();
    const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
    std::size_t count = 0;
    std::size_t at = 0;  // past the last number measured
    if (measured != 0) {
      const std::size_t blanks = held_blanks(held);
      run_[0] = {held_digits_, blanks, static_cast<std::size_t>(measured)};
      at = blanks + static_cast<std::size_t>(measured);
      count = 1;
      measured = 0;
    }
    // The end mark after the held bytes is no blank: it stops the blanks.
    for (; count < run_room; ++count) {
      std::size_t first = at;
      while (p[first] == ' ') ++first;
      if (first == held.size()) break;
      const unsigned char c = p[first];
      if (!(char_classes[c] & (cc_digit | cc_sign)) && c != '.') break;
      held_number& number = run_[count];
      const int64_t length = measure_plain_number(held.substr(first), number.digits);
      if (length == 0) break;
      number.offset = first;
      number.length = static_cast<std::size_t>(length);
      at = first + number.length;
    }
    if (count == 0) return taken;
    const int64_t first_column = column_;
    const held_number& last = run_[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) {
      ctx_.sink->count_only(Severity::Debug);
      ctx_.sink->count_only(Severity::Debug);
    }
    buffer_->advance(last.offset);
    column_ += static_cast<int64_t>(last.offset);
    take_measured_number(0, static_cast<int64_t>(last.length));
    receiver.take({held.data(), line_, first_column, run_.data(), count});
    hint_ = hint;
    taken += count;
    if (count < run_room) return taken;
  }
}

// take_number_ahead once its conditions hold.
bool scanner_state::take_held_number(bool keep_digits) {
  const std::string_view held = buffer_->held();
  const std::size_t blanks = held_blanks(held);
  if (blanks == held.size()) return false;
  const char first = held[blanks];
  if (!has_class(first, cc_digit | cc_sign) && first != '.') return false;
  const int64_t length = measure_plain_number(held.substr(blanks), held_digits_);
  if (length == 0) return false;
  take_measured_number(blanks, length, keep_digits ? &held_digits_ : nullptr);
  return true;
}

// The number take_held_number measured, `blanks` after the position and
// `length` long, with its digits in held_digits_.
void scanner_state::take_measured_number(std::size_t blanks, int64_t length,
                                         const number_digits* digits) {
  const std::string_view held = buffer_->held();
  accumulator_.clear();
  hint_trace();
  hint_ = 0;
  // The blank run (skip_blank_run): its placement is replaced by the
  // number's before anything reads it, so only the column moves.
  buffer_->advance(blanks);
  column_ += static_cast<int64_t>(blanks);
  take_number_text(held.substr(blanks), static_cast<std::size_t>(length), digits);
}

// The number hint due and nothing else (see take_number_ahead), and the
// shortcuts the number is taken by switched on.
bool scanner_state::number_ahead_allowed() const {
  if (hint_ < 1 || hint_ > 7 || hint_actions[hint_ - 1].mode != scan_mode::Number) return false;
  if (mode_ == scan_mode::Initial || skip_requested_ || at_input_start_ || !buffer_ ||
      !buffer_->attached())
    return false;
  return numbers_ahead_ && stack_.size() < stack_.capacity();
}

std::size_t scanner_state::held_blanks(std::string_view held) {
  std::size_t blanks = 0;
  while (blanks < held.size() && held[blanks] == ' ') ++blanks;
  return blanks;
}

// The END_OF_LINE before a number on the next line, read as next_token
// would read it when it surely returns one (see take_line_end), and the
// number after it.  With the number hint due in Fundamental mode and no
// END_OF_LINE just returned, the hint pushes Number mode, which skips the
// blanks; its newline rule reads the newline back and pops to Fundamental;
// there the newline rule ends the line with an END_OF_LINE.  Nothing of that
// refills the buffer, moves the bytes held or changes the stack's room, so
// the blanks and the number after the newline stay held as they were
// measured, and with the number hint due again the number is taken as
// take_held_number would take it.
bool scanner_state::line_end_before_number(int64_t& length) {
  if (!options_.row_line_ends || mode_ != scan_mode::Fundamental || after_newline_) return false;
  const std::string_view held = buffer_->held();
  std::size_t at = held_blanks(held);
  if (at == held.size() || held[at] != '\n') return false;
  ++at;
  at += held_blanks(held.substr(at));
  if (at == held.size()) return false;
  const char first = held[at];
  if (!has_class(first, cc_digit | cc_sign) && first != '.') return false;
  length = measure_plain_number(held.substr(at), held_digits_);
  return length != 0;
}

// A line end where the numbers stop, read as line_end_before_number reads
// one: only the blanks and the newline need be held for that.
bool scanner_state::line_end_held() const {
  if (!options_.row_line_ends || !options_.row_final_line_ends ||
      mode_ != scan_mode::Fundamental || after_newline_)
    return false;
  const std::string_view held = buffer_->held();
  const std::size_t at = held_blanks(held);
  return at < held.size() && held[at] == '\n';
}

void scanner_state::take_line_end() {
  if (!newline_rules_alone_) {
    if (next_token() != END_OF_LINE) fatal_scanner_error("internal error: no line end ahead");
    return;
  }
  // next_token's steps with the matching left out: the hint, the blank run,
  // Number mode's newline rule (placed, then read back with a pop: the
  // buffer puts back the newline it just passed, which the next rule's
  // match passes again, so only the line and column go back) and
  // Fundamental's newline rule on the same newline (placed, then the line
  // ends).  The number hint pushes Number mode (with room on the stack, as
  // number_ahead_allowed found) and its newline rule pops it before anything
  // reads the mode, so of both only the hint's trace is left.  The second
  // placement starts in column 1 of the line after, one column long: the
  // line it ends has no column before it, and the first placement reported
  // whatever was pending, so it leaves that location and its trace alone.
  accumulator_.clear();
  hint_trace();
  hint_ = 0;
  if (buffer_->peek(0) == ' ') skip_blank_run();
  text_ = buffer_->view(1);
  buffer_->advance(1);
  place_match();
  loc_ = {line_, 1, line_, 1};
  newline_trace();
  column_ = 1;
  end_line();
}

// Whether a newline in Number mode and in Fundamental mode goes to the
// newline rule, which take_line_end then runs without matching: the
// rules listed for it match that one character, the newline rule first, and
// it never declines, so the rules after it never run.
bool scanner_state::newline_rule_alone(const dispatch_view& dispatch) {
  return newline_rule_first(dispatch, scan_mode::Number) &&
         newline_rule_first(dispatch, scan_mode::Fundamental);
}

bool scanner_state::newline_rule_first(const dispatch_view& dispatch, scan_mode mode) {
  const std::size_t slot = static_cast<std::size_t>(mode) * 256 + '\n';
  const dispatch_view::range listed = dispatch.by_first[slot];
  return dispatch.one_character[slot] && listed.end != listed.begin &&
         scan_rules[dispatch.rules[listed.begin].rule].action == rule_action::newline;
}

bool scanner_state::leading_blank_rules_alone(const dispatch_view& dispatch) {
  for (std::size_t b = 0; b < 256; ++b) {
    if (b == '\n') continue;
    const std::size_t slot = static_cast<std::size_t>(scan_mode::LeadingBlanks) * 256 + b;
    const dispatch_view::range listed = dispatch.by_first[slot];
    const rule_action wanted =
        b == ' ' ? rule_action::leading_blank : rule_action::leading_blanks_done;
    if (!dispatch.one_character[slot] || listed.end == listed.begin ||
        scan_rules[dispatch.rules[listed.begin].rule].action != wanted)
      return false;
  }
  return true;
}

bool scanner_state::word_end_rules_alone(const dispatch_view& dispatch) {
  for (const auto& [byte, wanted] : {std::pair{' ', rule_action::end_word_at_blank},
                                     std::pair{'\n', rule_action::end_word_at_newline}}) {
    const std::size_t slot =
        static_cast<std::size_t>(scan_mode::Word) * 256 + static_cast<unsigned char>(byte);
    const dispatch_view::range listed = dispatch.by_first[slot];
    if (!dispatch.one_character[slot] || listed.end == listed.begin ||
        scan_rules[dispatch.rules[listed.begin].rule].action != wanted)
      return false;
  }
  return !dispatch.skips_blanks[static_cast<std::size_t>(scan_mode::Word)] &&
         !dispatch.skips_blanks[static_cast<std::size_t>(scan_mode::LeadingBlanks)];
}

// The line and column of a match that ends a line (a text holds a newline
// only as its last character), and the checks at the end of a line.
void scanner_state::place_line_end() {
  ++line_;
  loc_.first_column = column_;
  column_ += static_cast<int64_t>(text_.size());
  loc_.last_column = column_ - 1;
  report_line_error();
  // A newline belongs to the line it ends; alone in column 1 it keeps the
  // number of the line after it.
  loc_.first_line = loc_.last_line = loc_.first_column > 1 ? line_ - 1 : line_;
  line_end_checks();
  column_ = 1;
}

// The error due at the end of the line, at loc_.
void scanner_state::report_line_error() {
  if (pending_line_error_) {
    icm_report(ctx_, Severity::Error, &loc_, "%s", pending_line_error_);
    pending_line_error_ = nullptr;
  }
}

// The checks at the end of a line after its error, at the newline's
// location in loc_: the trace and the line's length.
void scanner_state::line_end_checks() {
  newline_trace();
  // A line's length is a count of columns, as long as a column number.
  constexpr long longest_line = 120;
  if (loc_.last_column - 1 > longest_line)
    icm_report(ctx_, Severity::Error, &loc_, "Line contains %li characters.  The maximum is %li.",
               static_cast<long>(loc_.last_column - 1), longest_line);
}

void scanner_state::newline_trace() {
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "newline found at end of token.");
}

void scanner_state::undo_placement() {
  if (!text_.empty() && text_.back() == '\n')
    --line_;
  else
    column_ -= static_cast<int64_t>(text_.size());
}

void scanner_state::grow_stack() {
  try {
    stack_.reserve(stack_.capacity() + 25);
  } catch (const std::bad_alloc&) {
    fatal_scanner_error("out of memory expanding start-condition stack");
  }
}

void scanner_state::skip_to_keyword() {
  icm_report(ctx_, Severity::Debug, &loc_, "Advancing input stream to the next keyword");
  skip_requested_ = true;
  steady_ = false;
}

void scanner_state::reset() {
  after_newline_ = false;
  pending_line_error_ = nullptr;
  last_keyword_ = 0;
  context_words_ = 0;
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
  steady_ = false;
}

// ---- The public face -------------------------------------------------------

Scanner::Scanner(parse_context& ctx, scan_options options)
    : state_(std::make_unique<scanner_state>(ctx, options)),
      value_(&state_->value()),
      location_(&state_->where()) {}
Scanner::~Scanner() = default;

int Scanner::scan_next_token() {
  return state_->next_token();
}
bool Scanner::scan_take_number_ahead() {
  return state_->take_number_ahead();
}
const number_digits* Scanner::digits_of(Name text) const {
  return state_->digits_of(text);
}
std::size_t Scanner::scan_take_numbers_ahead(int hint, number_receiver& receiver,
                                             bool& line_end) {
  return state_->take_numbers_ahead(hint, receiver, line_end);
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
