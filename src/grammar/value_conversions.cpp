#include "grammar/value_conversions.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessary {

namespace {

// A decimal text [-]digits[.digits][(e|E)[+|-]digits] of at most 19 digits
// and at most four exponent digits, read into its digits and power of ten
// for short_decimal_value.  False for any other text.
bool read_short_decimal(const char* p, double& value) {
  auto digit_of = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
  const bool negative = *p == '-';
  p += negative;
  // Up to 19 digits fit in 64 bits; longer runs wrap and are refused below.
  uint64_t digits = 0;
  const char* first = p;
  unsigned d = 0;
  for (; (d = digit_of(*p)) < 10; ++p) digits = digits * 10 + d;
  long count = p - first;
  int scale = 0;  // the power of ten the fraction digits add
  if (*p == '.') {
    const char* fraction = ++p;
    for (; (d = digit_of(*p)) < 10; ++p) digits = digits * 10 + d;
    count += p - fraction;
    scale = -static_cast<int>(p - fraction);
  }
  if (count == 0 || count > 19) return false;
  if ((*p | 0x20) == 'e') {
    ++p;
    const bool minus = *p == '-';
    p += *p == '-' || *p == '+';
    const char* exponent_first = p;
    unsigned exponent = 0;  // wraps only past four digits, which are refused
    for (; (d = digit_of(*p)) < 10; ++p) exponent = exponent * 10 + d;
    const long exponent_digits = p - exponent_first;
    if (exponent_digits == 0 || exponent_digits > 4) return false;
    scale += minus ? -static_cast<int>(exponent) : static_cast<int>(exponent);
  }
  if (*p != '\0') return false;
  return short_decimal_value(digits, scale, negative, value);
}

}  // namespace

real_conversion convert_real_text(const char* text) {
  real_conversion out;
  if (!text) return out;
  // The usual number texts convert without the C library's general reader;
  // short ones exactly by one operation, the rest by from_chars.  All three
  // round correctly, so the value is the same.  Every other text (a plus
  // sign, leading blanks, hexadecimal, a value out of range, trailing
  // characters) takes strtod.
  double value = 0.0;
  if (read_short_decimal(text, value)) {
    out.value = value;
    out.converted = out.complete = true;
    return out;
  }
  const std::string_view whole(text);
  auto [stop, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  if (error == std::errc() && stop == whole.data() + whole.size()) {
    out.value = value;
    out.converted = out.complete = true;
    return out;
  }
  char* end = nullptr;
  out.value = std::strtod(text, &end);
  out.converted = end != text;
  out.complete = out.converted && *end == '\0';
  return out;
}

int32_t read_saturating_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t high = std::numeric_limits<int32_t>::max();
  constexpr int64_t low = std::numeric_limits<int32_t>::min();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int64_t digit = text[i] - '0';
    value = negative ? value * 10 - digit : value * 10 + digit;
    if (value > high) value = high;
    if (value < low) value = low;
  }
  return static_cast<int32_t>(value);
}

int64_t ratio_common_divisor(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  while (b != 0) {
    int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace tessary
