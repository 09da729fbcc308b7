// Tessary's document model: what a checked ICM file says, as plain values.
//
// `load_buffer` and `load_path` check a file exactly as `check_buffer` and
// `check_path` do and hand out, beside the result, the records the checker
// built: the header, the family with its models, pin maps and node maps, and
// the sections with their matrices.  A document owns all of its data (texts
// and values are copied out of the run, whose records are freed as they are
// copied), so it outlives the run and may be kept, copied and read from any
// thread.  Texts are as the checker holds them: a text block keeps the
// spacing after its keyword and its line breaks.  Every element down to a
// matrix row carries its source span; the values inside a row do not.
//
// A file with ERRORs gives what the parse built, marked incomplete: blocks the
// parse dropped are missing, and references may name nothing.  A plain check
// does none of this work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary::model {

struct header {
  source_span span;  // [Begin Header] to [End Header]
  std::optional<std::string> icm_ver;
  std::optional<std::string> file_name;
  std::optional<std::string> file_rev;
  std::optional<std::string> date;
  std::optional<std::string> source;
  std::optional<std::string> notes;
  std::optional<std::string> disclaimer;
  std::optional<std::string> copyright;
  std::optional<std::string> support;
  std::optional<std::string> redistribution;  // "Yes", "No" or "Specific"
  std::optional<std::string> redistribution_text;
};

// How a section's extent is given in a path: a length or a multiplier.
enum class length_kind { len, mult };

enum class tree_element_kind { pin_map, section, fork };

// One element of a tree path.  A Fork holds its own path in `members`.
struct tree_element {
  tree_element_kind kind = tree_element_kind::section;
  source_span span;
  std::string name;                 // pin map or section name; empty for a Fork
  std::optional<std::string> side;  // pin map only, when given
  length_kind length = length_kind::mult;  // section only
  double value = 0.0;                      // section only: the Len or Mult value
  // The index of the named pin map in the family's pin_maps (pin map) or of
  // the section in the document's sections (section); none when no block of
  // that name was kept.
  std::optional<std::size_t> target;
  std::vector<tree_element> members;  // Fork only
};

enum class nodal_element_kind { node_map, section };

// One element of a nodal path.
struct nodal_element {
  nodal_element_kind kind = nodal_element_kind::section;
  source_span span;
  std::string name;                 // node map or section name
  std::optional<std::string> side;  // node map only, when given
  length_kind length = length_kind::mult;  // section only
  double value = 0.0;                      // section only
  std::vector<std::string> nodes;          // section only: the names in parentheses
  std::optional<std::size_t> target;  // as for tree_element, into node_maps or sections
};

// A pin map or node map a model's path names, in path order (a tree path's
// Forks are walked in order).
struct map_reference {
  source_span span;
  std::string name;
  std::optional<std::string> side;
  std::optional<std::size_t> target;  // index into the family's pin_maps or node_maps
};

struct swath_parameters {
  // Each edge when given.
  std::optional<int32_t> left_edge;
  std::optional<int32_t> right_edge;
  std::optional<int32_t> top_edge;
  std::optional<int32_t> bottom_edge;
};

struct swath_pin {
  source_span span;
  std::string pin;
  int32_t row = 0;
  int32_t column = 0;
};

// One model.  A name of the [ICM Model List] that no [Begin ICM Model]
// defines is kept as an undefined model: name, mating, slew and image only.
struct model_entry {
  source_span span;  // the definition; for an undefined model, its list line
  source_span list_span;  // its [ICM Model List] line
  bool defined = false;
  std::string name;
  std::optional<std::string> mating;  // "Mated", "Unmated_side_A" or "Unmated_side_B"
  double slew = 0.0;
  std::optional<std::string> image;
  std::optional<std::string> model_type;
  std::optional<std::string> sgr;
  std::optional<double> ref_impedance;
  std::optional<std::string> description;
  std::vector<map_reference> pin_maps;   // from the tree path
  std::vector<map_reference> node_maps;  // from the nodal path
  std::vector<tree_element> tree_path;   // empty when none was given
  // None when no [Nodal Path Description] was kept; a kept one may be empty.
  std::optional<std::vector<nodal_element>> nodal_path;
  std::optional<swath_parameters> swath;
  // None when no [ICM Swath Pin Numbers] list was kept.
  std::optional<std::vector<swath_pin>> swath_pins;
};

struct pin_entry {
  source_span span;
  std::string column1;
  std::string column2;
};

struct pin_map {
  source_span span;
  std::string name;
  std::optional<std::string> pin_order;  // "Row_ordered", "Column_ordered" or "Unordered"
  std::optional<int32_t> num_of_rows;
  std::optional<int32_t> num_of_columns;
  std::vector<pin_entry> pins;
};

struct node_entry {
  source_span span;
  std::string column1;
  std::string node_name;
  std::string column3;
};

struct node_map {
  source_span span;
  std::string name;
  std::vector<node_entry> entries;
};

struct family {
  source_span span;  // [Begin ICM Family] to [End ICM Family]
  std::string name;
  std::optional<std::string> manufacturer;
  std::optional<std::string> description;
  // In [ICM Model List] order, each replaced by its definition.
  std::vector<model_entry> models;
  std::vector<pin_map> pin_maps;
  std::vector<node_map> node_maps;
};

enum class representation { sparse, diagonal, banded, full };

// One value of a matrix, 1-based; the upper triangle (column >= row).
struct matrix_entry {
  int32_t row = 0;
  int32_t column = 0;
  double value = 0.0;
};

// One [Row] of a matrix: its span (from [Row] to its last value) and its run
// of entries.  A diagonal matrix has one per value line.
struct matrix_row {
  source_span span;
  int32_t row = 0;
  std::size_t first_entry = 0;
  std::size_t entry_count = 0;
};

// One RLGC matrix at one frequency.
struct matrix {
  source_span span;  // from its [Frequency] (else its representation line) to its last value
  representation form = representation::full;
  int32_t bandwidth = 0;  // banded only
  int32_t rows = 0;       // highest row index among the entries
  int32_t columns = 0;    // highest column index among the entries
  std::optional<double> frequency;  // none when no [Frequency] was given
  std::vector<matrix_entry> entries;  // as given, in input order
  std::vector<matrix_row> row_lines;  // in input order

  // The side n of the full matrix: the larger of rows and columns.
  TESSARY_EXPORT std::size_t dimension() const;
  // The full symmetric n x n values, row-major: each entry at (r, c) and
  // (c, r), zero where none is given.  `out` must hold n * n values
  // (std::invalid_argument otherwise).  n comes from the indices the file
  // gives, so a hostile file can ask for more memory than there is; check
  // dimension() first where that matters.
  TESSARY_EXPORT void fill_dense(std::span<double> out) const;
  TESSARY_EXPORT std::vector<double> dense() const;
};

struct port_entry {
  source_span span;
  std::string port;
  std::string node_name;
};

struct s_parameter {
  std::optional<std::string> file_name;
  source_span file_name_span;  // the name, when given
  // None when no Port_assignment list was kept; a kept one may be empty.
  std::optional<std::vector<port_entry>> ports;
};

struct section {
  source_span span;  // [Begin ICM Section] to [End ICM Section]
  std::string name;
  std::optional<std::string> derivation_method;  // "Lumped" or "Distributed"
  int32_t rows = 0;     // taken from the first matrix; 0 without one
  int32_t columns = 0;
  // Per RLGC keyword, the matrices by ascending frequency.
  std::vector<matrix> resistance;
  std::vector<matrix> inductance;
  std::vector<matrix> capacitance;
  std::vector<matrix> conductance;
  std::optional<model::s_parameter> s_parameter;  // none without S-parameter data
};

struct document {
  // False when the check found ERRORs or stopped: the document then holds
  // what was built before.
  bool complete = false;
  source_span span;  // the file body
  std::optional<model::header> header;
  std::optional<model::family> family;
  std::vector<section> sections;
};

}  // namespace tessary::model

namespace tessary {

struct load_result {
  check_result check;
  model::document document;
};

// Check as check_buffer / check_path do, and keep the document.  A file that
// cannot be opened gives an empty, incomplete document.
TESSARY_EXPORT load_result load_buffer(std::string_view bytes, const check_options& options,
                                       const diagnostic_callback& on_diagnostic = {});
TESSARY_EXPORT load_result load_path(const std::filesystem::path& path,
                                     const check_options& options,
                                     const diagnostic_callback& on_diagnostic = {});

}  // namespace tessary
