// One whole check of one input: the parse with its sink, and the counts.
//
// Both the `tessary` command line and the library calls of tessary.hpp run
// their checks through `run_check`, so the two cannot disagree.  The fatal
// stops leave it as `fatal_stop` exceptions.
#pragma once

#include "context/input_stream.hpp"
#include "tessary/model.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

// Checks `input`.  Each printed diagnostic goes to `on_diagnostic` when one
// is given and into the result otherwise.  Leaves diagnostics, counts and the
// exit status (0 or 1) in the result.  With a `document`, the records are
// retained and built into it at the end, also when a fatal stop ends the run
// (the stop then leaves as before, the document holding what was built).
check_result run_check(input_stream& input, const check_options& options,
                       const diagnostic_callback& on_diagnostic,
                       model::document* document = nullptr);

}  // namespace tessary
