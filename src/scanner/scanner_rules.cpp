// The 152 rules of the scanner in priority order, and their actions (the
// ones nearly every match runs are in common_actions.hpp).
//
// Each row: the rule number, the modes it is active in, its pattern with the
// pattern's argument, and its action.  Rules 146 to 152 are active in every
// mode and come after every mode's own rules.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <array>
#include <iterator>
#include <string_view>

#include "scanner/common_actions.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner/vocabulary.hpp"
#include "support/fatal.hpp"

namespace tessary {

namespace {

// Holds the scanner's rule table and the actions that run once a rule has matched. A row ties a
// set of modes to a pattern and an action code, and act() turns that code into a call to a
// scanner_state method. An action answers with outcome::more to go on scanning, outcome::token
// after leaving the token's code in token_, or outcome::decline to refuse the match. The actions
// steer later matching through the mode stack: they push a mode for what follows, or put
// characters back and pop so that the mode below reads them again. Location, value and accumulated
// text are shared members, so the order of saving, putting back and popping matters inside an
// action.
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
// One bit for each mode, which holds only while the modes are numbered from 0 to mode_count - 1:
// with three modes it would be (1 << 3) - 1 = 7, bits 0 to 2.
constexpr mode_mask Every = (1u << mode_count) - 1;

constexpr int blank = cc_blank;
constexpr int tab_char = cc_tab;
constexpr int cr = cc_cr;
constexpr int nl = cc_newline;
constexpr int punct = cc_punctuation;
constexpr int printable = cc_printable;
constexpr int any = cc_any;

using P = rule_pattern;
using A = rule_action;

}  // namespace

// The position of a row matters as much as its content. Rules 139 and 140 have the same pattern,
// so punctuation becomes text only after comment_or_decline has refused it, and rule 3 takes what
// rule 2 leaves. In the long runs the argument is an index that moves with the rule number: rule
// 17 is keyword 0 and rule 55 keyword 38, rule 58 is subparameter 0 and rule 109 subparameter 51.
// Inserting a row therefore means renumbering those after it and the first rules named in
// pattern_groups.
const scan_rule scan_rules[rule_count] = {
    {1, Ini, P::match_keyword, 0, A::begin_header_anywhere},
    // LeadingBlanks
    {2, Lead, P::match_char, blank, A::leading_blank},
    {3, Lead, P::match_char, cc_not_newline, A::leading_blanks_done},
    // FlushKeyword
    {4, FKey, P::match_char, cc_open_bracket, A::flush_resync},
    {5, FKey, P::match_char, punct, A::comment_or_decline},
    {6, FKey, P::match_char, blank, A::skip},
    {7, FKey, P::match_char, printable, A::orphaned_text},
    {8, FKey, P::match_char, nl, A::flush_keyword_newline},
    // FlushLine
    {9, FLine, P::match_char, punct, A::comment_or_decline},
    {10, FLine, P::match_char, blank, A::skip},
    {11, FLine, P::match_char, printable, A::unexpected_text},
    {12, FLine, P::match_char, nl, A::flush_line_newline},
    // Comment
    {13, Com, P::match_char, printable | blank, A::skip},
    {14, Com, P::match_char, nl, A::comment_newline},
    // AfterEnd
    {15, End, P::match_char, printable | blank, A::skip},
    {16, End, P::match_char, nl, A::after_end_newline},
    // Keywords, in column 1 only
    {17, Fun, P::match_keyword, 0, A::keyword_in_column_one},
    {18, Fun, P::match_keyword, 1, A::keyword_in_column_one},
    {19, Fun, P::match_keyword, 2, A::keyword_in_column_one},
    {20, Fun, P::match_keyword, 3, A::keyword_in_column_one},
    {21, Fun, P::match_keyword, 4, A::keyword_in_column_one},
    {22, Fun, P::match_keyword, 5, A::keyword_in_column_one},
    {23, Fun, P::match_keyword, 6, A::keyword_in_column_one},
    {24, Fun, P::match_keyword, 7, A::keyword_in_column_one},
    {25, Fun, P::match_keyword, 8, A::keyword_in_column_one},
    {26, Fun, P::match_keyword, 9, A::keyword_in_column_one},
    {27, Fun, P::match_keyword, 10, A::keyword_in_column_one},
    {28, Fun, P::match_keyword, 11, A::keyword_in_column_one},
    {29, Fun, P::match_keyword, 12, A::keyword_in_column_one},
    {30, Fun, P::match_keyword, 13, A::keyword_in_column_one},
    {31, Fun, P::match_keyword, 14, A::keyword_in_column_one},
    {32, Fun, P::match_keyword, 15, A::keyword_in_column_one},
    {33, Fun, P::match_keyword, 16, A::keyword_in_column_one},
    {34, Fun, P::match_keyword, 17, A::keyword_in_column_one},
    {35, Fun, P::match_keyword, 18, A::keyword_in_column_one},
    {36, Fun, P::match_keyword, 19, A::keyword_in_column_one},
    {37, Fun, P::match_keyword, 20, A::keyword_in_column_one},
    {38, Fun, P::match_keyword, 21, A::keyword_in_column_one},
    {39, Fun, P::match_keyword, 22, A::keyword_in_column_one},
    {40, Fun, P::match_keyword, 23, A::keyword_in_column_one},
    {41, Fun, P::match_keyword, 24, A::keyword_in_column_one},
    {42, Fun, P::match_keyword, 25, A::keyword_in_column_one},
    {43, Fun, P::match_keyword, 26, A::keyword_in_column_one},
    {44, Fun, P::match_keyword, 27, A::keyword_in_column_one},
    {45, Fun, P::match_keyword, 28, A::keyword_in_column_one},
    {46, Fun, P::match_keyword, 29, A::keyword_in_column_one},
    {47, Fun, P::match_keyword, 30, A::keyword_in_column_one},
    {48, Fun, P::match_keyword, 31, A::keyword_in_column_one},
    {49, Fun, P::match_keyword, 32, A::keyword_in_column_one},
    {50, Fun, P::match_keyword, 33, A::keyword_in_column_one},
    {51, Fun, P::match_keyword, 34, A::keyword_in_column_one},
    {52, Fun, P::match_keyword, 35, A::keyword_in_column_one},
    {53, Fun, P::match_keyword, 36, A::keyword_in_column_one},
    {54, Fun, P::match_keyword, 37, A::keyword_in_column_one},
    {55, Fun, P::match_keyword, 38, A::keyword_in_column_one},
    {56, Fun, P::match_keyword, comment_char_keyword, A::comment_char_keyword},
    {57, Fun, P::match_unknown_keyword, 0, A::unknown_keyword},
    // Subparameters, each in its keyword's context
    {58, Fun, P::match_subparameter, 0, A::subparameter},
    {59, Fun, P::match_subparameter, 1, A::subparameter},
    {60, Fun, P::match_subparameter, 2, A::subparameter},
    {61, Fun, P::match_subparameter, 3, A::subparameter},
    {62, Fun, P::match_subparameter, 4, A::subparameter},
    {63, Fun, P::match_subparameter, 5, A::subparameter},
    {64, Fun, P::match_subparameter, 6, A::subparameter},
    {65, Fun, P::match_subparameter, 7, A::subparameter},
    {66, Fun, P::match_subparameter, 8, A::subparameter},
    {67, Fun, P::match_subparameter, 9, A::subparameter},
    {68, Fun, P::match_subparameter, 10, A::subparameter},
    {69, Fun, P::match_subparameter, 11, A::subparameter},
    {70, Fun, P::match_subparameter, 12, A::subparameter},
    {71, Fun, P::match_subparameter, 13, A::subparameter},
    {72, Fun, P::match_subparameter, 14, A::subparameter},
    {73, Fun, P::match_subparameter, 15, A::subparameter},
    {74, Fun, P::match_subparameter, 16, A::subparameter},
    {75, Fun, P::match_subparameter, 17, A::subparameter},
    {76, Fun, P::match_subparameter, 18, A::subparameter},
    {77, Fun, P::match_subparameter, 19, A::subparameter},
    {78, Fun, P::match_subparameter, 20, A::subparameter},
    {79, Fun, P::match_subparameter, 21, A::subparameter},
    {80, Fun, P::match_subparameter, 22, A::subparameter},
    {81, Fun, P::match_subparameter, 23, A::subparameter},
    {82, Fun, P::match_subparameter, 24, A::subparameter},
    {83, Fun, P::match_subparameter, 25, A::subparameter},
    {84, Fun, P::match_subparameter, 26, A::subparameter},
    {85, Fun, P::match_subparameter, 27, A::subparameter},
    {86, Fun, P::match_subparameter, 28, A::subparameter},
    {87, Fun, P::match_subparameter, 29, A::subparameter},
    {88, Fun, P::match_subparameter, 30, A::subparameter},
    {89, Fun, P::match_subparameter, 31, A::subparameter},
    {90, Fun, P::match_subparameter, 32, A::subparameter},
    {91, Fun, P::match_subparameter, 33, A::subparameter},
    {92, Fun, P::match_subparameter, 34, A::subparameter},
    {93, Fun, P::match_subparameter, 35, A::subparameter},
    {94, Fun, P::match_subparameter, 36, A::subparameter},
    {95, Fun, P::match_subparameter, 37, A::subparameter},
    {96, Fun, P::match_subparameter, 38, A::subparameter},
    {97, Fun, P::match_subparameter, 39, A::subparameter},
    {98, Fun, P::match_subparameter, 40, A::subparameter},
    {99, Fun, P::match_subparameter, 41, A::subparameter},
    {100, Fun, P::match_subparameter, 42, A::subparameter},
    {101, Fun, P::match_subparameter, 43, A::subparameter},
    {102, Fun, P::match_subparameter, 44, A::subparameter},
    {103, Fun, P::match_subparameter, 45, A::subparameter},
    {104, Fun, P::match_subparameter, 46, A::subparameter},
    {105, Fun, P::match_subparameter, 47, A::subparameter},
    {106, Fun, P::match_subparameter, 48, A::subparameter},
    {107, Fun, P::match_subparameter, 49, A::subparameter},
    {108, Fun, P::match_subparameter, 50, A::subparameter},
    {109, Fun, P::match_subparameter, 51, A::subparameter},
    // Other text in Fundamental
    {110, Fun, P::match_char, blank, A::skip},
    {111, Fun, P::match_char, printable, A::start_word},
    // WORD
    {112, Wrd, P::match_char, punct, A::comment_or_decline},
    {113, Wrd, P::match_char, printable, A::word_character},
    {114, Wrd, P::match_char, blank, A::end_word_at_blank},
    {115, Wrd, P::match_char, nl, A::end_word_at_newline},
    // NodeName
    {116, Node, P::match_char, blank, A::skip},
    {117, Node, P::match_char, punct, A::comment_or_decline},
    {118, Node, P::match_char, cc_open_paren, A::open_paren},
    {119, Node, P::match_char, cc_close_paren, A::close_paren},
    {120, Node, P::match_char, cc_open_bracket, A::node_bracket},
    {121, Node, P::match_char, printable, A::node_other},
    {122, Node, P::match_node_name, 0, A::node_name},
    {123, Node, P::match_joined_name, 0, A::joined_name},
    // CommentChar
    {124, CChr, P::match_char, blank, A::skip},
    {125, CChr, P::match_comment_char_value, punct, A::comment_char_changed},
    {126, CChr, P::match_comment_char_value, printable, A::comment_char_refused},
    {127, CChr, P::match_comment_char_value, 0, A::comment_char_missing},
    // SGRRatio
    {128, Sgr, P::match_char, blank, A::skip},
    {129, Sgr, P::match_sgr_ratio, 0, A::sgr_ratio},
    {130, Sgr, P::match_loose_sgr_ratio, 0, A::malformed_sgr_ratio},
    // FileName
    {131, File, P::match_char, blank, A::skip},
    {132, File, P::match_file_name, 0, A::file_name},
    {133, File, P::match_run, printable, A::malformed_file_name},
    // Number
    {134, Num, P::match_char, blank, A::skip},
    {135, Num, P::match_exponent_number, 0, A::number},
    {136, Num, P::match_scaled_number, 0, A::scaled_number},
    {137, Num, P::match_decimal, 0, A::number},
    {138, Num, P::match_integer, 0, A::number},
    // String and Block
    {139, Str | Blk, P::match_char, punct, A::comment_or_decline},
    {140, Str | Blk, P::match_char, punct, A::append_text},
    {141, Str | Blk, P::match_run, cc_text_run, A::append_text},
    {142, Str | Blk, P::match_char, tab_char, A::text_tab},
    {143, Str, P::match_char, nl, A::string_newline},
    {144, Blk, P::match_char, cc_open_bracket, A::block_bracket},
    {145, Blk, P::match_char, nl, A::block_newline},
    // Every mode
    {146, Every, P::match_char, blank, A::skip},
    {147, Every, P::match_char, punct, A::comment_or_decline},
    {148, Every, P::match_char, tab_char, A::tab},
    {149, Every, P::match_char, cr, A::skip},
    {150, Every, P::match_char, nl, A::newline},
    {151, Every, P::match_char, any, A::other_character},
    {152, Every, P::match_char, any, A::jammed},
};

// The name rules 122 and 123 start with the same name characters; the
// number rules 135 to 138 all start with a mantissa.
const pattern_group pattern_groups[pattern_group_count] = {
    {122, name_form_count, match_name_forms},
    {135, number_form_count, match_number_forms},
};

// ---- Comments, skipping and the line rules ---------------------------------

outcome scanner_state::comment_newline(int) {
  // The newline is not part of the comment. Putting it back before the pop lets the mode below end
  // its own line or word with it: in Word, for example, rule 115 still sees the newline and
  // finishes the word.
  read_back('\n');
  pop();
  return outcome::more;
}

outcome scanner_state::flush_resync(int) {
  // Reported before the column test, so brackets that turn out not to end the flush leave a debug
  // message too.
  icm_report(ctx_, Severity::Debug, &loc_,
             "FLUSH KEYWORD: possible resync at col %ld char '%c' bol %d",
             static_cast<long>(loc_.first_column), '[',
             buffer_->at_line_start() ? 1 : 0);
  // Only a bracket in column 1 can open a keyword and so end the flush. It is put back so that the
  // mode below can match the keyword whole, bracket included.
  if (!in_column_one()) return outcome::decline;
  read_back('[');
  pop();
  return outcome::more;
}

outcome scanner_state::orphaned_text(int) {
  // Only stores the message. The rule matches one character at a time, so forty stray characters
  // set the same text forty times instead of making forty reports.
  pending_line_error_ = "Orphaned line.";
  return outcome::more;
}

outcome scanner_state::flush_keyword_newline(int) {
  // There is no pop here, unlike in flush_line_newline: FlushKeyword lasts over as many lines as
  // it takes until flush_resync finds a bracket in column 1. The token actions clear
  // after_newline_; a flushed line gave no token, so the flag is set by hand before the line is
  // ended.
  after_newline_ = true;
  return end_line();
}

outcome scanner_state::unexpected_text(int) {
  pending_line_error_ = "Unexpected text precedes newline.";
  return outcome::more;
}

outcome scanner_state::flush_line_newline(int) {
  // FlushLine covers the rest of one line only, so the mode is left before the line is ended.
  pop();
  return end_line();
}

outcome scanner_state::after_end_newline(int) {
  // The mode is kept, so the lines after the end keyword go on being skipped by rules 15 and 16.
  return end_line();
}

outcome scanner_state::tab(int) {
  // Only the first TAB counted here gives the warning; the later ones just raise the count.
  if (tab_count_ == 0)
    icm_report(ctx_, Severity::Warning, &loc_,
               "One or more TAB characters were found. The use of TABs is discouraged.");
  ++tab_count_;
  return outcome::more;
}

outcome scanner_state::other_character(int) {
  // Without the cast a byte above 0x7F could be negative where char is signed; it would then pass
  // for a control character and be printed sign-extended. With it, byte 0xE9 prints as e9.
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
  // Initial drops printable text silently, so whatever stands before the header keyword is passed
  // over without a message and the mode stays.
  if (mode_ == scan_mode::Initial) return outcome::more;
  // A printable character that no rule of the current mode accepted ends that mode. An 'x' where
  // Number expects a value is put back, Number is popped, and the mode below decides what the 'x'
  // is.
  read_back(text_[0]);
  pop();
  return outcome::more;
}

outcome scanner_state::jammed(int) {
  // Rule 152 repeats the pattern of rule 151, whose action never declines, so coming here means
  // that the matching itself has gone wrong. There is no return statement because the call must
  // not come back.
  fatal_scanner_error("scanner jammed");
}

// ---- Keywords and subparameters --------------------------------------------

outcome scanner_state::keyword_token(int keyword) {
  const keyword_entry& k = keywords[keyword];
  // The token carries the canonical text from the table, not the spelling found in the input; only
  // the debug message below shows the latter.
  value_.set_text(keyword_name(keyword));
  last_keyword_ = k.token;
  // From here until the next keyword, this set goes with the keyword just read, and subparameter()
  // declines names that do not apply. Both it and the flag must be set before the token is handed
  // over, since the following text is matched against them.
  context_words_ = subparameters_after_keyword[static_cast<std::size_t>(keyword)];
  subparameters_enabled_ = true;
  // Where Debug messages are merely counted, the call is skipped together with the cost of
  // reported_text(). The same guard stands before the other debug messages that are made for
  // nearly every token.
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: type=%d, keyword \"%s\"", k.token,
               reported_text());
  after_newline_ = false;
  token_ = k.token;
  return outcome::token;
}

outcome scanner_state::begin_header_anywhere(int keyword) {
  // A header keyword that is not in column 1 is consumed without a message, as other text in
  // Initial is, and the search goes on.
  if (!in_column_one()) return outcome::more;
  // Fundamental goes on top of Initial and makes the rest of the rules for keywords active;
  // Initial itself knows only rule 1.
  push(scan_mode::Fundamental);
  return keyword_token(keyword);
}

outcome scanner_state::keyword_in_column_one(int keyword) {
  // Declining after the warning leaves the text to other rules, so a keyword in the middle of a
  // line is read as ordinary text and yields no keyword token.
  if (!in_column_one()) {
    icm_report(ctx_, Severity::Warning, &loc_, "Keyword %s, is NOT in column 1.", reported_text());
    return outcome::decline;
  }
  outcome o = keyword_token(keyword);
  // The top mode is replaced, not pushed over, so there is no Fundamental left directly beneath
  // AfterEnd to return to. The END token itself is still delivered.
  if (token_ == END) mode_ = scan_mode::AfterEnd;
  return o;
}

outcome scanner_state::comment_char_keyword(int keyword) {
  // Off column 1 this call serves only for its warning and its decline; it cannot reach the token
  // there.
  if (!in_column_one()) return keyword_in_column_one(keyword);
  // This keyword never gives a token. FlushKeyword is pushed first so that it lies under
  // CommentChar: once the value is read, set_comment_char_line swaps CommentChar for FlushLine,
  // the newline pops that, and FlushKeyword then discards further lines up to the next bracket in
  // column 1. When the keyword is prohibited, CommentChar is left out and its value is flushed as
  // well.
  push(scan_mode::FlushKeyword);
  if (comment_char_allowed_)
    push(scan_mode::CommentChar);
  else
    icm_report(ctx_, Severity::Error, &loc_,
               "Use of the %s keyword is prohibited before the [ICM Ver] keyword.", reported_text());
  return outcome::more;
}

outcome scanner_state::unknown_keyword(int) {
  // Brackets elsewhere in a line may be plain text, so only one in column 1 is reported. The push
  // then discards everything belonging to the unknown keyword, which spares the parser a token it
  // has no rule for.
  if (!in_column_one()) return outcome::decline;
  icm_report(ctx_, Severity::Error, &loc_, "Unknown keyword '%s'.", reported_text());
  push(scan_mode::FlushKeyword);
  return outcome::more;
}

namespace {

// The subparameters' names with their lengths.
constexpr auto subparameter_names = [] {
  // Worked out at compile time, so the lengths need not be measured again for each match.
  std::array<std::string_view, std::size(subparameters)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = subparameters[i].name;
  return names;
}();

}  // namespace

// The keywords' and subparameters' canonical texts are interned once per
// scanner: an interned text stays the same for as long as the table, which
// outlives the scanner.
Name scanner_state::keyword_name(int keyword) {
  // A reference to the slot, so the name interned on first use is kept; a null slot means that
  // this keyword has not been met yet.
  Name& name = keyword_names_[static_cast<std::size_t>(keyword)];
  if (!name) name = ctx_.intern(keywords[keyword].canonical);
  return name;
}

Name scanner_state::subparameter_name(int entry) {
  Name& name = subparameter_names_[static_cast<std::size_t>(entry)];
  if (!name) name = ctx_.intern(subparameter_names[static_cast<std::size_t>(entry)]);
  return name;
}

namespace {

// Each subparameter's name (at most 16 bytes) as up to two words of eight
// bytes, read as little-endian: its first eight bytes, the bytes past the
// name zero, with the mask of the bytes that count, and its last eight.
struct spelled_name {
  // For a name of 11 bytes, first holds bytes 0 to 7 and last holds bytes 3 to 10. The overlap is
  // harmless, and together they cover the whole name.
  uint64_t first = 0;
  uint64_t first_mask = 0;
  // Stays zero for names under eight bytes. spelled_exactly never reads it for those, as it has
  // its answer after the first word.
  uint64_t last = 0;
};

constexpr auto spelled_names = [] {
  std::array<spelled_name, std::size(subparameters)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = subparameters[i].name;
    // Thrown during constant evaluation, this stops the build. Two words cannot cover a longer
    // name: with 18 bytes, last would start at byte 10 and bytes 8 and 9 would go unchecked.
    if (name.size() > 16) throw "a subparameter name longer than two words";
    for (std::size_t b = 0; b < 8 && b < name.size(); ++b) {
      // Byte b goes to bits 8b and up, where a little-endian load of the same text puts it: "ab"
      // gives 0x6261, with the mask 0xFFFF.
      names[i].first |= uint64_t{static_cast<unsigned char>(name[b])} << (8 * b);
      names[i].first_mask |= uint64_t{0xFF} << (8 * b);
    }
    if (name.size() >= 8)
      for (std::size_t b = 0; b < 8; ++b)
        names[i].last |= uint64_t{static_cast<unsigned char>(name[name.size() - 8 + b])}
                         << (8 * b);
  }
  return names;
}();

}  // namespace

// Whether `text`, the name of subparameters[entry] in some case, is spelled
// as the name is; `addressable` bytes from the text's start may be read (the
// text lies in the scan buffer).  Compared a word at a time where eight bytes
// may be read, else byte by byte.
bool scanner_state::spelled_exactly(std::string_view text, int entry, std::size_t addressable) {
  const std::string_view canonical = subparameter_names[static_cast<std::size_t>(entry)];
  // The precomputed words fit only a little-endian load, and loading eight bytes from a shorter
  // name reads past its end, which is allowed only if those bytes are addressable. In the other
  // cases, and when the lengths differ, the plain comparison answers.
  if (std::endian::native != std::endian::little || addressable < 8 ||
      text.size() != canonical.size())
    return text == canonical;
  const spelled_name& name = spelled_names[static_cast<std::size_t>(entry)];
  uint64_t x;
  std::memcpy(&x, text.data(), sizeof x);
  // The exclusive or leaves bits set in the bytes that differ, and the mask removes whatever
  // follows a short name in the buffer. A lower-case 'v' against 'V' leaves 0x20, so the spelling
  // differs.
  if ((x ^ name.first) & name.first_mask) return false;
  if (text.size() <= 8) return true;
  // The text has at least nine bytes here, so this load starts inside it and ends exactly at its
  // last byte.
  std::memcpy(&x, text.data() + text.size() - 8, sizeof x);
  return x == name.last;
}

outcome scanner_state::subparameter(int entry) {
  const subparameter_entry& s = subparameters[entry];
  // Tested before anything is reported or put back, so that a declined match leaves the buffer and
  // location untouched for the rules that follow.
  if (!subparameter_applies(entry)) return outcome::decline;
  // An error, but not a refusal: the token is still produced and the value after it is still read.
  if (s.form == equals_form::without_equals)
    icm_report(ctx_, Severity::Error, &loc_, "'%s' must be separated from its value by an '='.",
               s.name);
  // Everything after the name is read again in the value's mode, the "="
  // as a blank.
  const std::string_view canonical = subparameter_names[static_cast<std::size_t>(entry)];
  // The match may reach past the name, through blanks to the "=". A name of 6 bytes followed by "
  // =" matches 8 bytes, so 2 are given back.
  const std::size_t name = canonical.size();
  std::size_t after = text_.size() - name;
  buffer_->give_back(after);
  // Must come after give_back, because the index counts from the start of the bytes given back,
  // and before text_ is cut to the name, because the "=" is its last character. In the example
  // above index 1 is overwritten, and the value's mode then sees two blanks to skip.
  if (text_.back() == '=') buffer_->overwrite(after - 1, ' ');
  // The position goes back to just after the name: starting in column 1 with 6 bytes, column_
  // becomes 7 and last_column 6.
  column_ = loc_.first_column + static_cast<int64_t>(name);
  loc_.last_column = column_ - 1;
  text_ = text_.substr(0, name);
  hint_ = s.hint;
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: subparameter \"%s\"", reported_text());
  // After give_back, the held bytes directly follow the name in the buffer, so both lengths
  // together are what may be read. That makes the word comparison possible for names shorter than
  // eight bytes. A wrong case is reported only; the token gets the canonical name all the same.
  if (!spelled_exactly(text_, entry, text_.size() + buffer_->held().size()))
    icm_report(ctx_, Severity::Error, &loc_, "Subparameter '%s' is not correctly cased.  Use '%s'.",
               reported_text(), s.name);
  return named_token(s.token, subparameter_name(entry));
}

// ---- Value tokens ------------------------------------------------------------

outcome scanner_state::value_token(int code, std::string_view text) {
  // Interning matters because text_ is a view of the scan buffer, whose content moves on with the
  // next match.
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
  // The value refers to number_text_ itself, so nothing but the next NUMBER may change that
  // string. Callers may pass text from the buffer or from scratch_, as it is copied first.
  return named_token(NUMBER, number_text_.c_str());
}

outcome scanner_state::named_token(int code, Name name) {
  // Last step of subparameter, value, word and text tokens. The name has to remain valid after the
  // return, which is why callers pass interned text or number_text_. last_keyword_ is not touched,
  // so it still tells which keyword the token falls under.
  value_.set_text(name);
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: type=%d, string \"%s\"", code, name);
  after_newline_ = false;
  token_ = code;
  return outcome::token;
}

outcome scanner_state::end_word(bool at_newline) {
  // The blank or newline that ended the word belongs to the mode below, which reads it again after
  // the WORD.
  read_back(text_[0]);
  pop();
  // The token's location is that of the whole word, kept in saved_, not that of the character that
  // ended it.
  loc_ = saved_;
  // Reading a newline has moved the position off the word's line. It is set back to the word's end
  // so that the newline, when read again, is counted from there.
  if (at_newline) {
    line_ = saved_.last_line;
    column_ = saved_.last_column;
  }
  // With no characters collected there is no WORD to deliver, and scanning simply continues with
  // the character put back.
  if (accumulator_.empty()) return outcome::more;
  return named_token(WORD, accumulator_.intern_in(ctx_.names()));
}

outcome scanner_state::end_word_at_blank(int) {
  return end_word(false);
}
outcome scanner_state::end_word_at_newline(int) {
  return end_word(true);
}

outcome scanner_state::open_paren(int) {
  // NodeName stays the current mode, since names are expected inside the parentheses; close_paren
  // is the one that leaves it. Neither of the two sets value_, as the token code says it all.
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: printable character, \"%c\"", '(');
  after_newline_ = false;
  token_ = token_left_paren;
  return outcome::token;
}

outcome scanner_state::close_paren(int) {
  pop();
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_, "lex token: printable character, \"%c\"", ')');
  after_newline_ = false;
  token_ = token_right_paren;
  return outcome::token;
}

outcome scanner_state::node_bracket(int) {
  // A bracket in column 1 starts a keyword even where a node name is awaited, so an unfinished
  // list cannot swallow the next keyword. In any other column the character is left to the rules
  // after this one.
  if (!in_column_one()) return outcome::decline;
  read_back('[');
  pop();
  return outcome::more;
}

// Not a node name: the character starts a WORD in the mode below.
outcome scanner_state::node_other(int) {
  read_back(text_[0]);
  pop();
  // end_word later takes the token's location from saved_, so the word's start is recorded before
  // Word is entered. Word replaces NodeName on the stack, and its end returns to the mode that was
  // below NodeName.
  saved_ = loc_;
  push(scan_mode::Word);
  return outcome::more;
}

outcome scanner_state::node_name(int) {
  // NodeName is left after a single name, so a further name is read as one only if the mode is
  // entered again.
  pop();
  return value_token(NODE_NAME, text_);
}

outcome scanner_state::joined_name(int) {
  // Characters are put back one by one, each in front of the last, so the loop runs from the end:
  // "A1" goes back as '1', then 'A'. No token is made; the mode below reads the whole text afresh.
  for (std::size_t i = text_.size(); i-- > 0;) read_back(text_[i]);
  pop();
  return outcome::more;
}

outcome scanner_state::set_comment_char_line() {
  // FlushLine takes the place of CommentChar, above the FlushKeyword that comment_char_keyword
  // pushed. The value itself gave no token, so after_newline_ is set as it is for a flushed line.
  pop();
  push(scan_mode::FlushLine);
  after_newline_ = true;
  return outcome::more;
}

outcome scanner_state::comment_char_changed(int) {
  char old = comment_char_;
  // Only the first character of the match counts: "#_char" selects '#'. It is stored before the
  // rest of the line is scanned, so a comment on this same line already needs the new character.
  comment_char_ = text_[0];
  icm_report(ctx_, Severity::Info, &loc_, "Comment Character changed from '%c' to '%c'.", old,
             comment_char_);
  return set_comment_char_line();
}

outcome scanner_state::comment_char_refused(int) {
  // Rule 126 accepts any printable character, but comes after rule 125 has had its chance at
  // punctuation. comment_char_ keeps its old value.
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
  // The text is passed on as it was written, under the same token code as a well-formed ratio, so
  // whoever converts an SGR_RATIO cannot assume the INT:INT form.
  icm_report(ctx_, Severity::Error, &loc_,
             "Malformed SGR ratio '%s'.  Use 'INT:INT' without embedded white space.",
             reported_text());
  pop();
  return value_token(SGR_RATIO, text_);
}

outcome scanner_state::file_name(int) {
  // Upper-case letters make the name malformed. Declining before the pop keeps FileName active, so
  // rule 133 can take the text, report it, and still deliver a FILENAME.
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
  // The scale is kept as text to be appended to the digits, so no arithmetic is needed before the
  // number is converted.
  const char* exponent;
};

// Looked up with the letter's case: "M" is mega, "m" milli.
constexpr scale_letter scale_letters[] = {
    {'T', "e+12"}, {'G', "e+9"}, {'M', "e+6"},  {'k', "e+3"},  {'m', "e-3"},
    {'u', "e-6"},  {'n', "e-9"}, {'p', "e-12"}, {'f', "e-15"},
};

bool numeric_character(char c) {
  // No 'e' here: the numeric part must stop at the first letter, which is then taken as the unit.
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

outcome scanner_state::scaled_number(int) {
  std::size_t numeric = 0;
  while (numeric < text_.size() && numeric_character(text_[numeric])) ++numeric;
  // The character right after the numeric part decides the scale: "3.3k" has a numeric part of 3
  // characters and the unit 'k'. The pattern has to supply that character, as there is no length
  // test.
  char unit = text_[numeric];
  if (!icm_counted_only(ctx_, Severity::Debug))
    icm_report(ctx_, Severity::Debug, &loc_,
               "lex numeric: numeric value \"%s\" has standard unit \"%c\"", reported_text(),
               unit);
  const scale_letter* found =
      std::find_if(std::begin(scale_letters), std::end(scale_letters),
                   [unit](const scale_letter& s) { return s.unit == unit; });
  // Not a known scale letter. The mode has not been popped yet, so the plain number rules after
  // this one can still take the digits.
  if (found == std::end(scale_letters)) return outcome::decline;
  // "3.3k" becomes "3.3e+3", and "50m" becomes "50e-3" where "50M" becomes "50e+6". Whatever the
  // match holds after the scale letter is dropped.
  scratch_.assign(text_, 0, numeric);
  scratch_ += found->exponent;
  icm_report(ctx_, Severity::Debug, &loc_, "lex numeric: the conversion result is \"%s\"",
             scratch_.c_str());
  pop();
  return number_token(scratch_);
}

outcome scanner_state::string_newline(int) {
  // The text ends just before the newline: with the newline in column 21 the last column is 20.
  // This has to be worked out before loc_ is replaced by saved_ below.
  saved_.last_column = loc_.first_column - 1;
  read_back('\n');
  pop();
  loc_ = saved_;
  accumulator_.trim_trailing(' ');
  // Unlike end_word, this delivers a token even when nothing was collected, so an empty line still
  // gives a TEXT_STRING.
  return named_token(TEXT_STRING, accumulator_.intern_in(ctx_.names()));
}

// A "[" in column 1 ends the block; the keyword's line gets its END_OF_LINE
// first.
outcome scanner_state::block_bracket(int) {
  // Anywhere but in column 1 the bracket is part of the block's text and is collected like the
  // rest.
  if (!in_column_one()) return append_text(0);
  saved_.last_column = 1;
  accumulator_.trim_trailing('\n');
  // What is put back last is read first, so the bracket goes back before the newline. The mode
  // below then meets the newline, ends the line, and only afterwards finds the bracket of the next
  // keyword.
  read_back('[');
  pop();
  column_ = 1;
  read_back('\n');
  loc_ = saved_;
  return named_token(TEXT_BLOCK, accumulator_.intern_in(ctx_.names()));
}

// ---- Running a rule --------------------------------------------------------

// The action a rule names, by its code: the matching loop's own switch
// (run_rule) takes the common ones and leaves the others to this one.
outcome scanner_state::act(rule_action action, int arg) {
  // Each action in scan_rules has a case, the common ones included, so this switch can run any row
  // by itself. A new action needs its case here. There is no default, which lets a compiler warn
  // about an enumerator left out. The argument is the pattern's own: an index for keywords and
  // subparameters, and ignored by the many actions whose parameter is unnamed.
  switch (action) {
    case rule_action::skip:
      return skip(arg);
    case rule_action::comment_or_decline:
      return comment_or_decline(arg);
    case rule_action::begin_header_anywhere:
      return begin_header_anywhere(arg);
    case rule_action::keyword_in_column_one:
      return keyword_in_column_one(arg);
    case rule_action::comment_char_keyword:
      return comment_char_keyword(arg);
    case rule_action::unknown_keyword:
      return unknown_keyword(arg);
    case rule_action::subparameter:
      return subparameter(arg);
    case rule_action::start_word:
      return start_word(arg);
    case rule_action::word_character:
      return word_character(arg);
    case rule_action::end_word_at_blank:
      return end_word_at_blank(arg);
    case rule_action::end_word_at_newline:
      return end_word_at_newline(arg);
    case rule_action::leading_blank:
      return leading_blank(arg);
    case rule_action::leading_blanks_done:
      return leading_blanks_done(arg);
    case rule_action::flush_resync:
      return flush_resync(arg);
    case rule_action::orphaned_text:
      return orphaned_text(arg);
    case rule_action::flush_keyword_newline:
      return flush_keyword_newline(arg);
    case rule_action::unexpected_text:
      return unexpected_text(arg);
    case rule_action::flush_line_newline:
      return flush_line_newline(arg);
    case rule_action::comment_newline:
      return comment_newline(arg);
    case rule_action::after_end_newline:
      return after_end_newline(arg);
    case rule_action::open_paren:
      return open_paren(arg);
    case rule_action::close_paren:
      return close_paren(arg);
    case rule_action::node_bracket:
      return node_bracket(arg);
    case rule_action::node_other:
      return node_other(arg);
    case rule_action::node_name:
      return node_name(arg);
    case rule_action::joined_name:
      return joined_name(arg);
    case rule_action::comment_char_changed:
      return comment_char_changed(arg);
    case rule_action::comment_char_refused:
      return comment_char_refused(arg);
    case rule_action::comment_char_missing:
      return comment_char_missing(arg);
    case rule_action::sgr_ratio:
      return sgr_ratio(arg);
    case rule_action::malformed_sgr_ratio:
      return malformed_sgr_ratio(arg);
    case rule_action::file_name:
      return file_name(arg);
    case rule_action::malformed_file_name:
      return malformed_file_name(arg);
    case rule_action::number:
      return number(arg);
    case rule_action::scaled_number:
      return scaled_number(arg);
    case rule_action::append_text:
      return append_text(arg);
    case rule_action::text_tab:
      return text_tab(arg);
    case rule_action::string_newline:
      return string_newline(arg);
    case rule_action::block_newline:
      return block_newline(arg);
    case rule_action::block_bracket:
      return block_bracket(arg);
    case rule_action::tab:
      return tab(arg);
    case rule_action::newline:
      return newline(arg);
    case rule_action::other_character:
      return other_character(arg);
    case rule_action::jammed:
      return jammed(arg);
  }
  // Reached only by a code without a case above; it ends the scan instead of running off the end
  // of the function without a value.
  fatal_scanner_error("scanner jammed");
}

}  // namespace tessary
