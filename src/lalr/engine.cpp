// The parts of the engine that do not depend on the token source: the dense
// tables of the parse loop and the text of a syntax error.
#include "lalr/engine.hpp"

#include <algorithm>
#include <array>

namespace tessary {

namespace {

constexpr int32_t error_symbol = 1;
constexpr std::size_t listed_expected_limit = 5;  // name the expected ones when fewer

}  // namespace

/*
** "syntax error, unexpected X", followed by the expected terminals when
** fewer than five have an action of their own in the state (`error` not
** counted), in symbol order.
*/
std::string syntax_error_message(const lalr_tables& tables, int32_t state, int32_t lookahead) {
  std::array<int32_t, listed_expected_limit> expected{};
  std::size_t count = 0;
  for (int32_t t = 0; t < tables.terminal_count && count < listed_expected_limit; ++t)
    if (t != error_symbol && tables.has_own_action(state, t)) expected[count++] = t;
  auto name = [&](int32_t symbol) -> const std::string& {
    return tables.symbol_names[static_cast<std::size_t>(symbol)];
  };
  std::string text = "syntax error, unexpected ";
  text += name(lookahead);
  if (count < listed_expected_limit) {
    for (std::size_t i = 0; i < count; ++i) {
      text += i == 0 ? ", expecting " : " or ";
      text += name(expected[i]);
    }
  }
  return text;
}

engine_tables make_engine_tables(const lalr_tables& tables) {
  engine_tables t;
  const auto states = static_cast<std::size_t>(tables.state_count());
  const auto terminals = static_cast<std::size_t>(tables.terminal_count);
  const std::size_t nonterminals = tables.gotos.empty() ? 0 : tables.gotos[0].size();
  t.terminal_count = tables.terminal_count;
  t.accepting_state = tables.accepting_state;
  t.nonterminal_count = static_cast<int32_t>(nonterminals);
  t.default_reduction = tables.default_reduction;
  t.reads_lookahead = tables.reads_lookahead;
  t.rule_length = tables.rule_length;
  for (int32_t lhs : tables.rule_lhs) t.rule_goto.push_back(lhs - tables.terminal_count);
  t.actions.assign(states * terminals, engine_tables::error_cell);
  t.gotos.assign(states * nonterminals, -1);
  for (std::size_t s = 0; s < states; ++s) {
    const int32_t fallback = tables.default_reduction[s];
    for (std::size_t term = 0; term < terminals; ++term) {
      const lalr_tables::action& cell = tables.actions[s][term];
      int32_t& dense = t.actions[s * terminals + term];
      if (cell.what == lalr_tables::action::kind::shift)
        dense = cell.target;
      else if (cell.what == lalr_tables::action::kind::reduce)
        dense = -cell.target - 1;
      else if (fallback != lalr_tables::no_rule)
        dense = -fallback - 1;
    }
    std::copy(tables.gotos[s].begin(), tables.gotos[s].end(),
              t.gotos.begin() + static_cast<std::ptrdiff_t>(s * nonterminals));
  }
  return t;
}

}  // namespace tessary
