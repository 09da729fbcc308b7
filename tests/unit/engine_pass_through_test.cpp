// States passed through: a state that only reduces by a one-symbol rule
// without an action is left out of the loop's tables (the shifts and gotos
// into it lead on to where that reduction would).  The parse must be the
// one the tables without that shortcut give: the same actions in the same
// order with the same values and spans, the same messages and recovery, the
// same depth at which the stack overflows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lalr/engine.hpp"
#include "parser_fixtures.hpp"

namespace tessary {
namespace {

using fixtures::recorded_report;
using fixtures::same_number;
using fixtures::token;
using fixtures::vector_token_source;

struct host {
  std::vector<std::string> trace;
};

std::string columns(const location& l) {
  return std::to_string(l.first_line) + ":" + std::to_string(l.first_column) + "-" +
         std::to_string(l.last_line) + ":" + std::to_string(l.last_column);
}

// Statements of sums.  E -> T and F -> 'n' have no action; T -> F has one,
// so the state after F is not passed through but the states after 'n' and
// after T are.
//   1 L -> (empty)      2 L -> L S         3 S -> E ';'     4 S -> error ';'
//   5 E -> T            6 E -> E '+' T     7 T -> F         8 F -> 'n'
//   9 F -> '(' E ')'
const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'n'",
                                            "'+'",  "';'",   "'('",        "')'"};
enum : int { n = 3, plus = 4, semicolon = 5, open = 6, close = 7 };

std::vector<grammar_rule<host>> sum_rules() {
  return {
      {"L", {}, nullptr},
      {"L", {"L", "S"}, nullptr},
      {"S",
       {"E", "';'"},
       [](host& h, rule_context& r) {
         h.trace.push_back("S " + std::to_string(r.value(1).integer()) + " " + columns(r.loc(1)));
       }},
      {"S",
       {"error", "';'"},
       [](host& h, rule_context& r) { h.trace.push_back("error " + columns(r.loc(1))); }},
      {"E", {"T"}, nullptr},
      {"E",
       {"E", "'+'", "T"},
       [](host& h, rule_context& r) {
         r.result().set_integer(r.value(1).integer() + r.value(3).integer());
         h.trace.push_back("+ " + std::to_string(r.result().integer()) + " " + columns(r.span()));
       }},
      {"T",
       {"F"},
       [](host& h, rule_context& r) {
         r.result().set_integer(r.value(1).integer() * 10);
         h.trace.push_back("T " + std::to_string(r.result().integer()) + " " + columns(r.span()));
       }},
      {"F", {"'n'"}, nullptr},
      {"F", {"'('", "E", "')'"}, [](host&, rule_context& r) { r.result() = r.value(2); }},
  };
}

// The grammar as it is made (with the shortcut), and one that runs the
// tables made without it.
struct both_ways {
  grammar<host> passing{terminals, "L", sum_rules(), same_number};
  engine_tables plain_tables = make_engine_tables(passing.tables());
  grammar<host> plain{terminals, "L", sum_rules(), same_number, view_of(plain_tables)};
};

const both_ways& sums() {
  static const both_ways g;
  return g;
}

struct run_result {
  parse_outcome outcome;
  std::vector<recorded_report> reports;
  std::vector<std::string> trace;
  int reads;
};

run_result run(const grammar<host>& g, std::vector<token> tokens, location end) {
  vector_token_source source(std::move(tokens));
  source.end_location = end;
  host h;
  std::vector<recorded_report> reports;
  const parse_outcome outcome = fixtures::parse_recorded(g, source, h, reports);
  return {outcome, reports, h.trace, source.reads()};
}

// "n+(n;" -> one token a column, on line 1; the k-th 'n' has the value k.
std::vector<token> tokens_of(std::string_view text) {
  std::vector<token> tokens;
  int32_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const int code = c == 'n'   ? n
                     : c == '+' ? plus
                     : c == ';' ? semicolon
                     : c == '(' ? open
                                : close;
    tokens.push_back(fixtures::at(code, static_cast<int32_t>(i) + 1, c == 'n' ? ++count : 0));
  }
  return tokens;
}

TEST(EnginePassThrough, TheTablesLeaveOutThePassedStates) {
  const both_ways& g = sums();
  const lalr_tables& full = g.passing.tables();
  const engine_view& passing = g.passing.run_tables();
  const auto T = static_cast<std::size_t>(full.terminal_count);
  const auto N = full.gotos[0].size();
  const auto S = static_cast<std::size_t>(full.state_count());  // gotos by nonterminal, then state
  auto nonterminal = [&](std::string_view name) {
    for (std::size_t s = T; s < full.symbol_names.size(); ++s)
      if (full.symbol_names[s] == name) return s - T;
    return N;
  };
  // After L: a shift of 'n' leads past F -> 'n' to where F is reached,
  // which reduces by T -> F (rule 7, with an action) at once, so the cell
  // names that reduction, as the goto on F does; a goto on T leads to where
  // E is (past E -> T), which reads a look-ahead.
  const auto after_list = static_cast<std::size_t>(full.gotos[0][nonterminal("L")]);
  const int32_t on_f = full.gotos[after_list][nonterminal("F")];
  const int32_t on_e = full.gotos[after_list][nonterminal("E")];
  ASSERT_EQ(full.default_reduction[static_cast<std::size_t>(on_f)], 7);
  ASSERT_FALSE(full.reads_lookahead[static_cast<std::size_t>(on_f)]);
  const int32_t reduces_by_t = engine_tables::reduces_next + 7;
  EXPECT_EQ(passing.actions[after_list * T + n], reduces_by_t);
  EXPECT_NE(g.plain_tables.actions[after_list * T + n], on_f);
  EXPECT_EQ(passing.gotos[nonterminal("F") * S + after_list], reduces_by_t);
  EXPECT_EQ(g.plain_tables.gotos[nonterminal("F") * S + after_list], on_f);
  EXPECT_EQ(passing.gotos[nonterminal("T") * S + after_list], on_e);
  EXPECT_NE(g.plain_tables.gotos[nonterminal("T") * S + after_list], on_e);
  // No plain cell names a reduction to come, and none of $end or `error`
  // does in either.
  for (const int16_t cell : g.plain_tables.actions) EXPECT_LT(cell, engine_tables::reduces_next);
  for (const int16_t cell : g.plain_tables.gotos) EXPECT_LT(cell, engine_tables::reduces_next);
  for (std::size_t state = 0; state < S; ++state)
    for (std::size_t t = 0; t < 2; ++t) EXPECT_LT(passing.actions[state * T + t], engine_tables::reduces_next);
  // A syntax error's message is worded from either as from the full
  // tables, in every state on every terminal.
  engine_view named_passing = passing;
  engine_view named_plain = view_of(g.plain_tables);
  named_passing.terminal_name = named_plain.terminal_name = [](int32_t symbol) {
    return std::string_view(terminals[static_cast<std::size_t>(symbol)]);
  };
  for (int32_t state = 0; state < full.state_count(); ++state) {
    for (int32_t t = 0; t < full.terminal_count; ++t) {
      const std::string text = syntax_error_message(full, state, t);
      EXPECT_EQ(syntax_error_message(named_passing, state, t), text);
      EXPECT_EQ(syntax_error_message(named_plain, state, t), text);
    }
  }
}

TEST(EnginePassThrough, ParsesAsWithoutTheShortcut) {
  const std::string after_e = "syntax error, unexpected 'n', expecting '+' or ';'";
  struct pass_case {
    std::string_view input;
    parse_outcome outcome;
    std::vector<std::string> trace;
    std::vector<recorded_report> reports;
  };
  auto error_at = [](int32_t column, std::string text) {
    return recorded_report{Severity::Error, {1, column, 1, column}, std::move(text)};
  };
  const pass_case cases[] = {
      // n1 = 1, T 10; (n2 + n3) = 20 + 30 = 50, T 500; 10 + 500.
      {"n+(n+n);",
       parse_outcome::accepted,
       {"T 10 1:1-1:1", "T 20 1:4-1:4", "T 30 1:6-1:6", "+ 50 1:4-1:6", "T 500 1:3-1:7",
        "+ 510 1:1-1:7", "S 510 1:1-1:7"},
       {}},
      // The bad 'n' pops E; it fails again after `error` and is discarded,
      // so the error token spans to it.
      {"nn;n;",
       parse_outcome::accepted,
       {"T 10 1:1-1:1", "error 1:1-1:2", "T 30 1:4-1:4", "S 30 1:4-1:4"},
       {error_at(2, after_e)}},
      // ')' where an E is expected after '(': the states below are popped
      // down to the list; ';' then ends the error statement.
      {"(n+);",
       parse_outcome::accepted,
       {"T 10 1:2-1:2", "error 1:1-1:4"},
       {error_at(4, "syntax error, unexpected ')', expecting 'n' or '('")}},
      // The end of the input inside a sum: popped to the list, `error`
      // shifted, and $end fails again, which ends the parse.
      {"n+",
       parse_outcome::aborted,
       {"T 10 1:1-1:1"},
       {error_at(3, "syntax error, unexpected $end, expecting 'n' or '('")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const location end{1, static_cast<int32_t>(c.input.size()) + 1, 1,
                       static_cast<int32_t>(c.input.size()) + 1};
    const run_result passing = run(sums().passing, tokens_of(c.input), end);
    const run_result plain = run(sums().plain, tokens_of(c.input), end);
    EXPECT_EQ(passing.outcome, c.outcome);
    EXPECT_EQ(passing.trace, c.trace);
    EXPECT_EQ(passing.reports, c.reports);
    EXPECT_EQ(plain.outcome, passing.outcome);
    EXPECT_EQ(plain.trace, passing.trace);
    EXPECT_EQ(plain.reports, passing.reports);
    EXPECT_EQ(plain.reads, passing.reads);
  }
}

// k '(' around 'n' and ';': the entries are state 0, L, the k '(', then 'n'
// (which becomes F, T and E in the same entry) and the first ')': k + 4.  The
// stack holds 10000, so 9995 parentheses fit and 9996 overflow at the first
// ')', token 9998 on line 9998, both ways, after T -> F has run on 'n'
// (token 9997, of value 0).  With 9997 the shift of 'n' (token 9998) fills
// the stack: the overflow comes before T -> F, which the shift leads to at
// once.
TEST(EnginePassThrough, OverflowsAtTheSameDepth) {
  auto nested = [](int k) {
    std::vector<token> tokens;
    auto add = [&](int code) {
      const auto line = static_cast<int32_t>(tokens.size()) + 1;
      tokens.push_back({code, {line, 1, line, 1}, {}});
    };
    for (int i = 0; i < k; ++i) add(open);
    add(n);
    for (int i = 0; i < k; ++i) add(close);
    add(semicolon);
    return tokens;
  };
  for (const grammar<host>* g : {&sums().passing, &sums().plain}) {
    const run_result fits = run(*g, nested(9995), {1, 1, 1, 1});
    EXPECT_EQ(fits.outcome, parse_outcome::accepted);
    EXPECT_TRUE(fits.reports.empty());
    const run_result deep = run(*g, nested(9996), {1, 1, 1, 1});
    EXPECT_EQ(deep.outcome, parse_outcome::stack_overflow);
    EXPECT_EQ(deep.reports, (std::vector<recorded_report>{
                                {Severity::Error, {9998, 1, 9998, 1}, "parser stack overflow"}}));
    EXPECT_EQ(deep.trace, std::vector<std::string>{"T 0 9997:1-9997:1"});
    const run_result at_n = run(*g, nested(9997), {1, 1, 1, 1});
    EXPECT_EQ(at_n.outcome, parse_outcome::stack_overflow);
    EXPECT_EQ(at_n.reports, (std::vector<recorded_report>{
                                {Severity::Error, {9998, 1, 9998, 1}, "parser stack overflow"}}));
    EXPECT_TRUE(at_n.trace.empty());
  }
}

}  // namespace
}  // namespace tessary
