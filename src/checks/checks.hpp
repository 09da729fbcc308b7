// The consistency checks across the ICM records, run at the completion
// points of the parse, and the match of enumerated words.
//
// Every finding is reported through icm_report at the location of the record
// concerned.  The ICM 1.0 rules reuse these checks with their differences as
// parameters.
#pragma once

#include "context/parse_context.hpp"
#include "context/records.hpp"

namespace tessary {

// The rule set a check applies.
enum class icm_rules { v1_1, v1_0 };

// When the first header is reduced, before it is attached.
void check_header(parse_context& ctx, icm_header* header, icm_rules rules = icm_rules::v1_1);
// When the first family is reduced, before it is attached.
void check_family(parse_context& ctx, icm_family* family, icm_rules rules = icm_rules::v1_1);
// When a model definition replaces its model list placeholder.
void check_model(parse_context& ctx, icm_model* model);
// For every section part, before it is appended to the file.
void check_section(parse_context& ctx, icm_section* section, icm_rules rules = icm_rules::v1_1);
// When the start rule is reduced, before the file becomes the result.
void check_file(parse_context& ctx, icm_file* file, icm_rules rules = icm_rules::v1_1);

// Returns the word as written when it matches one of the blank-separated
// values (reporting a casing ERROR at `loc` when only the letter case
// differs), or null when it matches none.  `values` is a constant text: the
// context keeps its words, interned, by its address.
Name match_enumerated_value(parse_context& ctx, const char* values, const location& loc,
                            Name word);

}  // namespace tessary
