// The actions of the ICM grammars' rules.
//
// Each action is a small named function over the host (the parse's state)
// and the rule context ($N values, their locations, the rule's result and
// span).  Rules that share a step list share one function; where the rules
// differ by a field, a keyword or a position, that difference is a trailing
// argument of the function, and the rule lists fix it with `with`.
//
// Semantic values kept on the value stack while a block is read:
// texts (Name), integers, doubles, records (icm_* pointers), and the
// transient lists below, all owned by the parse's record arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "context/records.hpp"
#include "grammar/icm_grammar.hpp"
#include "grammar/value_conversions.hpp"
#include "lalr/engine.hpp"

namespace tessary {

// The action that runs `step` with its trailing arguments fixed:
// `with<section_element, 2, length_kind::mult>` is the action
// section_element(h, r, 2, length_kind::mult).
template <auto step, auto... fixed>
void with(icm_host& h, rule_context& r) {
  step(h, r, fixed...);
}

// ---- Transient values --------------------------------------------------

using model_list_value = std::vector<icm_model_entry*>;
using nodal_list_value = std::vector<icm_nodal_element*>;
using name_list_value = std::vector<Name>;
using swath_list_value = std::vector<icm_swath_pin*>;
using pin_list_value = std::vector<icm_pin_entry*>;
using port_list_value = std::vector<icm_port_entry*>;

// A chain of path elements linked by `next`, with its tail so that appending
// does not walk the chain.  A fork under construction also holds its Fork
// element; the chain is then the fork's members.
struct path_chain {
  icm_path_element* head = nullptr;
  icm_path_element* tail = nullptr;
  icm_path_element* fork = nullptr;
};

// The row numbers a matrix has taken.  While each one follows the one before
// it, the first and the count say which they are; a number out of that
// order puts them all in a set.
class taken_rows {
 public:
  bool contains(int32_t row) const {
    if (scattered_) return set_.count(row) != 0;
    return count_ > 0 && row >= first_ && int64_t{row} < int64_t{first_} + count_;
  }
  void insert(int32_t row) {
    if (!scattered_) {
      if (count_ == 0) first_ = row;
      if (int64_t{row} == int64_t{first_} + count_) {
        ++count_;
        return;
      }
      if (contains(row)) return;
      scattered_ = true;
      for (int64_t r = first_; r < int64_t{first_} + count_; ++r)
        set_.insert(static_cast<int32_t>(r));
    }
    set_.insert(row);
  }
  void clear() {
    first_ = 0;
    count_ = 0;
    scattered_ = false;
    set_.clear();
  }

 private:
  int32_t first_ = 0;
  int64_t count_ = 0;
  bool scattered_ = false;
  std::unordered_set<int32_t> set_;
};

// The values of a matrix in input order, with the row numbers taken so far
// and the spans of the rows.
struct matrix_values {
  std::vector<icm_matrix_entry> entries;
  taken_rows rows;
  std::vector<icm_matrix_row> row_lines;  // only when the records are retained
};

// A [Row] being read: its number (and, for full and banded rows, the column
// of its first value) and the values read so far.
struct matrix_row {
  int32_t row = 0;
  int32_t first_column = 0;
  std::vector<icm_matrix_entry> entries;
};

// ---- Values (hints, value tokens, their error alternatives) -------------

// The scanner hint numbers.
enum class value_hint : int {
  text_string = 1,
  text_block = 2,
  filename = 3,
  word = 4,
  node_name = 5,
  number = 6,
  sgr_ratio = 7,
};

void announce_value(icm_host& h, rule_context& r, value_hint hint);

void take_value_token(icm_host& h, rule_context& r);
void take_sgr_ratio(icm_host& h, rule_context& r);
void take_text_string(icm_host& h, rule_context& r);
void take_text_block(icm_host& h, rule_context& r);
void take_real_number(icm_host& h, rule_context& r);
// The value of the number `i` of a run the scanner took for a matrix row,
// as a real with take_real_number's reports at the number's location, from
// its text (which `text` then holds) and the digits the scanner read.
double reported_row_number(icm_host& h, const number_run& run, std::size_t i, std::string& text);
// The value the digits of a number the scanner took give by themselves,
// when they do (the value reported_row_number gives, whose one report is
// then the conversion's trace).
inline bool quick_row_number(const number_digits& digits, double& value) {
  return digits.short_form &&
         short_decimal_value(digits.digits, digits.scale, digits.negative, value);
}
void take_integer(icm_host& h, rule_context& r);

// The value a value rule assumes when its token cannot be read ($2 is
// `error`), with a DEBUG line saying what it assumes and an INFO line saying
// what the value should look like.
enum class assumed_value {
  node_name,
  word,
  sgr_ratio,
  text_string,
  optional_text_string,
  text_block,
  filename,
  real_number,
  integer,
};
void assume_value(icm_host& h, rule_context& r, assumed_value value);

// ---- Recovery lines -------------------------------------------------------

enum class resume_text { here, here_bare, at_this_point };
enum class after_resume { keep_recovery, end_recovery, end_recovery_no_value };

// INFO "Resuming parse ..." at L`at`; the result stays $1 or, for a line
// that stands for one entry, becomes none.
void resume_parse(icm_host& h, rule_context& r, int at, resume_text text, after_resume then);
void resume_at_next_keyword(icm_host& h, rule_context& r);
void resume_header_line(icm_host& h, rule_context& r);

// ---- Top level and header -----------------------------------------------

void end_found(icm_host& h, rule_context& r);
void finish_file(icm_host& h, rule_context& r);
void finish_file_without_end(icm_host& h, rule_context& r);
void empty_body(icm_host& h, rule_context& r);

enum class top_part { header, family, section };
void attach_top_part(icm_host& h, rule_context& r, top_part part);

// The blocks whose end keyword can be missing.
enum class block { header, family, model, section };
void close_block(icm_host& h, rule_context& r, block b, bool end_missing);

void begin_header(icm_host& h, rule_context& r);
// [ICM Ver]: the duplicate and order checks, then, under ICM 1.1, the version
// decision (which may hand the rest of the input over to ICM 1.0); under
// ICM 1.0 any version other than 1.0 is replaced by 1.0.
void store_icm_version(icm_host& h, rule_context& r, icm_rules rules);
inline constexpr auto icm_version = with<store_icm_version, icm_rules::v1_1>;
inline constexpr auto icm_version_v10 = with<store_icm_version, icm_rules::v1_0>;

// The extra step of one header keyword.
enum class header_extra { none, file_name, date, redistribution };
void store_header_keyword(icm_host& h, rule_context& r, Name icm_header::*field,
                          header_extra extra);
void redistribution_word(icm_host& h, rule_context& r);

// ---- Family, model list, model -------------------------------------------

void begin_family(icm_host& h, rule_context& r);
void store_family_keyword(icm_host& h, rule_context& r, Name icm_family::*field);
void attach_model_list(icm_host& h, rule_context& r);
void attach_model(icm_host& h, rule_context& r);
void attach_pin_map(icm_host& h, rule_context& r);
void attach_node_map(icm_host& h, rule_context& r);

void begin_model_list(icm_host& h, rule_context& r);
void append_model_entry(icm_host& h, rule_context& r);
void model_list_line(icm_host& h, rule_context& r);
void mating_word(icm_host& h, rule_context& r);
void slew_value(icm_host& h, rule_context& r);
void no_image(icm_host& h, rule_context& r);
void image_file(icm_host& h, rule_context& r);

void begin_model(icm_host& h, rule_context& r);
void model_type_line(icm_host& h, rule_context& r);
enum class model_field { sgr, ref_impedance, description };
void store_model_subparameter(icm_host& h, rule_context& r, model_field field);
void model_type_word(icm_host& h, rule_context& r);

// ---- Paths, swathing, pin maps, node maps --------------------------------

// The tree path step list; its check of the chain's top level differs:
// ICM 1.1 wants the pin maps at the ends only, ICM 1.0 a pin map at each end
// and a Section before the last element, and reports an empty chain.
void attach_tree_path(icm_host& h, rule_context& r);
void attach_tree_path_v10(icm_host& h, rule_context& r);
// `name_keyword`: the findings on missing elements name the keyword ($2), as
// under ICM 1.1, or spell it out, as under ICM 1.0.
void attach_checked_nodal_path(icm_host& h, rule_context& r, bool name_keyword);
inline constexpr auto attach_nodal_path = with<attach_checked_nodal_path, true>;
inline constexpr auto attach_nodal_path_v10 = with<attach_checked_nodal_path, false>;
void swath_parameters(icm_host& h, rule_context& r);
void store_swath_edge(icm_host& h, rule_context& r, int32_t icm_model::*edge);
void list_of_plain_words(icm_host& h, rule_context& r);
void attach_swath_pins(icm_host& h, rule_context& r);

void start_chain(icm_host& h, rule_context& r);
void append_element(icm_host& h, rule_context& r);
void append_chain(icm_host& h, rule_context& r);
void pinmap_element(icm_host& h, rule_context& r);
void pinmap_element_with_side(icm_host& h, rule_context& r);

// Section and N_section lines: the subparameter Mult= or Len= stands at
// position `at`, its value at `at` + 1 and the section name at `at` + 2.
void section_element(icm_host& h, rule_context& r, int at, length_kind kind);
void section_line_hint(icm_host& h, rule_context& r);
void close_fork(icm_host& h, rule_context& r);
void close_fork_without_endfork(icm_host& h, rule_context& r);
void begin_fork(icm_host& h, rule_context& r);

void start_nodal_list(icm_host& h, rule_context& r);
void append_nodal_element(icm_host& h, rule_context& r);
void nodemap_element(icm_host& h, rule_context& r);
void nodemap_element_with_side(icm_host& h, rule_context& r);
void nodal_section_element(icm_host& h, rule_context& r, length_kind kind);
void n_section_line_hint(icm_host& h, rule_context& r);
void node_list(icm_host& h, rule_context& r);
void no_node_names(icm_host& h, rule_context& r);
void first_node_name(icm_host& h, rule_context& r);
void next_node_name(icm_host& h, rule_context& r);

void start_swath_list(icm_host& h, rule_context& r);
void append_swath_pin(icm_host& h, rule_context& r);
void swath_pin_line(icm_host& h, rule_context& r);

void begin_pin_map(icm_host& h, rule_context& r);
void pin_order_line(icm_host& h, rule_context& r);
void store_pin_map_dimension(icm_host& h, rule_context& r, int32_t icm_pin_map::*dimension);
void attach_pin_list(icm_host& h, rule_context& r);
void pin_order_word(icm_host& h, rule_context& r);
void start_pin_list(icm_host& h, rule_context& r);
void append_pin_entry(icm_host& h, rule_context& r);
void pin_list_line(icm_host& h, rule_context& r);

void begin_node_map(icm_host& h, rule_context& r);
void node_map_line(icm_host& h, rule_context& r);

// ---- Sections and matrices ----------------------------------------------

void end_section_argument(icm_host& h, rule_context& r);
// The [End ICM Section] argument: under ICM 1.1 it must be absent; under
// ICM 1.0 it names the section.
void close_section_with(icm_host& h, rule_context& r, icm_rules rules);
inline constexpr auto close_section = with<close_section_with, icm_rules::v1_1>;
inline constexpr auto close_section_v10 = with<close_section_with, icm_rules::v1_0>;
void close_section_after_error(icm_host& h, rule_context& r);
void begin_section(icm_host& h, rule_context& r);
void section_derivation(icm_host& h, rule_context& r);
// How an RLGC keyword's matrices are examined when attached to the section.
struct rlgc_attach_form {
  // Shape and dimension findings at the keyword ($2) instead of the matrix.
  bool findings_at_keyword = false;
  // Element positions of each later [Frequency] against the first.
  bool compare_frequencies = true;
};
void attach_rlgc_matrix_with(icm_host& h, rule_context& r, rlgc_attach_form form);
inline constexpr auto attach_rlgc_matrix = with<attach_rlgc_matrix_with, rlgc_attach_form{}>;
// ICM 1.0: one matrix per keyword, findings at the keyword.
inline constexpr auto attach_rlgc_matrix_v10 =
    with<attach_rlgc_matrix_with,
         rlgc_attach_form{.findings_at_keyword = true, .compare_frequencies = false}>;
void s_parameter_keyword(icm_host& h, rule_context& r);
void s_parameter_file(icm_host& h, rule_context& r);
void attach_port_assignment(icm_host& h, rule_context& r);
void derivation_word(icm_host& h, rule_context& r);
void start_port_list(icm_host& h, rule_context& r);
void malformed_port_line(icm_host& h, rule_context& r);
void append_port_entry(icm_host& h, rule_context& r);
void port_entry_line(icm_host& h, rule_context& r);

void name_matrix_chain(icm_host& h, rule_context& r);

// A matrix read with its representation at $1, its bandwidth at $`bandwidth`
// (0: not banded), its frequency at $`frequency` (0: none given) and its
// values at $`values`.  `column_one` sets both columns of its location to 1.
struct matrix_form {
  int bandwidth = 0;
  int frequency = 0;
  int values = 0;
  bool frequency_info = true;  // report "[Frequency] unspecified." without one
  bool column_one = true;
};
void make_matrix(icm_host& h, rule_context& r, matrix_form form);
// The single matrix of an ICM 1.0 keyword: no [Frequency], no INFO about it,
// and the location is the span as read.
constexpr matrix_form single_matrix(int bandwidth, int values) {
  return {.bandwidth = bandwidth, .values = values, .frequency_info = false, .column_one = false};
}
// The next [Frequency] of a chain whose head is $1.
void add_frequency(icm_host& h, rule_context& r, int frequency, int values);

void first_row(icm_host& h, rule_context& r);
void merge_row(icm_host& h, rule_context& r);
void begin_sparse_row(icm_host& h, rule_context& r);
void sparse_row_value(icm_host& h, rule_context& r);
void first_diagonal_value(icm_host& h, rule_context& r);
void next_diagonal_value(icm_host& h, rule_context& r);
void begin_normal_row(icm_host& h, rule_context& r);
void normal_row_value(icm_host& h, rule_context& r);

}  // namespace tessary
