// The scanner's machinery: the end of the input, hints, the buffer and its
// growth, the mode stack, the restart for a version and releasing the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/rule_dispatch.hpp"
#include "scanner/scan_buffer.hpp"
#include "scanner/scanner_state.hpp"
#include "scanner/text_accumulator.hpp"
#include "scanner_harness.hpp"
#include "support/fatal.hpp"

namespace tessary::scanner_test {
namespace {

TEST(ScannerInput, EndOfInputIsTokenZeroAndTheStreamIsReadAgain) {
  session empty("");
  EXPECT_EQ(empty.next(), "end 0:0-0:0");
  EXPECT_EQ(empty.next(), "end 0:0-0:0");

  // The last line has no newline: the word being assembled is lost.
  session open_word("[Begin Header] abc");
  EXPECT_EQ(open_word.next(), "BEGIN_HEADER '[Begin Header]' 1:1-1:14");
  EXPECT_EQ(open_word.next(), "end 1:18-1:18");
  EXPECT_EQ(open_word.next(), "end 1:18-1:18");
  EXPECT_TRUE(open_word.sink.findings.empty());
}

TEST(ScannerInput, AnOpenBlockIsLostAtTheEnd) {
  auto r = scan_text("[Begin Header]\n[Notes] abc\n", hints_after({{NOTES, 2}}));
  EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                             "NOTES '[Notes]' 2:1-2:7", "end 2:12-2:12"}));
}

TEST(ScannerHints, AHintWaitsWhileTheScannerIsInInitial) {
  auto r = scan_text("[Begin Header] 5\n", hints_before({{0, 6}}));
  EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "NUMBER '5' 1:16-1:16",
                             "END_OF_LINE 1:17-1:17", "end 1:17-1:17"}));
  EXPECT_EQ(r.debug[1], "DEBUG 1:1 lex state: Number");
}

TEST(ScannerHints, WithoutAHintTheTraceNamesTheModeBelow) {
  // Fundamental over Initial: "Default (0)"; NodeName over Fundamental:
  // "Fundamental".
  auto r = scan_text("[Begin Header] (a\n", hints_after({{BEGIN_HEADER, 5}}));
  EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "( 1:16-1:16",
                             "NODE_NAME 'a' 1:17-1:17", "END_OF_LINE 1:18-1:18", "end 1:18-1:18"}));
  const lines expected_states = {
      "DEBUG 1:1 lex state: NodeName", "DEBUG 1:16 lex state: Fundamental",
      "DEBUG 1:17 lex state: Default (0)", "DEBUG 1:18 lex state: Default (0)"};
  lines states;
  for (const std::string& d : r.debug)
    if (d.find("lex state") != std::string::npos) states.push_back(d);
  EXPECT_EQ(states, expected_states);
}

// One run of letters in a block is one match, held whole while it is
// matched: past the buffer's first 16384 characters the buffer grows, and
// the line gets its length ERROR where its newline stands.
TEST(ScannerBuffer, AMatchLongerThanTheBufferGrowsIt) {
  for (std::size_t n : {std::size_t{16382}, std::size_t{16383}, std::size_t{100000}}) {
    // Read whole blocks, and a few bytes at a time.
    for (std::size_t largest_read : {scan_buffer_block, std::size_t{1000}}) {
      SCOPED_TRACE(std::to_string(n) + " read by " + std::to_string(largest_read));
      const std::string run(n, 'a');
      auto r = scan_text("[Begin Header]\n[Notes]\n" + run + "\n[End]\n",
                         hints_after({{NOTES, 2}}), {}, largest_read);
      ASSERT_EQ(r.tokens.size(), 8u);
      EXPECT_EQ(r.tokens[3], "TEXT_BLOCK '\n" + run + "' 2:8-4:1");
      EXPECT_EQ(r.tokens[5], "END '[End]' 4:1-4:5");
      const std::string length = std::to_string(n);
      EXPECT_EQ(r.findings, (lines{"ERROR 3:" + std::to_string(n + 1) + " Line contains " +
                                   length + " characters.  The maximum is 120."}));
    }
  }
}

// An unknown keyword is one match however long: it is reported whole, its
// line gets its length ERROR, and the skip to the next keyword goes on as
// after a short one.
TEST(ScannerBuffer, ALongUnknownKeywordIsOneMatch) {
  const std::string keyword = "[" + std::string(40000, 'k') + "]";
  auto r = scan_text("[Begin Header]\n" + keyword + "\n[End]\n");
  EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                             "END '[End]' 3:1-3:5", "END_OF_LINE 3:6-3:6", "end 3:6-3:6"}));
  EXPECT_EQ(r.findings, (lines{"ERROR 2:1 Unknown keyword '" + keyword + "'.",
                               "ERROR 2:40003 Line contains 40002 characters.  The maximum is 120."}));
}

// Driven the way a pattern reads, the buffer doubles while one match
// outgrows it, never holds much more than twice the match, and is back to
// its first size at the first refill after the match is consumed.
TEST(ScannerBuffer, TheBufferGrowsForALongMatchAndShrinksAfterIt) {
  const std::string text = std::string(100000, 'a') + "b" + std::string(50000, 'c');
  memory_input input(text);
  scan_buffer in;
  in.attach(&input);
  std::size_t n = 0;
  while (in.peek(n) == 'a') ++n;
  EXPECT_EQ(n, 100000u);
  EXPECT_EQ(in.peek(n), 'b');
  EXPECT_GT(in.capacity(), n);
  EXPECT_LE(in.capacity(), 2 * (n + scan_buffer::block_size));
  in.advance(n + 1);
  // Then short matches, one character each.
  std::size_t c = 0;
  for (; in.peek(0) == 'c'; in.advance(1)) ++c;
  EXPECT_EQ(c, 50000u);
  EXPECT_EQ(in.peek(0), scan_buffer::end_of_data);
  EXPECT_EQ(in.capacity(), scan_buffer::initial_capacity);
}

// Characters read back in front of a full buffer make room for themselves;
// read back from the last to the first, they are read next, in order.
TEST(ScannerBuffer, ReadingBackMoreThanTheBufferHoldsGrowsIt) {
  const std::string text(scan_buffer_block, 'x');
  memory_input input(text);
  scan_buffer in;
  in.attach(&input);
  ASSERT_EQ(in.peek(0), 'x');
  std::string back;
  for (int i = 0; i < 20000; ++i) back += static_cast<char>('a' + i % 26);
  for (std::size_t i = back.size(); i-- > 0;) in.read_back(back[i]);
  std::string read;
  for (int ch = in.peek(0); ch != scan_buffer::end_of_data; ch = in.peek(0)) {
    read += static_cast<char>(ch);
    in.advance(1);
  }
  EXPECT_EQ(read, back + text);
}

TEST(ScannerBuffer, AssembledValuesAreNotBoundedByTheBuffer) {
  std::string word(40000, 'w');
  auto r = scan_text("[Begin Header] " + word + "\n");
  ASSERT_EQ(r.tokens.size(), 4u);
  EXPECT_EQ(r.tokens[1], "WORD '" + word + "' 1:16-1:40015");
  // The newline is checked where it stands, then again where the end of the
  // word puts it back: at the column of the word's last character.
  EXPECT_EQ(r.findings,
            (lines{"ERROR 1:40016 Line contains 40015 characters.  The maximum is 120.",
                   "ERROR 1:40015 Line contains 40014 characters.  The maximum is 120."}));

  std::string body;
  for (int i = 0; i < 400; ++i) body += std::string(99, 'b') + "\n";
  auto block = scan_text("[Begin Header]\n[Notes]\n" + body + "[End]\n", hints_after({{NOTES, 2}}));
  body.pop_back();
  EXPECT_EQ(block.tokens[3], "TEXT_BLOCK '\n" + body + "' 2:8-403:1");
}

// The node-name shortcut hands a name to the rule it names: that rule must
// be the one whose action makes a node name.
TEST(ScannerRules, TheNodeNameRuleMakesNodeNames) {
  const scan_rule& rule = scan_rules[node_name_rule - 1];
  EXPECT_EQ(rule.number, node_name_rule);
  EXPECT_TRUE(rule.action == rule_action::node_name);
  EXPECT_TRUE(rule.pattern == rule_pattern::match_node_name);
}

// The matching loop runs a rule's pattern and action by their codes: every
// row of the table must name a pattern and an action among the codes, and
// carry its own number in order.
TEST(ScannerRules, EveryRuleHasItsNumberAPatternAndAnAction) {
  for (int r = 0; r < rule_count; ++r) {
    EXPECT_EQ(scan_rules[r].number, r + 1) << "row " << r;
    EXPECT_LE(static_cast<int>(scan_rules[r].pattern),
              static_cast<int>(rule_pattern::match_comment_char_value))
        << "rule " << r + 1;
    EXPECT_LE(static_cast<int>(scan_rules[r].action), static_cast<int>(rule_action::jammed))
        << "rule " << r + 1;
  }
}

// A text assembled through many growths of its storage, with pieces of
// every size, trims and clears in between, holds what the same steps give
// with a std::string.
// The rules listed for a mode and its first byte (narrowed by the second
// where the table narrows), by number.  A one-character rule after one
// whose action never declines is not listed: it could never run.  By hand:
// "Se" in Fundamental mode is the Section subparameter, then the word
// rule; a blank, the skip alone; Number mode's digit, the four number
// rules and the other-character rule (the jammed rule after it dropped);
// a comment character candidate in WORD mode, the comment rule (which may
// decline) and the word character; a TAB in a string, the text's TAB rule
// (which always declines) and the TAB rule of every mode.
TEST(ScannerRules, OneCharacterRulesThatCouldNeverRunAreNotListed) {
  struct row {
    scan_mode mode;
    char first;
    int second;  // -1: the slot's whole list
    std::vector<int> rules;
  };
  const row rows[] = {
      {scan_mode::Fundamental, 'S', 'e', {66, 111}},
      {scan_mode::Fundamental, ' ', -1, {110}},
      {scan_mode::Fundamental, '\n', -1, {150}},
      {scan_mode::Number, '5', -1, {135, 136, 137, 138, 151}},
      {scan_mode::Word, '|', -1, {112, 113}},
      {scan_mode::String, '\t', -1, {142, 148}},
  };
  const dispatch_view d = built_rule_dispatch();
  for (const row& r : rows) {
    const std::size_t slot =
        static_cast<std::size_t>(r.mode) * 256 + static_cast<unsigned char>(r.first);
    rule_dispatch::range listed = d.by_first[slot];
    if (r.second >= 0) {
      ASSERT_GE(d.narrowed[slot], 0) << r.first;
      listed = d.by_second[static_cast<std::size_t>(d.narrowed[slot]) * 256 +
                           static_cast<std::size_t>(r.second)];
    }
    std::vector<int> numbers;
    for (uint32_t i = listed.begin; i < listed.end; ++i)
      numbers.push_back(scan_rules[d.rules[i].rule].number);
    EXPECT_EQ(numbers, r.rules) << "mode " << static_cast<int>(r.mode) << " byte " << r.first;
  }
}

TEST(ScannerBuffer, AnAssembledTextHoldsEveryPieceThroughItsGrowth) {
  text_accumulator text;
  std::string expected;
  EXPECT_TRUE(text.empty());
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t piece = 0; expected.size() < 300000 * (round + 1); piece = piece * 3 + 1) {
      const std::string part(piece % 70000, static_cast<char>('a' + (piece + round) % 26));
      text.append(part);
      expected += part;
      text.push_back(' ');
      text.push_back(' ');
      text.trim_trailing(' ');
      text.push_back('\n');
      expected += '\n';
      ASSERT_EQ(text.view(), expected) << "round " << round << ", piece " << piece;
      if (piece > 100000) piece = 0;
    }
    text.trim_trailing('\n');
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(text.view(), expected);
    text.clear();
    expected.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.view(), "");
  }
}

class failing_input final : public input_stream {
 public:
  std::size_t read(char*, std::size_t) override { return 0; }
  bool error() const override { return true; }
};

TEST(ScannerBuffer, AReadErrorIsFatal) {
  parse_context ctx;
  failing_input in;
  ctx.begin_parse(&in, {}, nullptr, nullptr, nullptr);
  Scanner scanner(ctx);
  try {
    scanner.scan_next_token();
    FAIL() << "no stop";
  } catch (const fatal_stop& stop) {
    EXPECT_EQ(stop.status(), 2);
    EXPECT_STREQ(stop.line(), "input failure");
  }
}

TEST(ScannerModes, TheModeStackGrowsPastItsFirstAllocation) {
  // Each node-name hint pushes one more NodeName; "(" leaves it in force.
  script s;
  for (int call = 1; call <= 30; ++call) s.hint_before_call[call] = 5;
  auto r = scan_text("[Begin Header] " + std::string(30, '(') + "\n", s);
  ASSERT_EQ(r.tokens.size(), 33u);
  EXPECT_EQ(r.tokens[1], "( 1:16-1:16");
  EXPECT_EQ(r.tokens[30], "( 1:45-1:45");
  // The newline is handed down through all thirty NodeName modes; read back,
  // it stands in column 1 and takes the number of the next line.
  EXPECT_EQ(r.tokens[31], "END_OF_LINE 2:1-2:1");
}

TEST(ScannerRestart, TheHeaderLinesAreReadAgainTwoLinesHigher) {
  script s = hints_after({{ICM_VER, 6}});
  s.after = [](Scanner& scanner, int code, int call) {
    if (code == END_OF_LINE && call == 4) scanner.scan_restart_for_version("1.0");
  };
  auto r = scan_text("[Begin Header]\n[ICM Ver] 1\n[File Name] x\n", s);
  EXPECT_EQ(r.tokens,
            (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                   "ICM_VER '[ICM Ver]' 2:1-2:9", "NUMBER '1' 2:11-2:11", "END_OF_LINE 2:12-2:12",
                   "BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                   "ICM_VER '[ICM Ver]' 2:1-2:9", "NUMBER '1.0' 2:11-2:13", "END_OF_LINE 2:14-2:14",
                   "FILE_NAME '[File Name]' 3:1-3:11", "WORD 'x' 3:13-3:13",
                   "END_OF_LINE 3:13-3:13", "end 3:13-3:13"}));
  EXPECT_EQ(r.findings,
            (lines{"INFO 2:12 Reinitializing lexical analyzer for '[ICM Ver] 1.0' parse"}));
}

TEST(ScannerRestart, ReleasingTheInputDropsWhatIsHeld) {
  session run("[Begin Header]\n[Date] x\n");
  EXPECT_EQ(run.next(), "BEGIN_HEADER '[Begin Header]' 1:1-1:14");
  run.scanner.scan_release_input();
  EXPECT_EQ(run.next(), "end 1:1-1:14");
}

}  // namespace
}  // namespace tessary::scanner_test
