#include "parser/value_conversions.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessary {

real_conversion convert_real_text(const char* text) {
  real_conversion out;
  if (!text) return out;
  // The usual number texts (digits, a point, an exponent, a leading minus)
  // convert without the C library's general reader; both round correctly, so
  // the value is the same.  Every other text (a plus sign, leading blanks,
  // hexadecimal, a value out of range, trailing characters) takes strtod.
  const std::string_view whole(text);
  double value = 0.0;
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

int32_t clamp_to_int32(double value) {
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  if (t <= low) return std::numeric_limits<int32_t>::min();
  if (t >= high) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

bool is_decimal_integer_text(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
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
