// The tables the build derived from the rules and compiled in must be the
// ones the rules give now: a rule changed without its tables following it
// would be tried at the wrong bytes, or parsed by the wrong automaton.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "grammar/built_tables.hpp"
#include "grammar/icm_actions.hpp"
#include "grammar/icm_grammar.hpp"
#include "grammar/terminal_set.hpp"
#include "scanner/rule_dispatch.hpp"
#include "scanner/tokens.hpp"

namespace tessary {
namespace {

TEST(BuiltTables, TheDispatchTableIsTheOneTheRulesGive) {
  const rule_dispatch derived_tables = build_rule_dispatch();
  const dispatch_view derived = view_of(derived_tables);
  const dispatch_view built = built_rule_dispatch();
  EXPECT_EQ(built.rules.size(), derived.rules.size());
  EXPECT_EQ(built.by_second.size(), derived.by_second.size());
  EXPECT_TRUE(built == derived);
  // The blank of Number mode is a plain skip, and "[" in Fundamental mode
  // is narrowed by the keyword's second byte: both as the rules say.
  EXPECT_TRUE(built.skips_blanks[static_cast<std::size_t>(scan_mode::Number)]);
  EXPECT_GE(built.narrowed[static_cast<std::size_t>(scan_mode::Fundamental) * 256 + '['], 0);
}

engine_tables copy_of(const engine_view& v) {
  engine_tables t;
  t.actions.assign(v.actions.begin(), v.actions.end());
  t.gotos.assign(v.gotos.begin(), v.gotos.end());
  t.reduce_at_once.assign(v.reduce_at_once.begin(), v.reduce_at_once.end());
  t.default_reduction.assign(v.default_reduction.begin(), v.default_reduction.end());
  t.rule_length.assign(v.rule_length.begin(), v.rule_length.end());
  t.rule_goto.assign(v.rule_goto.begin(), v.rule_goto.end());
  t.terminal_count = v.terminal_count;
  t.nonterminal_count = v.nonterminal_count;
  t.accepting_state = v.accepting_state;
  return t;
}

TEST(BuiltTables, TheGrammarTablesAreTheOnesTheRulesGive) {
  struct grammar_case {
    const char* name;
    const grammar<icm_host>& g;
    const grammar<icm_host>& plain;
    std::optional<engine_view> built;
    std::size_t states;
  };
  const grammar_case cases[] = {
      {"ICM 1.1", icm11_grammar(), icm11_plain_grammar(), built_icm11_tables(), 415},
      {"ICM 1.0", icm10_grammar(), icm10_plain_grammar(), built_icm10_tables(), 360}};
  for (const grammar_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.built.has_value());
    // Derived now, from the rule list, by the full construction, for the
    // grammar's own actions; the line ends (newline -> END_OF_LINE) are
    // passed through.
    std::vector<uint8_t> acts;
    for (const auto action : c.g.actions()) acts.push_back(action != nullptr);
    const engine_tables derived = make_engine_tables(c.g.tables(), acts);
    EXPECT_EQ(derived.reduce_at_once.size(), c.states);
    // The plain tables, which the general path of the shortcut tests runs,
    // are those made without passing through.
    EXPECT_FALSE(derived == make_engine_tables(c.g.tables()));
    EXPECT_TRUE(copy_of(c.plain.run_tables()) == make_engine_tables(c.g.tables()));
    EXPECT_TRUE(copy_of(*c.built) == derived);
    EXPECT_TRUE(copy_of(c.g.run_tables()) == derived);
    // The built tables go on to the reductions that shifts and gotos lead
    // to (each a rule of one symbol or more); the plain ones never do.
    auto reductions_to_come = [](std::span<const int16_t> cells) {
      return std::count_if(cells.begin(), cells.end(),
                           [](int16_t cell) { return cell >= engine_tables::reduces_next; });
    };
    EXPECT_GT(reductions_to_come(c.built->actions), 0);
    EXPECT_GT(reductions_to_come(c.built->gotos), 0);
    for (std::span<const int16_t> cells : {c.built->actions, c.built->gotos}) {
      for (const int16_t cell : cells) {
        if (cell < engine_tables::reduces_next) continue;
        const auto rule = static_cast<std::size_t>(cell - engine_tables::reduces_next);
        EXPECT_GT(c.built->rule_length[rule], 0) << rule;
      }
    }
    EXPECT_EQ(reductions_to_come(c.plain.run_tables().actions), 0);
    EXPECT_EQ(reductions_to_come(c.plain.run_tables().gotos), 0);
    // Every code the scanner returns, mapped as the translation maps it.
    ASSERT_EQ(c.built->translation.size(), static_cast<std::size_t>(END_OF_LINE) + 1);
    for (int code = 0; code <= END_OF_LINE; ++code)
      EXPECT_EQ(c.built->translation[static_cast<std::size_t>(code)], icm_translate_token(code))
          << code;
  }
}

// The actions by rule that the build took from the rule lists are those of
// the lists a run makes, rule for rule, for both grammars; and the rule list
// a built grammar makes for its full tables is that list.
TEST(BuiltTables, TheActionsByRuleAreTheRuleListsOwn) {
  using action = grammar<icm_host>::action_type;
  struct landmark {
    std::size_t rule;
    action act;
  };
  struct grammar_case {
    const char* name;
    const grammar<icm_host>& g;
    std::vector<grammar_rule<icm_host>> rules;
    std::vector<landmark> landmarks;
  };
  const grammar_case cases[] = {
      {"ICM 1.1",
       icm11_grammar(),
       icm11_rules(),
       {{1, nullptr}, {3, take_value_token}, {29, finish_file}, {41, icm_version}}},
      {"ICM 1.0",
       icm10_grammar(),
       icm10_rules(icm11_rules()),
       {{1, nullptr}, {3, take_value_token}, {39, icm_version_v10}, {147, close_section_v10}}},
  };
  for (const grammar_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::span<const action> actions = c.g.actions();
    ASSERT_EQ(actions.size(), c.rules.size() + 1);
    EXPECT_EQ(actions[0], nullptr);
    for (std::size_t r = 1; r < actions.size(); ++r)
      EXPECT_EQ(actions[r], c.rules[r - 1].action) << "rule " << r;
    for (const landmark& l : c.landmarks) EXPECT_EQ(actions[l.rule], l.act) << "rule " << l.rule;
    const auto& made = c.g.rules();
    ASSERT_EQ(made.size(), c.rules.size());
    for (std::size_t r = 0; r < made.size(); ++r) {
      EXPECT_EQ(made[r].lhs, c.rules[r].lhs) << "rule " << r + 1;
      EXPECT_EQ(made[r].rhs, c.rules[r].rhs) << "rule " << r + 1;
      EXPECT_EQ(made[r].action, c.rules[r].action) << "rule " << r + 1;
    }
  }
}

// A syntax error's message worded from the built tables (the default
// reductions and the terminal names of constant data) is the one the full
// tables give, in every state of both grammars and on every terminal.
TEST(BuiltTables, SyntaxErrorMessagesNeedNoFullTables) {
  struct grammar_case {
    const char* name;
    const grammar<icm_host>& g;
  };
  const grammar_case cases[] = {{"ICM 1.1", icm11_grammar()}, {"ICM 1.0", icm10_grammar()}};
  for (const grammar_case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine_view& run = c.g.run_tables();
    ASSERT_NE(run.terminal_name, nullptr);
    const lalr_tables& full = c.g.tables();
    ASSERT_EQ(run.default_reduction.size(), static_cast<std::size_t>(full.state_count()));
    int listing = 0;  // messages that list what was expected
    for (int32_t state = 0; state < full.state_count(); ++state) {
      for (int32_t t = 0; t < full.terminal_count; ++t) {
        const std::string built = syntax_error_message(run, state, t);
        ASSERT_EQ(built, syntax_error_message(full, state, t)) << "state " << state << " on " << t;
        if (t == 0 && built.find(", expecting ") != std::string::npos) ++listing;
      }
    }
    EXPECT_GT(listing, 0);
  }
}

}  // namespace
}  // namespace tessary
