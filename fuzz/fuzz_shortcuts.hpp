// The shortcuts against the general path: one input checked twice, once
// with every scanner shortcut (and the grammar's row numbers and line ends
// taken at once, which go through them, the parser's tables that pass
// through states or go on to a state's reduction without entering it, and
// the steps it takes in place of the actions that only move a value or
// announce one, and the words of fixed lists the actions
// take as matched at once, and the checks' matches by interned name and
// walks along a path) and once without any, must give the same
// counts, status, fatal line and diagnostics, in the same order; loaded
// twice, the same matrices (values bit for bit, spans of matrices and rows).
// Shared by the fuzz target and the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/run_check.hpp"
#include "fuzz_input.hpp"

namespace tessary {

// The scanner with no shortcut at all, and the parser with plain tables.
inline constexpr scan_options general_scan = {.blank_runs = false,
                                              .plain_numbers = false,
                                              .word_runs = false,
                                              .text_runs = false,
                                              .context_guards = false,
                                              .node_names = false,
                                              .leading_blanks = false,
                                              .row_line_ends = false,
                                              .number_runs = false,
                                              .row_final_line_ends = false,
                                              .pass_through = false,
                                              .word_values = false,
                                              .line_ends = false,
                                              .check_shortcuts = false,
                                              .word_keys = false,
                                              .hinted_values = false,
                                              .sole_candidates = false};

inline check_result check_with_shortcuts(std::string_view model, const check_options& options,
                                         bool shortcuts) {
  memory_input input(model);
  scan_options chosen;
  if (!shortcuts) chosen = general_scan;
  return check_input(input, options, {}, chosen);
}

inline std::string span_text(const source_span& s) {
  return std::to_string(s.first_line) + ":" + std::to_string(s.first_column) + "-" +
         std::to_string(s.last_line) + ":" + std::to_string(s.last_column);
}

// The matrices of a loaded document as text: spans, entries (values as
// their bits) and row lines.  Empty when the load stopped.
inline std::string loaded_matrices(std::string_view model, const check_options& options,
                                   scan_options chosen) {
  memory_input input(model);
  model::document document;
  try {
    run_check(input, options, {}, &document, chosen);
  } catch (...) {
    return {};
  }
  std::string text;
  for (const model::section& s : document.sections)
    for (const auto* list : {&s.resistance, &s.inductance, &s.capacitance, &s.conductance})
      for (const model::matrix& m : *list) {
        text += "matrix " + span_text(m.span) + "\n";
        for (const model::matrix_entry& e : m.entries) {
          uint64_t bits;
          std::memcpy(&bits, &e.value, sizeof bits);
          text += std::to_string(e.row) + "," + std::to_string(e.column) + "=" +
                  std::to_string(bits) + " ";
        }
        for (const model::matrix_row& r : m.row_lines)
          text += "\nrow " + std::to_string(r.row) + " " + span_text(r.span) + " " +
                  std::to_string(r.first_entry) + "+" + std::to_string(r.entry_count);
        text += "\n";
      }
  return text;
}

// Empty when both ways agree; otherwise the first difference, in words.
inline std::string shortcut_difference(std::string_view model, const check_options& options) {
  const check_result fast = check_with_shortcuts(model, options, true);
  const check_result general = check_with_shortcuts(model, options, false);
  auto counts = [](const check_result& r) {
    return std::to_string(r.errors) + "/" + std::to_string(r.warnings) + "/" +
           std::to_string(r.infos) + "/" + std::to_string(r.debugs) + " status " +
           std::to_string(r.exit_status) + " " + r.fatal_message;
  };
  if (counts(fast) != counts(general))
    return "counts: " + counts(fast) + " with shortcuts, " + counts(general) + " without";
  if (fast.diagnostics.size() != general.diagnostics.size())
    return "diagnostics: " + std::to_string(fast.diagnostics.size()) + " with shortcuts, " +
           std::to_string(general.diagnostics.size()) + " without";
  for (std::size_t i = 0; i < fast.diagnostics.size(); ++i) {
    const check_diagnostic& a = fast.diagnostics[i];
    const check_diagnostic& b = general.diagnostics[i];
    if (a.severity != b.severity || !(a.span == b.span) || a.code != b.code || a.text != b.text)
      return "diagnostic " + std::to_string(i) + ": '" + a.text + "' at " +
             std::to_string(a.span.first_line) + ":" + std::to_string(a.span.first_column) +
             "-" + std::to_string(a.span.last_line) + ":" + std::to_string(a.span.last_column) +
             " with shortcuts, '" + b.text + "' at " + std::to_string(b.span.first_line) + ":" +
             std::to_string(b.span.first_column) + "-" + std::to_string(b.span.last_line) + ":" +
             std::to_string(b.span.last_column) + " without";
  }
  const std::string fast_matrices = loaded_matrices(model, options, {});
  const std::string general_matrices = loaded_matrices(model, options, general_scan);
  if (fast_matrices != general_matrices)
    return "loaded matrices:\n" + fast_matrices + "with shortcuts,\n" + general_matrices +
           "without";
  return {};
}

// The fuzzer's form: the first byte chooses the options.
inline std::string shortcut_difference(const uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return shortcut_difference(fuzz_model(data, size),
                             fuzz_options(data[0]));
}

}  // namespace tessary
