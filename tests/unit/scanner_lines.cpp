// Line discipline: the line-length limit, TABs, invalid characters,
// comments and [Comment Char], newline merging, skipping to the next keyword
// and the text before [Begin Header].
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

const char* const header = "[Begin Header]\n";
const std::string header_tokens[] = {"BEGIN_HEADER '[Begin Header]' 1:1-1:14",
                                     "END_OF_LINE 1:15-1:15"};

TEST(ScannerLines, TheLineLengthLimit) {
  struct length_case {
    std::string input;
    lines findings;
  };
  const length_case cases[] = {
      {header + ("| " + std::string(118, 'x')) + "\n", {}},
      {header + ("| " + std::string(119, 'x')) + "\n",
       {"ERROR 2:122 Line contains 121 characters.  The maximum is 120."}},
      // The carriage return counts.
      {header + ("| " + std::string(118, 'x')) + "\r\n",
       {"ERROR 2:122 Line contains 121 characters.  The maximum is 120."}},
      // Also before [Begin Header].
      {std::string(121, 'x') + "\n" + header,
       {"ERROR 1:122 Line contains 121 characters.  The maximum is 120."}},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(scan_text(c.input).findings, c.findings);
  }
}

// A header line, then one line of `blanks` blanks and a word, made as they
// are read: the input is never held whole.
class long_blank_line final : public input_stream {
 public:
  explicit long_blank_line(uint64_t blanks) : blanks_(blanks) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t n = 0;
    while (n < size && !head_.empty()) {
      buffer[n++] = head_.front();
      head_.remove_prefix(1);
    }
    const auto blanks = static_cast<std::size_t>(std::min<uint64_t>(blanks_, size - n));
    std::fill_n(buffer + n, blanks, ' ');
    n += blanks;
    blanks_ -= blanks;
    while (n < size && blanks_ == 0 && !tail_.empty()) {
      buffer[n++] = tail_.front();
      tail_.remove_prefix(1);
    }
    return n;
  }
  bool error() const override { return false; }

 private:
  std::string_view head_ = "[Begin Header]\n";
  uint64_t blanks_;
  std::string_view tail_ = "x\n";
};

// Columns and line lengths past 2^31 keep their true values.  The word
// stands after 2^31 + 10 blanks, in column 2^31 + 11; its newline is checked
// where it stands and again where the word gives it back.
TEST(ScannerLines, ColumnsPastTwoToTheThirtyFirstAreCountedInFull) {
  long_blank_line input((uint64_t{1} << 31) + 10);
  parse_context ctx;
  recording_sink sink;
  Scanner scanner(ctx);
  ctx.begin_parse(&input, {}, nullptr, nullptr, &sink);
  scanner.scan_reset();
  lines tokens;
  for (int code = -1; code != 0 && tokens.size() < 10;) {
    code = scanner.scan_next_token();
    tokens.push_back(describe_token(code, scanner.token_value(), scanner.token_location()));
  }
  EXPECT_EQ(tokens, (lines{header_tokens[0], header_tokens[1],
                           "WORD 'x' 2:2147483659-2:2147483659",
                           "END_OF_LINE 2:2147483659-2:2147483659",
                           "end 2:2147483659-2:2147483659"}));
  EXPECT_EQ(sink.findings,
            (lines{"ERROR 2:2147483660 Line contains 2147483659 characters.  The maximum is 120.",
                   "ERROR 2:2147483659 Line contains 2147483658 characters.  The maximum is 120."}));
}

TEST(ScannerLines, TabsAreWarnedAboutOncePerRun) {
  auto r = scan_text(std::string(header) + "\ta\n\tb\n");
  EXPECT_EQ(
      r.findings,
      (lines{
          "WARNING 2:1 One or more TAB characters were found. The use of TABs is discouraged."}));
  EXPECT_EQ(r.tokens[2], "WORD 'a' 2:2-2:2");
}

TEST(ScannerLines, InvalidCharactersAreReportedAndIgnored) {
  struct invalid_case {
    std::string input;
    lines tokens;
    lines findings;
  };
  using namespace std::string_literals;
  const invalid_case cases[] = {
      {"\xE9\n"s + header + "\xE9" + "ab\n",
       {"BEGIN_HEADER '[Begin Header]' 2:1-2:14", "END_OF_LINE 2:15-2:15", "WORD 'ab' 3:2-3:3",
        "END_OF_LINE 3:3-3:3", "end 3:3-3:3"},
       {"ERROR 1:1 Invalid character: <'e9'> ignored.",
        "ERROR 3:1 Invalid character: <'e9'> ignored."}},
      // Inside a word a NUL is dropped and the word goes on.
      {header + "a\0b | \xE9\n"s,
       {header_tokens[0], header_tokens[1], "WORD 'ab' 2:1-2:3", "END_OF_LINE 2:5-2:5",
        "end 2:5-2:5"},
       {"ERROR 2:2 Invalid character: <'00'> ignored.",
        "ERROR 2:7 Invalid character: <'e9'> ignored."}},
  };
  for (const invalid_case& c : cases) {
    auto r = scan_text(c.input);
    EXPECT_EQ(r.tokens, c.tokens);
    EXPECT_EQ(r.findings, c.findings);
  }
}

// A UTF-8 byte order mark as the first three bytes is dropped with one
// warning, and what follows starts in column 1; anywhere else, or cut short,
// its bytes are invalid characters.
TEST(ScannerLines, AByteOrderMarkOpeningTheInputIsDropped) {
  struct mark_case {
    std::string input;
    lines tokens;
    lines findings;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const char* const ignored = "WARNING 1:1 UTF-8 byte order mark ignored.";
  const char* const ef = "Invalid character: <'ef'> ignored.";
  const char* const bb = "Invalid character: <'bb'> ignored.";
  const char* const bf = "Invalid character: <'bf'> ignored.";
  const mark_case cases[] = {
      {mark + header, {header_tokens[0], header_tokens[1], "end 1:15-1:15"}, {ignored}},
      // The mark's warning stands at 1:1, and so does the end after it.
      {mark, {"end 1:1-1:1"}, {ignored}},
      // The second mark stands in columns 1 to 3, so [Begin Header] is not
      // in column 1 and is skipped with the rest of the line.
      {mark + mark + header,
       {"end 1:18-1:18"},
       {ignored, std::string("ERROR 1:1 ") + ef, std::string("ERROR 1:2 ") + bb,
        std::string("ERROR 1:3 ") + bf}},
      {"\xEF\xBB" + std::string(header),
       {"end 1:17-1:17"},
       {std::string("ERROR 1:1 ") + ef, std::string("ERROR 1:2 ") + bb}},
      {header + mark + "ab\n",
       {header_tokens[0], header_tokens[1], "WORD 'ab' 2:4-2:5", "END_OF_LINE 2:5-2:5",
        "end 2:5-2:5"},
       {std::string("ERROR 2:1 ") + ef, std::string("ERROR 2:2 ") + bb,
        std::string("ERROR 2:3 ") + bf}},
  };
  for (const mark_case& c : cases) {
    // Read whole, and one byte at a time so that the mark comes in pieces.
    for (std::size_t read_size : {scan_buffer_block, std::size_t{1}}) {
      SCOPED_TRACE(c.input + " read by " + std::to_string(read_size));
      auto r = scan_text(c.input, {}, {}, read_size);
      EXPECT_EQ(r.tokens, c.tokens);
      EXPECT_EQ(r.findings, c.findings);
    }
  }
}

TEST(ScannerLines, EmptyLinesAreMergedIntoOneEndOfLine) {
  auto r = scan_text(std::string(header) + "ab\n\n | just a comment\n\nbb\n");
  EXPECT_EQ(r.tokens,
            (lines{header_tokens[0], header_tokens[1], "WORD 'ab' 2:1-2:2", "END_OF_LINE 2:2-2:2",
                   "WORD 'bb' 6:1-6:2", "END_OF_LINE 6:2-6:2", "end 6:2-6:2"}));
  // An empty line's newline, in column 1, has the number of the next line.
  EXPECT_NE(std::find(r.debug.begin(), r.debug.end(), "DEBUG 4:1 newline found at end of token."),
            r.debug.end());
  EXPECT_NE(std::find(r.debug.begin(), r.debug.end(),
                      "DEBUG 4:1 lex newline: autosupressed a nil input line."),
            r.debug.end());
}

TEST(ScannerLines, TextBeforeBeginHeaderIsIgnored) {
  auto r = scan_text("junk [Begin Header]\n [Begin Header]\n| c\n\t\n[Begin Header]\n");
  EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 5:1-5:14", "END_OF_LINE 5:15-5:15",
                             "end 5:15-5:15"}));
  EXPECT_EQ(
      r.findings,
      (lines{
          "WARNING 4:1 One or more TAB characters were found. The use of TABs is discouraged."}));
}

struct comment_char_case {
  bool allowed;
  const char* value;  // after "[Comment Char]" on line 2
  lines tokens;       // of the line "[Date] d | c" that follows
  lines findings;
};

TEST(ScannerLines, CommentCharChangesTheCommentCharacter) {
  const lines with_bar_comment = {"DATE '[Date]' 3:1-3:6", "WORD 'd' 3:8-3:8",
                                  "END_OF_LINE 3:10-3:10", "end 3:10-3:10"};
  const comment_char_case cases[] = {
      {true,
       " #_char",
       {"DATE '[Date]' 3:1-3:6", "WORD 'd' 3:8-3:8", "WORD '|' 3:10-3:10", "WORD 'c' 3:12-3:12",
        "END_OF_LINE 3:12-3:12", "end 3:12-3:12"},
       {"INFO 2:16 Comment Character changed from '|' to '#'."}},
      {true,
       " #_char xyz",
       {"DATE '[Date]' 3:1-3:6", "WORD 'd' 3:8-3:8", "WORD '|' 3:10-3:10", "WORD 'c' 3:12-3:12",
        "END_OF_LINE 3:12-3:12", "end 3:12-3:12"},
       {"INFO 2:16 Comment Character changed from '|' to '#'.",
        "ERROR 2:26 Unexpected text precedes newline."}},
      {true,
       " a_char",
       with_bar_comment,
       {"ERROR 2:16 'a_char' is not a permitted comment character."}},
      {true,
       " _char",
       with_bar_comment,
       {"ERROR 2:16 '_char' does not specify a comment character."}},
      // Before the version is seen the keyword is refused and its line is
      // skipped.
      {false,
       " #_char",
       with_bar_comment,
       {"ERROR 2:1 Use of the [Comment Char] keyword is prohibited before the [ICM Ver] keyword.",
        "ERROR 2:22 Orphaned line."}},
  };
  for (const comment_char_case& c : cases) {
    SCOPED_TRACE(c.value);
    script s;
    bool allowed = c.allowed;
    s.after = [allowed](Scanner& scanner, int code, int) {
      if (allowed && code == BEGIN_HEADER) scanner.scan_mark_version_seen();
    };
    auto r = scan_text(std::string(header) + "[Comment Char]" + c.value + "\n[Date] d | c\n", s);
    ASSERT_GE(r.tokens.size(), 2u);
    EXPECT_EQ(lines(r.tokens.begin() + 2, r.tokens.end()), c.tokens);
    EXPECT_EQ(r.findings, c.findings);
  }
}

TEST(ScannerLines, TheCommentCharValueMayStandOnTheNextLine) {
  script s;
  s.after = [](Scanner& scanner, int code, int) {
    if (code == BEGIN_HEADER) scanner.scan_mark_version_seen();
  };
  auto r = scan_text(std::string(header) + "[comment_char]\n  !_CHAR\n[Date] d ! c\n", s);
  EXPECT_EQ(r.findings, (lines{"INFO 3:3 Comment Character changed from '|' to '!'."}));
  EXPECT_EQ(r.tokens[3], "WORD 'd' 4:8-4:8");
  EXPECT_EQ(r.tokens[4], "END_OF_LINE 4:10-4:10");
}

TEST(ScannerLines, SkippingToTheNextKeyword) {
  script s;
  s.after = [](Scanner& scanner, int code, int) {
    if (code == WORD) scanner.scan_skip_to_keyword();
  };
  auto r = scan_text(
      std::string(header) + "[Date] x y\nstuff [x] here\n| only a comment\n\n  \n[Notes] z\n", s);
  EXPECT_EQ(r.tokens,
            (lines{header_tokens[0], header_tokens[1], "DATE '[Date]' 2:1-2:6", "WORD 'x' 2:8-2:8",
                   "NOTES '[Notes]' 7:1-7:7", "WORD 'z' 7:9-7:9", "end 7:9-7:9"}));
  EXPECT_EQ(r.findings, (lines{"ERROR 2:11 Orphaned line.", "ERROR 3:15 Orphaned line."}));
  for (const char* trace : {"DEBUG 2:8 Advancing input stream to the next keyword",
                            "DEBUG 2:8 lex input stream: flushing keyword",
                            "DEBUG 3:7 FLUSH KEYWORD: possible resync at col 7 char '[' bol 1",
                            "DEBUG 7:1 FLUSH KEYWORD: possible resync at col 1 char '[' bol 1"})
    EXPECT_NE(std::find(r.debug.begin(), r.debug.end(), trace), r.debug.end()) << trace;
}

}  // namespace
}  // namespace tessary::scanner_test
