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
#include <string_view>

#include "tessary/output.hpp"

namespace tessary::output {

// One diagnostic as the line forms write it: a view over a public
// diagnostic or over the core's own, which holds for the call alone.  A NUL
// follows the text's last byte (the text form ends the text at its first
// NUL, as the checker's own lines do); the code is empty where there is none.
struct line_diagnostic {
  Severity severity = Severity::Unused;
  int64_t line = 0;
  int64_t column = 0;
  std::string_view text = "";
  std::string_view code;
};

inline line_diagnostic line_view(const check_diagnostic& d) {
  return {d.severity, d.line(), d.column(), d.text, d.code};
}

// The forms that write each diagnostic as one line of its own (text, gnu),
// so that a program can write the lines as the check makes them instead of
// keeping the diagnostics.  An input's output is then:
//   append_lines for each of its diagnostics, into bytes of the caller's;
//   write_lines with those bytes, in one or more pieces, in order;
//   add() with the input's result, whose diagnostics are left empty.
// add() on a result that holds its diagnostics does all three itself.
class line_writer : public report_writer {
 public:
  // Appends the line(s) of one diagnostic of the input named `path`.  It
  // changes nothing in the writer, so checks on several threads may call it
  // at once (after start()).
  virtual void append_lines(std::string& bytes, const std::string& path,
                            const line_diagnostic& d) const = 0;
  // Writes lines made by append_lines for an input that was read, at that
  // input's turn: after add() of the input before it.
  virtual void write_lines(std::string_view bytes) = 0;
};

std::unique_ptr<line_writer> make_text_writer(const report_options& options, std::ostream& out,
                                              std::ostream& err);
std::unique_ptr<line_writer> make_gnu_writer(const report_options& options, std::ostream& err);

// The line writer of `format`; none for a form written as one document.
std::unique_ptr<line_writer> make_line_writer(output_format format, const report_options& options,
                                              std::ostream& out, std::ostream& err);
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
