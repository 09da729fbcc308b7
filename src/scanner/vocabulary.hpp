// The keywords and subparameters the scanner recognises, in the order of its
// rules.
//
// Keywords are written with their canonical text: between two words the
// input may have one blank or one underscore, letters match in any case, and
// the canonical text is the token's value.  Subparameters are listed once per
// rule (58 to 109): a name with an equals form has a rule with the "=" and a
// rule without it, and a name used under two keywords has a rule per keyword.
// The order matters: where two rules match the same text the first one whose
// keyword context holds takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "scanner/tokens.hpp"

namespace tessary {

inline constexpr int keyword_entry_count = 40;
inline constexpr int subparameter_entry_count = 52;

struct keyword_entry {
  const char* canonical;
  int token;  // 0: the keyword returns no token
};

// Rules 17 to 56 in order; rule 1 uses the first entry.
inline constexpr keyword_entry keywords[] = {
    {"[Begin Header]", BEGIN_HEADER},
    {"[ICM Ver]", ICM_VER},
    {"[File Name]", FILE_NAME},
    {"[File Rev]", FILE_REV},
    {"[Date]", DATE},
    {"[Source]", SOURCE},
    {"[Notes]", NOTES},
    {"[Disclaimer]", DISCLAIMER},
    {"[Copyright]", COPYRIGHT},
    {"[Support]", SUPPORT},
    {"[Redistribution]", REDISTRIBUTION},
    {"[Redistribution Text]", REDISTRIBUTION_TEXT},
    {"[End Header]", END_HEADER},
    {"[Begin ICM Family]", BEGIN_ICM_FAMILY},
    {"[Manufacturer]", MANUFACTURER},
    {"[ICM Family Description]", ICM_FAMILY_DESCRIPTION},
    {"[ICM Model List]", ICM_MODEL_LIST},
    {"[Begin ICM Model]", BEGIN_ICM_MODEL},
    {"[ICM Model Description]", ICM_MODEL_DESCRIPTION},
    {"[Tree Path Description]", TREE_PATH_DESCRIPTION},
    {"[Nodal Path Description]", NODAL_PATH_DESCRIPTION},
    {"[ICM Swath Parameters]", ICM_SWATH_PARAMETERS},
    {"[ICM Swath Pin Numbers]", ICM_SWATH_PIN_NUMBERS},
    {"[End ICM Model]", END_ICM_MODEL},
    {"[ICM Pin Map]", ICM_PIN_MAP},
    {"[ICM Node Map]", ICM_NODE_MAP},
    {"[End ICM Family]", END_ICM_FAMILY},
    {"[Begin ICM Section]", BEGIN_ICM_SECTION},
    {"[Derivation Method]", DERIVATION_METHOD},
    {"[Resistance Matrix]", RESISTANCE_MATRIX},
    {"[Inductance Matrix]", INDUCTANCE_MATRIX},
    {"[Conductance Matrix]", CONDUCTANCE_MATRIX},
    {"[Capacitance Matrix]", CAPACITANCE_MATRIX},
    {"[Bandwidth]", BANDWIDTH},
    {"[Frequency]", FREQUENCY},
    {"[Row]", ROW},
    {"[ICM S-parameter]", ICM_S_PARAMETER},
    {"[End ICM Section]", END_ICM_SECTION},
    {"[End]", END},
    {"[Comment Char]", 0},
};

inline constexpr int first_keyword_rule = 17;
inline constexpr int comment_char_keyword = 39;  // index of "[Comment Char]"

// How a subparameter's rule ends: the name alone, the name with blanks and
// TABs and "=", or the name with blanks and TABs but no "=" (an error).
enum class equals_form { none, with_equals, without_equals };

struct subparameter_entry {
  const char* name;  // canonical spelling, the token's value
  int token;
  int context;  // the keyword token `last_keyword` must hold
  equals_form form;
  int hint;  // the value hint the token sets; 0 clears it
};

inline constexpr int first_subparameter_rule = 58;

// Rules 58 to 109 in order.
inline constexpr subparameter_entry subparameters[] = {
    {"ICM_model_type", ICM_model_type, BEGIN_ICM_MODEL, equals_form::none, 0},
    {"SGR", SGR, BEGIN_ICM_MODEL, equals_form::none, 7},
    {"Ref_impedance", Ref_impedance_EQ, BEGIN_ICM_MODEL, equals_form::with_equals, 6},
    {"Ref_impedance", Ref_impedance_EQ, BEGIN_ICM_MODEL, equals_form::without_equals, 6},
    {"Model_pinmap", Model_pinmap, TREE_PATH_DESCRIPTION, equals_form::none, 0},
    {"Side", Side, TREE_PATH_DESCRIPTION, equals_form::none, 0},
    {"Fork", Fork, TREE_PATH_DESCRIPTION, equals_form::none, 0},
    {"Endfork", Endfork, TREE_PATH_DESCRIPTION, equals_form::none, 0},
    {"Section", Section, TREE_PATH_DESCRIPTION, equals_form::none, 0},
    {"Model_nodemap", Model_nodemap, NODAL_PATH_DESCRIPTION, equals_form::none, 0},
    {"Side", Side, NODAL_PATH_DESCRIPTION, equals_form::none, 0},
    {"N_section", N_section, NODAL_PATH_DESCRIPTION, equals_form::none, 5},
    {"Left_edge", Left_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::with_equals, 6},
    {"Left_edge", Left_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::without_equals, 6},
    {"Right_edge", Right_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::with_equals, 6},
    {"Right_edge", Right_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::without_equals, 6},
    {"Top_edge", Top_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::with_equals, 6},
    {"Top_edge", Top_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::without_equals, 6},
    {"Bottom_edge", Bottom_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::with_equals, 6},
    {"Bottom_edge", Bottom_edge_EQ, ICM_SWATH_PARAMETERS, equals_form::without_equals, 6},
    {"Pin_order", Pin_order, ICM_PIN_MAP, equals_form::none, 0},
    {"Num_of_rows", Num_of_rows_EQ, ICM_PIN_MAP, equals_form::with_equals, 6},
    {"Num_of_rows", Num_of_rows_EQ, ICM_PIN_MAP, equals_form::without_equals, 6},
    {"Num_of_columns", Num_of_columns_EQ, ICM_PIN_MAP, equals_form::with_equals, 6},
    {"Num_of_columns", Num_of_columns_EQ, ICM_PIN_MAP, equals_form::without_equals, 6},
    {"Pin_list", Pin_list, ICM_PIN_MAP, equals_form::none, 0},
    {"Mult", Mult_EQ, TREE_PATH_DESCRIPTION, equals_form::with_equals, 6},
    {"Mult", Mult_EQ, TREE_PATH_DESCRIPTION, equals_form::without_equals, 6},
    {"Len", Len_EQ, TREE_PATH_DESCRIPTION, equals_form::with_equals, 6},
    {"Len", Len_EQ, TREE_PATH_DESCRIPTION, equals_form::without_equals, 6},
    {"Mult", Mult_EQ, NODAL_PATH_DESCRIPTION, equals_form::with_equals, 6},
    {"Mult", Mult_EQ, NODAL_PATH_DESCRIPTION, equals_form::without_equals, 6},
    {"Len", Len_EQ, NODAL_PATH_DESCRIPTION, equals_form::with_equals, 6},
    {"Len", Len_EQ, NODAL_PATH_DESCRIPTION, equals_form::without_equals, 6},
    {"Banded_matrix", Banded_matrix, RESISTANCE_MATRIX, equals_form::none, 0},
    {"Diagonal_matrix", Diagonal_matrix, RESISTANCE_MATRIX, equals_form::none, 0},
    {"Full_matrix", Full_matrix, RESISTANCE_MATRIX, equals_form::none, 0},
    {"Sparse_matrix", Sparse_matrix, RESISTANCE_MATRIX, equals_form::none, 0},
    {"Banded_matrix", Banded_matrix, INDUCTANCE_MATRIX, equals_form::none, 0},
    {"Diagonal_matrix", Diagonal_matrix, INDUCTANCE_MATRIX, equals_form::none, 0},
    {"Full_matrix", Full_matrix, INDUCTANCE_MATRIX, equals_form::none, 0},
    {"Sparse_matrix", Sparse_matrix, INDUCTANCE_MATRIX, equals_form::none, 0},
    {"Banded_matrix", Banded_matrix, CONDUCTANCE_MATRIX, equals_form::none, 0},
    {"Diagonal_matrix", Diagonal_matrix, CONDUCTANCE_MATRIX, equals_form::none, 0},
    {"Full_matrix", Full_matrix, CONDUCTANCE_MATRIX, equals_form::none, 0},
    {"Sparse_matrix", Sparse_matrix, CONDUCTANCE_MATRIX, equals_form::none, 0},
    {"Banded_matrix", Banded_matrix, CAPACITANCE_MATRIX, equals_form::none, 0},
    {"Diagonal_matrix", Diagonal_matrix, CAPACITANCE_MATRIX, equals_form::none, 0},
    {"Full_matrix", Full_matrix, CAPACITANCE_MATRIX, equals_form::none, 0},
    {"Sparse_matrix", Sparse_matrix, CAPACITANCE_MATRIX, equals_form::none, 0},
    {"File_name", File_name, ICM_S_PARAMETER, equals_form::none, 0},
    {"Port_assignment", Port_assignment, ICM_S_PARAMETER, equals_form::none, 0},
};

// For each keyword, the subparameters (one bit each, by entry) that may
// follow it.
inline constexpr auto subparameters_after_keyword = [] {
  std::array<uint64_t, keyword_entry_count> after{};
  for (std::size_t k = 0; k < after.size(); ++k)
    for (std::size_t e = 0; e < std::size(subparameters); ++e)
      if (keywords[k].token != 0 && subparameters[e].context == keywords[k].token)
        after[k] |= uint64_t{1} << e;
  return after;
}();

static_assert(sizeof(keywords) / sizeof(keywords[0]) == keyword_entry_count);
static_assert(sizeof(subparameters) / sizeof(subparameters[0]) == subparameter_entry_count);

}  // namespace tessary
