// The ICM 1.0 rule list as the ICM 1.1 list with rules left out and
// replaced (the tables' shape is tested with the ICM 1.1 grammar's).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "grammar/icm_actions.hpp"
#include "grammar/icm_grammar.hpp"
#include "grammar/terminal_set.hpp"

namespace tessary {
namespace {

// The ICM 1.0 rules `first10`..`last10` are the ICM 1.1 rules from `first11`
// on, production and action alike.
struct taken_over {
  std::size_t first10;
  // Inclusive. The ICM 1.1 end needs no field of its own because both runs have the same length:
  // {14, 38, 16} pairs 14..38 with 16..40.
  std::size_t last10;
  std::size_t first11;
};
constexpr taken_over unchanged_ranges[] = {
    {1, 13, 1},      {14, 38, 16},    {40, 79, 42},    {82, 95, 84},    {96, 116, 99},
    {117, 145, 121}, {148, 152, 152}, {154, 161, 158}, {170, 183, 194},
};

TEST(Icm10Grammar, TakesOverTheUnchangedRules) {
  const auto icm11 = icm11_rules();
  const auto icm10 = icm10_rules(icm11);
  // The size is asserted first because the loops index up to rule 183 without a bounds check.
  ASSERT_EQ(icm10.size(), std::size_t{183});
  for (const auto& range : unchanged_ranges) {
    for (std::size_t r10 = range.first10; r10 <= range.last10; ++r10) {
      const auto& a = icm10[r10 - 1];
      // Rule numbers start at 1 and vector indices at 0, hence the -1. For rule 20 in {14, 38, 16}
      // this is 16 + (20 - 14) - 1 = 21, the index of ICM 1.1 rule 22.
      const auto& b = icm11[range.first11 + (r10 - range.first10) - 1];
      EXPECT_EQ(a.lhs, b.lhs) << "ICM 1.0 rule " << r10;
      EXPECT_EQ(a.rhs, b.rhs) << "ICM 1.0 rule " << r10;
      EXPECT_EQ(a.action, b.action) << "ICM 1.0 rule " << r10;
    }
  }
}

TEST(Icm10Grammar, ReplacesTheRulesThatDiffer) {
  const auto icm11 = icm11_rules();
  const auto icm10 = icm10_rules(icm11);
  ASSERT_EQ(icm10.size(), std::size_t{183});
  using action = void (*)(icm_host&, rule_context&);
  // Same production as the ICM 1.1 rule, another action.
  struct new_action {
    std::size_t rule10;
    std::size_t rule11;
    action act;
  };
  const new_action actions[] = {{39, 41, icm_version_v10},
                                {80, 82, attach_tree_path_v10},
                                {81, 83, attach_nodal_path_v10},
                                {147, 151, close_section_v10},
                                {153, 157, attach_rlgc_matrix_v10}};
  for (const auto& n : actions) {
    const auto& a = icm10[n.rule10 - 1];
    const auto& b = icm11[n.rule11 - 1];
    EXPECT_EQ(a.lhs, b.lhs) << "ICM 1.0 rule " << n.rule10;
    EXPECT_EQ(a.rhs, b.rhs) << "ICM 1.0 rule " << n.rule10;
    EXPECT_EQ(a.action, n.act) << "ICM 1.0 rule " << n.rule10;
    // Guards the table itself: a row whose action is the same in both lists belongs in
    // unchanged_ranges.
    EXPECT_NE(a.action, b.action) << "ICM 1.0 rule " << n.rule10;
  }
  // New productions.
  struct production {
    std::size_t rule10;
    std::string_view lhs;
    std::vector<std::string_view> rhs;
    action act;
  };
  // Rules 162..169 stand where ICM 1.1 has 166..193. In the four make_matrix rows the second
  // number equals the 1-based place of the value list in the production, and the first that of the
  // bandwidth integer, or 0 where there is none. A changed production therefore needs its numbers
  // checked too.
  const production productions[] = {
      {146, "section_end", {"END_ICM_SECTION", "text_string", "newline"}, end_section_argument},
      {162, "rlgc_matrix", {"RESISTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {163, "rlgc_matrix", {"INDUCTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {164, "rlgc_matrix", {"CONDUCTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {165, "rlgc_matrix", {"CAPACITANCE_MATRIX", "matrix"}, name_matrix_chain},
      {166,
       "matrix",
       {"Sparse_matrix", "newline", "sparse_value"},
       with<make_matrix, single_matrix(0, 3)>},
      {167,
       "matrix",
       {"Diagonal_matrix", "newline", "real_number_hint", "diagonal_value"},
       with<make_matrix, single_matrix(0, 4)>},
      {168,
       "matrix",
       {"Banded_matrix", "newline", "BANDWIDTH", "integer", "newline", "normal_value"},
       with<make_matrix, single_matrix(4, 6)>},
      {169,
       "matrix",
       {"Full_matrix", "newline", "normal_value"},
       with<make_matrix, single_matrix(0, 3)>},
  };
  for (const auto& p : productions) {
    const auto& a = icm10[p.rule10 - 1];
    EXPECT_EQ(a.lhs, p.lhs) << "ICM 1.0 rule " << p.rule10;
    EXPECT_EQ(a.rhs, p.rhs) << "ICM 1.0 rule " << p.rule10;
    EXPECT_EQ(a.action, p.act) << "ICM 1.0 rule " << p.rule10;
  }
}

TEST(Icm10Grammar, LeavesOutTheSymbolsOfIcm11Only) {
  // Read from the built tables rather than the rule list, so a symbol still mentioned on either
  // side of some rule would show up here.
  const auto& names = icm10_grammar().tables().symbol_names;
  for (std::string_view gone :
       {"optional_text_string", "matrixes", "sparse_matrixes", "sparse_matrix",
        "freq_sparse_matrixes", "diagonal_matrixes", "diagonal_matrix", "freq_diagonal_matrixes",
        "banded_matrixes", "banded_matrix", "freq_banded_matrixes", "full_matrixes", "full_matrix",
        "freq_full_matrixes"})
    EXPECT_EQ(std::find(names.begin(), names.end(), gone), names.end()) << gone;
  auto rlgc = std::find(names.begin(), names.end(), "rlgc_matrix");
  auto matrix = std::find(names.begin(), names.end(), "matrix");
  // Without this, a missing "matrix" would give end(), and the order check below would pass for
  // whatever place "rlgc_matrix" has. A missing "rlgc_matrix" needs no such line, as end() is not
  // less than a found place.
  ASSERT_NE(matrix, names.end());
  EXPECT_LT(rlgc, matrix);
}

TEST(Icm10Grammar, RefusesAListItDoesNotFit) {
  auto shortened = icm11_rules();
  shortened.resize(100);
  EXPECT_THROW(icm10_rules(shortened), std::logic_error);
  auto reordered = icm11_rules();
  // Swaps rules 13 and 14, the last one taken over and the first one left out. The length stays
  // right, so only a look at the rules themselves can refuse this list.
  std::swap(reordered[12], reordered[13]);
  EXPECT_THROW(icm10_rules(reordered), std::logic_error);
}

}  // namespace
}  // namespace tessary
