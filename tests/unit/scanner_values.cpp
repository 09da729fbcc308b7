// The value modes: numbers, file names, SGR ratios, node names, words, text
// strings and text blocks, with their locations.
#include <gtest/gtest.h>

#include <string>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

struct value_case {
  int hint;
  const char* value;  // follows "[Begin Header] ", so it starts in column 16
  lines tokens;       // after BEGIN_HEADER, up to the end of the line
  lines findings;
};

// Each case with the word and text runs and the node names taken at once,
// and matched piece by piece.
void run_value_cases(const std::vector<value_case>& cases) {
  for (bool runs : {true, false})
    for (const value_case& c : cases) {
      SCOPED_TRACE(std::string("hint ") + std::to_string(c.hint) + ": " + c.value);
      SCOPED_TRACE(runs ? "runs at once" : "piece by piece");
      auto r = scan_text(std::string("[Begin Header] ") + c.value + "\n",
                         hints_after({{BEGIN_HEADER, c.hint}}),
                         {.word_runs = runs, .text_runs = runs, .node_names = runs});
      ASSERT_GE(r.tokens.size(), 2u);
      EXPECT_EQ(lines(r.tokens.begin() + 1, r.tokens.end() - 1), c.tokens);
      EXPECT_EQ(r.findings, c.findings);
    }
}

TEST(ScannerValues, Numbers) {
  run_value_cases({
      {6, "1e5", {"NUMBER '1e5' 1:16-1:18", "END_OF_LINE 1:19-1:19"}, {}},
      {6, "1E+-5", {"NUMBER '1E+-5' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "2.5n", {"NUMBER '2.5e-9' 1:16-1:19", "END_OF_LINE 1:20-1:20"}, {}},
      {6, "2.5nH", {"NUMBER '2.5e-9' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "10Meg", {"NUMBER '10e+6' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "10meg", {"NUMBER '10e-3' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "5mA", {"NUMBER '5e-3' 1:16-1:18", "END_OF_LINE 1:19-1:19"}, {}},
      {6, "-3.3k", {"NUMBER '-3.3e+3' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "10K", {"NUMBER '10' 1:16-1:17", "WORD 'K' 1:18-1:18", "END_OF_LINE 1:18-1:18"}, {}},
      {6,
       "1.5Kohm",
       {"NUMBER '1.5' 1:16-1:18", "WORD 'Kohm' 1:19-1:22", "END_OF_LINE 1:22-1:22"},
       {}},
      {6, ".5", {"NUMBER '.5' 1:16-1:17", "END_OF_LINE 1:18-1:18"}, {}},
      {6, "+1.e3", {"NUMBER '+1.e3' 1:16-1:20", "END_OF_LINE 1:21-1:21"}, {}},
      {6, "  7", {"NUMBER '7' 1:18-1:18", "END_OF_LINE 1:19-1:19"}, {}},
      {6, "-", {"WORD '-' 1:16-1:16", "END_OF_LINE 1:16-1:16"}, {}},
  });
}

TEST(ScannerValues, AScaleLetterThatIsNoUnitIsTriedOnEveryShorterPrefix) {
  auto r = scan_text("[Begin Header] 10Kohm\n", hints_after({{BEGIN_HEADER, 6}}));
  EXPECT_EQ(r.tokens[1], "NUMBER '10' 1:16-1:17");
  EXPECT_EQ(r.tokens[2], "WORD 'Kohm' 1:18-1:21");
  lines numeric;
  for (const std::string& d : r.debug)
    if (d.find("lex numeric") != std::string::npos) numeric.push_back(d);
  EXPECT_EQ(numeric,
            (lines{"DEBUG 1:16 lex numeric: numeric value \"10Kohm\" has standard unit \"K\"",
                   "DEBUG 1:16 lex numeric: numeric value \"10Koh\" has standard unit \"K\"",
                   "DEBUG 1:16 lex numeric: numeric value \"10Ko\" has standard unit \"K\"",
                   "DEBUG 1:16 lex numeric: numeric value \"10K\" has standard unit \"K\""}));

  auto found = scan_text("[Begin Header] 3pF\n", hints_after({{BEGIN_HEADER, 6}}));
  lines conversions;
  for (const std::string& d : found.debug)
    if (d.find("lex numeric") != std::string::npos) conversions.push_back(d);
  EXPECT_EQ(conversions,
            (lines{"DEBUG 1:16 lex numeric: numeric value \"3pF\" has standard unit \"p\"",
                   "DEBUG 1:16 lex numeric: the conversion result is \"3e-12\""}));
}

TEST(ScannerValues, FileNames) {
  const char* malformed = "ERROR 1:16 File Name contains illegal characters or is malformed.";
  run_value_cases({
      {3, "abc.", {"FILENAME 'abc.' 1:16-1:19", "END_OF_LINE 1:20-1:20"}, {}},
      {3, "net_1.s4p", {"FILENAME 'net_1.s4p' 1:16-1:24", "END_OF_LINE 1:25-1:25"}, {}},
      {3,
       "abc.touchstone",
       {"FILENAME 'abc.touchstone' 1:16-1:29", "END_OF_LINE 1:30-1:30"},
       {malformed}},
      {3, "a/b", {"FILENAME 'a/b' 1:16-1:18", "END_OF_LINE 1:19-1:19"}, {malformed}},
      {3, "Abc.s2p", {"FILENAME 'Abc.s2p' 1:16-1:22", "END_OF_LINE 1:23-1:23"}, {malformed}},
      // The comment character is an ordinary character here.
      {3, "a|b", {"FILENAME 'a|b' 1:16-1:18", "END_OF_LINE 1:19-1:19"}, {malformed}},
  });
}

TEST(ScannerValues, SgrRatios) {
  run_value_cases({
      {7, "1:2", {"SGR_RATIO '1:2' 1:16-1:18", "END_OF_LINE 1:19-1:19"}, {}},
      {7,
       "1 : 2",
       {"SGR_RATIO '1 : 2' 1:16-1:20", "END_OF_LINE 1:21-1:21"},
       {"ERROR 1:16 Malformed SGR ratio '1 : 2'.  Use 'INT:INT' without embedded white space."}},
      {7,
       "-1:2",
       {"SGR_RATIO '-1:2' 1:16-1:19", "END_OF_LINE 1:20-1:20"},
       {"ERROR 1:16 Malformed SGR ratio '-1:2'.  Use 'INT:INT' without embedded white space."}},
      {7, "1  :2", {"WORD '1' 1:16-1:16", "WORD ':2' 1:19-1:20", "END_OF_LINE 1:20-1:20"}, {}},
      {7,
       "1:2:3",
       {"SGR_RATIO '1:2' 1:16-1:18", "WORD ':3' 1:19-1:20", "END_OF_LINE 1:20-1:20"},
       {}},
  });
}

TEST(ScannerValues, NodeNames) {
  run_value_cases({
      {5,
       "a_1\t",
       {"NODE_NAME 'a_1' 1:16-1:18", "END_OF_LINE 1:20-1:20"},
       {"WARNING 1:19 One or more TAB characters were found. The use of TABs is discouraged."}},
      {5, "abc)", {"NODE_NAME 'abc' 1:16-1:18", "WORD ')' 1:19-1:19", "END_OF_LINE 1:19-1:19"}, {}},
      // A carriage return ends the name as the newline after it would; in a
      // word it would be skipped and the word would go on.
      {5, "a_1\r", {"NODE_NAME 'a_1' 1:16-1:18", "END_OF_LINE 1:20-1:20"}, {}},
      {5,
       "ab\rcd",
       {"NODE_NAME 'ab' 1:16-1:17", "WORD 'cd' 1:19-1:20", "END_OF_LINE 1:20-1:20"},
       {}},
      {5, "a.b", {"WORD 'a.b' 1:16-1:18", "END_OF_LINE 1:18-1:18"}, {}},
      {5, "-x", {"WORD '-x' 1:16-1:17", "END_OF_LINE 1:17-1:17"}, {}},
      {5,
       "(a)",
       {"( 1:16-1:16", "NODE_NAME 'a' 1:17-1:17", "WORD ')' 1:18-1:18", "END_OF_LINE 1:18-1:18"},
       {}},
  });
}

TEST(ScannerValues, WordsAndStrings) {
  run_value_cases({
      // Leading blanks move the start; a TAB is skipped inside the word.
      {4,
       "  ab\tcd ef",
       {"WORD 'abcd' 1:18-1:22", "WORD 'ef' 1:24-1:25", "END_OF_LINE 1:25-1:25"},
       {"WARNING 1:20 One or more TAB characters were found. The use of TABs is discouraged."}},
      // The comment character ends a word.
      {4, "ab|cd", {"WORD 'ab' 1:16-1:17", "END_OF_LINE 1:17-1:17"}, {}},
      // A string runs from its first non-blank to the column before its
      // newline; the newline, read back, stands in column 1.
      {1, " Hello  ", {"TEXT_STRING 'Hello' 1:17-1:23", "END_OF_LINE 2:1-2:1"}, {}},
      {1, "Hello\r", {"TEXT_STRING 'Hello' 1:16-1:21", "END_OF_LINE 2:1-2:1"}, {}},
      // A "[" ends the string without a token; the word below goes on with
      // the text collected so far.
      {1, "a [b", {"WORD 'a [b' 1:18-1:19", "END_OF_LINE 1:19-1:19"}, {}},
  });
}

TEST(ScannerValues, TextBlocks) {
  struct block_case {
    const char* body;  // between "[Notes]" on line 2 and "[End]"
    lines tokens;      // from the block on
    lines findings;
  };
  const block_case cases[] = {
      // Trailing blanks of each line and the trailing newlines go; the
      // keyword's line gets its END_OF_LINE first.
      {" line one   \nline two\n\n\n",
       {"TEXT_BLOCK ' line one\nline two' 2:8-6:1", "END_OF_LINE 6:1-6:1", "END '[End]' 6:1-6:5",
        "END_OF_LINE 6:6-6:6", "end 6:6-6:6"},
       {}},
      {" a[b]\n",
       {"TEXT_BLOCK ' a[b]' 2:8-3:1", "END_OF_LINE 3:1-3:1", "END '[End]' 3:1-3:5",
        "END_OF_LINE 3:6-3:6", "end 3:6-3:6"},
       {}},
      // A comment drops the rest of its line, not the newline.
      {" a | hidden\nb\n",
       {"TEXT_BLOCK ' a\nb' 2:8-4:1", "END_OF_LINE 4:1-4:1", "END '[End]' 4:1-4:5",
        "END_OF_LINE 4:6-4:6", "end 4:6-4:6"},
       {}},
      // A TAB stays in the text and is warned about.
      {"\n\tx\n",
       {"TEXT_BLOCK '\n\tx' 2:8-4:1", "END_OF_LINE 4:1-4:1", "END '[End]' 4:1-4:5",
        "END_OF_LINE 4:6-4:6", "end 4:6-4:6"},
       {"WARNING 3:1 One or more TAB characters were found. The use of TABs is discouraged."}},
  };
  // With the text taken at once and piece by piece.
  for (bool runs : {true, false})
    for (const block_case& c : cases) {
      SCOPED_TRACE(c.body);
      SCOPED_TRACE(runs ? "text runs" : "piece by piece");
      auto r = scan_text(std::string("[Begin Header]\n[Notes]") + c.body + "[End]\n",
                         hints_after({{NOTES, 2}}), {.text_runs = runs});
      ASSERT_GE(r.tokens.size(), 3u);
      EXPECT_EQ(r.tokens[2], "NOTES '[Notes]' 2:1-2:7");
      EXPECT_EQ(lines(r.tokens.begin() + 3, r.tokens.end()), c.tokens);
      EXPECT_EQ(r.findings, c.findings);
    }
}

}  // namespace
}  // namespace tessary::scanner_test
