// Whole words: a word whose characters and the blank or line end after it
// are held is taken with that end in one step, the blanks before it too when
// a word is due.  That must give the tokens, locations and reports of
// matching each piece, for words of every length, every ending, and words
// cut by the end of the characters held.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "scanner/rule_dispatch.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

constexpr scan_options one_by_one = {.word_values = false};

// The premise of the shortcut: a blank and a newline in WORD mode go to the
// rules that end the word, and no blank is skipped as a run there or in
// LeadingBlanks mode.
TEST(ScannerWordValues, TheWordEndRulesComeFirst) {
  EXPECT_TRUE(scanner_state::word_end_rules_alone(built_rule_dispatch()));
}

// Worked by hand.  "[Begin Header]" fills columns 1 to 14 and the blanks 15
// and 16, so a word due there starts in 17.  A word ended by a blank leaves
// the blank to be read again; one ended by a newline reads the newline back
// with the column at the word's last character, so the END_OF_LINE that
// follows is placed there.  A word that Fundamental mode starts (no hint)
// begins at its own first character.
TEST(ScannerWordValues, WordsEndedByABlankAndByALineEnd) {
  const script due = hints_after({{BEGIN_HEADER, 4}});
  struct hand_case {
    const char* input;
    lines tokens;
  };
  const hand_case cases[] = {
      {"[Begin Header]  ab\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'ab' 1:17-1:18", "END_OF_LINE 1:18-1:18",
        "end 1:18-1:18"}},
      {"[Begin Header]  ab cd\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'ab' 1:17-1:18", "WORD 'cd' 1:20-1:21",
        "END_OF_LINE 1:21-1:21", "end 1:21-1:21"}},
      {"[Begin Header]x\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'x' 1:15-1:15", "END_OF_LINE 1:15-1:15",
        "end 1:15-1:15"}},
      {"[Begin Header]\nab_c=d]e f\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
        "WORD 'ab_c=d]e' 2:1-2:8", "WORD 'f' 2:10-2:10", "END_OF_LINE 2:10-2:10",
        "end 2:10-2:10"}},
  };
  for (const hand_case& c : cases) {
    SCOPED_TRACE(c.input);
    for (scan_options options : {scan_options{}, one_by_one}) {
      SCOPED_TRACE(options.word_values ? "at once" : "one by one");
      EXPECT_EQ(scan_text(c.input, due, options).tokens, c.tokens);
    }
  }
}

// A line too long is reported where the word's line end is first placed
// (the newline in column 128 ends 127 characters), and again where the
// END_OF_LINE places it in the word's last column, 127.
TEST(ScannerWordValues, ALongLineIsReportedAtBothPlacements) {
  const std::string input = "[Begin Header]" + std::string(110, ' ') + "abc\n";
  const lines expected = {"ERROR 1:128 Line contains 127 characters.  The maximum is 120.",
                          "ERROR 1:127 Line contains 126 characters.  The maximum is 120."};
  for (scan_options options : {scan_options{}, one_by_one}) {
    SCOPED_TRACE(options.word_values ? "at once" : "one by one");
    const scan_result r = scan_text(input, hints_after({{BEGIN_HEADER, 4}}), options);
    EXPECT_EQ(r.findings, expected);
    EXPECT_EQ(r.tokens.at(1), "WORD 'abc' 1:125-1:127");
  }
}

// Lines of words of 1 to 37 characters, due after a keyword or started in
// Fundamental mode, each ended by one of the enders, past two refills; the
// input handed over in reads of 8192, 7 and 1 bytes, so that words and their
// ends meet the end of what is held at every place.
TEST(ScannerWordValues, TakingThemAtOnceEqualsMatchingEach) {
  using namespace std::string_view_literals;
  const std::string_view enders[] = {" "sv, "\n"sv, "\t"sv, "|"sv,  "\r"sv, "!"sv,
                                     "["sv, "("sv,  "\xe9"sv, "\0"sv, "  \n"sv};
  const std::string word_characters = "aZ09_-=+]./:;<>?@^`{}~";
  std::string text;
  std::size_t line = 0;
  while (text.size() < 2 * scan_buffer_block + 300) {
    std::string word;
    for (std::size_t i = 0; i <= line % 37; ++i)
      word += word_characters[(line + i) % word_characters.size()];
    const std::string_view ender = enders[line % std::size(enders)];
    text += (line % 3 == 0 ? "[Date]" : "[Date]  x ") + std::string(line % 4, ' ') + word +
            std::string(ender) + "y z\n";
    ++line;
  }
  script s = hints_after({{DATE, 4}});
  s.calls = 100000;
  for (const std::string& input : {"[Begin Header]\n" + text + "[End]\n",
                                   std::string("[Begin Header]\n[Date]  abc"),
                                   std::string("[Begin Header]\n[Date]  abc ")}) {
    const scan_result general = scan_text(input, s, one_by_one);
    ASSERT_EQ(general.tokens.back().rfind("end ", 0), 0u);
    expect_same_scan(general, input, s, {}, {scan_buffer_block, std::size_t{7}, std::size_t{1}});
  }
}

}  // namespace
}  // namespace tessary::scanner_test
