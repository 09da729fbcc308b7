// The actions that nearly every match runs (the line ends, the words, the
// skips, the comment character, the text of strings and blocks), defined
// here inline so that the matching loop's switch on the rule's action takes
// them without a call.  The others are in scanner_rules.cpp.
#pragma once

#include "scanner/scanner_state.hpp"

namespace tessary {

inline outcome scanner_state::skip(int) {
  return outcome::more;
}

inline outcome scanner_state::comment_or_decline(int) {
  if (text_[0] != comment_char_) return outcome::decline;
  push(scan_mode::Comment);
  return outcome::more;
}

// A newline in a value mode gives the line back to the mode below; in
// Fundamental, or right after an END_OF_LINE, it ends or merges the line.
inline outcome scanner_state::newline(int) {
  if (mode_ == scan_mode::Initial) return outcome::more;
  if (mode_ != scan_mode::Fundamental && !after_newline_) {
    read_back('\n');
    pop();
    return outcome::more;
  }
  return end_line();
}

inline outcome scanner_state::end_line() {
  if (after_newline_) {
    icm_report(ctx_, Severity::Debug, &loc_, "lex newline: autosupressed a nil input line.");
    return outcome::more;
  }
  after_newline_ = true;
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: returned a newline.");
  token_ = END_OF_LINE;
  return outcome::token;
}

inline outcome scanner_state::start_word(int) {
  read_back(text_[0]);
  saved_ = loc_;
  push(scan_mode::Word);
  return outcome::more;
}

inline outcome scanner_state::word_character(int) {
  accumulator_.append(text_);
  saved_.last_column = loc_.first_column;
  return outcome::more;
}

inline outcome scanner_state::leading_blank(int) {
  saved_.first_column = saved_.last_column = column_;
  return outcome::more;
}

inline outcome scanner_state::leading_blanks_done(int) {
  read_back(text_[0]);
  pop();
  column_ = saved_.last_column;
  line_ = saved_.last_line;
  return outcome::more;
}

inline outcome scanner_state::append_text(int) {
  accumulator_.append(text_);
  return outcome::more;
}

// The TAB joins the text, and the TAB rule of every mode sees it as well.
inline outcome scanner_state::text_tab(int) {
  accumulator_.push_back('\t');
  return outcome::decline;
}

inline outcome scanner_state::block_newline(int) {
  ++saved_.last_line;
  accumulator_.trim_trailing(' ');
  accumulator_.push_back('\n');
  return outcome::more;
}

}  // namespace tessary
