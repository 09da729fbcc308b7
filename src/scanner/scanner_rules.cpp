// The 152 rules of the scanner in priority order, and their actions.
//
// Each row: the rule number, the modes it is active in, its pattern with the
// pattern's argument, and its action.  Rules 146 to 152 are active in every
// mode and come after every mode's own rules.
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "scanner/scanner_state.hpp"
#include "scanner/vocabulary.hpp"
#include "support/fatal.hpp"

namespace tessary {

namespace {

constexpr mode_mask in(scan_mode m) {
  return static_cast<mode_mask>(1u << static_cast<int>(m));
}

constexpr mode_mask Ini = in(scan_mode::Initial);
constexpr mode_mask Fun = in(scan_mode::Fundamental);
constexpr mode_mask Lead = in(scan_mode::LeadingBlanks);
constexpr mode_mask FLine = in(scan_mode::FlushLine);
constexpr mode_mask FKey = in(scan_mode::FlushKeyword);
constexpr mode_mask Com = in(scan_mode::Comment);
constexpr mode_mask Str = in(scan_mode::String);
constexpr mode_mask Blk = in(scan_mode::Block);
constexpr mode_mask CChr = in(scan_mode::CommentChar);
constexpr mode_mask Num = in(scan_mode::Number);
constexpr mode_mask Wrd = in(scan_mode::Word);
constexpr mode_mask Node = in(scan_mode::NodeName);
constexpr mode_mask File = in(scan_mode::FileName);
constexpr mode_mask Sgr = in(scan_mode::SGRRatio);
constexpr mode_mask End = in(scan_mode::AfterEnd);
constexpr mode_mask Every = (1u << mode_count) - 1;

constexpr int blank = cc_blank;
constexpr int tab_char = cc_tab;
constexpr int cr = cc_cr;
constexpr int nl = cc_newline;
constexpr int punct = cc_punctuation;
constexpr int printable = cc_printable;
constexpr int any = cc_any;

using S = scanner_state;

}  // namespace

const scan_rule scan_rules[rule_count] = {
    {1, Ini, match_keyword, 0, &S::begin_header_anywhere},
    // LeadingBlanks
    {2, Lead, match_char, blank, &S::leading_blank},
    {3, Lead, match_char, cc_not_newline, &S::leading_blanks_done},
    // FlushKeyword
    {4, FKey, match_char, cc_open_bracket, &S::flush_resync},
    {5, FKey, match_char, punct, &S::comment_or_decline},
    {6, FKey, match_char, blank, &S::skip},
    {7, FKey, match_char, printable, &S::orphaned_text},
    {8, FKey, match_char, nl, &S::flush_keyword_newline},
    // FlushLine
    {9, FLine, match_char, punct, &S::comment_or_decline},
    {10, FLine, match_char, blank, &S::skip},
    {11, FLine, match_char, printable, &S::unexpected_text},
    {12, FLine, match_char, nl, &S::flush_line_newline},
    // Comment
    {13, Com, match_char, printable | blank, &S::skip},
    {14, Com, match_char, nl, &S::comment_newline},
    // AfterEnd
    {15, End, match_char, printable | blank, &S::skip},
    {16, End, match_char, nl, &S::after_end_newline},
    // Keywords, in column 1 only
    {17, Fun, match_keyword, 0, &S::keyword_in_column_one},
    {18, Fun, match_keyword, 1, &S::keyword_in_column_one},
    {19, Fun, match_keyword, 2, &S::keyword_in_column_one},
    {20, Fun, match_keyword, 3, &S::keyword_in_column_one},
    {21, Fun, match_keyword, 4, &S::keyword_in_column_one},
    {22, Fun, match_keyword, 5, &S::keyword_in_column_one},
    {23, Fun, match_keyword, 6, &S::keyword_in_column_one},
    {24, Fun, match_keyword, 7, &S::keyword_in_column_one},
    {25, Fun, match_keyword, 8, &S::keyword_in_column_one},
    {26, Fun, match_keyword, 9, &S::keyword_in_column_one},
    {27, Fun, match_keyword, 10, &S::keyword_in_column_one},
    {28, Fun, match_keyword, 11, &S::keyword_in_column_one},
    {29, Fun, match_keyword, 12, &S::keyword_in_column_one},
    {30, Fun, match_keyword, 13, &S::keyword_in_column_one},
    {31, Fun, match_keyword, 14, &S::keyword_in_column_one},
    {32, Fun, match_keyword, 15, &S::keyword_in_column_one},
    {33, Fun, match_keyword, 16, &S::keyword_in_column_one},
    {34, Fun, match_keyword, 17, &S::keyword_in_column_one},
    {35, Fun, match_keyword, 18, &S::keyword_in_column_one},
    {36, Fun, match_keyword, 19, &S::keyword_in_column_one},
    {37, Fun, match_keyword, 20, &S::keyword_in_column_one},
    {38, Fun, match_keyword, 21, &S::keyword_in_column_one},
    {39, Fun, match_keyword, 22, &S::keyword_in_column_one},
    {40, Fun, match_keyword, 23, &S::keyword_in_column_one},
    {41, Fun, match_keyword, 24, &S::keyword_in_column_one},
    {42, Fun, match_keyword, 25, &S::keyword_in_column_one},
    {43, Fun, match_keyword, 26, &S::keyword_in_column_one},
    {44, Fun, match_keyword, 27, &S::keyword_in_column_one},
    {45, Fun, match_keyword, 28, &S::keyword_in_column_one},
    {46, Fun, match_keyword, 29, &S::keyword_in_column_one},
    {47, Fun, match_keyword, 30, &S::keyword_in_column_one},
    {48, Fun, match_keyword, 31, &S::keyword_in_column_one},
    {49, Fun, match_keyword, 32, &S::keyword_in_column_one},
    {50, Fun, match_keyword, 33, &S::keyword_in_column_one},
    {51, Fun, match_keyword, 34, &S::keyword_in_column_one},
    {52, Fun, match_keyword, 35, &S::keyword_in_column_one},
    {53, Fun, match_keyword, 36, &S::keyword_in_column_one},
    {54, Fun, match_keyword, 37, &S::keyword_in_column_one},
    {55, Fun, match_keyword, 38, &S::keyword_in_column_one},
    {56, Fun, match_keyword, comment_char_keyword, &S::comment_char_keyword},
    {57, Fun, match_unknown_keyword, 0, &S::unknown_keyword},
    // Subparameters, each in its keyword's context
    {58, Fun, match_subparameter, 0, &S::subparameter},
    {59, Fun, match_subparameter, 1, &S::subparameter},
    {60, Fun, match_subparameter, 2, &S::subparameter},
    {61, Fun, match_subparameter, 3, &S::subparameter},
    {62, Fun, match_subparameter, 4, &S::subparameter},
    {63, Fun, match_subparameter, 5, &S::subparameter},
    {64, Fun, match_subparameter, 6, &S::subparameter},
    {65, Fun, match_subparameter, 7, &S::subparameter},
    {66, Fun, match_subparameter, 8, &S::subparameter},
    {67, Fun, match_subparameter, 9, &S::subparameter},
    {68, Fun, match_subparameter, 10, &S::subparameter},
    {69, Fun, match_subparameter, 11, &S::subparameter},
    {70, Fun, match_subparameter, 12, &S::subparameter},
    {71, Fun, match_subparameter, 13, &S::subparameter},
    {72, Fun, match_subparameter, 14, &S::subparameter},
    {73, Fun, match_subparameter, 15, &S::subparameter},
    {74, Fun, match_subparameter, 16, &S::subparameter},
    {75, Fun, match_subparameter, 17, &S::subparameter},
    {76, Fun, match_subparameter, 18, &S::subparameter},
    {77, Fun, match_subparameter, 19, &S::subparameter},
    {78, Fun, match_subparameter, 20, &S::subparameter},
    {79, Fun, match_subparameter, 21, &S::subparameter},
    {80, Fun, match_subparameter, 22, &S::subparameter},
    {81, Fun, match_subparameter, 23, &S::subparameter},
    {82, Fun, match_subparameter, 24, &S::subparameter},
    {83, Fun, match_subparameter, 25, &S::subparameter},
    {84, Fun, match_subparameter, 26, &S::subparameter},
    {85, Fun, match_subparameter, 27, &S::subparameter},
    {86, Fun, match_subparameter, 28, &S::subparameter},
    {87, Fun, match_subparameter, 29, &S::subparameter},
    {88, Fun, match_subparameter, 30, &S::subparameter},
    {89, Fun, match_subparameter, 31, &S::subparameter},
    {90, Fun, match_subparameter, 32, &S::subparameter},
    {91, Fun, match_subparameter, 33, &S::subparameter},
    {92, Fun, match_subparameter, 34, &S::subparameter},
    {93, Fun, match_subparameter, 35, &S::subparameter},
    {94, Fun, match_subparameter, 36, &S::subparameter},
    {95, Fun, match_subparameter, 37, &S::subparameter},
    {96, Fun, match_subparameter, 38, &S::subparameter},
    {97, Fun, match_subparameter, 39, &S::subparameter},
    {98, Fun, match_subparameter, 40, &S::subparameter},
    {99, Fun, match_subparameter, 41, &S::subparameter},
    {100, Fun, match_subparameter, 42, &S::subparameter},
    {101, Fun, match_subparameter, 43, &S::subparameter},
    {102, Fun, match_subparameter, 44, &S::subparameter},
    {103, Fun, match_subparameter, 45, &S::subparameter},
    {104, Fun, match_subparameter, 46, &S::subparameter},
    {105, Fun, match_subparameter, 47, &S::subparameter},
    {106, Fun, match_subparameter, 48, &S::subparameter},
    {107, Fun, match_subparameter, 49, &S::subparameter},
    {108, Fun, match_subparameter, 50, &S::subparameter},
    {109, Fun, match_subparameter, 51, &S::subparameter},
    // Other text in Fundamental
    {110, Fun, match_char, blank, &S::skip},
    {111, Fun, match_char, printable, &S::start_word},
    // WORD
    {112, Wrd, match_char, punct, &S::comment_or_decline},
    {113, Wrd, match_char, printable, &S::word_character},
    {114, Wrd, match_char, blank, &S::end_word_at_blank},
    {115, Wrd, match_char, nl, &S::end_word_at_newline},
    // NodeName
    {116, Node, match_char, blank, &S::skip},
    {117, Node, match_char, punct, &S::comment_or_decline},
    {118, Node, match_char, cc_open_paren, &S::open_paren},
    {119, Node, match_char, cc_close_paren, &S::close_paren},
    {120, Node, match_char, cc_open_bracket, &S::node_bracket},
    {121, Node, match_char, printable, &S::node_other},
    {122, Node, match_node_name, 0, &S::node_name},
    {123, Node, match_joined_name, 0, &S::joined_name},
    // CommentChar
    {124, CChr, match_char, blank, &S::skip},
    {125, CChr, match_comment_char_value, punct, &S::comment_char_changed},
    {126, CChr, match_comment_char_value, printable, &S::comment_char_refused},
    {127, CChr, match_comment_char_value, 0, &S::comment_char_missing},
    // SGRRatio
    {128, Sgr, match_char, blank, &S::skip},
    {129, Sgr, match_sgr_ratio, 0, &S::sgr_ratio},
    {130, Sgr, match_loose_sgr_ratio, 0, &S::malformed_sgr_ratio},
    // FileName
    {131, File, match_char, blank, &S::skip},
    {132, File, match_file_name, 0, &S::file_name},
    {133, File, match_run, printable, &S::malformed_file_name},
    // Number
    {134, Num, match_char, blank, &S::skip},
    {135, Num, match_exponent_number, 0, &S::number},
    {136, Num, match_scaled_number, 0, &S::scaled_number},
    {137, Num, match_decimal, 0, &S::number},
    {138, Num, match_integer, 0, &S::number},
    // String and Block
    {139, Str | Blk, match_char, punct, &S::comment_or_decline},
    {140, Str | Blk, match_char, punct, &S::append_text},
    {141, Str | Blk, match_run, cc_text_run, &S::append_text},
    {142, Str | Blk, match_char, tab_char, &S::text_tab},
    {143, Str, match_char, nl, &S::string_newline},
    {144, Blk, match_char, cc_open_bracket, &S::block_bracket},
    {145, Blk, match_char, nl, &S::block_newline},
    // Every mode
    {146, Every, match_char, blank, &S::skip},
    {147, Every, match_char, punct, &S::comment_or_decline},
    {148, Every, match_char, tab_char, &S::tab},
    {149, Every, match_char, cr, &S::skip},
    {150, Every, match_char, nl, &S::newline},
    {151, Every, match_char, any, &S::other_character},
    {152, Every, match_char, any, &S::jammed},
};

// The name rules 122 and 123 start with the same name characters; the
// number rules 135 to 138 all start with a mantissa.
const pattern_group pattern_groups[pattern_group_count] = {
    {122, name_form_count, match_name_forms},
    {135, number_form_count, match_number_forms},
};

// ---- Comments, skipping and the line rules ---------------------------------

outcome scanner_state::skip(int) {
  return outcome::more;
}

outcome scanner_state::comment_or_decline(int) {
  if (text_[0] != comment_char_) return outcome::decline;
  push(scan_mode::Comment);
  return outcome::more;
}

outcome scanner_state::comment_newline(int) {
  read_back('\n');
  pop();
  return outcome::more;
}

outcome scanner_state::flush_resync(int) {
  icm_report(ctx_, Severity::Debug, &loc_,
             "FLUSH KEYWORD: possible resync at col %ld char '%c' bol %d",
             static_cast<long>(loc_.first_column), '[',
             buffer_->at_line_start() ? 1 : 0);
  if (!in_column_one()) return outcome::decline;
  read_back('[');
  pop();
  return outcome::more;
}

outcome scanner_state::orphaned_text(int) {
  pending_line_error_ = "Orphaned line.";
  return outcome::more;
}

outcome scanner_state::flush_keyword_newline(int) {
  after_newline_ = true;
  return end_line();
}

outcome scanner_state::unexpected_text(int) {
  pending_line_error_ = "Unexpected text precedes newline.";
  return outcome::more;
}

outcome scanner_state::flush_line_newline(int) {
  pop();
  return end_line();
}

outcome scanner_state::after_end_newline(int) {
  return end_line();
}

// A newline in a value mode gives the line back to the mode below; in
// Fundamental, or right after an END_OF_LINE, it ends or merges the line.
outcome scanner_state::newline(int) {
  if (mode_ == scan_mode::Initial) return outcome::more;
  if (mode_ != scan_mode::Fundamental && !after_newline_) {
    read_back('\n');
    pop();
    return outcome::more;
  }
  return end_line();
}

outcome scanner_state::end_line() {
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

outcome scanner_state::tab(int) {
  if (tab_count_ == 0)
    icm_report(ctx_, Severity::Warning, &loc_,
               "One or more TAB characters were found. The use of TABs is discouraged.");
  ++tab_count_;
  return outcome::more;
}

outcome scanner_state::other_character(int) {
  auto c = static_cast<unsigned char>(text_[0]);
  if (c < ' ' || c > '~') {
    // The message's "0" flag has no effect beside the precision; the text
    // is kept as it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    icm_report(ctx_, Severity::Error, &loc_, "Invalid character: <'%02.2x'> ignored.",
               static_cast<unsigned>(c));
#pragma GCC diagnostic pop
    return outcome::more;
  }
  if (mode_ == scan_mode::Initial) return outcome::more;
  read_back(text_[0]);
  pop();
  return outcome::more;
}

outcome scanner_state::jammed(int) {
  fatal_scanner_error("scanner jammed");
}

// ---- Keywords and subparameters --------------------------------------------

outcome scanner_state::keyword_token(int keyword) {
  const keyword_entry& k = keywords[keyword];
  value_.set_text(keyword_name(keyword));
  last_keyword_ = k.token;
  subparameters_enabled_ = true;
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: type=%d, keyword \"%s\"", k.token,
               reported_text());
  after_newline_ = false;
  token_ = k.token;
  return outcome::token;
}

outcome scanner_state::begin_header_anywhere(int keyword) {
  if (!in_column_one()) return outcome::more;
  push(scan_mode::Fundamental);
  return keyword_token(keyword);
}

outcome scanner_state::keyword_in_column_one(int keyword) {
  if (!in_column_one()) {
    icm_report(ctx_, Severity::Warning, &loc_, "Keyword %s, is NOT in column 1.", reported_text());
    return outcome::decline;
  }
  outcome o = keyword_token(keyword);
  if (token_ == END) mode_ = scan_mode::AfterEnd;
  return o;
}

outcome scanner_state::comment_char_keyword(int keyword) {
  if (!in_column_one()) return keyword_in_column_one(keyword);
  push(scan_mode::FlushKeyword);
  if (comment_char_allowed_)
    push(scan_mode::CommentChar);
  else
    icm_report(ctx_, Severity::Error, &loc_,
               "Use of the %s keyword is prohibited before the [ICM Ver] keyword.", reported_text());
  return outcome::more;
}

outcome scanner_state::unknown_keyword(int) {
  if (!in_column_one()) return outcome::decline;
  icm_report(ctx_, Severity::Error, &loc_, "Unknown keyword '%s'.", reported_text());
  push(scan_mode::FlushKeyword);
  return outcome::more;
}

namespace {

// The subparameters' names with their lengths.
constexpr auto subparameter_names = [] {
  std::array<std::string_view, std::size(subparameters)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = subparameters[i].name;
  return names;
}();

}  // namespace

// The keywords' and subparameters' canonical texts are interned once per
// scanner: an interned text stays the same for as long as the table, which
// outlives the scanner.
Name scanner_state::keyword_name(int keyword) {
  Name& name = keyword_names_[static_cast<std::size_t>(keyword)];
  if (!name) name = ctx_.intern(keywords[keyword].canonical);
  return name;
}

Name scanner_state::subparameter_name(int entry) {
  Name& name = subparameter_names_[static_cast<std::size_t>(entry)];
  if (!name) name = ctx_.intern(subparameter_names[static_cast<std::size_t>(entry)]);
  return name;
}

outcome scanner_state::subparameter(int entry) {
  const subparameter_entry& s = subparameters[entry];
  if (!subparameter_applies(entry)) return outcome::decline;
  if (s.form == equals_form::without_equals)
    icm_report(ctx_, Severity::Error, &loc_, "'%s' must be separated from its value by an '='.",
               s.name);
  // Everything after the name is read again in the value's mode, the "="
  // as a blank.
  const std::string_view canonical = subparameter_names[static_cast<std::size_t>(entry)];
  const std::size_t name = canonical.size();
  std::size_t after = text_.size() - name;
  buffer_->give_back(after);
  if (text_.back() == '=') buffer_->overwrite(after - 1, ' ');
  column_ = loc_.first_column + static_cast<int64_t>(name);
  loc_.last_column = column_ - 1;
  text_ = text_.substr(0, name);
  hint_ = s.hint;
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: subparameter \"%s\"", reported_text());
  if (text_ != canonical)
    icm_report(ctx_, Severity::Error, &loc_, "Subparameter '%s' is not correctly cased.  Use '%s'.",
               reported_text(), s.name);
  return named_token(s.token, subparameter_name(entry));
}

// ---- Value tokens ------------------------------------------------------------

outcome scanner_state::value_token(int code, std::string_view text) {
  return named_token(code, ctx_.intern(text));
}

// A NUMBER's text is read only by the action of the rule that takes it
// (real_number or integer), which converts it and keeps no text; the parser
// runs that action at once after shifting the NUMBER, without reading a
// look-ahead, and the next NUMBER can only be scanned after it.  So the text
// is not interned but kept here until the next NUMBER replaces it.  The
// copies of the value that outlive it (carried by the END_OF_LINE after it,
// left in stack entries above the top, shifted with `error`) are never read
// as a text.
outcome scanner_state::number_token(std::string_view text) {
  number_text_.assign(text);
  return named_token(NUMBER, number_text_.c_str());
}

outcome scanner_state::named_token(int code, Name name) {
  value_.set_text(name);
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: type=%d, string \"%s\"", code, name);
  after_newline_ = false;
  token_ = code;
  return outcome::token;
}

outcome scanner_state::start_word(int) {
  read_back(text_[0]);
  saved_ = loc_;
  push(scan_mode::Word);
  return outcome::more;
}

outcome scanner_state::word_character(int) {
  accumulator_.append(text_);
  saved_.last_column = loc_.first_column;
  return outcome::more;
}

outcome scanner_state::end_word(bool at_newline) {
  read_back(text_[0]);
  pop();
  loc_ = saved_;
  if (at_newline) {
    line_ = saved_.last_line;
    column_ = saved_.last_column;
  }
  if (accumulator_.empty()) return outcome::more;
  return value_token(WORD, accumulator_.view());
}

outcome scanner_state::end_word_at_blank(int) {
  return end_word(false);
}
outcome scanner_state::end_word_at_newline(int) {
  return end_word(true);
}

outcome scanner_state::leading_blank(int) {
  saved_.first_column = saved_.last_column = column_;
  return outcome::more;
}

outcome scanner_state::leading_blanks_done(int) {
  read_back(text_[0]);
  pop();
  column_ = saved_.last_column;
  line_ = saved_.last_line;
  return outcome::more;
}

outcome scanner_state::open_paren(int) {
  icm_report(ctx_, Severity::Debug, &loc_, "lex token: printable character, \"%c\"", '(');
  after_newline_ = false;
  token_ = token_left_paren;
  return outcome::token;
}

outcome scanner_state::close_paren(int) {
  pop();
  icm_report(ctx_, Severity::Debug, &loc_, "lex token: printable character, \"%c\"", ')');
  after_newline_ = false;
  token_ = token_right_paren;
  return outcome::token;
}

outcome scanner_state::node_bracket(int) {
  if (!in_column_one()) return outcome::decline;
  read_back('[');
  pop();
  return outcome::more;
}

// Not a node name: the character starts a WORD in the mode below.
outcome scanner_state::node_other(int) {
  read_back(text_[0]);
  pop();
  saved_ = loc_;
  push(scan_mode::Word);
  return outcome::more;
}

outcome scanner_state::node_name(int) {
  pop();
  return value_token(NODE_NAME, text_);
}

outcome scanner_state::joined_name(int) {
  for (std::size_t i = text_.size(); i-- > 0;) read_back(text_[i]);
  pop();
  return outcome::more;
}

outcome scanner_state::set_comment_char_line() {
  pop();
  push(scan_mode::FlushLine);
  after_newline_ = true;
  return outcome::more;
}

outcome scanner_state::comment_char_changed(int) {
  char old = comment_char_;
  comment_char_ = text_[0];
  icm_report(ctx_, Severity::Info, &loc_, "Comment Character changed from '%c' to '%c'.", old,
             comment_char_);
  return set_comment_char_line();
}

outcome scanner_state::comment_char_refused(int) {
  icm_report(ctx_, Severity::Error, &loc_, "'%c_char' is not a permitted comment character.",
             text_[0]);
  return set_comment_char_line();
}

outcome scanner_state::comment_char_missing(int) {
  icm_report(ctx_, Severity::Error, &loc_, "'_char' does not specify a comment character.");
  return set_comment_char_line();
}

outcome scanner_state::sgr_ratio(int) {
  pop();
  return value_token(SGR_RATIO, text_);
}

outcome scanner_state::malformed_sgr_ratio(int) {
  icm_report(ctx_, Severity::Error, &loc_,
             "Malformed SGR ratio '%s'.  Use 'INT:INT' without embedded white space.",
             reported_text());
  pop();
  return value_token(SGR_RATIO, text_);
}

outcome scanner_state::file_name(int) {
  if (std::any_of(text_.begin(), text_.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return outcome::decline;
  pop();
  return value_token(FILENAME, text_);
}

outcome scanner_state::malformed_file_name(int) {
  icm_report(ctx_, Severity::Error, &loc_,
             "File Name contains illegal characters or is malformed.");
  pop();
  return value_token(FILENAME, text_);
}

outcome scanner_state::number(int) {
  pop();
  return number_token(text_);
}

namespace {

struct scale_letter {
  char unit;
  const char* exponent;
};

// Looked up with the letter's case: "M" is mega, "m" milli.
constexpr scale_letter scale_letters[] = {
    {'T', "e+12"}, {'G', "e+9"}, {'M', "e+6"},  {'k', "e+3"},  {'m', "e-3"},
    {'u', "e-6"},  {'n', "e-9"}, {'p', "e-12"}, {'f', "e-15"},
};

bool numeric_character(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

outcome scanner_state::scaled_number(int) {
  std::size_t numeric = 0;
  while (numeric < text_.size() && numeric_character(text_[numeric])) ++numeric;
  char unit = text_[numeric];
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_,
               "lex numeric: numeric value \"%s\" has standard unit \"%c\"", reported_text(),
               unit);
  const scale_letter* found =
      std::find_if(std::begin(scale_letters), std::end(scale_letters),
                   [unit](const scale_letter& s) { return s.unit == unit; });
  if (found == std::end(scale_letters)) return outcome::decline;
  scratch_.assign(text_, 0, numeric);
  scratch_ += found->exponent;
  icm_report(ctx_, Severity::Debug, &loc_, "lex numeric: the conversion result is \"%s\"",
             scratch_.c_str());
  pop();
  return number_token(scratch_);
}

outcome scanner_state::append_text(int) {
  accumulator_.append(text_);
  return outcome::more;
}

// The TAB joins the text, and the TAB rule of every mode sees it as well.
outcome scanner_state::text_tab(int) {
  accumulator_.push_back('\t');
  return outcome::decline;
}

outcome scanner_state::string_newline(int) {
  saved_.last_column = loc_.first_column - 1;
  read_back('\n');
  pop();
  loc_ = saved_;
  accumulator_.trim_trailing(' ');
  return value_token(TEXT_STRING, accumulator_.view());
}

// A "[" in column 1 ends the block; the keyword's line gets its END_OF_LINE
// first.
outcome scanner_state::block_bracket(int) {
  if (!in_column_one()) return append_text(0);
  saved_.last_column = 1;
  accumulator_.trim_trailing('\n');
  read_back('[');
  pop();
  column_ = 1;
  read_back('\n');
  loc_ = saved_;
  return value_token(TEXT_BLOCK, accumulator_.view());
}

outcome scanner_state::block_newline(int) {
  ++saved_.last_line;
  accumulator_.trim_trailing(' ');
  accumulator_.push_back('\n');
  return outcome::more;
}

}  // namespace tessary
