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
#include "grammar/rule_steps.hpp"
#include "grammar/terminal_set.hpp"
#include "lalr/engine.hpp"

namespace tessary {

std::optional<engine_view> built_icm11_tables();
std::optional<engine_view> built_icm10_tables();
// The steps by rule that the build read off the actions (see rule_steps.hpp)
// and the reductions by rule it made of them with the tables, for the built
// tables.
struct built_rule_steps {
  std::span<const engine_step> steps;
  std::span<const rule_reduction> reductions;
};
built_rule_steps built_icm11_steps();
built_rule_steps built_icm10_steps();

// An ICM grammar from its rule list: with the `built` tables and the
// `actions` by rule (taken from the same list when the program was built)
// when there are built tables, and then the list is made only when the full
// tables are needed; else with the tables derived from the list now.  Its
// reductions take the steps its actions stand for (see rule_steps.hpp):
// the `built_steps` with the built tables, else read off the actions now.
inline grammar<icm_host> icm_grammar_of(std::optional<engine_view> built,
                                        built_rule_steps built_steps,
                                        std::span<const grammar<icm_host>::action_type> actions,
                                        std::vector<grammar_rule<icm_host>> (*rules)()) {
  if (built)
    return grammar<icm_host>("icm",
                             {*built, actions, icm_terminal_names, rules, built_steps.steps,
                              built_steps.reductions},
                             icm_translate_token);
  std::vector<grammar_rule<icm_host>> list = rules();
  std::vector<uint8_t> lengths = {2};  // $accept -> icm $end
  for (const auto& r : list) lengths.push_back(static_cast<uint8_t>(r.rhs.size()));
  const std::vector<engine_step> steps = icm_rule_steps(actions, lengths);
  return grammar<icm_host>(icm_terminal_names(), "icm", std::move(list), icm_translate_token,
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
