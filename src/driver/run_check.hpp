// One whole check of one input: the parse with its sink, and the counts.
//
// Both the `tessary` command line and the library calls of tessary.hpp run
// their checks through `check_input`, so the two cannot disagree.
#pragma once

#include <filesystem>
#include <string>

#include "context/input_stream.hpp"
#include "scanner/scanner.hpp"
#include "tessary/model.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

// The model directory as the checks join it with a file name: with a '/'
// added when it ends in neither '/' nor a backslash; empty stays empty.
std::string directory_with_separator(const std::filesystem::path& directory);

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
