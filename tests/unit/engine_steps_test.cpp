// The steps the engine takes in place of an action that only moves a value
// or announces what comes next: a grammar run with them must give what the
// same grammar gives running every action, the values and spans its other
// actions see, and each announcement at the same moment between reads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lalr/engine.hpp"
#include "parser_fixtures.hpp"

namespace tessary {
namespace {

using fixtures::same_number;
using fixtures::token;
using fixtures::vector_token_source;

std::string columns(const location& l) {
  return std::to_string(l.first_line) + ":" + std::to_string(l.first_column) + "-" +
         std::to_string(l.last_line) + ":" + std::to_string(l.last_column);
}

struct host {
  std::vector<std::string> trace;
  const vector_token_source* tokens = nullptr;
  // As a value hint does: the span is the point after the token read last.
  void announce(int arg, location& span) {
    trace.push_back("announce " + std::to_string(arg) + " after " +
                    std::to_string(tokens->reads()) + " reads");
    const location& last = tokens->token_location();
    span = {last.last_line, last.last_column + 1, last.last_line, last.last_column + 1};
  }
};

// Items between semicolons.
//   1 L -> (empty)         2 L -> L item ';'      3 item -> hint 'a'
//   4 hint -> (empty)      5 item -> '(' 'a' ')'  6 item -> 'b' none
//   7 none -> (empty)      8 item -> 'c' hint 'a'
// Rules 3, 4, 5 and 7 have actions that each step below stands for.
const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'a'", "';'",
                                            "'('",  "')'",   "'b'",        "'c'"};
enum : int { a = 3, semicolon = 4, open = 5, close = 6, b = 7, c = 8 };

std::vector<grammar_rule<host>> item_rules() {
  return {
      {"L", {}, nullptr},
      {"L",
       {"L", "item", "';'"},
       [](host& h, rule_context& r) {
         h.trace.push_back("item " + std::to_string(r.value(2).integer()) + " " +
                           columns(r.loc(2)));
       }},
      {"item",
       {"hint", "'a'"},
       [](host&, rule_context& r) {
         r.result() = r.value(2);
         r.span() = r.loc(2);
       }},
      {"hint", {}, [](host& h, rule_context& r) { h.announce(7, r.span()); }},
      {"item", {"'('", "'a'", "')'"}, [](host&, rule_context& r) { r.result() = r.value(2); }},
      {"item",
       {"'b'", "none"},
       [](host&, rule_context& r) {
         r.result() = r.value(2);
         r.span() = r.loc(2);
       }},
      {"none", {}, [](host&, rule_context& r) { r.result() = semantic_value(); }},
      {"item",
       {"'c'", "hint", "'a'"},
       [](host&, rule_context& r) {
         r.result() = r.value(3);
         r.span() = r.loc(2);
       }},
  };
}

using kind = engine_step::kind;
const std::vector<engine_step> item_steps = {
    {kind::keep_first},     {kind::keep_first},    {kind::run_action},
    {kind::take_symbol, 2}, {kind::announce, 7},   {kind::take_value, 2},
    {kind::run_action},     {kind::clear_value},   {kind::run_action},
};

std::vector<std::string> run(const grammar<host>& g, std::vector<token> tokens, location end) {
  vector_token_source source(std::move(tokens));
  source.end_location = end;
  host h;
  h.tokens = &source;
  std::vector<fixtures::recorded_report> reports;
  const parse_outcome outcome = fixtures::parse_recorded(g, source, h, reports);
  h.trace.push_back(outcome == parse_outcome::accepted ? "accepted" : "not accepted");
  for (const auto& report : reports) h.trace.push_back(report.text);
  return h.trace;
}

// "a;(a);" -> one token a column on line 1, with its column as its value.
std::vector<token> tokens_of(std::string_view text) {
  std::vector<token> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const int code = ch == 'a'   ? a
                     : ch == ';' ? semicolon
                     : ch == '(' ? open
                     : ch == ')' ? close
                     : ch == 'b' ? b
                                 : c;
    const auto column = static_cast<int32_t>(i) + 1;
    tokens.push_back(fixtures::at(code, column, column));
  }
  return tokens;
}

TEST(EngineSteps, StepsGiveWhatTheActionsGive) {
  const grammar<host> acting(terminals, "L", item_rules(), same_number);
  const grammar<host> stepping(terminals, "L", item_rules(), same_number, std::nullopt,
                               item_steps);
  // Without steps given, every rule with an action runs it.
  ASSERT_EQ(acting.steps().size(), item_steps.size());
  for (std::size_t r = 0; r < item_steps.size(); ++r)
    EXPECT_EQ(acting.steps()[r].what, r < 2 ? kind::keep_first : kind::run_action) << r;
  EXPECT_TRUE(std::equal(stepping.steps().begin(), stepping.steps().end(), item_steps.begin(),
                         item_steps.end()));
  struct step_case {
    std::string_view input;
    std::vector<std::string> trace;
  };
  const step_case cases[] = {
      // 'a' is read before the hint reduces (the state after L shifts the
      // others); @2 of the item is the 'a'.  '(' 'a' ')' keeps the 'a' as its
      // value and spans the three.  After 'b' the empty `none` starts from
      // the entry above the top, which last held the ';' at column 6 (the
      // item of '(' 'a' ')' took the place of the '(', the ';' the place of
      // the 'a'): its span starts there, and its value is cleared.  After 'c' the hint reduces
      // before the 'a' is read, and its span is the point after the 'c'.
      {"a;(a);b;ca;",
       {"announce 7 after 1 reads", "item 1 1:1-1:1", "item 4 1:3-1:5", "item 0 1:6-1:7",
        "announce 7 after 9 reads", "item 10 1:10-1:10", "accepted"}},
      // A syntax error where the item's 'a' is expected: the hint ran before
      // the ';' was read; no rule recovers, so the parse ends there.
      {"c;",
       {"announce 7 after 1 reads", "not accepted",
        "syntax error, unexpected ';', expecting 'a'"}},
  };
  for (const auto& sc : cases) {
    SCOPED_TRACE(sc.input);
    const auto end = static_cast<int32_t>(sc.input.size()) + 1;
    const location at_end{1, end, 1, end};
    EXPECT_EQ(run(acting, tokens_of(sc.input), at_end), sc.trace);
    EXPECT_EQ(run(stepping, tokens_of(sc.input), at_end), sc.trace);
  }
}

// Each rule's cell: its gotos' start, its first entry from the top (one
// entry above it for an empty rule, the top itself for one symbol), its
// step with the length for an action.
TEST(EngineSteps, ReductionsByRule) {
  const grammar<host> stepping(terminals, "L", item_rules(), same_number, std::nullopt,
                               item_steps);
  const engine_view& run = stepping.run_tables();
  const std::vector<rule_reduction> made = make_reductions(run, item_steps);
  // Rule 0 is $accept -> L $end.
  const int lengths[] = {2, 0, 3, 2, 0, 3, 2, 0, 3};
  const engine_step steps[] = {
      {kind::keep_first},     {kind::keep_first},  {kind::run_action, 3},
      {kind::take_symbol, 2}, {kind::announce, 7}, {kind::take_value, 2},
      {kind::run_action, 2},  {kind::clear_value}, {kind::run_action, 3},
  };
  ASSERT_EQ(made.size(), std::size(lengths));
  const auto entry = static_cast<int>(sizeof(parse_entry));
  for (std::size_t r = 0; r < made.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(run.rule_length[r], lengths[r]);
    EXPECT_EQ(made[r].goto_base, run.rule_goto[r]);
    EXPECT_EQ(made[r].first_offset, (1 - lengths[r]) * entry);
    EXPECT_EQ(made[r].step, steps[r]);
  }
  EXPECT_THROW(make_reductions(run, std::span(item_steps).first(3)), std::length_error);
}

TEST(EngineSteps, StepsForAnotherRuleListAreRefused) {
  std::vector<engine_step> short_list(item_steps.begin(), item_steps.end() - 1);
  EXPECT_THROW(grammar<host>(terminals, "L", item_rules(), same_number, std::nullopt, short_list),
               std::length_error);
}

}  // namespace
}  // namespace tessary
