// The data checks: what a checked model's numbers say, run on request after
// the ordinary checks over the records of the same parse.
//
// They judge values that are not finite, the physics of every RLGC matrix
// (per section, per frequency, and over frequency), and the Touchstone file
// of every S-parameter section: its own findings, its port count against the
// section's Port_assignment, its passivity and its reciprocity.  A
// Touchstone file is read once, streamed, in constant memory; a missing one
// was reported by the ordinary checks and is passed over.  Every finding
// goes through `icm_report` (a Touchstone finding through
// `icm_report_related`, naming its place in the Touchstone file), so it is
// counted, filtered and printed like any other.
#pragma once

#include "context/parse_context.hpp"
#include "context/records.hpp"

namespace tessary {

// Beyond this side a matrix is not judged: its indices come from the file,
// and a hostile file could ask for a matrix of any size.
inline constexpr int max_judged_matrix_side = 1024;

void check_data(parse_context& ctx, const icm_file& file);

}  // namespace tessary
