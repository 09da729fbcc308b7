// The [ICM Ver] decision: which rules read the rest of the file.
//
// The file's version and the version rules asked for (the default 1.1
// rules, the file's version with or without an announcement, or a forced
// version) give either the ICM 1.1 rules, which the
// parse in progress applies, or a hand-over of the rest of the input to the
// ICM 1.0 grammar.  Every message of the decision is reported at the
// location of the version text.
#pragma once

#include "grammar/icm_grammar.hpp"

namespace tessary {

struct version_choice {
  Name version = nullptr;  // "1.1", or "1.0" for a hand-over
  bool hand_over = false;
};

version_choice choose_version(icm_host& h, Name file_version, const location& at);

// The ERROR "Unsupported version '[ICM Ver] <version>'." and then the WARNING
// `continuing`, a format whose one "%s" is the version assumed; returns that
// version.  The ICM 1.1 decision and the ICM 1.0 header word the WARNING
// differently.
Name report_unsupported_version(parse_context& ctx, const location& at, Name version, Name assumed,
                                const char* continuing);

// Ends the parse in progress at its [ICM Ver] rule `r`: the scanner is
// restarted on the header lines for `version`, the ICM 1.0 grammar reads the
// rest of the input in a nested parse (its own stacks, its own root), and
// that parse's outcome becomes this one's.  The header being built and every
// record made so far are abandoned in the arena.
void hand_over_to_icm10(icm_host& h, rule_context& r, Name version);

}  // namespace tessary
