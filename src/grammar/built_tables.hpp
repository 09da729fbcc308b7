// The parse loop's tables of the ICM grammars as the build derived them from
// the rule lists, so that a run does not spend its start deriving them.  The
// program that derives them links its own versions of these calls, which
// answer none: the grammars then derive the tables from their rules at run
// time.  The built tables also map the scanner's token codes (0 to
// END_OF_LINE) to their symbols as icm_translate_token does.  A unit test
// compares the built tables with the derived ones and the map with the
// translation.
#pragma once

#include <optional>

#include "lalr/engine.hpp"

namespace tessary {

std::optional<engine_view> built_icm11_tables();
std::optional<engine_view> built_icm10_tables();

}  // namespace tessary
