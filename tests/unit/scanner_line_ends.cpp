// Newlines given to the newline rule at once in Fundamental mode and where a
// file name is due: the same tokens, locations and reports as going through
// the rules listed for a newline, for lines ended alone, after a value, after
// blanks, empty, too long, and cut by the end of what is held.
#include <gtest/gtest.h>

#include <string>

#include "scanner/rule_dispatch.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

constexpr scan_options through_the_rules = {.line_ends = false};

TEST(ScannerLineEnds, TheNewlineRuleComesFirst) {
  const dispatch_view d = built_rule_dispatch();
  EXPECT_TRUE(scanner_state::newline_rule_first(d, scan_mode::Fundamental));
  EXPECT_TRUE(scanner_state::newline_rule_first(d, scan_mode::FileName));
  // In a string the newline ends the value by a rule of its own.
  EXPECT_FALSE(scanner_state::newline_rule_first(d, scan_mode::String));
}

// Worked by hand.  A newline right where a file name is due is placed in
// column 12 of line 2, read back with the line and column going back to the
// start of the line after, and placed again there alone in column 1, which
// keeps the number of the line after it: 3:1.  Empty lines after an
// END_OF_LINE make no token of their own; the line of [End] still ends with
// one, in column 6.
TEST(ScannerLineEnds, ANewlineWhereAFileNameIsDue) {
  const script due = hints_after({{FILE_NAME, 3}});
  for (scan_options options : {scan_options{}, through_the_rules}) {
    SCOPED_TRACE(options.line_ends ? "at once" : "through the rules");
    EXPECT_EQ(scan_text("[Begin Header]\n[File Name]\n", due, options).tokens,
              (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                     "FILE_NAME '[File Name]' 2:1-2:11", "END_OF_LINE 3:1-3:1", "end 3:1-3:1"}));
    EXPECT_EQ(scan_text("[Begin Header]\n\n\n[End]\n", {}, options).tokens,
              (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                     "END '[End]' 4:1-4:5", "END_OF_LINE 4:6-4:6", "end 4:6-4:6"}));
  }
}

// Lines of every kind, past two refills, read whole and in pieces of 7 and 1
// bytes, with a file name due after each [File Name].
TEST(ScannerLineEnds, TakingThemAtOnceEqualsMatchingEach) {
  const std::string forms[] = {"[File Name]\n",
                               "[File Name]   \n",
                               "[File Name] a.icm\n",
                               "[File Name] a.icm  \r\n",
                               "[File Name] A.ICM\n",
                               "\n",
                               "   \n",
                               "\r\n",
                               "[Date] x " + std::string(130, 'y') + "\n",
                               "[File Name]" + std::string(130, ' ') + "\n",
                               "word  \n\n\n",
                               "|comment\n"};
  std::string text = "[Begin Header]\n[ICM Ver] 1.1\n";
  for (std::size_t line = 0; text.size() < 2 * scan_buffer_block + 300; ++line)
    text += forms[line % std::size(forms)];
  script s = hints_after({{FILE_NAME, 3}});
  s.calls = 100000;
  for (const std::string& input : {text + "[End]\n", text + "[File Name]"}) {
    const scan_result general = scan_text(input, s, through_the_rules);
    ASSERT_EQ(general.tokens.back().rfind("end ", 0), 0u);
    expect_same_scan(general, input, s, {}, {scan_buffer_block, std::size_t{7}, std::size_t{1}});
  }
}

}  // namespace
}  // namespace tessary::scanner_test
