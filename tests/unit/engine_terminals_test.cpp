// The terminal set the ICM grammars share: symbol names and the translation
// of the scanner's token codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/terminal_set.hpp"
#include "scanner/tokens.hpp"

namespace tessary {
namespace {

// Checks the symbol numbering from both sides: one test maps symbols to names, the other maps
// scanner codes to symbols. They meet at the same numbers, so code 0 becomes symbol 0, named $end,
// and '\\' becomes 94.
TEST(IcmTerminals, NamesBySymbol) {
  const std::vector<std::string> names = icm_terminal_names();
  // Fatal on mismatch, because the loop below indexes the vector unchecked up to symbol 104.
  ASSERT_EQ(names.size(), 105u);
  struct named {
    int32_t symbol;
    const char* name;
  };
  // Names are compared as spelled: symbol 94 keeps two backslashes between its quotes, while the
  // double quote of 81 has none.
  const named expected[] = {
      {0, "$end"},         {1, "error"}, {2, "$undefined"},     {3, "FIRST_KEYWORD"},
      {4, "BEGIN_HEADER"}, {42, "END"},  {65, "Sparse_matrix"}, {78, "END_OF_LINE"},
      {79, "' '"},         {81, "'\"'"}, {84, "'%'"},           {94, "'\\\\'"},
      {102, "'~'"},        {103, "'('"}, {104, "')'"},
  };
  for (const auto& e : expected) EXPECT_EQ(names[static_cast<std::size_t>(e.symbol)], e.name);
  // One name at a time; none outside the set.
  for (const auto& e : expected) EXPECT_EQ(icm_terminal_name(e.symbol), e.name);
  EXPECT_EQ(icm_terminal_name(-1), "");
  EXPECT_EQ(icm_terminal_name(105), "");
}

TEST(IcmTerminals, TokenCodesTranslate) {
  struct translated {
    int code;
    int32_t symbol;
  };
  // Zero and negative codes end the input; codes the grammars don't use, such as 'a' or 334,
  // become 2, $undefined.
  const translated cases[] = {
      {0, 0},
      {-1, 0},
      {256, 1},
      {257, 2},
      {FIRST_KEYWORD, 3},
      {BEGIN_HEADER, 4},
      {END, 42},
      {UNKNOWN_KEYWORD, 43},
      {END_OF_LINE, 78},
      {334, 2},
      {100000, 2},
      {' ', 79},
      {'~', 102},
      {'\\', 94},
      {'(', 103},
      {')', 104},
      {'a', 2},
      {'0', 2},
      {1, 2},
      {'*', 2},
      {255, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(icm_translate_token(c.code), c.symbol) << c.code;
}

}  // namespace
}  // namespace tessary
