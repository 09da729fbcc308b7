// The conversions of value token texts: numbers and SGR ratios.
//
// Pure functions over the token text; the grammar actions report what they
// find.  Out-of-range results never overflow: reals are clamped into the
// 32-bit integer range, and the decimal parts of a ratio saturate.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace tessary {

struct real_conversion {
  double value = 0.0;
  bool converted = false;  // at least one character was taken
  bool complete = false;   // and nothing was left over
};

// Reads the whole text as a floating-point literal (the C library's reading).
real_conversion convert_real_text(const char* text);

// The value of a decimal number given as its digits (an integer, point left
// out), the power of ten of its last digit and its sign, when the digits are
// at most 2^53 and the power, once trailing zeros of the digits have been
// moved into it, lies within 22 either way: both are exact doubles, so one
// multiplication or division rounds the value correctly, as the C library's
// reading does.  False, with `value` untouched, otherwise.  Inline: the
// rows of a matrix convert every number by it.
inline bool short_decimal_value(uint64_t digits, int scale, bool negative, double& value) {
  // The exact powers of ten of a double.
  static constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                   1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
                                                   1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits > (uint64_t{1} << 53)) return false;
  if (digits == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  for (; scale < -22 && digits % 10 == 0; ++scale) digits /= 10;
  if (scale < -22 || scale > 22) return false;
  double v = static_cast<double>(static_cast<int64_t>(digits));
  v = scale < 0 ? v / exact_powers_of_ten[-scale] : v * exact_powers_of_ten[scale];
  value = negative ? -v : v;
  return true;
}

// Truncates toward zero into the 32-bit range: values beyond it (infinities
// included) become the nearest limit, NaN becomes 0.  Inline, as are the
// two below: every integer value goes through them.
inline int32_t clamp_to_int32(double value) {
  // Within the bounds the conversion itself truncates into the range.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  if (std::isnan(value)) return 0;
  return value < 0 ? INT32_MIN : INT32_MAX;
}

// Whether the value is not a whole number: it has a fraction, or it is NaN
// (whose floor and ceiling differ as NaNs do).  Infinities are whole.
inline bool has_fraction(double value) {
  constexpr double whole_from = 4503599627370496.0;  // 2^52: no double this large has a fraction
  if (!(value < whole_from && value > -whole_from)) return std::isnan(value);
  return static_cast<double>(static_cast<int64_t>(value)) != value;
}

// Whether the text is a plain base-10 integer: an optional sign and digits.
inline bool is_decimal_integer_text(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The decimal integer at the start of the text after blanks and TABs, with an
// optional sign; 0 without digits.  Saturates at the 32-bit limits.
int32_t read_saturating_decimal(std::string_view text);

// The greatest common divisor of two non-negative numbers, or 0 when either
// is 0 (a zero part has no divisor worth reporting).
int64_t ratio_common_divisor(int64_t a, int64_t b);

}  // namespace tessary
