// The parse loop's tables of the ICM grammars as the build derived them from
// the rule lists, so that a run does not spend its start deriving them or
// making the rule lists.  The program that derives them links its own
// versions of these calls, which answer none: the grammars then derive the
// tables from their rules at run time.  The built tables also map the
// scanner's token codes (0 to END_OF_LINE) to their symbols as
// icm_translate_token does.  A unit test compares the built tables with the
// derived ones and the map with the translation.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "grammar/icm_grammar.hpp"
#include "grammar/terminal_set.hpp"
#include "lalr/engine.hpp"

namespace tessary {

std::optional<engine_view> built_icm11_tables();
std::optional<engine_view> built_icm10_tables();

// An ICM grammar from its rule list: with the `built` tables and the
// `actions` by rule (taken from the same list when the program was built)
// when there are built tables, and then the list is made only when the full
// tables are needed; else with the tables derived from the list now.  Its
// reductions take the `steps` by rule (see rule_steps.hpp).
inline grammar<icm_host> icm_grammar_of(std::optional<engine_view> built,
                                        std::span<const grammar<icm_host>::action_type> actions,
                                        std::span<const engine_step> steps,
                                        std::vector<grammar_rule<icm_host>> (*rules)()) {
  if (built)
    return grammar<icm_host>("icm", {*built, actions, icm_terminal_names, rules, steps},
                             icm_translate_token);
  return grammar<icm_host>(icm_terminal_names(), "icm", rules(), icm_translate_token,
                           std::nullopt, steps);
}

// An ICM grammar again, from the same `rules`, with the loop's tables made
// from its full tables without passing through any state, running every
// action.
struct plain_grammar {
  plain_grammar(const grammar<icm_host>& made, std::vector<grammar_rule<icm_host>> rules)
      : tables(make_engine_tables(made.tables())),
        plain(icm_terminal_names(), "icm", std::move(rules), icm_translate_token,
              view_of(tables)) {}

  engine_tables tables;
  grammar<icm_host> plain;
};

}  // namespace tessary
