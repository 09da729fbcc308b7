// The scanner's patterns: a pattern group gives each member the span of the
// member's own pattern and looks exactly as far ahead.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/patterns.hpp"
#include "scanner/scan_buffer.hpp"
#include "scanner/vocabulary.hpp"

namespace tessary {
namespace {

bool operator==(const match_span& a, const match_span& b) {
  return a.shortest == b.shortest && a.longest == b.longest && a.context == b.context;
}

std::string shown(const match_span& s) {
  return std::to_string(s.shortest) + ".." + std::to_string(s.longest) + "+" +
         std::to_string(s.context);
}

// Calls `check(text)` for every text of up to `longest` characters over
// `alphabet`, counting through each length like an odometer, until a check
// fails fatally.
template <class Check>
void for_each_text(std::string_view alphabet, std::size_t longest, Check check) {
  std::string text;
  for (std::size_t length = 0; length <= longest; ++length) {
    std::string digits(length, 0);
    for (;;) {
      text.clear();
      for (char d : digits) text += alphabet[static_cast<std::size_t>(d)];
      check(text);
      if (::testing::Test::HasFatalFailure()) return;
      std::size_t i = 0;
      while (i < length && ++digits[i] == static_cast<char>(alphabet.size())) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

// Every text of up to six characters over the characters that steer the
// number patterns (signs, digits, ".", both cases of "E", scale letters that
// the scaled rule takes or declines, another letter, a blank): the one scan
// and the four patterns agree on every span, and on whether they looked past
// the text, so a longer input makes the buffer refill at the same point.
TEST(ScannerPatterns, TheNumberFormsMatchAsTheFourNumberPatterns) {
  constexpr std::string_view alphabet = "1.+-eEmKx ";
  constexpr pattern_fn own[number_form_count] = {match_exponent_number, match_scaled_number,
                                                 match_decimal, match_integer};
  scan_buffer in;
  int compared = 0;
  for_each_text(alphabet, 6, [&](const std::string& text) {
    match_span together[number_form_count];
    in.hold_only(text);
    match_number_forms(in, together);
    const bool looked_together = in.looked_past_end();
    bool looked_alone = false;
    for (int k = 0; k < number_form_count; ++k) {
      in.hold_only(text);
      match_span alone = own[k](in, 0);
      looked_alone = looked_alone || in.looked_past_end();
      ASSERT_TRUE(together[k] == alone)
          << "'" << text << "' form " << k << ": " << shown(together[k]) << " vs " << shown(alone);
    }
    ASSERT_EQ(looked_together, looked_alone) << "'" << text << "'";
    // From the same characters held alone, without the stream.
    match_span held[number_form_count];
    const bool trusted = held_number_forms(text, held);
    ASSERT_EQ(trusted, !looked_together) << "'" << text << "'";
    for (int k = 0; trusted && k < number_form_count; ++k)
      ASSERT_TRUE(together[k] == held[k]) << "'" << text << "' held form " << k << ": "
                                          << shown(together[k]) << " vs " << shown(held[k]);
    ++compared;
  });
  EXPECT_EQ(compared, 1111111);  // 10^0 + 10^1 + ... + 10^6 texts
}

// A few texts by hand: what each of the four forms takes.
TEST(ScannerPatterns, TheNumberFormsOfSomeTexts) {
  struct row {
    std::string_view text;
    match_span exponent, scaled, decimal, integer;
  };
  const row rows[] = {
      {"1e5 ", {3, 3}, {}, {}, {1, 1}},
      {"1E+-5x", {5, 5}, {}, {}, {1, 1}},
      {"2.5nH\n", {}, {4, 5}, {2, 3}, {1, 1}},
      {"+1.e3 ", {5, 5}, {}, {3, 3}, {2, 2}},
      {".5 ", {}, {}, {2, 2}, {}},
      {"-. ", {}, {}, {}, {}},
      {"10K ", {}, {3, 3}, {}, {1, 2}},
      {"7e ", {}, {}, {}, {1, 1}},
  };
  scan_buffer in;
  for (const row& r : rows) {
    match_span got[number_form_count];
    in.hold_only(r.text);
    match_number_forms(in, got);
    EXPECT_TRUE(got[0] == r.exponent) << r.text << ": " << shown(got[0]);
    EXPECT_TRUE(got[1] == r.scaled) << r.text << ": " << shown(got[1]);
    EXPECT_TRUE(got[2] == r.decimal) << r.text << ": " << shown(got[2]);
    EXPECT_TRUE(got[3] == r.integer) << r.text << ": " << shown(got[3]);
  }
}

// The name forms against the two name patterns, on every text of up to five
// characters over name characters, what ends a name and what joins one.
TEST(ScannerPatterns, TheNameFormsMatchAsTheTwoNamePatterns) {
  constexpr std::string_view alphabet = "a1_ )\t\r\n(x.";
  scan_buffer in;
  int compared = 0;
  for_each_text(alphabet, 5, [&](const std::string& text) {
    match_span together[name_form_count];
    in.hold_only(text);
    match_name_forms(in, together);
    const bool looked_together = in.looked_past_end();
    in.hold_only(text);
    const match_span node = match_node_name(in, 0);
    bool looked_alone = in.looked_past_end();
    in.hold_only(text);
    const match_span joined = match_joined_name(in, 0);
    looked_alone = looked_alone || in.looked_past_end();
    ASSERT_TRUE(together[0] == node) << "'" << text << "': " << shown(together[0]);
    ASSERT_TRUE(together[1] == joined) << "'" << text << "': " << shown(together[1]);
    ASSERT_EQ(looked_together, looked_alone) << "'" << text << "'";
    ++compared;
  });
  EXPECT_EQ(compared, 1 + 11 + 121 + 1331 + 14641 + 161051);
}

// The name forms of a few texts: a node name takes the name and looks at
// the character after it; a joined name stops short of a name that a blank
// or ")" ends.
TEST(ScannerPatterns, TheNameFormsOfSomeTexts) {
  struct row {
    std::string_view text;
    match_span node, joined;
  };
  const row rows[] = {
      {"n0_1 ", {4, 4, 1}, {1, 3, 1}},
      {"n1)", {2, 2, 1}, {1, 1, 1}},
      {"ab.c", {}, {1, 2, 1}},
      {"x\r\n", {1, 1, 1}, {}},
      {"(a", {}, {}},
  };
  scan_buffer in;
  for (const row& r : rows) {
    match_span got[name_form_count];
    in.hold_only(r.text);
    match_name_forms(in, got);
    EXPECT_TRUE(got[0] == r.node) << r.text << ": " << shown(got[0]);
    EXPECT_TRUE(got[1] == r.joined) << r.text << ": " << shown(got[1]);
  }
}

// Every keyword in the spellings it may take (letters in either case, "_"
// for a blank) is matched by its own rule's pattern alone, over its whole
// length, so no two keyword rules ever match at one position, and by the
// unknown-keyword pattern over the same length.  A text that
// differs before its end is not matched and was read no further than the
// difference; a text cut short of its end is read past.
TEST(ScannerPatterns, EachKeywordMatchesItsOwnPatternAlone) {
  constexpr int keyword_count = static_cast<int>(std::size(keywords));
  scan_buffer in;
  // The keywords whose pattern matches at the start of `text`, each over
  // its first `length` characters.
  auto matching = [&](const std::string& text, std::size_t length) {
    std::vector<int> found;
    for (int k = 0; k < keyword_count; ++k) {
      in.hold_only(text);
      const match_span s = match_keyword(in, k);
      if (s.matched()) {
        EXPECT_TRUE(s ==
                    (match_span{static_cast<int64_t>(length), static_cast<int64_t>(length), 0}))
            << text << ": " << shown(s);
        found.push_back(k);
      }
    }
    return found;
  };
  for (int k = 0; k < keyword_count; ++k) {
    const std::string canonical = keywords[k].canonical;
    std::string upper = canonical;
    std::string underscored = canonical;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : underscored) c = c == ' ' ? '_' : c;
    for (const std::string& spelling : {canonical, upper, underscored}) {
      EXPECT_EQ(matching(spelling, spelling.size()), std::vector<int>{k}) << spelling;
      // The unknown-keyword pattern takes just the same text.
      in.hold_only(spelling + "] x");
      const match_span unknown = match_unknown_keyword(in, 0);
      EXPECT_TRUE(unknown == (match_span{static_cast<int64_t>(spelling.size()),
                                         static_cast<int64_t>(spelling.size()), 0}))
          << spelling << ": " << shown(unknown);
      EXPECT_FALSE(in.looked_past_end()) << spelling;
      // More held after it: the same one match.
      EXPECT_EQ(matching(spelling + "] x", spelling.size()), std::vector<int>{k}) << spelling;
    }
    // Cut before its "]": no match, and the pattern looked for more.
    in.hold_only(canonical.substr(0, canonical.size() - 1));
    EXPECT_FALSE(match_keyword(in, k).matched()) << canonical;
    EXPECT_TRUE(in.looked_past_end()) << canonical;
    // Its second character changed, with the rest held: no match, read in
    // place.
    std::string changed = canonical;
    changed[1] = '#';
    in.hold_only(changed);
    EXPECT_FALSE(match_keyword(in, k).matched()) << changed;
    EXPECT_FALSE(in.looked_past_end()) << changed;
    // "_" stands for a blank only, and a blank is no "_".
    if (canonical.find(' ') == std::string::npos) continue;
    std::string dashed = canonical;
    dashed[dashed.find(' ')] = '-';
    EXPECT_EQ(matching(dashed, dashed.size()), std::vector<int>{}) << dashed;
  }
}

// A subparameter's name in either case, with its equals form: the spans by
// hand, whether the name is held whole or only in part.
TEST(ScannerPatterns, SubparameterNamesInEitherCase) {
  struct row {
    int entry;
    std::string_view text;
    match_span span;
    bool read_past;  // the text held was too short to decide
  };
  // Entries 2 and 3 are Ref_impedance with and without "=", 4 Model_pinmap,
  // 11 N_section.
  const row rows[] = {
      {4, "Model_pinmap pa1", {12, 12, 0}, false},
      {4, "MODEL_PINMAP", {12, 12, 0}, false},
      {4, "model_pinmap", {12, 12, 0}, false},
      {4, "Model pinmap", {}, false},
      {4, "Model_pin", {}, true},
      {11, "n_SECTION (", {9, 9, 0}, false},
      {2, "Ref_impedance \t = 50", {17, 17, 0}, false},
      {2, "Ref_impedance 50", {}, false},
      {3, "Ref_impedance  50", {13, 15, 0}, false},
      {3, "Ref_impedance", {13, 13, 0}, true},
  };
  scan_buffer in;
  for (const row& r : rows) {
    in.hold_only(r.text);
    const match_span s = match_subparameter(in, r.entry);
    EXPECT_TRUE(s == r.span) << r.text << ": " << shown(s);
    EXPECT_EQ(in.looked_past_end(), r.read_past) << r.text;
  }
}

// Keywords and subparameters are compared eight bytes at a time when at
// least eight bytes are held, one by one otherwise.  By hand: differences in
// the first, a middle and the overlapping last piece, in the last byte, a
// byte that is a letter's case bit away without being a letter, and short
// words held alone and with more after them.  Keyword 0 is "[Begin
// Header]", 15 "[ICM Family Description]", 17 "[Begin ICM Model]", 35
// "[Row]"; subparameter 0 is ICM_model_type, 4 Model_pinmap, 5 Side, 28 Len
// with "=", 51 Port_assignment.
TEST(ScannerPatterns, WordsComparedByPieces) {
  using namespace std::string_view_literals;
  struct row {
    bool keyword;
    int entry;
    std::string_view text;
    int64_t length;  // the span's length, 0 for no match
  };
  const row rows[] = {
      {true, 17, "[BEGIN_icm_MODEL] m1"sv, 17},
      {true, 17, "[Begin ICM Modem] m1"sv, 0},
      {true, 17, "[Begin ICN Model] m1"sv, 0},
      {true, 17, "[Begin\x7FICM Model] m1"sv, 0},
      {true, 17, "{Begin ICM Model] m1"sv, 0},
      {true, 17, "[Begin ICM Model}"sv, 0},
      {true, 0, "[Begin Header]"sv, 14},
      {true, 0, "[Begin Headex]"sv, 0},
      {true, 35, "[ROW]"sv, 5},
      {true, 35, "[Rox]"sv, 0},
      {true, 35, "[ROW] 1 2"sv, 5},
      {true, 35, "[ROW 1 2"sv, 0},
      {true, 15, "[icm family_description] x"sv, 24},
      {true, 15, "[ICM Family Descriptiom] x"sv, 0},
      {true, 15, "[ICM Famil  Description] x"sv, 0},
      {true, 15, "[ICM Family\0Description] x"sv, 0},
      {false, 5, "SIDE 1"sv, 4},
      {false, 5, "Sidf 1"sv, 0},
      {false, 5, "Side"sv, 4},
      {false, 5, "Sideways x"sv, 4},
      {false, 4, "MODEL_PINMAQ x"sv, 0},
      {false, 4, "Model_pinmaP x"sv, 12},
      {false, 0, "icm_MODEL_TYPE MLM"sv, 14},
      {false, 0, "ICM_model_typo MLM"sv, 0},
      {false, 0, "ICN_model_type MLM"sv, 0},
      {false, 51, "Port_assignmenT x"sv, 15},
      {false, 51, "Port\177assignment x"sv, 0},
      {false, 28, "LEN = 2 s"sv, 5},
      {false, 28, "Lem = 2 s"sv, 0},
  };
  scan_buffer in;
  for (const row& r : rows) {
    in.hold_only(r.text);
    const match_span s = r.keyword ? match_keyword(in, r.entry) : match_subparameter(in, r.entry);
    EXPECT_TRUE(s == (match_span{r.length, r.length, 0})) << r.text << ": " << shown(s);
  }
}

// Every byte at every place of every keyword and subparameter, held with
// more after the word (compared by pieces) and alone (compared one by one
// when shorter than eight bytes): a match exactly when each byte folds as
// the canonical one does, letters in either case and, in a keyword, "_"
// for a blank.
TEST(ScannerPatterns, EveryByteOfEveryWordFoldsAsItsCanonicalOne) {
  auto fold = [](bool keyword, unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    if (keyword && c == '_') return static_cast<unsigned char>(' ');
    return c;
  };
  scan_buffer in;
  for (bool keyword : {true, false}) {
    const int count = keyword ? static_cast<int>(std::size(keywords))
                              : static_cast<int>(std::size(subparameters));
    for (int entry = 0; entry < count; ++entry) {
      const std::string canonical = keyword ? keywords[entry].canonical : subparameters[entry].name;
      for (std::size_t at = 0; at < canonical.size(); ++at) {
        for (int b = 0; b < 256; ++b) {
          std::string text = canonical;
          text[at] = static_cast<char>(b);
          const bool alike = fold(keyword, static_cast<unsigned char>(b)) ==
                             fold(keyword, static_cast<unsigned char>(canonical[at]));
          const auto length = static_cast<int64_t>(canonical.size());
          for (bool more : {true, false}) {
            // A name with "=" alone looks on for its "=".
            if (!more && !keyword && subparameters[entry].form == equals_form::with_equals)
              continue;
            const std::string held = more ? text + " =1 x" : text;
            in.hold_only(held);
            const match_span s = keyword ? match_keyword(in, entry) : match_subparameter(in, entry);
            ASSERT_EQ(s.matched(), alike)
                << canonical << " at " << at << " byte " << b << " held " << held.size();
            if (s.matched()) {
              ASSERT_GE(s.shortest, length) << canonical;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessary
