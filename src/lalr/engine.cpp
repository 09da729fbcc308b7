// The parts of the engine that do not depend on the token source: the dense
// tables of the parse loop and the text of a syntax error.
#include "lalr/engine.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace tessary {

namespace {

constexpr int32_t error_symbol = 1;
constexpr std::size_t listed_expected_limit = 5;  // name the expected ones when fewer

// A state, a rule or a nonterminal index as a 16-bit cell; a grammar whose
// numbers do not fit is refused.
engine_tables::cell to_cell(int64_t value) {
  if (value <= engine_tables::error_cell || value > INT16_MAX)
    throw std::length_error("grammar too large for the parse loop's 16-bit tables");
  return static_cast<engine_tables::cell>(value);
}

/*
** "syntax error, unexpected X", followed by the expected terminals when
** fewer than five have an action of their own in the state (`error` not
** counted), in symbol order.  `own(t)` says whether terminal t has one,
** `name(s)` names symbol s.
*/
template <class Own, class Name>
std::string expecting_message(int32_t terminal_count, int32_t lookahead, Own own, Name name) {
  std::array<int32_t, listed_expected_limit> expected{};
  std::size_t count = 0;
  for (int32_t t = 0; t < terminal_count && count < listed_expected_limit; ++t)
    if (t != error_symbol && own(t)) expected[count++] = t;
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

/*
** A shift or goto into a state that reduces at once by a rule of one symbol
** or more names that rule instead (engine_tables::reduces_next): the state
** itself is never needed, since the reduction pops its entry at once.  The
** shifts of $end (which may accept) and of `error` (which recovery takes)
** keep their state.  A grammar with too many rules for the cells keeps
** every state.
*/
void take_reductions_next(const lalr_tables& tables, engine_tables& t) {
  constexpr int32_t next = engine_tables::reduces_next;
  const auto states = t.reduce_at_once.size();
  if (tables.rule_length.size() > static_cast<std::size_t>(INT16_MAX - next)) return;
  auto fused = [&](engine_tables::cell& dense) {
    if (dense < 0) return;
    const int32_t rule = t.reduce_at_once[static_cast<std::size_t>(dense)];
    if (rule >= 0 && t.rule_length[static_cast<std::size_t>(rule)] > 0)
      dense = static_cast<engine_tables::cell>(next + rule);
  };
  const auto terminals = static_cast<std::size_t>(t.terminal_count);
  for (std::size_t s = 0; s < states; ++s)
    for (auto term = static_cast<std::size_t>(error_symbol) + 1; term < terminals; ++term)
      fused(t.actions[s * terminals + term]);
  for (engine_tables::cell& dense : t.gotos) fused(dense);
}

}  // namespace

std::string syntax_error_message(const lalr_tables& tables, int32_t state, int32_t lookahead) {
  return expecting_message(
      tables.terminal_count, lookahead,
      [&](int32_t t) { return tables.has_own_action(state, t); },
      [&](int32_t symbol) -> const std::string& {
        return tables.symbol_names[static_cast<std::size_t>(symbol)];
      });
}

// A dense cell holds a shift, the state's own reduction, or else its default
// reduction or the error: the terminal has an action of its own unless the
// cell is the error or the default.
std::string syntax_error_message(const engine_view& run, int32_t state, int32_t lookahead) {
  const auto s = static_cast<std::size_t>(state);
  const int32_t fallback = run.default_reduction[s];
  const int16_t* cells = &run.actions[s * static_cast<std::size_t>(run.terminal_count)];
  return expecting_message(
      run.terminal_count, lookahead,
      [&](int32_t t) {
        const int32_t cell = cells[t];
        return cell >= 0 || (cell != engine_tables::error_cell && -cell - 1 != fallback);
      },
      run.terminal_name);
}

std::vector<rule_reduction> make_reductions(const engine_view& run,
                                            std::span<const engine_step> steps) {
  if (steps.size() != run.rule_length.size() || steps.size() != run.rule_goto.size())
    throw std::length_error("steps for another rule list");
  std::vector<rule_reduction> reductions(steps.size());
  constexpr auto entry_size = static_cast<int32_t>(sizeof(parse_entry));
  static_assert(254 * entry_size <= INT16_MAX, "a rule's first entry lies beyond 16-bit offsets");
  for (std::size_t r = 0; r < steps.size(); ++r) {
    const int32_t length = run.rule_length[r];
    rule_reduction& made = reductions[r];
    made.goto_base = run.rule_goto[r];
    made.first_offset = static_cast<int16_t>((1 - length) * entry_size);
    made.step = steps[r];
    made.rule = static_cast<int32_t>(r);
    if (made.step.what == engine_step::kind::run_action)
      made.step.arg = static_cast<uint8_t>(length);
  }
  return reductions;
}

engine_tables make_engine_tables(const lalr_tables& tables) {
  return make_engine_tables(tables, {});
}

/*
** A state passes through when it reduces without a look-ahead by a rule of
** one symbol that has no action (an empty `acts` names none).  Entering it
** from state p leads on to the goto of p on the rule's left side, which
** may pass through in turn; a grammar whose passes ran in a circle could
** not parse anything, and the walk stops after as many steps as there are
** states.
*/
engine_tables make_engine_tables(const lalr_tables& tables, std::span<const uint8_t> acts) {
  engine_tables t;
  const auto states = static_cast<std::size_t>(tables.state_count());
  const auto terminals = static_cast<std::size_t>(tables.terminal_count);
  const std::size_t nonterminals = tables.gotos.empty() ? 0 : tables.gotos[0].size();
  // A shift cell holds a state below reduces_next: the loop reads the cells
  // above as reductions to come.
  if (tables.state_count() > engine_tables::reduces_next)
    throw std::length_error("grammar with more states than the parse loop's cells hold");
  to_cell(static_cast<int64_t>(tables.rule_length.size()) + 1);
  t.terminal_count = tables.terminal_count;
  t.accepting_state = tables.accepting_state;
  t.nonterminal_count = static_cast<int32_t>(nonterminals);
  for (std::size_t s = 0; s < states; ++s) {
    t.reduce_at_once.push_back(tables.reads_lookahead[s] ? engine_tables::reads_lookahead
                                                         : to_cell(tables.default_reduction[s]));
    t.default_reduction.push_back(tables.default_reduction[s] == lalr_tables::no_rule
                                      ? engine_tables::no_default
                                      : to_cell(tables.default_reduction[s]));
  }
  for (int32_t length : tables.rule_length) {
    if (length < 0 || length > UINT8_MAX)
      throw std::length_error("rule too long for the parse loop's tables");
    t.rule_length.push_back(static_cast<uint8_t>(length));
  }
  for (int32_t lhs : tables.rule_lhs)
    t.rule_goto.push_back(static_cast<int32_t>(static_cast<std::size_t>(lhs - tables.terminal_count) * states));
  t.actions.assign(states * terminals, engine_tables::error_cell);
  t.gotos.assign(states * nonterminals, -1);
  for (std::size_t s = 0; s < states; ++s) {
    const int32_t fallback = tables.default_reduction[s];
    for (std::size_t term = 0; term < terminals; ++term) {
      const lalr_tables::action& cell = tables.actions[s][term];
      engine_tables::cell& dense = t.actions[s * terminals + term];
      if (cell.what == lalr_tables::action::kind::shift)
        dense = to_cell(cell.target);
      else if (cell.what == lalr_tables::action::kind::reduce)
        dense = to_cell(-cell.target - 1);
      else if (fallback != lalr_tables::no_rule)
        dense = to_cell(-fallback - 1);
    }
    for (std::size_t n = 0; n < nonterminals; ++n)
      t.gotos[n * states + s] = to_cell(tables.gotos[s][n]);
  }
  std::vector<int32_t> passes_by(states, lalr_tables::no_rule);  // by state: the rule
  for (std::size_t s = 0; s < states; ++s) {
    const int32_t rule = tables.default_reduction[s];
    if (tables.reads_lookahead[s] || rule == lalr_tables::no_rule) continue;
    const auto r = static_cast<std::size_t>(rule);
    if (r < acts.size() && !acts[r] && tables.rule_length[r] == 1) passes_by[s] = rule;
  }
  auto onward = [&](std::size_t from, int32_t target) {
    for (std::size_t step = 0; step < states && target >= 0; ++step) {
      const int32_t rule = passes_by[static_cast<std::size_t>(target)];
      if (rule == lalr_tables::no_rule) break;
      const int32_t next = tables.gotos[from][static_cast<std::size_t>(
          tables.rule_lhs[static_cast<std::size_t>(rule)] - tables.terminal_count)];
      if (next < 0) break;
      target = next;
    }
    return target;
  };
  for (std::size_t s = 0; s < states; ++s) {
    for (std::size_t term = 0; term < terminals; ++term) {
      engine_tables::cell& dense = t.actions[s * terminals + term];
      if (dense >= 0) dense = to_cell(onward(s, dense));
    }
    for (std::size_t n = 0; n < nonterminals; ++n) {
      engine_tables::cell& dense = t.gotos[n * states + s];
      if (dense >= 0) dense = to_cell(onward(s, dense));
    }
  }
  if (!acts.empty()) take_reductions_next(tables, t);
  return t;
}

}  // namespace tessary
