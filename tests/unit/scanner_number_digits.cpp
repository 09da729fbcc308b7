// A plain number read from the held characters in one pass: how long it is
// when Number mode's rules would surely take it unchanged (0 where the rules
// must look: a scale letter, half an exponent, a run that meets the end of
// the characters held), and the digits, power of ten and sign it gives the
// conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "grammar/value_conversions.hpp"
#include "scanner/rule_dispatch.hpp"
#include "scanner/scanner_state.hpp"

namespace tessary {
namespace {

using namespace std::string_view_literals;

struct plain_case {
  std::string_view held;
  int64_t length;
  bool short_form;
  uint64_t digits;
  int32_t scale;
  bool negative;
};

// Worked out from the number rules: an optional sign, digits, "." and
// digits, then either "E" with at most two signs and digits or no letter.
const plain_case plain_cases[] = {
    {"5.000000e-02 ", 12, true, 5000000, -8, false},
    {"-1.5E+3\n", 7, true, 15, 2, true},
    {"12 ", 2, true, 12, 0, false},
    {"-.5 ", 3, true, 5, -1, true},
    {"5. ", 2, true, 5, 0, false},
    {"5.e3 ", 4, true, 5, 3, false},
    {"1e5x", 3, true, 1, 5, false},        // after a whole exponent nothing is read
    {"1.2.3 ", 3, true, 12, -1, false},     // the second "." is not a letter
    {"0007\t", 4, true, 7, 0, false},
    {"1\xe9", 1, true, 1, 0, false},        // a byte outside ASCII is no letter
    {"1e-0022 ", 7, true, 1, -22, false},
    {"+2.5 ", 4, false, 0, 0, false},       // a plus sign: the general reading
    {"1e+-5 ", 5, false, 0, 0, false},      // two exponent signs
    {"1e12345 ", 7, false, 0, 0, false},    // five exponent digits
    {"12345678901234567890 ", 20, false, 0, 0, false},  // twenty digits
    {"1.0000000000000000000 ", 21, false, 0, 0, false},
    {"1234567890123456789 ", 19, true, 1234567890123456789u, 0, false},
    {"1e ", 0, false, 0, 0, false},         // half an exponent
    {"1e+-+5 ", 0, false, 0, 0, false},     // three signs
    {"2.5n ", 0, false, 0, 0, false},       // a scale letter
    {"2.5K ", 0, false, 0, 0, false},
    {"1x ", 0, false, 0, 0, false},         // another letter
    {"+ ", 0, false, 0, 0, false},          // no mantissa
    {". ", 0, false, 0, 0, false},
    {"-.e5 ", 0, false, 0, 0, false},
    {"", 0, false, 0, 0, false},
    {"-", 0, false, 0, 0, false},           // each run meets the end held
    {"15", 0, false, 0, 0, false},
    {"1.5", 0, false, 0, 0, false},
    {"1e", 0, false, 0, 0, false},
    {"1e-", 0, false, 0, 0, false},
    {"1e+-", 0, false, 0, 0, false},
    {"1e5", 0, false, 0, 0, false},
    // Longer runs: digits on both sides of the point, a run after a
    // leading zero, twenty whole digits, eight exponent digits and runs that
    // meet the end held.
    {"12345678 ", 8, true, 12345678, 0, false},
    {"123456789012.5 ", 14, true, 1234567890125, -1, false},
    {"3.14159265358979 ", 16, true, 314159265358979, -14, false},
    {"0.1234567890123456e-7 ", 21, true, 1234567890123456, -23, false},
    {"-00000000000000000001e+0001 ", 27, false, 0, 0, false},  // twenty digits
    {"1e00000003 ", 10, false, 0, 0, false},  // eight exponent digits
    {"98765432", 0, false, 0, 0, false},
    // A fraction with eight bytes held after its point is read a word at a
    // time: digits to the end of the word, a word of eight digits that the
    // byte reading goes on from, and bytes next to the digits' range
    // ("/" and ":") or outside ASCII that end the run inside the word.
    {"1.12345678 ", 10, true, 112345678, -8, false},
    {"-1.1234567890 ", 13, true, 11234567890, -10, true},
    {"2.5:3456789 ", 3, true, 25, -1, false},
    {"2.5/3456789 ", 3, true, 25, -1, false},
    {"1.25\xe9" "zzzzzz", 4, true, 125, -2, false},
    {"7.e+12      ", 6, true, 7, 12, false},   // no fraction digit in the word
    {"1.12345678", 0, false, 0, 0, false},
    {"1.1234567x ", 0, false, 0, 0, false},
    {"1.2345678901234567", 0, false, 0, 0, false},
    // The runs stop at the end mark after the held bytes: a NUL among them
    // ends a run before the end, like any byte that is no letter.
    {"1\0 5"sv, 1, true, 1, 0, false},
    {"12.5\0"sv, 4, true, 125, -1, false},
    {"-\0"sv, 0, false, 0, 0, false},
    // Exponents of one to four digits, two taken together, and the runs
    // after the "E" that meet the end held.
    {"1E7 ", 3, true, 1, 7, false},
    {"-2.5e-10\n", 8, true, 25, -11, true},
    {"1e12x", 4, true, 1, 12, false},
    {"1e123 ", 5, true, 1, 123, false},
    {"1e1234 ", 6, true, 1, 1234, false},
    {"1e+-12 ", 6, false, 0, 0, false},     // two signs
    {"1e-+5 ", 5, false, 0, 0, false},
    {"1e12", 0, false, 0, 0, false},
    {"1e-9", 0, false, 0, 0, false},
    {"1e+", 0, false, 0, 0, false},
    // A sign and two digits, the usual exponent, with a byte held after
    // them or not.
    {"1e+12 ", 5, true, 1, 12, false},
    {"-7.25E-05\t", 9, true, 725, -7, true},
    {"+2.5e-01 ", 8, false, 0, 0, false},  // a plus sign: the general reading
    {"1e-12", 0, false, 0, 0, false},
};

TEST(ScannerNumberDigits, LengthAndDigitsOfHeldNumbers) {
  for (const plain_case& c : plain_cases) {
    number_digits read;
    EXPECT_EQ(scanner_state::plain_number_length(c.held, read), c.length) << "'" << c.held << "'";
    if (c.length == 0) continue;
    EXPECT_EQ(read.short_form, c.short_form) << "'" << c.held << "'";
    if (!c.short_form) continue;
    EXPECT_EQ(read.digits, c.digits) << "'" << c.held << "'";
    EXPECT_EQ(read.scale, c.scale) << "'" << c.held << "'";
    EXPECT_EQ(read.negative, c.negative) << "'" << c.held << "'";
  }
}

// The row action's line ends are read without matching only while a
// newline in Number mode and in Fundamental mode goes to the newline rule.
TEST(ScannerNumberDigits, NewlineRuleAloneInRowModes) {
  EXPECT_TRUE(scanner_state::newline_rule_alone(built_rule_dispatch()));
}

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The values short_decimal_value gives from digits and a power of ten, and
// where it leaves the number to the general reading.
TEST(ScannerNumberDigits, ShortDecimalValues) {
  struct value_case {
    uint64_t digits;
    int scale;
    bool negative;
    bool exact;
    double value;
  };
  const value_case cases[] = {
      {5000000, -8, false, true, 0.05},
      {15, 2, true, true, -1500.0},
      {0, 400, true, true, -0.0},                   // zero keeps its sign at any power
      {uint64_t{1} << 53, 0, false, true, 9007199254740992.0},
      {(uint64_t{1} << 53) + 1, 0, false, false, 0},  // more than a double holds exactly
      {1, 22, false, true, 1e22},
      {1, 23, false, false, 0},
      {1, -22, false, true, 1e-22},
      {1000, -25, false, true, 1e-22},              // trailing zeros move into the power
      {1001, -25, false, false, 0},
  };
  for (const value_case& c : cases) {
    double v = 12345.0;
    EXPECT_EQ(short_decimal_value(c.digits, c.scale, c.negative, v), c.exact)
        << c.digits << "e" << c.scale;
    if (c.exact)
      EXPECT_EQ(bits_of(v), bits_of(c.value)) << c.digits << "e" << c.scale;
    else
      EXPECT_EQ(v, 12345.0) << c.digits << "e" << c.scale;
  }
}

}  // namespace
}  // namespace tessary
