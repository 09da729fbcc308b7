// Integers written in decimal, as std::to_chars writes them.
//
// `put_decimal` writes at a pointer that has room for 20 digits and a sign
// and returns the end of what it wrote.  It counts the digits first and then
// writes them two at a time from the last one, with no division for a
// number below ten.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessary {

// The most characters put_decimal writes: a sign and 19 digits, or 20.
inline constexpr int decimal_room = 20;

namespace decimal_detail {

inline constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint64_t powers[20] = {1ULL,
                                        10ULL,
                                        100ULL,
                                        1000ULL,
                                        10000ULL,
                                        100000ULL,
                                        1000000ULL,
                                        10000000ULL,
                                        100000000ULL,
                                        1000000000ULL,
                                        10000000000ULL,
                                        100000000000ULL,
                                        1000000000000ULL,
                                        10000000000000ULL,
                                        100000000000000ULL,
                                        1000000000000000ULL,
                                        10000000000000000ULL,
                                        100000000000000000ULL,
                                        1000000000000000000ULL,
                                        10000000000000000000ULL};

// The digits of `value`, which is 10 or more: the bit width times log10(2)
// gives the count or one less, and one comparison tells which.
inline int digit_count(uint64_t value) {
  const int estimate = (static_cast<int>(std::bit_width(value)) * 1233) >> 12;
  return estimate + (value >= powers[estimate] ? 1 : 0);
}

}  // namespace decimal_detail

inline char* put_decimal(char* out, uint64_t value) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  const int digits = decimal_detail::digit_count(value);
  char* end = out + digits;
  char* p = end;
  while (value > UINT32_MAX) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    p -= 2;
    std::memcpy(p, decimal_detail::pairs + pair, 2);
  }
  // The rest in 32 bits, whose divisions by a constant are shorter.
  auto rest = static_cast<uint32_t>(value);
  while (rest >= 100) {
    const auto pair = static_cast<std::size_t>(rest % 100) * 2;
    rest /= 100;
    p -= 2;
    std::memcpy(p, decimal_detail::pairs + pair, 2);
  }
  if (rest >= 10) {
    std::memcpy(p - 2, decimal_detail::pairs + std::size_t{rest} * 2, 2);
  } else {
    p[-1] = static_cast<char>('0' + rest);
  }
  return end;
}

inline char* put_decimal(char* out, int64_t value) {
  if (value >= 0) return put_decimal(out, static_cast<uint64_t>(value));
  *out = '-';
  return put_decimal(out + 1, uint64_t{0} - static_cast<uint64_t>(value));
}

}  // namespace tessary
