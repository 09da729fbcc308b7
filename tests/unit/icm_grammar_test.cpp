// The tables of both ICM grammars, the ICM 1.1 rule order, the terminal
// vocabulary, and the value conversions the actions rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "grammar/icm_grammar.hpp"
#include "grammar/terminal_set.hpp"
#include "grammar/value_conversions.hpp"
#include "scanner/tokens.hpp"

namespace tessary {
namespace {

TEST(IcmGrammar, TablesHaveTheKnownShape) {
  struct shape {
    const char* name;
    const grammar<icm_host>& g;
    int32_t states;
    int32_t conflicts;         // all shift/reduce
    std::size_t nonterminals;  // $accept included
    std::size_t rules;         // the accept rule included
  };
  const shape shapes[] = {{"ICM 1.1", icm11_grammar(), 415, 47, 84, 208},
                          {"ICM 1.0", icm10_grammar(), 360, 43, 71, 184}};
  for (const auto& s : shapes) {
    const lalr_tables& t = s.g.tables();
    EXPECT_EQ(t.state_count(), s.states) << s.name;
    EXPECT_EQ(t.conflict_count, s.conflicts) << s.name;
    EXPECT_EQ(t.shift_reduce_conflicts, s.conflicts) << s.name;
    EXPECT_EQ(t.reduce_reduce_conflicts, 0) << s.name;
    EXPECT_EQ(t.terminal_count, icm_terminal_count) << s.name;
    EXPECT_EQ(t.symbol_names.size(), std::size_t{105} + s.nonterminals) << s.name;
    EXPECT_EQ(t.rule_length.size(), s.rules) << s.name;
  }
}

// Every conflict of both grammars is a shift that beats a reduction, and
// each has one of three causes:
//  - a list ends where its own error rule could still shift `error`
//    (`X -> X error newline`), so the list is not yet reduced;
//  - an empty hint rule (word_hint, integer_hint, real_number_hint) could
//    start the next value where the error rule of the list shifts `error`;
//  - an interconnect list inside a tree or fork body goes on with the next
//    [Fork] or [Model Section] (or, in a fork, [Model Pinmap] or an [End Fork]
//    that closes the fork), so it is not yet reduced to a body element.
// The pairs are (terminal, the reduction that lost), order not counted.
std::vector<std::string> conflict_pairs(const lalr_tables& t) {
  std::vector<std::string> pairs;
  for (const lalr_tables::resolved_conflict& c : t.resolved_conflicts) {
    EXPECT_EQ(c.kept.what, lalr_tables::action::kind::shift);
    const auto rule = static_cast<std::size_t>(c.dropped_rule);
    std::string text = t.symbol_names[static_cast<std::size_t>(c.terminal)] + " / " +
                       t.symbol_names[static_cast<std::size_t>(t.rule_lhs[rule])] + " ->";
    for (int32_t symbol : t.rule_rhs[rule])
      text += " " + t.symbol_names[static_cast<std::size_t>(symbol)];
    pairs.push_back(std::move(text));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(IcmGrammar, ListsItsResolvedConflicts) {
  // Shared by both grammars.
  const std::vector<std::string> list_ends = {
      "error / header_part -> header_body",
      "error / family_part -> family_body",
      "error / section_part -> section_body",
      "error / family_body -> family_body model_list",
      "error / family_body -> family_body pin_map",
      "error / family_body -> family_body node_map",
      "error / model -> model_body",
      "error / section_body -> section_body Port_assignment newline port_assignment_list",
      "error / model_body -> model_body TREE_PATH_DESCRIPTION newline tree_body",
      "error / model_body -> model_body NODAL_PATH_DESCRIPTION newline nodal_body",
      "error / pin_map -> pin_map Pin_list newline @2 pin_list",
      "error / model_body -> model_body ICM_SWATH_PIN_NUMBERS newline @1 swath_pin_list",
      "error / sparse_value -> sparse_entry",
      "error / sparse_value -> sparse_value sparse_entry",
      "error / normal_value -> normal_entry",
      "error / normal_value -> normal_value normal_entry",
  };
  // In the states of the list ends above that also start a value, and in
  // the two that start a pin list and a swath pin list.
  const std::vector<std::string> hints = {
      "error / word_hint ->",        "error / word_hint ->",        "error / word_hint ->",
      "error / word_hint ->",        "error / word_hint ->",        "error / word_hint ->",
      "error / word_hint ->",        "error / integer_hint ->",     "error / integer_hint ->",
      "error / real_number_hint ->", "error / real_number_hint ->",
  };
  const std::vector<std::string> interconnects = {
      "error / tree_body -> interconnect",
      "Fork / tree_body -> interconnect",
      "Section / tree_body -> interconnect",
      "error / tree_body -> tree_body interconnect",
      "Fork / tree_body -> tree_body interconnect",
      "Section / tree_body -> tree_body interconnect",
      "error / fork_body -> fork_body interconnect",
      "Fork / fork_body -> fork_body interconnect",
      "Section / fork_body -> fork_body interconnect",
      "error / fork -> fork_body",
      "Model_pinmap / fork -> fork_body",
      "Fork / fork -> fork_body",
      "Endfork / fork -> fork_body",
      "Section / fork -> fork_body",
  };
  std::vector<std::string> shared = list_ends;
  shared.insert(shared.end(), hints.begin(), hints.end());
  shared.insert(shared.end(), interconnects.begin(), interconnects.end());

  // ICM 1.1 reads diagonal matrices with and without [Frequency]: three more
  // value lists that end where `error` may follow, each after a hint.
  std::vector<std::string> icm11 = shared;
  for (
      const char* diagonal :
      {"error / diagonal_matrix -> Diagonal_matrix newline real_number_hint diagonal_value",
       "error / freq_diagonal_matrixes -> freq_diagonal_matrixes FREQUENCY real_number newline real_number_hint diagonal_value",
       "error / freq_diagonal_matrixes -> Diagonal_matrix newline real_number_hint FREQUENCY real_number newline real_number_hint diagonal_value"}) {
    icm11.push_back(diagonal);
    icm11.push_back("error / real_number_hint ->");
  }
  // ICM 1.0 reads one diagonal matrix per keyword.
  std::vector<std::string> icm10 = shared;
  icm10.push_back("error / matrix -> Diagonal_matrix newline real_number_hint diagonal_value");
  icm10.push_back("error / real_number_hint ->");

  EXPECT_EQ(conflict_pairs(icm11_grammar().tables()), sorted(icm11));
  EXPECT_EQ(conflict_pairs(icm10_grammar().tables()), sorted(icm10));
}

// The scanner keeps a NUMBER's text only until the next NUMBER: in both
// grammars every state entered by shifting NUMBER must reduce at once, without
// reading a look-ahead, by a rule that ends with that NUMBER (real_number or
// integer), whose action converts the text.
TEST(IcmGrammar, NumberIsTakenBeforeTheNextToken) {
  for (const grammar<icm_host>* g : {&icm11_grammar(), &icm10_grammar()}) {
    const lalr_tables& t = g->tables();
    const auto number = static_cast<std::size_t>(icm_translate_token(NUMBER));
    int shifts = 0;
    for (int32_t s = 0; s < t.state_count(); ++s) {
      const lalr_tables::action& a = t.actions[static_cast<std::size_t>(s)][number];
      if (a.what != lalr_tables::action::kind::shift) continue;
      ++shifts;
      const auto target = static_cast<std::size_t>(a.target);
      EXPECT_EQ(t.reads_lookahead[target], 0) << "state " << a.target;
      const int32_t rule = t.default_reduction[target];
      ASSERT_NE(rule, lalr_tables::no_rule) << "state " << a.target;
      const std::vector<int32_t>& rhs = t.rule_rhs[static_cast<std::size_t>(rule)];
      ASSERT_EQ(rhs.size(), 2u);
      EXPECT_EQ(rhs[1], static_cast<int32_t>(number));
      const std::string& lhs =
          t.symbol_names[static_cast<std::size_t>(t.rule_lhs[static_cast<std::size_t>(rule)])];
      EXPECT_TRUE(lhs == "real_number" || lhs == "integer") << lhs;
    }
    EXPECT_GT(shifts, 0);
  }
}

TEST(IcmGrammar, RuleListKeepsTheGrammarOrder) {
  auto rules = icm11_rules();
  ASSERT_EQ(rules.size(), std::size_t{207});
  struct numbered {
    std::size_t rule;
    std::string_view lhs;
    std::size_t length;
  };
  // Landmarks that the ICM 1.0 list is derived from by rule number.
  const numbered landmarks[] = {{1, "newline", 1},
                                {14, "optional_text_string", 2},
                                {29, "icm", 2},
                                {41, "header_body", 4},
                                {89, "@1", 0},
                                {98, "model_pinmap", 6},
                                {120, "model_nodemap", 6},
                                {139, "@2", 0},
                                {150, "section_end", 3},
                                {166, "rlgc_matrix", 2},
                                {193, "freq_full_matrixes", 5},
                                {207, "normal_entry", 4}};
  for (const auto& l : landmarks) {
    EXPECT_EQ(rules[l.rule - 1].lhs, l.lhs) << "rule " << l.rule;
    EXPECT_EQ(rules[l.rule - 1].rhs.size(), l.length) << "rule " << l.rule;
  }
}

TEST(IcmTerminals, NamesByNumber) {
  auto names = icm_terminal_names();
  ASSERT_EQ(names.size(), std::size_t{icm_terminal_count});
  EXPECT_EQ(names[0], "$end");
  EXPECT_EQ(names[1], "error");
  EXPECT_EQ(names[2], "$undefined");
  EXPECT_EQ(names[3], "FIRST_KEYWORD");
  EXPECT_EQ(names[4], "BEGIN_HEADER");
  EXPECT_EQ(names[78], "END_OF_LINE");
  EXPECT_EQ(names[79], "' '");
  EXPECT_EQ(names[81], "'\"'");
  EXPECT_EQ(names[94], "'\\\\'");
  EXPECT_EQ(names[102], "'~'");
  EXPECT_EQ(names[103], "'('");
  EXPECT_EQ(names[104], "')'");
}

TEST(IcmTerminals, Translation) {
  struct code_case {
    int code;
    int32_t symbol;
  };
  const code_case cases[] = {{0, 0},
                             {-5, 0},
                             {token_error, 1},
                             {257, 2},
                             {FIRST_KEYWORD, 3},
                             {BEGIN_HEADER, 4},
                             {END_OF_LINE, 78},
                             {334, 2},
                             {1000, 2},
                             {' ', 79},
                             {'!', 80},
                             {'.', 86},
                             {'[', 93},
                             {'\\', 94},
                             {'~', 102},
                             {'(', 103},
                             {')', 104},
                             {'a', 2},
                             {'*', 2}};
  for (const auto& c : cases) EXPECT_EQ(icm_translate_token(c.code), c.symbol) << c.code;
}

TEST(ValueConversions, RealText) {
  EXPECT_DOUBLE_EQ(convert_real_text("2.5e-9").value, 2.5e-9);
  EXPECT_TRUE(convert_real_text("2.5e-9").complete);
  real_conversion partial = convert_real_text("1E+-5");
  EXPECT_TRUE(partial.converted);
  EXPECT_FALSE(partial.complete);
  EXPECT_DOUBLE_EQ(partial.value, 1.0);
  EXPECT_FALSE(convert_real_text("-").converted);
}

// Every text reads as the C library's strtod reads it, bit for bit: the
// usual forms, correctly rounded halfway and long texts, subnormals, values
// out of range, and the forms only strtod takes (plus sign, blanks, hex).
TEST(ValueConversions, RealTextReadsLikeStrtod) {
  const char* texts[] = {"0",
                         "-0.0",
                         "5.000000e-02",
                         "1.",
                         ".5",
                         "-8.100000E-09",
                         "0.001",
                         "000123.4500",
                         "123456789012345",
                         "1234567890123456",
                         "8.999999999999999e-3",
                         "1.5e-21",
                         "3e-22",
                         "3e-23",
                         "1e22",
                         "1e23",
                         "0.0e-30",
                         "7e+05",
                         "2.2e-12",
                         "9007199254740993",
                         "0.1000000000000000055511151231257827021181583404541015625",
                         "2.4703282292062327e-324",
                         "4.9e-324",
                         "1e-400",
                         "1e400",
                         "-1e400",
                         "1.7976931348623157e308",
                         "+1.5",
                         " 2",
                         "0x1p3",
                         "3e+",
                         "12abc"};
  for (const char* t : texts) {
    char* end = nullptr;
    double expected = std::strtod(t, &end);
    real_conversion c = convert_real_text(t);
    EXPECT_EQ(std::memcmp(&c.value, &expected, sizeof expected), 0) << t;
    EXPECT_EQ(c.converted, end != t) << t;
    EXPECT_EQ(c.complete, end != t && *end == '\0') << t;
  }
}

// Many generated texts of the usual number shapes read bit for bit as strtod
// reads them: printf's %.6e and %.17g of doubles drawn from every exponent
// (subnormals and the largest values included), and digit strings with a
// point, leading and trailing zeros, a sign and exponents of one to four
// digits reaching past both ends of the range.
TEST(ValueConversions, GeneratedRealTextsReadLikeStrtod) {
  std::mt19937_64 random(20261222);
  auto check = [](const char* t) {
    char* end = nullptr;
    double expected = std::strtod(t, &end);
    real_conversion c = convert_real_text(t);
    ASSERT_EQ(std::memcmp(&c.value, &expected, sizeof expected), 0) << t;
    ASSERT_EQ(c.complete, end != t && *end == '\0') << t;
  };
  char text[96];
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random();
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) {
      std::snprintf(text, sizeof text, i % 2 ? "%.6e" : "%.17g", x);
      ASSERT_NO_FATAL_FAILURE(check(text));
    }
    // The %.6e shapes of the values a matrix holds, around 1e-22 to 1e22.
    std::snprintf(text, sizeof text, "%.6e",
                  static_cast<double>(random() % 10000000) *
                      std::pow(10.0, static_cast<int>(random() % 51) - 28));
    ASSERT_NO_FATAL_FAILURE(check(text));
    // A digit string: leading zeros, 1 to 20 significant digits with trailing
    // zeros, a point anywhere or none, an optional exponent.
    std::string s = random() % 2 ? "-" : "";
    s.append(random() % 3, '0');
    const int significant = 1 + static_cast<int>(random() % 20);
    for (int k = 0; k < significant; ++k) s += static_cast<char>('0' + random() % 10);
    s.append(random() % 4, '0');
    if (random() % 4 != 0) s.insert(s.begin() + static_cast<long>(random() % (s.size() + 1)), '.');
    if (random() % 4 != 0) {
      s += random() % 2 ? 'e' : 'E';
      const int sign = static_cast<int>(random() % 3);
      if (sign) s += sign == 1 ? '-' : '+';
      const unsigned width = 1 + static_cast<unsigned>(random() % 4);
      const uint64_t limit[] = {10, 100, 1000, 10000};
      s += std::to_string(random() % limit[width - 1]);
    }
    ASSERT_NO_FATAL_FAILURE(check(s.c_str()));
  }
  const char* edges[] = {"4.940656e-324",
                         "2.225074e-308",
                         "2.225073858507201e-308",
                         "1.797693e+308",
                         "1.797694e+308",
                         "9.007199e+15",
                         "9007199254740992e-22",
                         "9007199254740993e-22",
                         "1e-9999",
                         "1e9999",
                         "0e9999",
                         "-0e-99999",
                         "1.000000e-23",
                         "8.000000e-30"};
  for (const char* t : edges) ASSERT_NO_FATAL_FAILURE(check(t));
}

TEST(ValueConversions, ClampsOutOfRangeReals) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(clamp_to_int32(2.9), 2);
  EXPECT_EQ(clamp_to_int32(-2.5), -2);
  EXPECT_EQ(clamp_to_int32(2147483647.0), 2147483647);
  EXPECT_EQ(clamp_to_int32(2147483648.0), 2147483647);
  EXPECT_EQ(clamp_to_int32(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(clamp_to_int32(-1e300), -2147483647 - 1);
  EXPECT_EQ(clamp_to_int32(inf), 2147483647);
  EXPECT_EQ(clamp_to_int32(-inf), -2147483647 - 1);
  EXPECT_EQ(clamp_to_int32(std::nan("")), 0);
  // Either side of the bounds where the conversion alone truncates.
  struct clamp_case {
    double value;
    int32_t clamped;
  };
  const clamp_case edges[] = {
      {2147483647.999, 2147483647},
      {std::nextafter(2147483648.0, 0.0), 2147483647},
      {-2147483648.999, -2147483647 - 1},
      {std::nextafter(-2147483649.0, 0.0), -2147483647 - 1},
      {-2147483649.0, -2147483647 - 1},
      {-2147483649.5, -2147483647 - 1},
      {0.999, 0},
      {-0.999, 0},
      {-0.0, 0},
      {1e19, 2147483647},
  };
  for (const clamp_case& c : edges) EXPECT_EQ(clamp_to_int32(c.value), c.clamped) << c.value;
}

// A whole number is one whose floor and ceiling agree: NaN is not one,
// the infinities are, and so is every double from 2^52 up.
TEST(ValueConversions, FractionsAsFloorAndCeilingSeeThem) {
  const double inf = std::numeric_limits<double>::infinity();
  struct fraction_case {
    double value;
    bool fraction;
  };
  const fraction_case cases[] = {
      {0.0, false},
      {-0.0, false},
      {0.5, true},
      {-0.5, true},
      {1.0, false},
      {-7.0, false},
      {2147483648.5, true},
      {4503599627370495.5, true},  // 2^52 - 0.5, the largest with a fraction
      {-4503599627370495.5, true},
      {4503599627370496.0, false},  // 2^52
      {-4503599627370496.0, false},
      {4503599627370497.0, false},
      {9007199254740993.0, false},  // rounds to 2^53
      {1e19, false},                // beyond a 64-bit integer
      {-1e300, false},
      {5e-324, true},  // the smallest denormal
      {inf, false},
      {-inf, false},
      {std::nan(""), true},
  };
  for (const fraction_case& c : cases) {
    EXPECT_EQ(has_fraction(c.value), c.fraction) << c.value;
    EXPECT_EQ(std::floor(c.value) != std::ceil(c.value), c.fraction) << c.value;
  }
}

TEST(ValueConversions, DecimalIntegerText) {
  EXPECT_TRUE(is_decimal_integer_text("42"));
  EXPECT_TRUE(is_decimal_integer_text("-42"));
  EXPECT_TRUE(is_decimal_integer_text("+7"));
  EXPECT_FALSE(is_decimal_integer_text("2.0"));
  EXPECT_FALSE(is_decimal_integer_text("1e3"));
  EXPECT_FALSE(is_decimal_integer_text("-"));
  EXPECT_FALSE(is_decimal_integer_text(""));
}

TEST(ValueConversions, RatioPartsSaturate) {
  EXPECT_EQ(read_saturating_decimal("4:6"), 4);
  EXPECT_EQ(read_saturating_decimal(" -1 : 2"), -1);
  EXPECT_EQ(read_saturating_decimal("+12"), 12);
  EXPECT_EQ(read_saturating_decimal(":2"), 0);
  EXPECT_EQ(read_saturating_decimal("99999999999999999999:1"), 2147483647);
  EXPECT_EQ(read_saturating_decimal("-99999999999999999999"), -2147483647 - 1);
}

TEST(ValueConversions, CommonDivisor) {
  EXPECT_EQ(ratio_common_divisor(4, 6), 2);
  EXPECT_EQ(ratio_common_divisor(6, 4), 2);
  EXPECT_EQ(ratio_common_divisor(3, 5), 1);
  EXPECT_EQ(ratio_common_divisor(7, 7), 7);
  // A zero part gives no divisor.
  EXPECT_EQ(ratio_common_divisor(0, 3), 0);
  EXPECT_EQ(ratio_common_divisor(3, 0), 0);
  EXPECT_EQ(ratio_common_divisor(0, 0), 0);
  // Answers at once for parts whose counting-down search would take ages.
  EXPECT_EQ(ratio_common_divisor(2147483646, 2147483647), 1);
  EXPECT_EQ(ratio_common_divisor(2147483647LL * 2, 2147483647), 2147483647);
}

}  // namespace
}  // namespace tessary
