// The scanner's patterns: a pattern group gives each member the span of the
// member's own pattern and looks exactly as far ahead.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "scanner/patterns.hpp"
#include "scanner/scan_buffer.hpp"

namespace tessary {
namespace {

bool operator==(const match_span& a, const match_span& b) {
  return a.shortest == b.shortest && a.longest == b.longest && a.context == b.context;
}

std::string shown(const match_span& s) {
  return std::to_string(s.shortest) + ".." + std::to_string(s.longest) + "+" +
         std::to_string(s.context);
}

// Every text of up to six characters over the characters that steer the
// number patterns (signs, digits, ".", both cases of "E", scale letters that
// the scaled rule takes or declines, another letter, a blank): the one scan
// and the four patterns agree on every span, and on whether they looked past
// the text, so a longer input makes the buffer refill at the same point.
TEST(ScannerPatterns, TheNumberFormsMatchAsTheFourNumberPatterns) {
  constexpr std::string_view alphabet = "1.+-eEmKx ";
  constexpr pattern_fn own[number_form_count] = {match_exponent_number, match_scaled_number,
                                                 match_decimal, match_integer};
  scan_buffer in;
  std::string text;
  int compared = 0;
  auto check = [&] {
    match_span together[number_form_count];
    in.hold_only(text);
    match_number_forms(in, together);
    const bool looked_together = in.looked_past_end();
    bool looked_alone = false;
    for (int k = 0; k < number_form_count; ++k) {
      in.hold_only(text);
      match_span alone = own[k](in, 0);
      looked_alone = looked_alone || in.looked_past_end();
      ASSERT_TRUE(together[k] == alone)
          << "'" << text << "' form " << k << ": " << shown(together[k]) << " vs " << shown(alone);
    }
    ASSERT_EQ(looked_together, looked_alone) << "'" << text << "'";
    // From the same characters held alone, without the stream.
    match_span held[number_form_count];
    const bool trusted = held_number_forms(text, held);
    ASSERT_EQ(trusted, !looked_together) << "'" << text << "'";
    for (int k = 0; trusted && k < number_form_count; ++k)
      ASSERT_TRUE(together[k] == held[k]) << "'" << text << "' held form " << k << ": "
                                          << shown(together[k]) << " vs " << shown(held[k]);
    ++compared;
  };
  // Counts through the texts of each length like an odometer.
  for (std::size_t length = 0; length <= 6; ++length) {
    std::string digits(length, 0);
    for (;;) {
      text.clear();
      for (char d : digits) text += alphabet[static_cast<std::size_t>(d)];
      check();
      if (HasFatalFailure()) return;
      std::size_t i = 0;
      while (i < length && ++digits[i] == static_cast<char>(alphabet.size())) digits[i++] = 0;
      if (i == length) break;
    }
  }
  EXPECT_EQ(compared, 1111111);  // 10^0 + 10^1 + ... + 10^6 texts
}

// A few texts by hand: what each of the four forms takes.
TEST(ScannerPatterns, TheNumberFormsOfSomeTexts) {
  struct row {
    std::string_view text;
    match_span exponent, scaled, decimal, integer;
  };
  const row rows[] = {
      {"1e5 ", {3, 3}, {}, {}, {1, 1}},
      {"1E+-5x", {5, 5}, {}, {}, {1, 1}},
      {"2.5nH\n", {}, {4, 5}, {2, 3}, {1, 1}},
      {"+1.e3 ", {5, 5}, {}, {3, 3}, {2, 2}},
      {".5 ", {}, {}, {2, 2}, {}},
      {"-. ", {}, {}, {}, {}},
      {"10K ", {}, {3, 3}, {}, {1, 2}},
      {"7e ", {}, {}, {}, {1, 1}},
  };
  scan_buffer in;
  for (const row& r : rows) {
    match_span got[number_form_count];
    in.hold_only(r.text);
    match_number_forms(in, got);
    EXPECT_TRUE(got[0] == r.exponent) << r.text << ": " << shown(got[0]);
    EXPECT_TRUE(got[1] == r.scaled) << r.text << ": " << shown(got[1]);
    EXPECT_TRUE(got[2] == r.decimal) << r.text << ": " << shown(got[2]);
    EXPECT_TRUE(got[3] == r.integer) << r.text << ": " << shown(got[3]);
  }
}

}  // namespace
}  // namespace tessary
