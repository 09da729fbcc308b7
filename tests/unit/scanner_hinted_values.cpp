// Hinted values: a word, a node name or a number that the grammar's hint
// makes due is taken when the next token is asked for, without the hint's
// modes being pushed and popped around it.  That must give the tokens, locations,
// traces and reports of applying the hint and matching, and keep a short
// number's digits as the number rules keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

constexpr scan_options through_the_modes = {.hinted_values = false};

std::string word_trace(const std::string& at, const std::string& word) {
  return "DEBUG " + at + " lex token: type=" + std::to_string(WORD) + ", string \"" + word + "\"";
}

// Worked by hand.  "[Begin Header]" fills columns 1 to 14.  The hint's trace
// is made at the keyword's place, before anything moves; a word ended by a
// newline places the newline after it (its trace there), then reads it back
// with the column at the word's last character, where the END_OF_LINE is
// placed; a word ended by a blank leaves the column on the blank.
TEST(ScannerHintedValues, WordsDueAfterAKeyword) {
  struct hand_case {
    const char* input;
    lines tokens;
    lines traces;  // up to the word's own
  };
  const hand_case cases[] = {
      {"[Begin Header]   ab\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'ab' 1:18-1:19", "END_OF_LINE 1:19-1:19"},
       {"DEBUG 1:1 lex state: WORD", "DEBUG 1:20 newline found at end of token.",
        word_trace("1:18", "ab")}},
      {"[Begin Header]x_1 y\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'x_1' 1:15-1:17", "WORD 'y' 1:19-1:19",
        "END_OF_LINE 1:19-1:19"},
       {"DEBUG 1:1 lex state: WORD", word_trace("1:15", "x_1")}},
  };
  for (const hand_case& c : cases)
    for (scan_options options : {scan_options{}, through_the_modes}) {
      SCOPED_TRACE(std::string(c.input) + (options.hinted_values ? " at once" : " through"));
      const scan_result r = scan_text(c.input, hints_after({{BEGIN_HEADER, 4}}), options);
      ASSERT_GE(r.tokens.size(), c.tokens.size());
      EXPECT_EQ(lines(r.tokens.begin(), r.tokens.begin() + static_cast<std::ptrdiff_t>(c.tokens.size())),
                c.tokens);
      // The keyword's own traces come first.
      const auto first = std::find(r.debug.begin(), r.debug.end(), c.traces.front());
      ASSERT_GE(r.debug.end() - first, static_cast<std::ptrdiff_t>(c.traces.size()));
      EXPECT_EQ(lines(first, first + static_cast<std::ptrdiff_t>(c.traces.size())), c.traces);
    }
}

// A number due keeps its digits for the grammar, as Number mode's rules
// keep them: "-7.25" is 725 times ten to the -2, negative.  (Digits are
// kept for a short number with a whole copy's room held after it.)
TEST(ScannerHintedValues, ANumberDueKeepsItsDigits) {
  for (scan_options options : {scan_options{}, through_the_modes}) {
    SCOPED_TRACE(options.hinted_values ? "at once" : "through");
    session run("[Begin Header]  -7.25 x and more words after it\n", options);
    EXPECT_EQ(run.next(), "BEGIN_HEADER '[Begin Header]' 1:1-1:14");
    run.scanner.scan_set_hint(6);
    EXPECT_EQ(run.next(), "NUMBER '-7.25' 1:17-1:21");
    const number_digits* d = run.scanner.digits_of(run.scanner.token_value().text());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->digits, 725u);
    EXPECT_EQ(d->scale, -2);
    EXPECT_TRUE(d->negative);
    EXPECT_TRUE(d->short_form);
    EXPECT_EQ(run.next(), "WORD 'x' 1:23-1:23");
  }
}

// Words, node names and numbers due after every token, in lines of every
// shape: blanks before them or none, ended by a blank, a newline, a TAB, a
// ")" or what no word takes, cut by the end of what is held; lines too long; a hint given in
// Initial mode, which waits for Fundamental.  Read in pieces of 8192, 7
// and 1 bytes, with DEBUG kept and only counted.
TEST(ScannerHintedValues, TakingThemAtOnceEqualsApplyingTheHint) {
  const std::vector<std::string> values = {"ab",   "x",  "1.5", "-3", "7e-3", "abc_d=e]",
                                           "2k",   "1e", "(q",  "|c", "\xe9", "12345678"};
  const std::vector<std::string> enders = {" ", "\n", "  \n", "\t", "\r\n", ")", ""};
  std::string text = "junk before\n[Begin Header]\n";
  std::size_t n = 0;
  while (text.size() < 2 * scan_buffer_block + 500) {
    for (const std::string& v : values)
      for (const std::string& e : enders) {
        text += "[Date]" + std::string(n % 3, ' ') + v + e + " w 4\n";
        ++n;
      }
    text += "[Date]" + std::string(117, ' ') + "abcd\n" + "[Date]" + std::string(116, ' ') +
            "1.25\n";
  }
  for (const std::string& input : {text + "[End]\n", text + "[Date] abc", text + "[Date] 12"})
    for (int hint : {4, 5, 6}) {
      SCOPED_TRACE(hint == 4 ? "words due" : hint == 5 ? "node names due" : "numbers due");
      script s = hints_after({{DATE, hint}, {WORD, hint}, {NUMBER, hint}, {NODE_NAME, hint}});
      s.hint_before_call = {{0, hint}};
      s.calls = 100000;
      for (bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "DEBUG counted" : "DEBUG kept");
        const scan_result general =
            scan_text(input, s, through_the_modes, scan_buffer_block, counted);
        ASSERT_EQ(general.tokens.back().rfind("end ", 0), 0u);
        expect_same_scan(general, input, s, {}, {scan_buffer_block, std::size_t{7}, std::size_t{1}},
                         counted);
      }
    }
}

}  // namespace
}  // namespace tessary::scanner_test
