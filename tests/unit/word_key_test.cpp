// The word keys: the few bytes of a position that name the keywords and
// subparameters worth comparing there.  Whatever a word's comparison
// accepts, its key must leave it possible; and at the words themselves the
// key names the few that the places were chosen to tell apart.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/folded_words.hpp"
#include "scanner/scan_buffer.hpp"
#include "scanner/vocabulary.hpp"

namespace tessary {
namespace {

// The input padded to the hold the scanner asks for before it reads a key.
std::string held_form(std::string text) {
  text.resize(std::max(text.size() + 1, word_key_hold + 8), 'q');
  return text;
}

uint64_t keyword_candidates(const std::string& text) {
  return keyword_key.candidates(reinterpret_cast<const unsigned char*>(text.data()));
}

uint64_t subparameter_candidates(const std::string& text) {
  return subparameter_key.candidates(reinterpret_cast<const unsigned char*>(text.data()));
}

int keyword_index(std::string_view canonical) {
  for (int k = 0; k < keyword_entry_count; ++k)
    if (canonical == keywords[k].canonical) return k;
  return -1;
}

// The bits of every subparameter entry with the name.
uint64_t entries_named(std::string_view name) {
  uint64_t bits = 0;
  for (int e = 0; e < subparameter_entry_count; ++e)
    if (name == subparameters[e].name) bits |= uint64_t{1} << e;
  return bits;
}

// Every byte value at every place of every word and a few after it: each
// keyword (subparameter) whose comparison accepts the bytes is among the
// key's candidates.  The comparison is the one the candidate loop ran
// before the key, on the bytes alone.
// Each of `count` words written as `text_of` gives it, with every byte
// value at every place of it and a few after it: every word `spans` accepts
// there is among the `candidates`.  Returns how many acceptances were seen.
template <class Text, class Candidates, class Span>
int check_every_byte(int count, Text text_of, Candidates candidates_of, Span spans) {
  scan_buffer in;
  int accepted = 0;
  for (int w = 0; w < count; ++w) {
    const std::string word = text_of(w);
    std::string text = held_form(word);
    for (std::size_t place = 0; place < word.size() + 4; ++place) {
      const char saved = text[place];
      for (int b = 0; b < 256; ++b) {
        text[place] = static_cast<char>(b);
        const uint64_t candidates = candidates_of(text);
        for (int k = 0; k < count; ++k) {
          in.hold_only(text);
          if (!spans(in, k).matched()) continue;
          ++accepted;
          EXPECT_TRUE((candidates >> k) & 1) << k << " in '" << text << "' at " << place;
        }
      }
      text[place] = saved;
    }
  }
  return accepted;
}

TEST(WordKey, EveryWordTheComparisonAcceptsIsACandidate) {
  const int keywords_accepted = check_every_byte(
      keyword_entry_count, [](int w) { return std::string(keywords[w].canonical); },
      keyword_candidates, keyword_span);
  const int subparameters_accepted = check_every_byte(
      subparameter_entry_count,
      [](int w) { return std::string(subparameters[w].name) + " = 1"; }, subparameter_candidates,
      subparameter_span);
  // The loops reached the words: each unchanged byte, and the other case of
  // each letter, were accepted.
  EXPECT_GT(keywords_accepted, 40 * 20 * 2);
  EXPECT_GT(subparameters_accepted, 52 * 8 * 2);
}

// Where the key reads bytes that tell words apart, it names only those
// words: worked out from the places 1, 5 and 11 (keywords) and 0, 1, 4 and
// 7 (subparameters), the input padded with "q".  A word that ends before a
// place is left possible there, so "[End]" stays with every "[End ...".
TEST(WordKey, CandidatesAtTheWords) {
  struct keyword_case {
    const char* input;
    std::vector<const char*> candidates;
  };
  const keyword_case keyword_cases[] = {
      // The other "[R" keywords have another byte at 5.
      {"[Row]", {"[Row]"}},
      {"[ICM Model List]", {"[ICM Model List]"}},
      {"[ICM Model Description]", {"[ICM Model Description]"}},
      {"[icm_model_list]", {"[ICM Model List]"}},
      {"[ICM Swath Pin Numbers]", {"[ICM Swath Parameters]", "[ICM Swath Pin Numbers]"}},
      {"[ICM S-parameter]", {"[ICM S-parameter]"}},
      {"[End ICM Model]", {"[End ICM Model]", "[End]"}},
      {"[END ICM SECTION]", {"[End ICM Section]", "[End]"}},
      {"[End Header]", {"[End Header]", "[End]"}},
      {"[Conductance Matrix]", {"[Conductance Matrix]"}},
      {"[Capacitance Matrix]", {"[Capacitance Matrix]"}},
      // The key does not read the "[": the comparison turns "[End]" down.
      {"Section", {"[End]"}},
  };
  for (const keyword_case& c : keyword_cases) {
    uint64_t expected = 0;
    for (const char* k : c.candidates) {
      ASSERT_GE(keyword_index(k), 0) << k;
      expected |= uint64_t{1} << keyword_index(k);
    }
    EXPECT_EQ(keyword_candidates(held_form(c.input)), expected) << c.input;
  }

  struct subparameter_case {
    const char* input;
    std::vector<const char*> names;
  };
  const subparameter_case subparameter_cases[] = {
      {"Mult=1", {"Mult"}},
      {"Pin_list", {"Pin_list"}},
      {"Pin_order", {"Pin_order"}},
      {"Num_of_rows = 2", {"Num_of_rows"}},
      {"num_of_COLUMNS", {"Num_of_columns"}},
      {"Model_pinmap", {"Model_pinmap"}},
      {"Model_nodemap", {"Model_nodemap"}},
      {"Len=1", {"Len"}},
      // "Len" ends before 4 and 7, where "Left_edge" has its "_" and "g".
      {"Left_edge", {"Left_edge", "Len"}},
      {"Side", {"Side"}},
      {"Section", {"Section"}},
      {"SGR", {"SGR"}},
      {"[Row]", {}},
  };
  for (const subparameter_case& c : subparameter_cases) {
    uint64_t expected = 0;
    for (const char* n : c.names) expected |= entries_named(n);
    EXPECT_EQ(subparameter_candidates(held_form(c.input)), expected) << c.input;
  }
}

// The subparameters a keyword's context allows: by hand for a few keywords,
// and none after the comment character's keyword, which no subparameter
// follows.
TEST(WordKey, SubparametersAfterEachKeyword) {
  const uint64_t pin_map = subparameters_after_keyword[static_cast<std::size_t>(
      keyword_index("[ICM Pin Map]"))];
  EXPECT_EQ(pin_map, entries_named("Pin_order") | entries_named("Num_of_rows") |
                         entries_named("Num_of_columns") | entries_named("Pin_list"));
  const uint64_t tree = subparameters_after_keyword[static_cast<std::size_t>(
      keyword_index("[Tree Path Description]"))];
  EXPECT_EQ(std::popcount(tree), 5 + 2 + 2);  // five names, Mult and Len in two forms
  EXPECT_EQ(tree & entries_named("N_section"), 0u);
  EXPECT_EQ(subparameters_after_keyword[comment_char_keyword], 0u);
  EXPECT_EQ(subparameters_after_keyword[static_cast<std::size_t>(keyword_index("[Row]"))], 0u);
}

}  // namespace
}  // namespace tessary
