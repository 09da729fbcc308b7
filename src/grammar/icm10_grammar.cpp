// The ICM 1.0 rule list, made from the ICM 1.1 list by a table of edits.
//
// ICM 1.0 knows no optional text string, no Side line after Model_pinmap or
// Model_nodemap and no [Frequency] inside a matrix; [End ICM Section] names
// its section.  Every ICM 1.1 rule that no edit names is taken over with its
// action unchanged, in its place, so the order (which the table builder
// depends on) is that of the ICM 1.1 list.
#include <optional>
#include <stdexcept>
#include <string>

#include "grammar/built_tables.hpp"
#include "grammar/icm11_rule_list.hpp"
#include "grammar/icm_actions.hpp"
#include "grammar/icm_grammar.hpp"

namespace tessary {

namespace {

using rule = grammar_rule<icm_host>;
using rule_action = void (*)(icm_host&, rule_context&);

// The edits and the list they make are constant expressions, so that the
// build takes the ICM 1.0 actions by rule from them.
//
// ICM 1.1 rules `first` to `last` (numbered as in the ICM 1.1 grammar, rule 1
// first), whose first has the left side `lhs`, become: the same production
// with `action` when one is given, else the `replacement` rules (none: the
// rules are left out).  (A constant expression may not ask whether a
// function's address is null, hence the optional.)
struct rule_edit {
  std::size_t first;
  std::size_t last;
  std::string_view lhs;
  std::optional<rule_action> action = std::nullopt;
  std::vector<rule> replacement = {};
};

// The eight rules of one matrix per RLGC keyword, in place of the
// representations with and without [Frequency].
constexpr std::vector<rule> single_matrix_rules() {
  return {
      {"rlgc_matrix", {"RESISTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {"rlgc_matrix", {"INDUCTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {"rlgc_matrix", {"CONDUCTANCE_MATRIX", "matrix"}, name_matrix_chain},
      {"rlgc_matrix", {"CAPACITANCE_MATRIX", "matrix"}, name_matrix_chain},
      {"matrix",
       {"Sparse_matrix", "newline", "sparse_value"},
       with<make_matrix, single_matrix(0, 3)>},
      {"matrix",
       {"Diagonal_matrix", "newline", "real_number_hint", "diagonal_value"},
       with<make_matrix, single_matrix(0, 4)>},
      {"matrix",
       {"Banded_matrix", "newline", "BANDWIDTH", "integer", "newline", "normal_value"},
       with<make_matrix, single_matrix(4, 6)>},
      {"matrix",
       {"Full_matrix", "newline", "normal_value"},
       with<make_matrix, single_matrix(0, 3)>},
  };
}

// In ascending order of `first`, without overlaps.
constexpr std::vector<rule_edit> icm10_edits() {
  std::vector<rule_edit> edits;
  edits.push_back({14, 15, "optional_text_string"});
  edits.push_back({41, 41, "header_body", icm_version_v10});
  edits.push_back({82, 82, "model_body", attach_tree_path_v10});
  edits.push_back({83, 83, "model_body", attach_nodal_path_v10});
  edits.push_back({98, 98, "model_pinmap"});
  edits.push_back({120, 120, "model_nodemap"});
  edits.push_back(
      {150,
       150,
       "section_end",
       std::nullopt,
       {{"section_end", {"END_ICM_SECTION", "text_string", "newline"}, end_section_argument}}});
  edits.push_back({151, 151, "section_part", close_section_v10});
  edits.push_back({157, 157, "section_body", attach_rlgc_matrix_v10});
  edits.push_back({166, 193, "rlgc_matrix", std::nullopt, single_matrix_rules()});
  return edits;
}

constexpr std::vector<rule> icm10_rule_list(const std::vector<rule>& icm11) {
  std::vector<rule> out;
  out.reserve(icm11.size());
  std::size_t next = 1;  // the next ICM 1.1 rule to take over
  auto take_until = [&](std::size_t end) {
    for (; next < end; ++next) out.push_back(icm11[next - 1]);
  };
  for (auto& edit : icm10_edits()) {
    if (edit.first < next || edit.last < edit.first || edit.last > icm11.size() ||
        icm11[edit.first - 1].lhs != edit.lhs)
      throw std::logic_error("ICM 1.0 rule edit does not fit the ICM 1.1 list at rule " +
                             std::to_string(edit.first));
    take_until(edit.first);
    if (edit.action) {
      out.push_back(icm11[edit.first - 1]);
      out.back().action = *edit.action;
    } else {
      for (auto& r : edit.replacement) out.push_back(std::move(r));
    }
    next = edit.last + 1;
  }
  take_until(icm11.size() + 1);
  return out;
}

constexpr std::size_t icm10_count = icm10_rule_list(icm_rule_list::icm11()).size();
constexpr auto icm10_actions =
    actions_by_rule<icm10_count>(icm10_rule_list(icm_rule_list::icm11()));

std::vector<rule> made_icm10_rules() {
  return icm10_rule_list(icm_rule_list::icm11());
}

}  // namespace

std::vector<rule> icm10_rules(const std::vector<rule>& icm11) {
  return icm10_rule_list(icm11);
}

const grammar<icm_host>& icm10_grammar() {
  static const grammar<icm_host> g =
      icm_grammar_of(built_icm10_tables(), built_icm10_steps(), icm10_actions, made_icm10_rules);
  return g;
}

const grammar<icm_host>& icm10_plain_grammar() {
  static const plain_grammar g(icm10_grammar(), made_icm10_rules());
  return g.plain;
}

}  // namespace tessary
