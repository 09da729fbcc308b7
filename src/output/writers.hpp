// The output forms' writers, one per form, and what they share.
//
// Each writer only formats: it never checks, never opens a file and never
// decides the status of a run (that comes in through `finish`).  The JSON
// and SARIF writers are the only code that knows the JSON library.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "tessary/output.hpp"

namespace tessary::output {

std::unique_ptr<report_writer> make_text_writer(const report_options& options, std::ostream& out,
                                                std::ostream& err);
std::unique_ptr<report_writer> make_gnu_writer(const report_options& options, std::ostream& err);
std::unique_ptr<report_writer> make_json_writer(const report_options& options, std::ostream& out);
std::unique_ptr<report_writer> make_sarif_writer(const report_options& options,
                                                 std::ostream& out);

// Whether the input's check stopped (scanner failure, memory), as opposed to
// ending with its diagnostics and counts.
inline bool check_stopped(const check_result& result) {
  return result.input_read && result.exit_status >= 2;
}

// Lower-case severity words of the gnu, JSON and SARIF forms: "error",
// "warning", "note" (INFO) and "debug".
const char* severity_word(Severity severity);

}  // namespace tessary::output
