// Runs of blanks: a mode that skips blanks takes a whole run at once, and
// that must give the tokens, locations and reports of matching the blanks one
// by one, in every mode, for runs of every length and across buffer refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "scanner/rule_dispatch.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

struct mode_case {
  const char* name;
  std::map<int, int> hints;  // token code -> the hint the grammar announces after it
  std::string head;          // before the lines
  std::string value;         // what stands between the runs of blanks
};

// Lines of `value`s between runs of 1 to 29 blanks, past two refills; one
// long run lies across the first refill.
std::string blank_run_lines(const mode_case& c) {
  std::string text = c.head;
  std::size_t run = 0;
  auto add_line = [&](std::size_t blanks) {
    text += std::string(blanks, ' ') + c.value + std::string(run % 4, ' ') + "\n";
  };
  while (text.size() < 2 * scan_buffer_block + 200) {
    if (text.size() + 100 > scan_buffer_block && text.size() < scan_buffer_block)
      add_line(scan_buffer_block + 10 - text.size());
    run = run % 29 + 1;
    add_line(run);
  }
  return text;
}

TEST(ScannerBlankRuns, TakingARunAtOnceEqualsMatchingEachBlank) {
  const std::string header = "[Begin Header]\n";
  const std::vector<mode_case> cases = {
      {"Initial", {}, "", "x"},
      {"Fundamental", {}, header, "word x"},
      {"Comment", {}, header, "| a  b"},
      {"Number", {{END_OF_LINE, 6}, {NUMBER, 6}}, header, "1.5e-3 2"},
      {"NodeName", {{END_OF_LINE, 5}, {NODE_NAME, 5}}, header, "( a b )"},
      {"FileName", {{END_OF_LINE, 3}, {FILENAME, 3}}, header, "a.s2p b"},
      {"SGRRatio", {{END_OF_LINE, 7}, {SGR_RATIO, 7}}, header, "1:2 3:4"},
      {"WORD and LeadingBlanks", {{END_OF_LINE, 4}, {WORD, 4}}, header, "w x"},
      {"String", {{END_OF_LINE, 1}}, header, "a  b"},
      {"Block", {{NOTES, 2}}, header + "[Notes]", "a  b"},
      {"FlushKeyword", {}, header + "[Unknown Thing]", "x"},
      {"AfterEnd", {}, header + "[End]\n", "x"},
  };
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lines_of_runs = blank_run_lines(c);
    script s = hints_after(c.hints);
    s.calls = 100000;
    // A keyword line closes the values (a block ends only there); without
    // it, the input ends in a run, whose last blank is the final location.
    for (const std::string& input : {lines_of_runs + "[End]\n", lines_of_runs + "x   "}) {
      const scan_result one_by_one = scan_text(input, s, {.blank_runs = false});
      ASSERT_EQ(one_by_one.tokens.back().rfind("end ", 0), 0u);
      expect_same_scan(one_by_one, input, s, {.blank_runs = true},
                       {scan_buffer_block, std::size_t{7}});
    }
  }
}

TEST(ScannerBlankRuns, TheLocationAfterARunIsItsLastBlank) {
  // Blanks in columns 15 to 17; the number starts in column 18.  At the end
  // of the input the location is that of the last match, the last blank.
  for (bool runs : {true, false}) {
    SCOPED_TRACE(runs);
    auto r = scan_text("[Begin Header]   7    ", hints_after({{BEGIN_HEADER, 6}, {NUMBER, 6}}),
                       {.blank_runs = runs});
    EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "NUMBER '7' 1:18-1:18",
                               "end 1:22-1:22"}));
  }
}


// Runs of word characters: WORD mode adds a whole run to the word at once,
// and that must give what matching the characters one by one gives: words
// of every length, broken by comment characters, by punctuation that is not
// the comment character, by TABs and carriage returns, across refills.
TEST(ScannerWordRuns, TakingARunAtOnceEqualsMatchingEachCharacter) {
  std::string text = "[Begin Header]\n[Comment Char] #_char\n";
  std::size_t length = 0;
  const char* breaks[] = {"", "!", "|", "#c", "\t", "\r", "$x", "()"};
  std::size_t line = 0;
  while (text.size() < 2 * scan_buffer_block + 300) {
    length = length % 37 + 1;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += static_cast<char>('A' + (i * 7 + line) % 58);
    text += "[Begin ICM Model] " + word + breaks[line % std::size(breaks)] +
            word.substr(length / 2) + "\n";
    ++line;
  }
  script s = hints_after({{BEGIN_ICM_MODEL, 4}});
  s.calls = 100000;
  for (const std::string& input : {text + "[End]\n", text + "[Begin ICM Model] tail"}) {
    const scan_result one_by_one = scan_text(input, s, {.word_runs = false});
    ASSERT_EQ(one_by_one.tokens.back().rfind("end ", 0), 0u);
    ASSERT_GT(std::count_if(one_by_one.tokens.begin(), one_by_one.tokens.end(),
                            [](const std::string& t) { return t.rfind("WORD ", 0) == 0; }),
              100);
    expect_same_scan(one_by_one, input, s, {.word_runs = true},
                     {scan_buffer_block, std::size_t{7}, std::size_t{1}});
  }
}

TEST(ScannerWordRuns, AWordEndsAtItsLastCharacterAndTheCommentStopsIt) {
  // On the line after the header, "[Begin ICM Model] ab1_x|c": the word fills
  // columns 19 to 23; "|" starts a comment.
  for (bool runs : {true, false}) {
    SCOPED_TRACE(runs);
    auto r = scan_text("[Begin Header]\n[Begin ICM Model] ab1_x|c\n",
                       hints_after({{BEGIN_ICM_MODEL, 4}}), {.word_runs = runs});
    ASSERT_GE(r.tokens.size(), 4u);
    EXPECT_EQ(r.tokens[3], "WORD 'ab1_x' 2:19-2:23");
  }
}

// The blanks before a word or string: taken at once, with the byte that
// ends them, they give what matching each blank and that byte gives.  Lines
// of values led by 0 to 29 blanks and ended by every kind of byte that
// ends leading blanks (a word character, a TAB, a carriage return, the
// comment character, punctuation, "[", a byte outside ASCII, a NUL) or by a
// newline, which the rules keep; past two refills, with one long run across
// the first, for reads of several sizes so the held bytes end anywhere.
TEST(ScannerLeadingBlanks, TakingThemAtOnceEqualsMatchingEach) {
  using namespace std::string_view_literals;
  const std::string_view enders[] = {"w"sv,    "\t"sv, "\r"sv,   "|"sv, "!"sv,
                                     "["sv,    "\xe9"sv, "\0"sv, "\n"sv};
  std::string lines_of_values;
  std::size_t line = 0;
  while (lines_of_values.size() < 2 * scan_buffer_block + 300) {
    std::size_t blanks = line % 30;
    if (lines_of_values.size() + 100 > scan_buffer_block &&
        lines_of_values.size() < scan_buffer_block)
      blanks = scan_buffer_block + 10 - lines_of_values.size();
    const std::string_view ender = enders[line % std::size(enders)];
    lines_of_values += "[Date]" + std::string(blanks, ' ') + std::string(ender) + "x y\n";
    ++line;
  }
  for (int hint : {1, 4}) {
    SCOPED_TRACE(hint == 1 ? "string" : "word");
    script s = hints_after({{DATE, hint}});
    s.calls = 100000;
    for (const std::string& input :
         {"[Begin Header]\n" + lines_of_values + "[End]\n", std::string("[Begin Header]\n[Date]   ")}) {
      const scan_result one_by_one = scan_text(input, s, {.leading_blanks = false});
      ASSERT_EQ(one_by_one.tokens.back().rfind("end ", 0), 0u);
      expect_same_scan(one_by_one, input, s, {.leading_blanks = true},
                       {scan_buffer_block, std::size_t{7}, std::size_t{1}});
    }
  }
}

TEST(ScannerLeadingBlanks, TheValueStartsAfterTheLastBlank) {
  // "[Begin Header]" fills columns 1 to 14, blanks 15 to 18.  A word "ab"
  // in 19 and 20 ends at the blank in 21; a string "a b" from 19 is cut at
  // the newline in 24, its trailing blanks dropped, and ends in 23 (the
  // newline it reads back is then alone in column 1 of the next line).
  for (bool at_once : {true, false}) {
    SCOPED_TRACE(at_once);
    auto word = scan_text("[Begin Header]    ab  \n", hints_after({{BEGIN_HEADER, 4}}),
                          {.leading_blanks = at_once});
    EXPECT_EQ(word.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "WORD 'ab' 1:19-1:20",
                                  "END_OF_LINE 1:23-1:23", "end 1:23-1:23"}));
    auto text = scan_text("[Begin Header]    a b  \n", hints_after({{BEGIN_HEADER, 1}}),
                          {.leading_blanks = at_once});
    EXPECT_EQ(text.tokens,
              (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "TEXT_STRING 'a b' 1:19-1:23",
                     "END_OF_LINE 2:1-2:1", "end 2:1-2:1"}));
  }
}

// The leading blanks are taken without matching only while a blank in
// LeadingBlanks mode goes to the leading-blank rule and every other byte
// but a newline to the rule that ends the blanks.
TEST(ScannerLeadingBlanks, TheirRulesComeFirstForEveryByte) {
  EXPECT_TRUE(scanner_state::leading_blank_rules_alone(built_rule_dispatch()));
}

}  // namespace
}  // namespace tessary::scanner_test
