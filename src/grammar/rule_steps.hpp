// The steps the parse loop takes itself for the ICM rules whose actions do
// no more than move a value or announce the value that comes next, so that
// those reductions need neither a call nor a rule context.  Read off the
// actions by rule by the program that derives the tables (and written with
// them), or when a grammar derives its tables at run time: a rule keeps its
// action for the parse that runs every action (the plain grammars), and its
// step can only be the one its action stands for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grammar/icm_grammar.hpp"
#include "lalr/engine.hpp"

namespace tessary {

// The steps of the rules whose actions are `actions` and whose right sides
// are `lengths` long, by rule number (rule 0, the accept rule, has no
// action).  Throws std::logic_error for a taking action on a rule too short
// for it, or a hint with a right side.
std::vector<engine_step> icm_rule_steps(std::span<const grammar<icm_host>::action_type> actions,
                                        std::span<const uint8_t> lengths);

}  // namespace tessary
