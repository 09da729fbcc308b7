// The patterns of the scanner's rules.
//
// A pattern looks at the input from the current position and reports which
// prefixes it matches.  Every pattern of our rules matches a contiguous range
// of lengths (a run of letters matches each of its prefixes, a keyword one
// length), so a match is a `match_span`; declining to a shorter prefix then
// needs no second look at the input.  A pattern reads the input only as far
// as it can still match, so the buffer refills exactly when a match runs into
// the end of the characters held.  Letters match in either case.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scanner/scan_buffer.hpp"

namespace tessary {

struct match_span {
  int64_t shortest = 0;  // lengths of the text matched, 0 for no match
  int64_t longest = 0;
  int64_t context = 0;  // characters of trailing context after the text
  bool matched() const { return longest > 0; }
};

using pattern_fn = match_span (*)(scan_buffer& in, int arg);

// Character classes, as bits.
enum char_class : uint32_t {
  cc_blank = 1u << 0,
  cc_tab = 1u << 1,
  cc_cr = 1u << 2,
  cc_newline = 1u << 3,
  cc_printable = 1u << 4,     // "!" to "~"
  cc_punctuation = 1u << 5,   // the candidates for the comment character
  cc_name = 1u << 6,          // letter, digit, "_"
  cc_file_name = 1u << 7,     // letter, digit, "-", "_"
  cc_text_run = 1u << 8,      // blank + - . / digit = letter ] _
  cc_keyword_body = 1u << 9,  // blank + - . / digit = letter _
  cc_digit = 1u << 10,
  cc_letter = 1u << 11,
  cc_upper = 1u << 12,
  cc_sign = 1u << 13,
  cc_scale = 1u << 14,  // T G M K U N P F in either case
  cc_not_newline = 1u << 15,
  cc_any = 1u << 16,
  cc_open_paren = 1u << 17,
  cc_close_paren = 1u << 18,
  cc_open_bracket = 1u << 19,
};

// What ends a node name: a blank, a TAB, a line end or ")" (a carriage
// return ends a name as the newline after it would).
inline constexpr uint32_t cc_name_end = cc_tab | cc_cr | cc_newline | cc_blank | cc_close_paren;

// The 24 characters that may serve as the comment character.
inline constexpr const char punctuation_chars[] = "!#$%&'()*,:;<>?\\^{|}~`\"@";

constexpr std::array<uint32_t, 256> make_char_classes() {
  std::array<uint32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint32_t& k = t[static_cast<std::size_t>(c)];
    k |= cc_any;
    if (c != '\n') k |= cc_not_newline;
    bool digit = c >= '0' && c <= '9';
    bool upper = c >= 'A' && c <= 'Z';
    bool letter = upper || (c >= 'a' && c <= 'z');
    if (c == ' ') k |= cc_blank;
    if (c == '\t') k |= cc_tab;
    if (c == '\r') k |= cc_cr;
    if (c == '\n') k |= cc_newline;
    if (c >= '!' && c <= '~') k |= cc_printable;
    if (digit) k |= cc_digit;
    if (letter) k |= cc_letter;
    if (upper) k |= cc_upper;
    if (digit || letter || c == '_') k |= cc_name;
    if (digit || letter || c == '_' || c == '-') k |= cc_file_name;
    bool body = digit || letter || c == ' ' || c == '+' || c == '-' || c == '.' || c == '/' ||
                c == '=' || c == '_';
    if (body) k |= cc_keyword_body;
    if (body || c == ']') k |= cc_text_run;
    if (c == '+' || c == '-') k |= cc_sign;
    if (c == '(') k |= cc_open_paren;
    if (c == ')') k |= cc_close_paren;
    if (c == '[') k |= cc_open_bracket;
    for (const char* p = "TGMKUNPFtgmkunpf"; *p; ++p)
      if (c == *p) k |= cc_scale;
    for (const char* p = punctuation_chars; *p; ++p)
      if (c == static_cast<unsigned char>(*p)) k |= cc_punctuation;
  }
  return t;
}

inline constexpr std::array<uint32_t, 256> char_classes = make_char_classes();

// Whether `c` (a byte, or end_of_data) is of one of the classes in `cls`.
inline bool has_class(int c, uint32_t cls) {
  return c >= 0 && (char_classes[static_cast<std::size_t>(c)] & cls) != 0;
}

// One character of the classes in `arg`.
match_span match_char(scan_buffer& in, int arg);
// One or more characters of the classes in `arg`.
match_span match_run(scan_buffer& in, int arg);
// The keyword `keywords[arg]`.
match_span match_keyword(scan_buffer& in, int arg);
// "[", one or more keyword-body characters, "]".
match_span match_unknown_keyword(scan_buffer& in, int arg);
// The subparameter `subparameters[arg]`, with its equals form.
match_span match_subparameter(scan_buffer& in, int arg);
// Name characters followed by a TAB, carriage return, newline, blank or ")"
// (not consumed).
match_span match_node_name(scan_buffer& in, int arg);
// Name characters followed by any other printable character (not consumed).
match_span match_joined_name(scan_buffer& in, int arg);
// The spans of the two name patterns above, in the order node name, joined
// name, from one scan of the name characters they share, looking exactly as
// far ahead as each of them does.
inline constexpr int name_form_count = 2;
void match_name_forms(scan_buffer& in, match_span* spans);
// Mantissa, "E", an optional sign and an integer.
match_span match_exponent_number(scan_buffer& in, int arg);
// Mantissa, a scale letter, any letters.
match_span match_scaled_number(scan_buffer& in, int arg);
// Optional sign; digits, "." and digits, or "." and one or more digits.
match_span match_decimal(scan_buffer& in, int arg);
// Optional sign and digits.
match_span match_integer(scan_buffer& in, int arg);

// The spans of the four number patterns above, in the order exponent
// number, scaled number, decimal, integer, from one scan of the input: they
// share the sign, the digits and the "." at their start.  Each span is the
// one its own pattern gives, and the scan looks exactly as far ahead as the
// farthest of the four does, so the buffer refills at the same point.
inline constexpr int number_form_count = 4;
void match_number_forms(scan_buffer& in, match_span* spans);
// The same spans from the characters `held` at the position alone, without
// reading the stream; false when the scan would have looked past them (the
// spans are then not those of the whole input).
bool held_number_forms(std::string_view held, match_span* spans);
// File-name characters, optionally "." and up to three more.
match_span match_file_name(scan_buffer& in, int arg);
// Digits ":" digits.
match_span match_sgr_ratio(scan_buffer& in, int arg);
// Signs and one blank or TAB allowed around the ":".
match_span match_loose_sgr_ratio(scan_buffer& in, int arg);
// A character of the classes in `arg` (none when 0) followed by "_char".
match_span match_comment_char_value(scan_buffer& in, int arg);

// The patterns above that a rule names, by a code rather than an address,
// so that the rule table holds no addresses and needs no relocation when
// the program loads.
enum class rule_pattern : uint8_t {
  match_char,
  match_run,
  match_keyword,
  match_unknown_keyword,
  match_subparameter,
  match_node_name,
  match_joined_name,
  match_exponent_number,
  match_scaled_number,
  match_decimal,
  match_integer,
  match_file_name,
  match_sgr_ratio,
  match_loose_sgr_ratio,
  match_comment_char_value,
};

// The pattern `pattern` at the position.
match_span match_pattern(rule_pattern pattern, scan_buffer& in, int arg);

}  // namespace tessary
