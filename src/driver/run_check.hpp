// One whole check of one input: the parse with its sink, and the counts.
//
// Both the `tessary` command line and the library calls of tessary.hpp run
// their checks through `check_input`, so the two cannot disagree.
#pragma once

#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "context/diagnostics.hpp"
#include "context/input_stream.hpp"
#include "scanner/scanner.hpp"
#include "tessary/model.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

// The model directory as the checks join it with a file name: with a '/'
// added when it ends in neither '/' nor a backslash; empty stays empty.
std::string directory_with_separator(const std::filesystem::path& directory);

// The public form of the core's diagnostics.  The code of a kind is looked
// up only when asked for, and the last ones found are remembered by the
// address of their format (reporting sites pass string literals).
class diagnostic_converter {
 public:
  explicit diagnostic_converter(bool with_codes) : with_codes_(with_codes) {}
  check_diagnostic operator()(const diagnostic& d);
  // The code the public form gives `d`: empty without codes or without one.
  // The view is into the table of kinds, which lives as long as the program.
  std::string_view code(const diagnostic& d) {
    return with_codes_ && d.format ? code_of(d) : std::string_view();
  }

 private:
  std::string_view code_of(const diagnostic& d);

  struct known_code {
    const char* format = nullptr;
    Severity severity = Severity::Unused;
    std::string_view code;
  };
  bool with_codes_;
  std::array<known_code, 64> known_{};
};

// Checks `input` and hands each printed diagnostic to `receive` as the sink
// makes it (a view that holds for the call alone), for a driver that writes
// it at once: no public diagnostic is made and no code is looked up.  Leaves
// the counts and the exit status in the result, whose diagnostics stay
// empty; the fatal stops leave it as `fatal_stop` exceptions.
check_result run_check_reported(input_stream& input, const check_options& options,
                                const driver_sink::emitter& receive,
                                model::document* document = nullptr, scan_options shortcuts = {});

// `run_check_reported` behind the library boundary, as `check_input`.
check_result check_input_reported(input_stream& input, const check_options& options,
                                  const driver_sink::emitter& receive,
                                  scan_options shortcuts = {});

// `check_input_reported` for a callback that notes in `thrown` each
// exception it lets out, before letting it out: that exception then leaves
// unchanged as well, with no wrapper called around each diagnostic.
check_result check_input_noted(input_stream& input, const check_options& options,
                               const driver_sink::emitter& receive, std::exception_ptr& thrown,
                               scan_options shortcuts = {});

// `check_input_noted` for a driver that prints nothing but the lines of the
// findings: each printed one is written into `lines`, as
// put_diagnostic_line writes it, in its turn.  An exception that `lines`
// notes in `thrown` on its way out (a failed write) leaves unchanged.
check_result check_input_lines(input_stream& input, const check_options& options,
                               line_block& lines, std::exception_ptr& thrown,
                               scan_options shortcuts = {});

// `check_path` with the diagnostics handed over as by `check_input_reported`.
check_result check_path_reported(const std::string& path, const check_options& options,
                                 const driver_sink::emitter& receive);

// Checks `input`.  Each printed diagnostic goes to `on_diagnostic` when one
// is given and into the result otherwise.  Leaves diagnostics, counts and the
// exit status (0 or 1) in the result.  The fatal stops leave it as
// `fatal_stop` exceptions.  With a `document`, the records are retained and
// built into it at the end, also when an exception other than exhausted
// memory ends the run (the exception then goes on, the document holding
// what was built).  `shortcuts` are the scanner's ways of taking common
// input at once; the output is the same without them (the fuzz target
// compares both).
check_result run_check(input_stream& input, const check_options& options,
                       const diagnostic_callback& on_diagnostic,
                       model::document* document = nullptr, scan_options shortcuts = {});

// `run_check` behind the library boundary: a fatal stop, exhausted memory
// or an internal fault ends in the result's status and fatal_message
// (statuses 2 and 3); an exception thrown by `on_diagnostic` leaves
// unchanged.
check_result check_input(input_stream& input, const check_options& options,
                         const diagnostic_callback& on_diagnostic, scan_options shortcuts = {});

}  // namespace tessary
