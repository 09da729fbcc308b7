#include "scanner/patterns.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/folded_words.hpp"
#include "scanner/vocabulary.hpp"

namespace tessary {

namespace {

constexpr match_span none{};

match_span span(int64_t shortest, int64_t longest, int64_t context = 0) {
  return {shortest, longest, context};
}

// Whether the input from `from` on spells `word`, letters in either case.
bool spells(scan_buffer& in, int64_t from, const char* word) {
  for (int64_t i = 0; word[i]; ++i)
    if (lower(in.peek(static_cast<std::size_t>(from + i))) != lower(word[i])) return false;
  return true;
}

// The end of the longest mantissa at the position (optional sign, then
// digits with an optional "." and digits, or "." and digits), or -1.
int64_t mantissa_end(scan_buffer& in) {
  int64_t at = has_class(in.peek(0), cc_sign) ? 1 : 0;
  int64_t whole = run_from(in, at, cc_digit);
  at += whole;
  if (in.peek(static_cast<std::size_t>(at)) != '.') return whole > 0 ? at : -1;
  int64_t fraction = run_from(in, at + 1, cc_digit);
  if (whole == 0 && fraction == 0) return -1;
  return at + 1 + fraction;
}

}  // namespace

match_span match_char(scan_buffer& in, int arg) {
  return has_class(in.peek(0), static_cast<uint32_t>(arg)) ? span(1, 1) : none;
}

match_span match_run(scan_buffer& in, int arg) {
  int64_t n = run_from(in, 0, static_cast<uint32_t>(arg));
  return n > 0 ? span(1, n) : none;
}

match_span match_keyword(scan_buffer& in, int arg) {
  return keyword_span(in, arg);
}

match_span match_unknown_keyword(scan_buffer& in, int) {
  if (in.peek(0) != '[') return none;
  int64_t body = run_from(in, 1, cc_keyword_body);
  if (body == 0 || in.peek(static_cast<std::size_t>(body + 1)) != ']') return none;
  return span(body + 2, body + 2);
}

match_span match_subparameter(scan_buffer& in, int arg) {
  return subparameter_span(in, arg);
}

namespace {

// The node name of `n` name characters followed by `follower`.
match_span node_name_span(int64_t n, int follower) {
  return has_class(follower, cc_name_end) ? span(n, n, 1) : none;
}

// The joined name of `n` name characters followed by `follower`.
match_span joined_name_span(int64_t n, int follower) {
  // Every shorter prefix is followed by a name character, itself printable.
  int64_t longest = has_class(follower, cc_printable) && follower != ')' ? n : n - 1;
  return longest > 0 ? span(1, longest, 1) : none;
}

}  // namespace

match_span match_node_name(scan_buffer& in, int) {
  int64_t n = run_from(in, 0, cc_name);
  if (n == 0) return none;
  return node_name_span(n, in.peek(static_cast<std::size_t>(n)));
}

match_span match_joined_name(scan_buffer& in, int) {
  int64_t n = run_from(in, 0, cc_name);
  if (n == 0) return none;
  return joined_name_span(n, in.peek(static_cast<std::size_t>(n)));
}

void match_name_forms(scan_buffer& in, match_span* spans) {
  spans[0] = spans[1] = none;
  int64_t n = run_from(in, 0, cc_name);
  if (n == 0) return;
  const int follower = in.peek(static_cast<std::size_t>(n));
  spans[0] = node_name_span(n, follower);
  spans[1] = joined_name_span(n, follower);
}

match_span match_exponent_number(scan_buffer& in, int) {
  int64_t at = mantissa_end(in);
  if (at < 0 || lower(in.peek(static_cast<std::size_t>(at))) != 'e') return none;
  ++at;
  for (int signs = 0; signs < 2 && has_class(in.peek(static_cast<std::size_t>(at)), cc_sign);
       ++signs)
    ++at;
  int64_t digits = run_from(in, at, cc_digit);
  return digits > 0 ? span(at + 1, at + digits) : none;
}

match_span match_scaled_number(scan_buffer& in, int) {
  int64_t at = mantissa_end(in);
  if (at < 0 || !has_class(in.peek(static_cast<std::size_t>(at)), cc_scale)) return none;
  int64_t letters = run_from(in, at + 1, cc_letter);
  return span(at + 1, at + 1 + letters);
}

match_span match_decimal(scan_buffer& in, int) {
  int64_t at = has_class(in.peek(0), cc_sign) ? 1 : 0;
  int64_t whole = run_from(in, at, cc_digit);
  at += whole;
  if (in.peek(static_cast<std::size_t>(at)) != '.') return none;
  int64_t fraction = run_from(in, at + 1, cc_digit);
  if (whole > 0) return span(at + 1, at + 1 + fraction);
  return fraction > 0 ? span(at + 2, at + 1 + fraction) : none;
}

match_span match_integer(scan_buffer& in, int) {
  int64_t at = has_class(in.peek(0), cc_sign) ? 1 : 0;
  int64_t digits = run_from(in, at, cc_digit);
  return digits > 0 ? span(at + 1, at + digits) : none;
}

namespace {

// The one scan behind match_number_forms and held_number_forms; `peek(i)`
// gives the byte at offset i from the position.
template <typename Peek>
void scan_number_forms(Peek peek, match_span* spans) {
  auto run = [&](int64_t from, uint32_t cls) {
    int64_t n = from;
    while (has_class(peek(n), cls)) ++n;
    return n - from;
  };
  // The sign, the whole digits, then "." and the fraction digits, read once.
  int64_t sign = has_class(peek(0), cc_sign) ? 1 : 0;
  int64_t whole = run(sign, cc_digit);
  int64_t at = sign + whole;  // the character after the whole digits
  bool point = peek(at) == '.';
  int64_t fraction = point ? run(at + 1, cc_digit) : 0;

  match_span& exponent = spans[0];
  match_span& scaled = spans[1];
  match_span& decimal = spans[2];
  match_span& integer = spans[3];
  exponent = scaled = decimal = integer = none;
  if (whole > 0) integer = span(sign + 1, at);
  if (point && whole > 0) decimal = span(at + 1, at + 1 + fraction);
  if (point && whole == 0 && fraction > 0) decimal = span(at + 2, at + 1 + fraction);

  // What follows the longest mantissa decides between an exponent and a
  // scale letter; "E" is not a scale letter, so at most one of them matches.
  bool mantissa = point ? whole > 0 || fraction > 0 : whole > 0;
  if (!mantissa) return;
  int64_t end = point ? at + 1 + fraction : at;
  int after = peek(end);
  if (lower(after) == 'e') {
    int64_t e = end + 1;
    for (int signs = 0; signs < 2 && has_class(peek(e), cc_sign); ++signs) ++e;
    int64_t digits = run(e, cc_digit);
    if (digits > 0) exponent = span(e + 1, e + digits);
  } else if (has_class(after, cc_scale)) {
    int64_t letters = run(end + 1, cc_letter);
    scaled = span(end + 1, end + 1 + letters);
  }
}

}  // namespace

void match_number_forms(scan_buffer& in, match_span* spans) {
  scan_number_forms([&](int64_t at) { return in.peek(static_cast<std::size_t>(at)); }, spans);
}

namespace {

// The common shape of a number in a table, digits "." digits "E" sign
// digits, read straight from the held bytes; false, with the spans untouched,
// for any other shape or when its last digit ends the bytes held.  The spans
// are those the one scan gives for that shape: the integer is the whole
// digits, the decimal runs to the end of the fraction and the exponent to the
// end of its digits.
bool held_common_number(std::string_view held, match_span* spans) {
  const auto* p = reinterpret_cast<const unsigned char*>(held.data());
  const std::size_t n = held.size();
  auto is = [&](std::size_t i, uint32_t cls) { return (char_classes[p[i]] & cls) != 0; };
  std::size_t i = 0;
  if (i < n && is(i, cc_sign)) ++i;
  const std::size_t sign = i;
  while (i < n && is(i, cc_digit)) ++i;
  const std::size_t at = i;  // the "."
  if (at == sign || at >= n || p[at] != '.') return false;
  ++i;
  while (i < n && is(i, cc_digit)) ++i;
  const std::size_t end = i;  // the "E"
  if (end >= n || (p[end] | 0x20) != 'e') return false;
  ++i;
  for (int signs = 0; signs < 2 && i < n && is(i, cc_sign); ++signs) ++i;
  const std::size_t e = i;
  while (i < n && is(i, cc_digit)) ++i;
  if (i == e || i >= n) return false;  // no exponent digits, or the run met the end
  auto len = [](std::size_t v) { return static_cast<int64_t>(v); };
  spans[0] = span(len(e + 1), len(i));
  spans[1] = none;
  spans[2] = span(len(at + 1), len(end));
  spans[3] = span(len(sign + 1), len(at));
  return true;
}

}  // namespace

bool held_number_forms(std::string_view held, match_span* spans) {
  if (held_common_number(held, spans)) return true;
  // A byte not held reads as no character at all, and the caller learns
  // that the spans are not to be trusted.
  bool beyond = false;
  scan_number_forms(
      [&](int64_t at) {
        if (static_cast<std::size_t>(at) < held.size())
          return static_cast<int>(static_cast<unsigned char>(held[static_cast<std::size_t>(at)]));
        beyond = true;
        return scan_buffer::end_of_data;
      },
      spans);
  return !beyond;
}

match_span match_file_name(scan_buffer& in, int) {
  int64_t n = run_from(in, 0, cc_file_name);
  if (n == 0) return none;
  if (in.peek(static_cast<std::size_t>(n)) != '.') return span(1, n);
  int64_t extension = 0;
  while (extension < 3 &&
         has_class(in.peek(static_cast<std::size_t>(n + 1 + extension)), cc_file_name))
    ++extension;
  return span(1, n + 1 + extension);
}

match_span match_sgr_ratio(scan_buffer& in, int) {
  int64_t left = run_from(in, 0, cc_digit);
  if (left == 0 || in.peek(static_cast<std::size_t>(left)) != ':') return none;
  int64_t right = run_from(in, left + 1, cc_digit);
  return right > 0 ? span(left + 2, left + 1 + right) : none;
}

match_span match_loose_sgr_ratio(scan_buffer& in, int) {
  auto at_class = [&](int64_t at, uint32_t cls) {
    return has_class(in.peek(static_cast<std::size_t>(at)), cls);
  };
  int64_t at = at_class(0, cc_sign) ? 1 : 0;
  int64_t left = run_from(in, at, cc_digit);
  if (left == 0) return none;
  at += left;
  if (at_class(at, cc_blank | cc_tab)) ++at;
  if (in.peek(static_cast<std::size_t>(at)) != ':') return none;
  ++at;
  if (at_class(at, cc_blank | cc_tab)) ++at;
  if (at_class(at, cc_sign)) ++at;
  int64_t right = run_from(in, at, cc_digit);
  return right > 0 ? span(at + 1, at + right) : none;
}

match_span match_comment_char_value(scan_buffer& in, int arg) {
  int64_t at = 0;
  if (arg != 0) {
    if (!has_class(in.peek(0), static_cast<uint32_t>(arg))) return none;
    at = 1;
  }
  return spells(in, at, "_char") ? span(at + 5, at + 5) : none;
}

match_span match_pattern(rule_pattern pattern, scan_buffer& in, int arg) {
  switch (pattern) {
    case rule_pattern::match_char:
      return match_char(in, arg);
    case rule_pattern::match_run:
      return match_run(in, arg);
    case rule_pattern::match_keyword:
      return match_keyword(in, arg);
    case rule_pattern::match_unknown_keyword:
      return match_unknown_keyword(in, arg);
    case rule_pattern::match_subparameter:
      return match_subparameter(in, arg);
    case rule_pattern::match_node_name:
      return match_node_name(in, arg);
    case rule_pattern::match_joined_name:
      return match_joined_name(in, arg);
    case rule_pattern::match_exponent_number:
      return match_exponent_number(in, arg);
    case rule_pattern::match_scaled_number:
      return match_scaled_number(in, arg);
    case rule_pattern::match_decimal:
      return match_decimal(in, arg);
    case rule_pattern::match_integer:
      return match_integer(in, arg);
    case rule_pattern::match_file_name:
      return match_file_name(in, arg);
    case rule_pattern::match_sgr_ratio:
      return match_sgr_ratio(in, arg);
    case rule_pattern::match_loose_sgr_ratio:
      return match_loose_sgr_ratio(in, arg);
    case rule_pattern::match_comment_char_value:
      return match_comment_char_value(in, arg);
  }
  return {};
}

}  // namespace tessary
