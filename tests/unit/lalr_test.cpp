// The LALR(1) table builder on toy grammars whose automata are worked out by
// hand: state numbering, look-ahead sets, conflicts and default reductions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lalr/lalr.hpp"
#include "parser_fixtures.hpp"

namespace tessary {
namespace {

using fixtures::make_grammar;
using fixtures::rule_list;
using kind = lalr_tables::action::kind;

// Each state as "rN" (reduces by rule N without reading a look-ahead), "dN"
// (reads a look-ahead, default reduction N) or "-" (reads, no default).
std::vector<std::string> state_summary(const lalr_tables& t) {
  std::vector<std::string> out;
  for (int32_t s = 0; s < t.state_count(); ++s) {
    auto d = t.default_reduction[static_cast<std::size_t>(s)];
    bool reads = t.reads_lookahead[static_cast<std::size_t>(s)] != 0;
    if (d == lalr_tables::no_rule)
      out.push_back(reads ? "-" : "?");
    else
      out.push_back(std::string(1, reads ? 'd' : 'r').append(std::to_string(d)));
  }
  return out;
}

// The names of the terminals with an action of their own in `state`.
std::string own_actions(const lalr_tables& t, int32_t state) {
  std::string out;
  for (int32_t term = 0; term < t.terminal_count; ++term) {
    if (!t.has_own_action(state, term)) continue;
    if (!out.empty()) out += ' ';
    out += t.symbol_names[static_cast<std::size_t>(term)];
  }
  return out;
}

lalr_tables::action cell(const lalr_tables& t, int32_t state, int32_t terminal) {
  return t.actions[static_cast<std::size_t>(state)][static_cast<std::size_t>(terminal)];
}

// A statement list with an error rule:
//   1 L -> (empty)   2 L -> L S   3 S -> E ';'   4 S -> error ';'
//   5 E -> E '+' 'n' 6 E -> 'n'
const std::vector<std::string> statement_terminals = {"$end", "error", "$undefined",
                                                      "'n'",  "'+'",   "';'"};
const rule_list statement_rules = {
    {"L", {}},
    {"L", {"L", "S"}},
    {"S", {"E", "';'"}},
    {"S", {"error", "';'"}},
    {"E", {"E", "'+'", "'n'"}},
    {"E", {"'n'"}},
};

TEST(LalrTables, StatementListAutomaton) {
  lalr_tables t = build_lalr_tables(make_grammar(statement_terminals, "L", statement_rules));
  // Symbols: $accept 6, then L, S, E in the order they first appear.
  EXPECT_EQ(t.symbol_names, (std::vector<std::string>{"$end", "error", "$undefined", "'n'", "'+'",
                                                      "';'", "$accept", "L", "S", "E"}));
  EXPECT_EQ(t.rule_lhs, (std::vector<int32_t>{6, 7, 7, 8, 8, 9, 9}));
  EXPECT_EQ(t.rule_length, (std::vector<int32_t>{2, 0, 2, 2, 2, 3, 1}));
  // 0 {$accept -> . L $end}     1 {$accept -> L . $end, L -> L . S}
  // 2 {$accept -> L $end .}     3 {S -> error . ';'}    4 {E -> 'n' .}
  // 5 {L -> L S .}              6 {S -> E . ';', E -> E . '+' 'n'}
  // 7 {S -> error ';' .}        8 {E -> E '+' . 'n'}    9 {S -> E ';' .}
  // 10 {E -> E '+' 'n' .}
  ASSERT_EQ(t.state_count(), 11);
  EXPECT_EQ(t.accepting_state, 2);
  EXPECT_EQ(t.conflict_count, 0);
  EXPECT_EQ(state_summary(t), (std::vector<std::string>{"r1", "-", "r0", "-", "r6", "r2", "-", "r4",
                                                        "-", "r3", "r5"}));
  using item = lalr_tables::item;
  EXPECT_EQ(t.kernels[1], (std::vector<item>{{0, 1}, {2, 1}}));
  EXPECT_EQ(t.kernels[6], (std::vector<item>{{3, 1}, {5, 1}}));
  EXPECT_EQ(t.kernels[8], (std::vector<item>{{5, 2}}));

  EXPECT_EQ(own_actions(t, 1), "$end error 'n'");
  EXPECT_EQ(cell(t, 1, 0).target, 2);
  EXPECT_EQ(cell(t, 1, 1).target, 3);
  EXPECT_EQ(cell(t, 1, 3).target, 4);
  EXPECT_EQ(t.gotos[1], (std::vector<int32_t>{-1, -1, 5, 6}));
  EXPECT_EQ(own_actions(t, 6), "'+' ';'");
  EXPECT_EQ(cell(t, 6, 4).target, 8);
  EXPECT_EQ(cell(t, 6, 5).target, 9);
}

// S -> L '=' R | R, L -> '*' R | 'id', R -> L: LALR(1) but not SLR(1).  In
// state 4 {S -> L . '=' R, R -> L .} the reduction's look-ahead is $end
// only, so '=' is a plain shift.
TEST(LalrTables, LookaheadsAreLalrNotFollowSets) {
  lalr_tables t =
      build_lalr_tables(make_grammar({"$end", "error", "$undefined", "'='", "'*'", "'id'"}, "S",
                                     {
                                         {"S", {"L", "'='", "R"}},
                                         {"S", {"R"}},
                                         {"L", {"'*'", "R"}},
                                         {"L", {"'id'"}},
                                         {"R", {"L"}},
                                     }));
  ASSERT_EQ(t.state_count(), 11);
  EXPECT_EQ(t.conflict_count, 0);
  EXPECT_EQ(state_summary(t), (std::vector<std::string>{"-", "-", "r4", "-", "d5", "r2", "r5", "r3",
                                                        "r0", "-", "r1"}));
  EXPECT_EQ(cell(t, 4, 3).what, kind::shift);
  EXPECT_EQ(cell(t, 4, 3).target, 9);
  EXPECT_EQ(cell(t, 4, 0).what, kind::reduce);
  EXPECT_EQ(cell(t, 4, 0).target, 5);
  EXPECT_EQ(cell(t, 4, 4).what, kind::error);
  EXPECT_EQ(cell(t, 4, 5).what, kind::error);
  EXPECT_EQ(own_actions(t, 4), "'='");
}

// S -> 'a' A 'd' | 'b' B 'd' | 'a' B 'e' | 'b' A 'e', A -> 'c', B -> 'c':
// the two {A -> 'c' ., B -> 'c' .} states of LR(1) merge, and both rules
// claim 'd' and 'e'.  Rule 5 (A) is listed first and wins both cells.
TEST(LalrTables, MergedStatesGiveReduceReduceConflicts) {
  lalr_tables t = build_lalr_tables(
      make_grammar({"$end", "error", "$undefined", "'a'", "'b'", "'c'", "'d'", "'e'"}, "S",
                   {
                       {"S", {"'a'", "A", "'d'"}},
                       {"S", {"'b'", "B", "'d'"}},
                       {"S", {"'a'", "B", "'e'"}},
                       {"S", {"'b'", "A", "'e'"}},
                       {"A", {"'c'"}},
                       {"B", {"'c'"}},
                   }));
  ASSERT_EQ(t.state_count(), 14);
  EXPECT_EQ(t.reduce_reduce_conflicts, 2);
  EXPECT_EQ(t.shift_reduce_conflicts, 0);
  EXPECT_EQ(t.conflict_count, 2);
  using conflict = lalr_tables::resolved_conflict;
  EXPECT_EQ(t.resolved_conflicts,
            (std::vector<conflict>{{4, 6, {kind::reduce, 5}, 6}, {4, 7, {kind::reduce, 5}, 6}}));
  EXPECT_EQ(state_summary(t), (std::vector<std::string>{"-", "-", "-", "-", "d5", "-", "-", "-",
                                                        "-", "r0", "r1", "r3", "r4", "r2"}));
  for (int32_t term : {6, 7}) {
    EXPECT_EQ(cell(t, 4, term).what, kind::reduce);
    EXPECT_EQ(cell(t, 4, term).target, 5);
  }
  EXPECT_EQ(own_actions(t, 4), "");
}

// S -> 'x' 'y' | A 'x' | B 'x' 'z' with empty A and B: in state 0 the shift
// of 'x' beats both reductions, two conflicts in one cell.  Neither rule is
// left the action of any terminal, so the state has no default.
TEST(LalrTables, ShiftBeatingTwoReductionsCountsTwice) {
  lalr_tables t =
      build_lalr_tables(make_grammar({"$end", "error", "$undefined", "'x'", "'y'", "'z'"}, "S",
                                     {
                                         {"S", {"'x'", "'y'"}},
                                         {"S", {"A", "'x'"}},
                                         {"S", {"B", "'x'", "'z'"}},
                                         {"A", {}},
                                         {"B", {}},
                                     }));
  ASSERT_EQ(t.state_count(), 10);
  EXPECT_EQ(t.shift_reduce_conflicts, 2);
  EXPECT_EQ(t.reduce_reduce_conflicts, 0);
  EXPECT_EQ(t.conflict_count, 2);
  using conflict = lalr_tables::resolved_conflict;
  EXPECT_EQ(t.resolved_conflicts,
            (std::vector<conflict>{{0, 3, {kind::shift, 1}, 4}, {0, 3, {kind::shift, 1}, 5}}));
  EXPECT_EQ(state_summary(t),
            (std::vector<std::string>{"-", "-", "-", "-", "-", "r1", "r0", "r2", "-", "r3"}));
  EXPECT_EQ(cell(t, 0, 3).what, kind::shift);
  EXPECT_EQ(cell(t, 0, 3).target, 1);
}

TEST(LalrTables, DefaultReductionOfState0) {
  struct default_case {
    const char* what;
    rule_list rules;
    std::string state0;  // as state_summary writes it
    std::string own;     // terminals with an action of their own
  };
  const default_case cases[] = {
      {"the reduction for most terminals, though listed later",
       {{"S", {"B", "'z'"}}, {"S", {"A", "'x'"}}, {"S", {"A", "'y'"}}, {"B", {}}, {"A", {}}},
       "d5",
       "'z'"},
      {"a tie goes to the rule listed first",
       {{"S", {"A", "'x'"}}, {"S", {"B", "'y'"}}, {"B", {}}, {"A", {}}},
       "d3",
       "'x'"},
      {"none where error can be shifted",
       {{"S", {"A", "'x'"}}, {"S", {"error"}}, {"A", {}}},
       "-",
       "error 'x'"},
      {"one reduction and no shift: no look-ahead", {{"S", {"A", "'x'"}}, {"A", {}}}, "r2", ""},
      {"one reduction beside a shift reads a look-ahead",
       {{"S", {"A", "'x'"}}, {"S", {"'y'"}}, {"A", {}}},
       "d3",
       "'y'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lalr_tables t = build_lalr_tables(
        make_grammar({"$end", "error", "$undefined", "'x'", "'y'", "'z'"}, "S", c.rules));
    EXPECT_EQ(t.conflict_count, 0);
    EXPECT_EQ(state_summary(t)[0], c.state0);
    EXPECT_EQ(own_actions(t, 0), c.own);
  }
}

TEST(LalrTables, RejectsMalformedGrammars) {
  const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'x'"};
  const rule_list unknown = {{"S", {"T"}}};
  const rule_list terminal_lhs = {{"S", {"'x'"}}, {"'x'", {}}};
  const rule_list fine = {{"S", {"'x'"}}};
  EXPECT_THROW(build_lalr_tables(make_grammar(terminals, "S", unknown)), std::invalid_argument);
  EXPECT_THROW(build_lalr_tables(make_grammar(terminals, "S", terminal_lhs)),
               std::invalid_argument);
  EXPECT_THROW(build_lalr_tables(make_grammar(terminals, "T", fine)), std::invalid_argument);
  EXPECT_THROW(build_lalr_tables(make_grammar({"$end", "error", "'x'", "'x'"}, "S", fine)),
               std::invalid_argument);
  EXPECT_NO_THROW(build_lalr_tables(make_grammar(terminals, "S", fine)));
}

}  // namespace
}  // namespace tessary
