// One whole check of one input: the parse with its sink, and the counts.
//
// Both the `tessary` command line and the library calls of tessary.hpp run
// their checks through `run_check`, so the two cannot disagree.  The fatal
// stops leave it as `fatal_stop` exceptions.
#pragma once

#include <filesystem>
#include <string>

#include "context/input_stream.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

// Checks `input`.  Each printed diagnostic goes to `on_diagnostic` when one
// is given and into the result otherwise.  Leaves diagnostics, counts and the
// exit status (0 or 1) in the result.
// The model directory as the checks join it with a file name: with a '/'
// added when it ends in neither '/' nor a backslash; empty stays empty.
std::string directory_with_separator(const std::filesystem::path& directory);

check_result run_check(input_stream& input, const check_options& options,
                       const diagnostic_callback& on_diagnostic);

}  // namespace tessary
