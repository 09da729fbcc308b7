// The casing check of a subparameter's name: the text the rule matched in any
// case is spelled exactly as the name is only when every byte agrees, the
// bytes past the name, which the word-at-a-time comparison also reads, not
// counted; and the keyword rules' look at the last byte, "]".
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "scanner/scanner_state.hpp"
#include "scanner/vocabulary.hpp"
#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

// Every name, held with eight bytes or more to read (word at a time) and
// with no more than itself (byte by byte), followed by bytes that must not
// count: as written, then with each letter's case turned and each byte
// changed in turn.
TEST(ScannerExactNames, EveryByteOfEveryNameCounts) {
  for (int entry = 0; entry < subparameter_entry_count; ++entry) {
    const std::string name = subparameters[entry].name;
    SCOPED_TRACE(name);
    for (const std::string& tail : {std::string(), std::string("=1 \n"), std::string(16, 'X')}) {
      const std::string held = name + tail;
      const std::string_view text(held.data(), name.size());
      EXPECT_TRUE(scanner_state::spelled_exactly(text, entry, held.size()));
      for (std::size_t i = 0; i < name.size(); ++i) {
        std::string changed = held;
        const auto c = static_cast<unsigned char>(changed[i]);
        changed[i] = std::isalpha(c) ? static_cast<char>(c ^ 0x20) : static_cast<char>(c + 1);
        const std::string_view changed_text(changed.data(), name.size());
        EXPECT_FALSE(scanner_state::spelled_exactly(changed_text, entry, changed.size()))
            << "byte " << i << " of " << changed_text << " with " << changed.size() << " held";
      }
    }
  }
}

// The check as the scanner makes it: a subparameter in its context, written
// in another case, is reported once, whatever follows it; written exactly,
// not at all.  "Mult" after a "=", "Len" and "Side" short enough to be read
// byte by byte at the end of the input.
TEST(ScannerExactNames, MiscasedSubparametersAreReported) {
  struct hand_case {
    const char* line;
    const char* finding;  // empty when none
  };
  const hand_case cases[] = {
      {"Mult=1", ""},
      {"MULT=1", "ERROR 3:1 Subparameter 'MULT' is not correctly cased.  Use 'Mult'."},
      {"mulT = 1", "ERROR 3:1 Subparameter 'mulT' is not correctly cased.  Use 'Mult'."},
      {"Model_pinmap", ""},
      {"Model_pinmaP", "ERROR 3:1 Subparameter 'Model_pinmaP' is not correctly cased.  Use 'Model_pinmap'."},
      {"model_pinmap", "ERROR 3:1 Subparameter 'model_pinmap' is not correctly cased.  Use 'Model_pinmap'."},
      {"Side", ""},
      {"SidE", "ERROR 3:1 Subparameter 'SidE' is not correctly cased.  Use 'Side'."},
  };
  for (const hand_case& c : cases)
    for (const char* end : {"\n[End]\n", ""}) {
      const std::string input = std::string("[Begin Header]\n[Tree Path Description]\n") + c.line + end;
      SCOPED_TRACE(input);
      const scan_result r = scan_text(input);
      lines expected;
      if (*c.finding) expected.push_back(c.finding);
      EXPECT_EQ(r.findings, expected);
    }
}

}  // namespace
}  // namespace tessary::scanner_test
