// LALR(1) table construction.
//
// A grammar arrives as data: the terminals by symbol number, the start
// symbol and the rules in grammar order.  The builder knows nothing about
// the language; it augments the grammar with rule 0 ($accept -> start $end),
// builds the canonical LR(0) automaton, computes the LALR(1) look-ahead set
// of every reduction, resolves conflicts (a shift beats a reduction; between
// reductions the rule listed first wins; each resolution is listed) and
// chooses each state's default reduction.  Those choices decide which states
// read a look-ahead before they reduce, and so when the empty hint rules of a
// grammar run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

struct definition_rule {
  std::string lhs;
  std::vector<std::string> rhs;
};

struct grammar_definition {
  // Terminal names by symbol number: 0 "$end", 1 "error", 2 "$undefined", ...
  std::vector<std::string> terminals;
  std::string start;
  // The rules in grammar order, without the accept rule; rule r of the
  // grammar is rules[r - 1].
  std::vector<definition_rule> rules;
};

// The finished tables.  Symbols: terminals 0 .. terminal_count - 1, then
// `$accept` and the nonterminals in the order of their first appearance in
// the rules (left or right side).  States are numbered in the order the LR(0)
// construction discovers them: state 0 first, then the successors of each
// state in increasing symbol number.
struct lalr_tables {
  static constexpr int32_t no_rule = -1;

  // An LR(0) item: a rule with the number of right-side symbols before the
  // dot.
  struct item {
    int32_t rule = 0;
    int32_t dot = 0;
    friend bool operator==(const item&, const item&) = default;
  };

  // One cell of the action table: shift to a state, reduce by a rule, or
  // error.
  struct action {
    enum class kind : uint8_t { error, shift, reduce } what = kind::error;
    int32_t target = 0;  // the state of a shift, the rule of a reduction
    friend bool operator==(const action&, const action&) = default;
  };

  int32_t terminal_count = 0;
  std::vector<std::string> symbol_names;       // every symbol by number
  std::vector<int32_t> rule_lhs;               // by rule number, rule 0 included
  std::vector<int32_t> rule_length;            // right-side length by rule number
  std::vector<std::vector<int32_t>> rule_rhs;  // right-side symbols by rule number

  // By state.
  std::vector<std::vector<action>> actions;  // [state][terminal], after resolution
  std::vector<int32_t> default_reduction;    // the rule, or no_rule
  std::vector<uint8_t> reads_lookahead;      // 0 for a state that reduces without one
  std::vector<std::vector<int32_t>> gotos;   // [state][nonterminal - terminal_count], -1 none
  // The state that shifting $end after the start symbol reaches; reaching it
  // accepts.
  int32_t accepting_state = -1;
  std::vector<std::vector<item>> kernels;  // [state]: the kernel items, for inspection

  // A reduction that lost its terminal in a state: to the shift there, or to
  // the reduction by a rule listed earlier.
  struct resolved_conflict {
    int32_t state = 0;
    int32_t terminal = 0;
    action kept;               // the action the cell holds
    int32_t dropped_rule = 0;  // the reduction that lost
    friend bool operator==(const resolved_conflict&, const resolved_conflict&) = default;
  };

  int32_t state_count() const { return static_cast<int32_t>(actions.size()); }
  // Every action that lost a conflict counts once, and is listed once, by
  // state, then by rule, then by terminal.
  std::vector<resolved_conflict> resolved_conflicts;
  int32_t conflict_count = 0;
  int32_t shift_reduce_conflicts = 0;
  int32_t reduce_reduce_conflicts = 0;

  // Whether `terminal` has an action of its own in `state`: a shift, or a
  // reduction other than the default one.
  bool has_own_action(int32_t state, int32_t terminal) const;

  // One state as text: its kernel items, actions, default and gotos.  For
  // tests and for looking at a grammar's automaton.
  std::string describe_state(int32_t state) const;
};

// Throws std::invalid_argument for a grammar that names an unknown symbol.
lalr_tables build_lalr_tables(const grammar_definition& grammar);

}  // namespace tessary
