// The scanner's machinery, private to the scanner: its state, the rules'
// actions, and the matching loop over the rule table.
//
// Matching follows the rule table in scanner_rules.cpp: over the rules active
// in the current mode the longest match wins, the lowest rule number on a
// tie; an action may decline, and the input then goes to the next candidate
// (another rule on the same text, else the longest shorter prefix that some
// rule matches, the declining rule included).  The line and column of every
// match are kept before its action runs, and undone when it declines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/input_stream.hpp"
#include "context/location.hpp"
#include "context/parse_context.hpp"
#include "context/semantic_value.hpp"
#include "scanner/patterns.hpp"
#include "scanner/scan_buffer.hpp"
#include "scanner/scanner.hpp"
#include "scanner/text_accumulator.hpp"
#include "scanner/vocabulary.hpp"
#include "support/fatal.hpp"

namespace tessary {

// The modes (start conditions); the numbers are printed by a trace.
enum class scan_mode : uint8_t {
  Initial,
  Fundamental,
  LeadingBlanks,
  FlushLine,
  FlushKeyword,
  Comment,
  String,
  Block,
  CommentChar,
  Number,
  Word,
  NodeName,
  FileName,
  SGRRatio,
  AfterEnd,
};
inline constexpr int mode_count = 15;

using mode_mask = uint16_t;

// What an action did with its match.
enum class outcome {
  token,    // the call returns the token in `token_`
  more,     // no token: matching goes on in the mode now in force
  decline,  // the next candidate gets the input
};

class scanner_state;
struct dispatch_view;

// The actions of the rules, one code for each of scanner_state's action
// functions of the same name: run_rule calls the one a rule names through a
// switch, which lets the compiler inline the small ones that nearly every
// match runs.
enum class rule_action : uint8_t {
  skip,
  comment_or_decline,
  begin_header_anywhere,
  keyword_in_column_one,
  comment_char_keyword,
  unknown_keyword,
  subparameter,
  start_word,
  word_character,
  end_word_at_blank,
  end_word_at_newline,
  leading_blank,
  leading_blanks_done,
  flush_resync,
  orphaned_text,
  flush_keyword_newline,
  unexpected_text,
  flush_line_newline,
  comment_newline,
  after_end_newline,
  open_paren,
  close_paren,
  node_bracket,
  node_other,
  node_name,
  joined_name,
  comment_char_changed,
  comment_char_refused,
  comment_char_missing,
  sgr_ratio,
  malformed_sgr_ratio,
  file_name,
  malformed_file_name,
  number,
  scaled_number,
  append_text,
  text_tab,
  string_newline,
  block_newline,
  block_bracket,
  tab,
  newline,
  other_character,
  jammed,
};

struct scan_rule {
  int number;
  mode_mask modes;
  rule_pattern pattern;
  int arg;  // handed to the pattern and to the action
  rule_action action;
};

inline constexpr int rule_count = 152;
// The rule that takes a node name (its action is node_name).
inline constexpr int node_name_rule = 122;
extern const scan_rule scan_rules[rule_count];

// A run of consecutive rules whose patterns one scan of the input computes
// together, because they share their start.  `match` gives each member's
// span exactly as the member's own pattern does; the rules' own patterns
// stay the definition (and decide which first bytes list the rules).
struct pattern_group {
  int first_rule;
  int count;
  void (*match)(scan_buffer& in, match_span* spans);
};
inline constexpr int pattern_group_count = 2;
inline constexpr int largest_pattern_group = 4;
extern const pattern_group pattern_groups[pattern_group_count];

class scanner_state {
 public:
  scanner_state(parse_context& ctx, scan_options options);

  int next_token();
  const semantic_value& value() const { return value_; }
  const location& where() const { return loc_; }

  void set_hint(int hint) { hint_ = hint; }
  bool take_number_ahead();
  std::size_t take_numbers_ahead(int hint, number_receiver& receiver, bool& line_end);
  // The digits of a short number taken at once, while its text is `text`:
  // the text of a short number stays in short_number_text_, with its digits
  // when they were kept, until the next short number replaces both.
  const number_digits* digits_of(Name text) const {
    return short_digits_kept_ && text == short_number_text_.data() ? &short_number_digits_
                                                                   : nullptr;
  }
  // The length of the plain number that Number mode's rules would surely
  // take from the held characters unchanged, with its digits in `read`; 0
  // when the rules must look (see scanner.cpp).  The byte after `held` is
  // read as an end mark (a NUL, as after scan_buffer::held()).
  static int64_t plain_number_length(std::string_view held, number_digits& read);
  // Whether a newline in Number mode and in Fundamental mode goes to the
  // newline rule without matching (see take_line_end).
  static bool newline_rule_alone(const dispatch_view& dispatch);
  // Whether a newline in `mode` goes to the newline rule without matching:
  // the rules listed for it match that one character, the newline rule
  // first, which never declines.
  static bool newline_rule_first(const dispatch_view& dispatch, scan_mode mode);
  // Whether in LeadingBlanks mode a blank goes to the leading-blank rule
  // and every other byte but a newline to the rule that ends the blanks,
  // each without matching (see take_leading_blanks).
  static bool leading_blank_rules_alone(const dispatch_view& dispatch);
  // Whether in WORD mode a blank and a newline go to the rules that end the
  // word, each without matching, and a blank in LeadingBlanks and WORD mode
  // is not skipped as a run (see take_whole_word).
  static bool word_end_rules_alone(const dispatch_view& dispatch);
  // Whether `text`, the name of subparameters[entry] in any case, is spelled
  // exactly as the name is; `addressable` bytes may be read from its start.
  static bool spelled_exactly(std::string_view text, int entry, std::size_t addressable);
  void skip_to_keyword();
  void disable_subparameters() { subparameters_enabled_ = false; }
  void mark_version_seen() { comment_char_allowed_ = true; }
  void reset();
  void restart_for_version(Name version);
  void release_input();

  // The actions of the rules, by what they do.
  inline outcome skip(int);
  inline outcome comment_or_decline(int);
  outcome begin_header_anywhere(int keyword);
  outcome keyword_in_column_one(int keyword);
  outcome comment_char_keyword(int keyword);
  outcome unknown_keyword(int);
  outcome subparameter(int entry);
  inline outcome start_word(int);
  inline outcome word_character(int);
  outcome end_word_at_blank(int);
  outcome end_word_at_newline(int);
  inline outcome leading_blank(int);
  inline outcome leading_blanks_done(int);
  outcome flush_resync(int);
  outcome orphaned_text(int);
  outcome flush_keyword_newline(int);
  outcome unexpected_text(int);
  outcome flush_line_newline(int);
  outcome comment_newline(int);
  outcome after_end_newline(int);
  outcome open_paren(int);
  outcome close_paren(int);
  outcome node_bracket(int);
  outcome node_other(int);
  outcome node_name(int);
  outcome joined_name(int);
  outcome comment_char_changed(int);
  outcome comment_char_refused(int);
  outcome comment_char_missing(int);
  outcome sgr_ratio(int);
  outcome malformed_sgr_ratio(int);
  outcome file_name(int);
  outcome malformed_file_name(int);
  outcome number(int);
  outcome scaled_number(int);
  inline outcome append_text(int);
  inline outcome text_tab(int);
  outcome string_newline(int);
  outcome block_bracket(int);
  inline outcome block_newline(int);
  outcome tab(int);
  inline outcome newline(int);
  outcome other_character(int);
  outcome jammed(int);

 private:
  struct candidate {
    uint8_t rule;
    match_span span;
  };

  // next_token's matching, out of line.
  [[gnu::noinline]] int matched_token();
  void ensure_buffer() {
    if (!buffer_ || !buffer_->attached()) attach_buffer();
  }
  void attach_buffer();
  void skip_byte_order_mark();
  // Made for every token: inline in its two callers.
  [[gnu::always_inline]] inline void apply_hint();
  void mode_trace();
  // The trace of the hint due (1 to 7).
  void hint_trace();
  // One match and its actions; true when a token was returned.
  // Inline in next_token's loop: a token takes one call, not one per match.
  [[gnu::always_inline]] inline bool match_and_act();
  // The keyword and subparameter runs of the candidate loop (word_keys).
  [[gnu::always_inline]] inline uint32_t take_keyed_keyword(uint32_t i, std::size_t& count,
                                                            int64_t& length, match_span& matched);
  [[gnu::always_inline]] inline uint32_t take_keyed_subparameters(uint32_t i, std::size_t& count,
                                                                  int64_t& length);
  outcome run_rule(const scan_rule& rule, int64_t length);
  outcome run_sole_candidate(std::size_t count, int64_t length, uint32_t from, uint32_t end,
                             bool& first_declined);
  // run_rule's steps, inline in the matching loop; `one_character` when
  // the rule is a one-character rule.
  [[gnu::always_inline]] inline outcome take_and_act(const scan_rule& rule, int64_t length,
                                                     bool one_character);
  // The action a rule names, for the match in text_, by its code: the two
  // inline switches take the frequent ones, act every one.
  [[gnu::always_inline]] inline outcome act_on_character(rule_action action, int arg);
  [[gnu::always_inline]] inline outcome act_on_text(rule_action action, int arg);
  outcome act(rule_action action, int arg);
  void skip_blank_run();
  void take_leading_blanks(int first);
  void take_word_run();
  inline bool take_newline();
  bool take_word_value();
  std::size_t whole_word_length(std::size_t from) const;
  void take_word_after_blanks(std::size_t blanks, std::size_t length);
  bool take_due_word();
  bool take_started_word();
  [[gnu::always_inline]] inline bool take_hinted_value();
  void take_whole_word(std::size_t from, std::size_t length);
  bool take_text_run();
  bool take_node_name();
  std::size_t held_node_name_length(std::size_t from) const;
  void take_held_node_name(std::size_t length);
  bool take_due_node_name();
  bool take_plain_number();
  // Keeps `digits` for digits_of when given (the row action receives its
  // numbers' digits at once).
  void take_number_text(std::string_view held, std::size_t length, const number_digits* digits);
  bool number_ahead_allowed() const;
  // `keep_digits` keeps the number's digits for digits_of.
  bool take_held_number(bool keep_digits = false);
  void take_measured_number(std::size_t blanks, int64_t length,
                            const number_digits* digits = nullptr);
  // The numbers take_numbers_ahead takes before the next line end, one run
  // at a time or each alone; `measured` the length of the first when it is
  // measured already (its digits in held_digits_), else 0.
  std::size_t take_number_runs(int hint, number_receiver& receiver, int64_t measured);
  std::size_t take_numbers_alone(int hint, number_receiver& receiver, int64_t measured);
  bool line_end_before_number(int64_t& length);
  bool line_end_held() const;
  void take_line_end();
  static std::size_t held_blanks(std::string_view held);
  // The line and column of the match, placed inline; a match that ends a
  // line goes to place_line_end.
  void place_match() {
    if (!text_.empty() && text_.back() == '\n') return place_line_end();
    loc_.first_column = column_;
    column_ += static_cast<int64_t>(text_.size());
    loc_.last_column = column_ - 1;
    loc_.first_line = loc_.last_line = line_;
  }
  void place_line_end();
  void report_line_error();
  void line_end_checks();
  // The trace of a newline placed at the end of a match, at its location.
  void newline_trace();
  void undo_placement();
  // The mode stack's steps, made for nearly every token, inline; only a push
  // that must grow the stack leaves the line.
  void push(scan_mode m) {
    if (stack_.size() == stack_.capacity()) grow_stack();
    stack_.push_back(mode_);
    mode_ = m;
  }
  void grow_stack();
  void pop() {
    if (stack_.empty()) fatal_scanner_error("start-condition stack underflow");
    mode_ = stack_.back();
    stack_.pop_back();
  }
  void read_back(char c) {
    buffer_->read_back(c);
    if (c == '\n') {
      column_ = 1;
      --line_;
    } else {
      --column_;
    }
  }
  outcome value_token(int code, std::string_view text);
  outcome number_token(std::string_view text);
  outcome named_token(int code, Name name);
  outcome keyword_token(int keyword);
  Name keyword_name(int keyword);
  Name subparameter_name(int entry);
  inline outcome end_line();
  outcome end_word(bool at_newline);
  outcome set_comment_char_line();
  bool in_column_one() const { return loc_.first_column == 1; }
  // Whether the subparameter `subparameters[entry]` can be taken now: in its
  // keyword's context, with subparameters read as such.  Out of it its rule
  // declines before doing anything, so the rule is left untried.
  bool subparameter_applies(int entry) const {
    return last_keyword_ == subparameters[entry].context && subparameters_enabled_;
  }
  // The text of the match as a C string, for a report.
  const char* reported_text() {
    reported_text_.assign(text_);
    return reported_text_.c_str();
  }
  location here() const { return {line_, column_, line_, column_}; }

  parse_context& ctx_;
  // Inline, so that reaching the buffer takes no load of its address; made
  // when the scanner first reads.
  std::optional<scan_buffer> buffer_;
  std::unique_ptr<file_input> standard_input_;
  bool reading_standard_input_ = false;
  bool at_input_start_ = false;  // a stream was attached and nothing read from it

  int64_t line_ = 1;
  int64_t column_ = 1;
  location loc_;
  location saved_;
  semantic_value value_;
  int token_ = 0;

  // The text of the match being acted on, in the buffer: an action reads
  // it before it reads anything back, and a read-back only puts back the
  // character already in that place.
  std::string_view text_;
  std::string reported_text_;  // text_ with a NUL after it, for a report
  text_accumulator accumulator_;  // a WORD, TEXT_STRING or TEXT_BLOCK being assembled
  std::string scratch_;
  // The text of the last NUMBER, not interned: it stays unchanged until the
  // next NUMBER is scanned (see number_token).
  std::string number_text_;
  // The same for a short number taken at once (see take_number_text).
  static constexpr std::size_t short_number_room = 24;
  std::array<char, short_number_room> short_number_text_{};
  number_digits short_number_digits_;  // the digits of short_number_text_
  bool short_digits_kept_ = false;     // when they were kept
  number_digits held_digits_;  // of the number take_held_number measured last
  // The numbers of a run being taken (see take_number_runs).
  static constexpr std::size_t run_room = 64;
  std::array<held_number, run_room> run_{};

  scan_mode mode_ = scan_mode::Initial;
  std::vector<scan_mode> stack_;

  int hint_ = 0;
  bool skip_requested_ = false;
  // No skip requested, the buffer attached and the input started: set by
  // next_token once it made sure, cleared by whatever undoes one of them.
  bool steady_ = false;
  bool subparameters_enabled_ = true;
  bool comment_char_allowed_ = false;
  bool after_newline_ = false;
  const char* pending_line_error_ = nullptr;
  int last_keyword_ = 0;
  // The subparameters (one bit each) whose context last_keyword_ is.
  uint64_t context_words_ = 0;
  char comment_char_ = '|';
  int64_t tab_count_ = 0;

  // The interned canonical texts, each found on first use.
  std::array<Name, keyword_entry_count> keyword_names_{};
  std::array<Name, subparameter_entry_count> subparameter_names_{};

  // The rules that can match at a first byte, per mode, in rule order.
  const dispatch_view& dispatch_;
  scan_options options_;
  bool newline_rules_alone_;  // see newline_rule_alone
  bool leading_blanks_alone_;  // see leading_blank_rules_alone
  bool word_values_;  // the word_values switch, while its premise holds
  bool line_ends_;    // the line_ends switch, while its premise holds
  bool hinted_values_;  // the hinted_values switch
  // The switches that number_ahead_allowed asks for, and their premise: a
  // blank in Number mode goes to a plain skip.
  bool numbers_ahead_;
  bool sole_candidates_;  // the sole_candidates switch
  std::array<candidate, rule_count> candidates_{};
  std::array<match_span, largest_pattern_group> group_spans_{};
};

}  // namespace tessary
