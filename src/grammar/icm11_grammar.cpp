// The ICM 1.1 grammar: its rule list (icm11_rule_list.hpp) with the tables
// and the actions by rule that the build took from it.
#include "grammar/built_tables.hpp"
#include "grammar/icm11_rule_list.hpp"
#include "grammar/icm_grammar.hpp"

namespace tessary {

namespace {

constexpr auto icm11_actions =
    actions_by_rule<icm_rule_list::icm11_count>(icm_rule_list::icm11());

}  // namespace

std::vector<grammar_rule<icm_host>> icm11_rules() {
  return icm_rule_list::icm11();
}

const grammar<icm_host>& icm11_grammar() {
  static const grammar<icm_host> g =
      icm_grammar_of(built_icm11_tables(), built_icm11_steps(), icm11_actions, icm11_rules);
  return g;
}

const grammar<icm_host>& icm11_plain_grammar() {
  static const plain_grammar g(icm11_grammar(), icm11_rules());
  return g.plain;
}

}  // namespace tessary
