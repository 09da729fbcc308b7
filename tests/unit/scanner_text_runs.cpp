// Text taken at once: in a string or a block the text up to the next
// character with a rule of its own is added to the value in one step, and
// that must give what matching run by run and punctuation character by
// punctuation character gives: every character that stops the text, the
// changed comment character, lines across refills, and an input that ends
// inside the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

// Lines of text of growing length, each broken by one of `breaks`, past two
// refills of the buffer.
std::string text_lines(const std::string& head, std::initializer_list<const char*> breaks,
                       std::size_t line_limit) {
  std::string text = head;
  std::size_t line = 0;
  const std::string words = "Of the board, the-plane =5/7 ]x_y. ";
  while (text.size() < 2 * scan_buffer_block + 300) {
    const std::size_t length = 1 + (line * 13) % line_limit;
    std::string body;
    while (body.size() < length) body += words[(body.size() + line) % words.size()];
    const char* b = *(breaks.begin() + static_cast<std::ptrdiff_t>(line % breaks.size()));
    text += body.substr(0, length / 2) + b + body.substr(length / 2) + "\n";
    ++line;
  }
  return text;
}

struct text_case {
  const char* name;
  std::map<int, int> hints;
  std::string head;
  std::string tail;  // closes the text, so that its value is returned
};

TEST(ScannerTextRuns, TakingTheTextAtOnceEqualsMatchingEachPiece) {
  const std::string header = "[Begin Header]\n[Comment Char] #_char\n";
  // What stops the text: the comment characters old and new, other
  // punctuation (taken with the text), a TAB, a carriage return, a "[" in
  // and out of column 1, a byte outside ASCII, a control character.
  const auto breaks = {"", "|", "#x", ",;()", "\t", "\r", "a[b", "\xe9", "\x01", "!\"@`", "  "};
  const std::vector<text_case> cases = {
      {"String", {{SOURCE, 1}}, header + "[Source] ", "[End]\n"},
      {"Block", {{NOTES, 2}}, header + "[Notes]\n", "[End]\n"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t line_limit : {std::size_t{40}, std::size_t{110}, std::size_t{300}}) {
      SCOPED_TRACE("lines of at most " + std::to_string(line_limit));
      std::string body = text_lines("", breaks, line_limit);
      if (c.name == std::string("String")) {
        // A string is one line: every line is a [Source] of its own.
        std::string lines;
        std::size_t from = 0;
        while (from < body.size()) {
          const std::size_t end = body.find('\n', from);
          lines += c.head + body.substr(from, end - from + 1);
          from = end + 1;
        }
        body = lines;
      } else {
        body = c.head + body;
      }
      script s = hints_after(c.hints);
      s.calls = 100000;
      for (const std::string& input :
           {body + c.tail, body + "the input ends, here,", body + "ends in a run"}) {
        const scan_result piece_by_piece = scan_text(input, s, {.text_runs = false});
        ASSERT_EQ(piece_by_piece.tokens.back().rfind("end ", 0), 0u);
        ASSERT_GT(piece_by_piece.findings.size(), 0u);  // the TABs, bytes and "#" lines
        for (std::size_t largest_read : {scan_buffer_block, std::size_t{7}, std::size_t{1}}) {
          SCOPED_TRACE("reads of at most " + std::to_string(largest_read));
          const scan_result at_once = scan_text(input, s, {.text_runs = true}, largest_read);
          EXPECT_EQ(at_once.tokens, piece_by_piece.tokens);
          EXPECT_EQ(at_once.findings, piece_by_piece.findings);
          EXPECT_EQ(at_once.debug, piece_by_piece.debug);
        }
      }
    }
  }
}

TEST(ScannerTextRuns, TheTextTakenLeavesTheLocationOfItsLastPiece) {
  // Line 2 is "[Notes] ab,cd,": the block's text starts in column 8 with
  // " ab", then "," (11), "cd" (12-13), "," (14).  The input ends there, and
  // the end's location is that of the last match, the "," in column 14.
  // A TAB after it is in column 15, where its warning is made.
  for (bool runs : {true, false}) {
    SCOPED_TRACE(runs);
    auto ended =
        scan_text("[Begin Header]\n[Notes] ab,cd,", hints_after({{NOTES, 2}}), {.text_runs = runs});
    EXPECT_EQ(ended.tokens,
              (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                     "NOTES '[Notes]' 2:1-2:7", "end 2:14-2:14"}));
    auto tab = scan_text("[Begin Header]\n[Notes] ab,cd,\tx\n[End]\n", hints_after({{NOTES, 2}}),
                         {.text_runs = runs});
    EXPECT_EQ(tab.findings,
              (lines{"WARNING 2:15 One or more TAB characters were found. The use of TABs is "
                     "discouraged."}));
    ASSERT_GE(tab.tokens.size(), 4u);
    EXPECT_EQ(tab.tokens[3], "TEXT_BLOCK ' ab,cd,\tx' 2:8-3:1");
  }
}

}  // namespace
}  // namespace tessary::scanner_test
