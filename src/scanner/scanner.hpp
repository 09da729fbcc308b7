// The lexical scanner: the characters of the input become the tokens the
// parser asks for, one token per call of `scan_next_token`.
//
// A longest-match scanner over 152 ordered rules in fifteen modes kept on a
// stack.  Keywords are recognised only in column 1, subparameters only in
// their keyword's context, and values only in the mode that the grammar
// announced beforehand with `scan_set_hint`.  Every finding goes through
// `icm_report` at the current token's location; a failure the scanner cannot
// recover from leaves as a `fatal_stop` with status 2.  A UTF-8 byte order
// mark opening the input is dropped with a warning.
//
// The scanner belongs to one run and reads the parse context's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "context/location.hpp"
#include "context/parse_context.hpp"
#include "context/semantic_value.hpp"

namespace tessary {

class scanner_state;  // the rules' machinery, private to the scanner

// The digits of a plain number as the scanner read them: the mantissa's
// digits with the point left out (past 19 digits the sum wraps), their
// power of ten (the fraction's length taken off, the exponent added) and the
// sign.  `short_form` holds when the text is no more than a "-", at most 19
// digits and "E" with at most one sign and at most four digits; the digits
// and the power are then those of the whole text (otherwise the power is
// not to be read).
struct number_digits {
  uint64_t digits = 0;
  int32_t scale = 0;
  bool negative = false;
  bool short_form = false;
};

// Shortcuts the scanner may take; the tokens, locations and reports are the
// same with or without them (the tests compare both).
struct scan_options {
  // A run of blanks that the mode skips is consumed in one step rather than
  // one match per blank.
  bool blank_runs = true;
  // A plain number in Number mode (no scale letter, wholly held) is taken
  // without trying the mode's rules one by one.
  bool plain_numbers = true;
  // A run of word characters in WORD mode is added to the word in one step
  // rather than one match per character.
  bool word_runs = true;
  // The text of a string or block up to its next TAB, newline, comment
  // character or other character with a rule of its own is added to the
  // value in one step rather than one match per run and per punctuation
  // character.
  bool text_runs = true;
  // A subparameter outside its keyword's context is not tried at all: its
  // rule would decline there without a trace.
  bool context_guards = true;
  // A node name that a blank, TAB, line end or ")" ends, wholly held, goes
  // to the node-name rule without trying the mode's rules one by one.
  bool node_names = true;
  // The blanks before a string or word, and the first character after them
  // that ends them (anything but a newline), are taken in one step each
  // rather than one match per blank and one for that character.
  bool leading_blanks = true;
  // The END_OF_LINE between two plain numbers of a matrix row may be read
  // by the row's action (scan_take_numbers_ahead) rather than by the
  // parser; a switch for proving the row shortcut against the general path.
  bool row_line_ends = true;
  // While the traces of each number are only counted, the numbers of a row
  // line taken ahead go to the row's action together rather than one by
  // one (see scan_take_numbers_ahead).
  bool number_runs = true;
  // The END_OF_LINE where a matrix row's numbers stop, with no number after
  // it, may be read by the row's action too (with row_line_ends).
  bool row_final_line_ends = true;
  // Not the scanner's: the parser's tables lead past the states that only
  // reduce by a rule of one symbol without an action; a switch for proving
  // them against the plain tables.
  bool pass_through = true;
  // A word whose characters and the blank or line end after it are held is
  // taken with that end in one step (with the blanks before it when a word
  // is due, with its first character when Fundamental mode starts it),
  // rather than one match for each and a look at the rules for the end.
  bool word_values = true;
  // A newline in Fundamental mode or where a file name is due goes to the
  // newline rule at once rather than through the rules listed for it.
  bool line_ends = true;
  // Not the scanner's either: the checks match a word written exactly as
  // one of its list's values by its interned name, and a node map that
  // asks about few nodes by a walk along the path; a switch for proving
  // them against the general matching.
  bool check_shortcuts = true;
  // Where the keyword or subparameter rules listed at a position are tried,
  // only those whose words a few of the position's bytes (and, for a
  // subparameter, the keyword it follows) leave possible are compared with
  // the input, rather than each listed rule in turn.
  bool word_keys = true;
  // A word, a node name or a number that a value hint makes due, wholly
  // held with what ends it, is taken when the next token is asked for, without the hint's
  // modes being pushed and popped around it.
  bool hinted_values = true;
  // Where the keyword or subparameter rules of a position leave at most one
  // candidate and only rules that lose to it (or, with none, rules of one
  // character) are listed after them, it runs without those being tried.
  bool sole_candidates = true;
};

// A plain number taken for a number_receiver: its digits, and where its
// text lies among the run's bytes.
struct held_number {
  number_digits digits;
  std::size_t offset = 0;  // from number_run::text
  std::size_t length = 0;
};

// Numbers Scanner::scan_take_numbers_ahead took, in order, all on one line:
// their texts lie in `text` (not ended by a NUL; valid during the call
// only), whose first byte is in column `first_column` of `line`.
struct number_run {
  const char* text = nullptr;
  int64_t line = 0;
  int64_t first_column = 0;
  const held_number* numbers = nullptr;
  std::size_t count = 0;

  std::string_view text_of(std::size_t i) const {
    return {text + numbers[i].offset, numbers[i].length};
  }
  // The location token_location gave the number when it was taken.
  location where(std::size_t i) const {
    const int64_t first = first_column + static_cast<int64_t>(numbers[i].offset);
    return {line, first, line, first + static_cast<int64_t>(numbers[i].length) - 1};
  }
};

// Receives the numbers Scanner::scan_take_numbers_ahead takes, a run at a
// time, each number after the scanner's own traces of it (when those are
// only counted, a run holds the numbers of a line up to a limit, else one).
// It must not call the scanner.
class number_receiver {
 public:
  virtual void take(const number_run& run) = 0;

 protected:
  ~number_receiver() = default;
};

class Scanner {
 public:
  explicit Scanner(parse_context& ctx, scan_options options = {});
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The next token code (tokens.hpp), or 0 at the end of the input.  Sets
  // token_location always and token_value for tokens that carry a text.
  int scan_next_token();
  const semantic_value& token_value() const { return *value_; }
  const location& token_location() const { return *location_; }

  // The value kind the next call must read: 1 text string, 2 text block,
  // 3 file name, 4 word, 5 node name, 6 number, 7 SGR ratio; 0 none.
  void scan_set_hint(int hint);
  // With the number hint due: when the next token is surely a plain number
  // (only blanks before it, all of it held), reads it exactly as
  // scan_next_token would and answers true; otherwise reads nothing.  The
  // grammar takes the numbers of a matrix row this way.
  bool scan_take_number_ahead();
  // The digits of a NUMBER whose text is `text` as token_value gave it,
  // when the scanner still holds them (a short number taken at once, until
  // the next one); null otherwise.
  const number_digits* digits_of(Name text) const;
  // scan_take_number_ahead again and again, the numbers handed to
  // `receiver` and the number hint `hint` set again after each, until one is
  // not taken; answers how many were.  The same as calling those one by
  // one: the conditions the first number is taken under hold for the next,
  // and a run holds more than one number only while the scanner's traces of
  // each are only counted, so that nothing the receiver reports about one
  // number can come out before something the scanner reports about an
  // earlier one.
  // In Fundamental mode, no END_OF_LINE just returned, a line end with such
  // a number after it (blanks, a newline, blanks) is read too, exactly as
  // scan_next_token would read the END_OF_LINE with this hint due, and the
  // number after it is taken with the hint due again.  A line end (blanks
  // and a newline) with no such number after it, where the numbers stop, is
  // read the same way, and `line_end` then set (the last token read is that
  // END_OF_LINE, with the hint due again); else it is cleared.
  std::size_t scan_take_numbers_ahead(int hint, number_receiver& receiver, bool& line_end);
  // Skip the input to the next keyword in column 1.
  void scan_skip_to_keyword();
  // Read names that look like subparameters as words until the next keyword.
  void scan_disable_subparameters();
  // [Comment Char] is allowed from now on.
  void scan_mark_version_seen();
  // Prepare for a parse.
  void scan_reset();
  // Deliver "[Begin Header]" and "[ICM Ver] <version>" again in front of the
  // unread input, for a parse under another grammar.
  void scan_restart_for_version(Name version);
  // Forget the input after the parse.
  void scan_release_input();

 private:
  std::unique_ptr<scanner_state> state_;
  // The current token's value and location where the machinery keeps them,
  // which stays put for the scanner's life: the parser reads them after
  // every token without a call.
  const semantic_value* value_;
  const location* location_;
};

}  // namespace tessary
