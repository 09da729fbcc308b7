// The data checks: what a checked model's numbers say, run on request after
// the ordinary checks over the records of the same parse.
//
// They judge values that are not finite, the physics of every RLGC matrix
// (per section, per frequency, and over frequency), and the Touchstone file
// of every S-parameter section: its own findings, its port count against the
// section's Port_assignment, its passivity and its reciprocity.  A
// Touchstone file is read once, streamed, in constant memory; a missing one
// was reported by the ordinary checks and is passed over, and only a regular
// file is read (a FIFO or a device is passed over too).  Every finding
// goes through `icm_report` (a Touchstone finding through
// `icm_report_related`, naming its place in the Touchstone file), so it is
// counted, filtered and printed like any other.
#pragma once

#include "context/parse_context.hpp"
#include "context/records.hpp"

namespace tessary {

// Which matrices are judged.  A matrix's side comes from the indices the file
// gives, and its decomposition costs the cube of the side, so a hostile file
// could buy much work with little text.  A matrix given by its diagonal
// alone is judged from its diagonal, at any side up to max_judged_matrix_side;
// any other up to that side when its side cubed is within dense_work_floor,
// or within dense_work_per_entry times its entries (a full matrix always is;
// a banded one of bandwidth 1 up to a side of about 180).  The rest are
// passed over, and their keyword's trend with them.
inline constexpr int max_judged_matrix_side = 1024;
inline constexpr double dense_work_floor = 64.0 * 64.0 * 64.0;
inline constexpr double dense_work_per_entry = 16384;

void check_data(parse_context& ctx, const icm_file& file);

}  // namespace tessary
