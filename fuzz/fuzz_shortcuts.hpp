// The shortcuts against the general path: one input checked twice, once
// with every scanner shortcut (and the grammar's row numbers taken at once,
// which go through them) and once without any, must give the same counts,
// status, fatal line and diagnostics, in the same order.  Shared by the fuzz
// target and the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_check.hpp"
#include "fuzz_input.hpp"

namespace tessary {

inline check_result check_with_shortcuts(std::string_view model, const check_options& options,
                                         bool shortcuts) {
  memory_input input(model);
  scan_options chosen;
  if (!shortcuts) chosen = {.blank_runs = false, .plain_numbers = false};
  return check_input(input, options, {}, chosen);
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
  return {};
}

// The fuzzer's form: the first byte chooses the options.
inline std::string shortcut_difference(const uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return shortcut_difference(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                             fuzz_check_options(data[0]));
}

}  // namespace tessary
