// The drawings of the report page: a model's tree path, nodal path and pin
// maps, and a section's matrices, each as inline SVG or an HTML table.
//
// Every drawing is bounded: a long path, a large pin map or matrix, a long
// frequency list is cut, blocked or sampled, and the drawing says so in
// words beside it.  Elements carry their data in data-* attributes (names,
// sizes, counts), so what is drawn can be read back.
#pragma once

#include <filesystem>
#include <ostream>

#include "tessary/model.hpp"

namespace tessary::report {

// Most elements a tree path or nodal path diagram draws.
inline constexpr std::size_t max_path_elements = 300;
// Most cells a heat map has on a side; larger matrices are shown in blocks.
inline constexpr std::size_t max_heat_cells = 64;
// Most points a plot over frequency has per line, and in all its lines.
inline constexpr std::size_t max_points_per_line = 600;
inline constexpr std::size_t max_points_per_plot = 16000;
// Lines of a plot that are named in its legend; the rest are drawn thin.
inline constexpr std::size_t max_named_lines = 16;
// Most pins a pin map grid or list shows.
inline constexpr std::size_t max_pin_cells = 4096;

void write_tree_path(std::ostream& out, const model::model_entry& model);
void write_nodal_path(std::ostream& out, const model::model_entry& model,
                      const model::document& document);
// A pin map as a grid (Row_ordered, Column_ordered) or a list, with the
// pins of `model`'s swath marked; `model` may be null.
void write_pin_map(std::ostream& out, const model::pin_map& map, const model::model_entry* model);
// The swath of a model on its own grid: rows and columns from its pins, the
// edge rows and columns shaded.
void write_swath(std::ostream& out, const model::model_entry& model);

// The heat map of one matrix (its first frequency is the caller's choice).
void write_heat_map(std::ostream& out, const model::matrix& matrix, std::string_view label);
// The diagonal of each matrix of one RLGC keyword over frequency.
void write_diagonal_plot(std::ostream& out, std::span<const model::matrix> matrices,
                         std::string_view label);
// |Sii| and each port's strongest |Sij| in dB, from the section's Touchstone
// file looked up in `directory`; says why when it cannot be read.
void write_s_parameter_plot(std::ostream& out, const model::s_parameter& data,
                            const std::filesystem::path& directory);

}  // namespace tessary::report
