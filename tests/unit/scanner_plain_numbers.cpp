// Plain numbers: Number mode takes an ordinary number without trying its
// rules one by one, and that must give the tokens, locations and reports of
// the rules, for every kind of number text and follower, whether DEBUG
// reports are kept or only counted, and across buffer refills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

// Numbers the shortcut takes, texts it must leave to the rules (scale
// letters, other letters, half exponents, signs and points alone), and
// followers that end or continue them.
const std::vector<std::string> number_texts = {"0",
                                               "7",
                                               "-3",
                                               "+12",
                                               ".5",
                                               "5.",
                                               "-.25",
                                               "+1.e3",
                                               "1e5",
                                               "1E+-5",
                                               "2.5e-3",
                                               "1e",
                                               "1e+",
                                               "1e--",
                                               "1e+-+5",
                                               "1.5x",
                                               "3_",
                                               "10K",
                                               "2.5n",
                                               "12meg",
                                               "5mA",
                                               "1.2.3",
                                               "+-1",
                                               "--5",
                                               "+.",
                                               "-",
                                               ".",
                                               "..5",
                                               "1e5k",
                                               "1e5.5",
                                               "12345678901234567890"};
const std::vector<std::string> followers = {"",  " ",  "  x", "\t", "\r", "|c", "(",
                                            ")", "[a", "+",   "-",  ".",  "e",  "\xe9"};

// Every number with every follower, one per line after a few blanks, then
// lines longer than allowed; numbers lie across the first refill.
std::string number_lines() {
  std::string text = "[Begin Header]\n";
  std::size_t n = 0;
  while (text.size() < scan_buffer_block + 400) {
    for (const std::string& number : number_texts)
      for (const std::string& follower : followers)
        text += std::string(n++ % 3, ' ') + number + follower + " 4 .5e1\n";
    text += std::string(118, ' ') + "1.5e3\n";
  }
  return text + "7";  // a number at the very end of the input
}

TEST(ScannerPlainNumbers, TakingANumberAtOnceEqualsTheRules) {
  // After every token a number is due, so each line's values are read in
  // Number mode, and whatever it cannot take is read below.
  script s = hints_after({{END_OF_LINE, 6}, {NUMBER, 6}, {WORD, 6}, {BEGIN_HEADER, 6}});
  s.calls = 200000;
  const std::string input = number_lines();
  for (bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "DEBUG counted" : "DEBUG kept");
    const scan_result rules =
        scan_text(input, s, {.plain_numbers = false}, scan_buffer_block, counted);
    ASSERT_EQ(rules.tokens.back().rfind("end ", 0), 0u);
    expect_same_scan(rules, input, s, {}, {scan_buffer_block, std::size_t{7}, std::size_t{1}},
                     counted);
  }
}

TEST(ScannerPlainNumbers, NumbersAndWhatFollowsThem) {
  // Worked by hand: the number is its longest plain form; a scale letter
  // converts it; what the mode cannot use is read below as a word.
  struct number_case {
    const char* input;
    lines tokens;
  };
  const std::vector<number_case> cases = {
      {"-.25 ", {"NUMBER '-.25' 1:16-1:19"}},
      {"1e--5)", {"NUMBER '1e--5' 1:16-1:20", "WORD ')' 1:21-1:21"}},
      {"1e+ ", {"NUMBER '1' 1:16-1:16", "WORD 'e+' 1:17-1:18"}},
      {"1.2.3 ", {"NUMBER '1.2' 1:16-1:18", "WORD '.3' 1:19-1:20"}},
      {"3p ", {"NUMBER '3e-12' 1:16-1:17"}},
  };
  for (const number_case& c : cases)
    for (bool plain : {true, false}) {
      SCOPED_TRACE(std::string(c.input) + (plain ? " plain" : " rules"));
      auto r = scan_text(std::string("[Begin Header] ") + c.input + "\n",
                         hints_after({{BEGIN_HEADER, 6}}), {.plain_numbers = plain});
      ASSERT_GE(r.tokens.size(), c.tokens.size() + 1);
      const auto count = static_cast<std::ptrdiff_t>(c.tokens.size());
      EXPECT_EQ(lines(r.tokens.begin() + 1, r.tokens.begin() + 1 + count), c.tokens);
    }
}

}  // namespace
}  // namespace tessary::scanner_test
