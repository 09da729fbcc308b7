// The parse loop on toy grammars: error recovery and its messages, the
// values and locations rules start with, when empty rules run, the engine
// operations of actions, stack growth and overflow, nested parses.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/context_reports.hpp"
#include "grammar/terminal_set.hpp"
#include "lalr/engine.hpp"
#include "parser_fixtures.hpp"
#include "scanner/tokens.hpp"

namespace tessary {
namespace {

using fixtures::at;
using fixtures::recorded_report;
using fixtures::recording_sink;
using fixtures::same_number;
using fixtures::token;
using fixtures::vector_token_source;

// What the toy grammars' actions note.
struct host {
  std::vector<std::string>* trace = nullptr;
  std::vector<location> error_spans;  // L1 of `S -> error ';'`
  bool end_recovery = false;
  // The value and span each rule started with, and what it saw of $2.
  struct start {
    int rule;
    int32_t value;
    location span;
  };
  std::vector<start> starts;
  int32_t second_value = 0;
  location second_loc;
  enum class mode { none, discard, accept, abort } a_mode = mode::none;
  bool after_finish = false;
  int read_symbol = 0;  // the $N that `S -> 'a' 'b'` reads
  // Nested parse.
  const grammar<host>* inner = nullptr;
  vector_token_source* tokens = nullptr;
  context_reports* reports = nullptr;
  parse_outcome inner_outcome = parse_outcome::aborted;
  int32_t inner_sum = 0;
};

using rules = std::vector<grammar_rule<host>>;

struct parse_result {
  parse_outcome outcome;
  std::vector<recorded_report> reports;
  int32_t error_count;
};

parse_result parse(const grammar<host>& g, vector_token_source& tokens, host& h) {
  recording_sink sink;
  parse_context ctx;
  ctx.sink = &sink;
  h.tokens = &tokens;
  context_reports reports{ctx};
  h.reports = &reports;
  parse_outcome outcome = g.parse(tokens, reports, h);
  return {outcome, sink.reports, ctx.error_count};
}

recorded_report error_at(int32_t column, std::string text) {
  return {Severity::Error, {1, column, 1, column}, std::move(text)};
}

// ---------------------------------------------------------------------------
// Error recovery on a statement list:
//   1 L -> (empty)   2 L -> L S   3 S -> E ';'   4 S -> error ';'
//   5 E -> E '+' 'n' 6 E -> 'n'
// States (see the table builder's test): 1 after L can shift error, 3 is
// {S -> error . ';'}, 6 {S -> E . ';', E -> E . '+' 'n'}, 8 {E -> E '+' . 'n'}.

std::vector<std::string> statement_terminals() {
  return {"$end", "error", "$undefined", "'n'", "'+'", "';'"};
}

rules statement_rules() {
  return {
      {"L", {}, nullptr},
      {"L", {"L", "S"}, nullptr},
      {"S", {"E", "';'"}, nullptr},
      {"S",
       {"error", "';'"},
       [](host& h, rule_context& r) {
         h.error_spans.push_back(r.loc(1));
         if (h.end_recovery) r.end_error_recovery();
       }},
      {"E", {"E", "'+'", "'n'"}, nullptr},
      {"E", {"'n'"}, nullptr},
  };
}

const grammar<host>& statement_grammar() {
  static const grammar<host> g(statement_terminals(), "L", statement_rules(), same_number);
  return g;
}

// "n+;" -> the tokens 'n' '+' ';' at columns 1, 2, 3; end of input after.
vector_token_source statement_tokens(std::string_view text) {
  std::vector<token> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int code = text[i] == 'n' ? 3 : text[i] == '+' ? 4 : 5;
    tokens.push_back(at(code, static_cast<int32_t>(i) + 1));
  }
  vector_token_source source(std::move(tokens));
  auto end = static_cast<int32_t>(text.size()) + 1;
  source.end_location = {1, end, 1, end};
  return source;
}

TEST(EngineRecovery, StatementList) {
  const std::string after_list = "syntax error, unexpected ';', expecting $end or 'n'";
  struct recovery_case {
    const char* what;
    std::string_view input;
    bool end_recovery;
    parse_outcome outcome;
    std::vector<recorded_report> reports;
    std::vector<location> error_spans;
  };
  const recovery_case cases[] = {
      {"error pops to the list; the error token spans the popped entries",
       "n+;n;",
       false,
       parse_outcome::accepted,
       {error_at(3, "syntax error, unexpected ';', expecting 'n'")},
       {{1, 1, 1, 2}}},
      {"nothing popped: the error token starts at what the depth above last held",
       "n;;n;",
       false,
       parse_outcome::accepted,
       {error_at(3, after_list)},
       {{1, 1, 1, 2}}},
      {"two bad tokens in a row: one message, the second one discarded",
       "n++;n;",
       false,
       parse_outcome::accepted,
       {error_at(3, "syntax error, unexpected '+', expecting 'n'")},
       {{1, 1, 1, 3}}},
      {"end of input at the second error aborts without a message",
       "n+",
       false,
       parse_outcome::aborted,
       {error_at(3, "syntax error, unexpected $end, expecting 'n'")},
       {}},
      {"an error after two shifted tokens is not reported",
       ";nn",
       false,
       parse_outcome::aborted,
       {error_at(1, after_list)},
       {{0, 0, 0, 0}}},
      {"an error after three shifted tokens is reported",
       ";n;nn",
       false,
       parse_outcome::aborted,
       {error_at(1, after_list), error_at(5, "syntax error, unexpected 'n', expecting '+' or ';'")},
       {{0, 0, 0, 0}}},
      {"end_error_recovery reports the next error at once",
       ";nn",
       true,
       parse_outcome::aborted,
       {error_at(1, after_list), error_at(3, "syntax error, unexpected 'n', expecting '+' or ';'")},
       {{0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host h;
    h.end_recovery = c.end_recovery;
    vector_token_source tokens = statement_tokens(c.input);
    parse_result result = parse(statement_grammar(), tokens, h);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.reports, c.reports);
    EXPECT_EQ(result.error_count, static_cast<int32_t>(c.reports.size()));
    EXPECT_EQ(h.error_spans, c.error_spans);
  }
}

// A grammar made from built tables and actions makes its rule list and
// terminal names only for the first syntax error's message, once, or never
// when its tables name the terminals; it parses, recovers and words its
// messages as the grammar derived from the list.
int made_rule_lists = 0;
int made_terminal_lists = 0;
rules counted_statement_rules() {
  ++made_rule_lists;
  return statement_rules();
}
std::vector<std::string> counted_statement_terminals() {
  ++made_terminal_lists;
  return statement_terminals();
}
std::string_view statement_terminal_name(int32_t symbol) {
  constexpr std::string_view names[] = {"$end", "error", "$undefined", "'n'", "'+'", "';'"};
  return names[symbol];
}

TEST(EngineBuiltGrammar, MakesItsRuleListOnlyForAMessage) {
  const grammar<host>& derived = statement_grammar();
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "terminals named by the tables" : "names from the full tables");
    made_rule_lists = made_terminal_lists = 0;
    engine_view run = derived.run_tables();
    if (named) run.terminal_name = statement_terminal_name;
    const grammar<host> built(
        "L", {run, derived.actions(), counted_statement_terminals, counted_statement_rules},
        same_number);
    struct built_case {
      std::string_view input;
      std::vector<recorded_report> reports;
      std::vector<location> error_spans;
      int lists_made;  // by then, without names
    };
    const built_case cases[] = {
        {"n+n;n;", {}, {}, 0},
        {"n;;n;",
         {error_at(3, "syntax error, unexpected ';', expecting $end or 'n'")},
         {{1, 1, 1, 2}},
         1},
        {"n+;n;", {error_at(3, "syntax error, unexpected ';', expecting 'n'")}, {{1, 1, 1, 2}}, 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.input);
      host h;
      vector_token_source tokens = statement_tokens(c.input);
      parse_result result = parse(built, tokens, h);
      EXPECT_EQ(result.outcome, parse_outcome::accepted);
      EXPECT_EQ(result.reports, c.reports);
      EXPECT_EQ(h.error_spans, c.error_spans);
      EXPECT_EQ(made_rule_lists, named ? 0 : c.lists_made);
      EXPECT_EQ(made_terminal_lists, named ? 0 : c.lists_made);
    }
    // The list it makes is the grammar's own, and the full tables are those
    // of the grammar derived from it.
    ASSERT_EQ(built.rules().size(), std::size_t{6});
    EXPECT_EQ(built.rules()[3].lhs, "S");
    EXPECT_EQ(built.rules()[3].rhs, (std::vector<std::string_view>{"error", "';'"}));
    EXPECT_TRUE(make_engine_tables(built.tables()) == make_engine_tables(derived.tables()));
    EXPECT_EQ(made_rule_lists, 1);
  }
}

// The actions by rule of a constant rule list: rule 0 has none, rule r the
// action of the list's entry r - 1; a count that is not the list's is
// refused.
void first_action(host& h, rule_context&) {
  h.read_symbol = 1;
}
void second_action(host& h, rule_context&) {
  h.read_symbol = 2;
}
constexpr rules constant_list() {
  return {{"S", {"A"}, first_action}, {"A", {}, nullptr}, {"A", {"A", "'n'"}, second_action}};
}

TEST(EngineBuiltGrammar, ActionsByRuleOfAConstantList) {
  constexpr auto actions = actions_by_rule<3>(constant_list());
  static_assert(actions.size() == 4);
  EXPECT_EQ(actions[0], nullptr);
  EXPECT_EQ(actions[1], first_action);
  EXPECT_EQ(actions[2], nullptr);
  EXPECT_EQ(actions[3], second_action);
  EXPECT_THROW(actions_by_rule<2>(constant_list()), std::length_error);
}

// A shift cell holds a state below engine_tables::reduces_next (the cells
// above it name reductions to come), so a grammar of more states is refused
// when it is made, with or without actions.  S -> t 'a'^k 'b' 'a'^100 for t
// 'c' or 'd' and k = 1 .. n: a state after t and one for each 'a' read
// after it, then 101 for each rule, so 2 * (1 + 102 * n) states and the
// three of S and its end: 14285 for n = 70, which fit, 18365 for n = 90,
// which do not.
TEST(EngineTables, MoreStatesThanTheCellsHoldAreRefused) {
  const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'a'",
                                              "'b'",  "'c'",   "'d'"};
  auto rules_up_to = [](std::size_t n, bool with_actions) {
    rules list;
    for (std::string_view t : {"'c'", "'d'"}) {
      for (std::size_t k = 1; k <= n; ++k) {
        std::vector<std::string_view> rhs{t};
        rhs.insert(rhs.end(), k, "'a'");
        rhs.push_back("'b'");
        rhs.insert(rhs.end(), 100, "'a'");
        list.push_back({"S", std::move(rhs), with_actions ? first_action : nullptr});
      }
    }
    return list;
  };
  struct size_case {
    std::size_t n;
    int32_t states;
  };
  for (const size_case c : {size_case{70, 14285}, size_case{90, 18365}}) {
    SCOPED_TRACE(c.n);
    grammar_definition definition{terminals, "S", {}};
    for (const auto& r : rules_up_to(c.n, false))
      definition.rules.push_back({std::string(r.lhs), {r.rhs.begin(), r.rhs.end()}});
    ASSERT_EQ(build_lalr_tables(definition).state_count(), c.states);
    for (const bool with_actions : {false, true}) {
      SCOPED_TRACE(with_actions);
      auto make = [&] {
        return grammar<host>(terminals, "S", rules_up_to(c.n, with_actions), same_number);
      };
      if (c.states > engine_tables::reduces_next)
        EXPECT_THROW(make(), std::length_error);
      else
        EXPECT_NO_THROW(make());
    }
  }
}

// ---------------------------------------------------------------------------
// The expected terminals: after 'a' the state can shift `error`, so it has no
// default reduction, and every terminal with a shift or a reduction is its
// own.  `error` is not counted.
//   S -> 'a' T   T -> 'z' | A 'x' | A 'y' | B 'w' | error [| 'v']
//   A -> (empty) B -> (empty)

grammar<host> expected_list_grammar(bool fifth) {
  rules list = {
      {"S", {"'a'", "T"}, nullptr}, {"T", {"'z'"}, nullptr},      {"T", {"A", "'x'"}, nullptr},
      {"T", {"A", "'y'"}, nullptr}, {"T", {"B", "'w'"}, nullptr}, {"T", {"error"}, nullptr},
      {"A", {}, nullptr},           {"B", {}, nullptr},
  };
  if (fifth) list.push_back({"T", {"'v'"}, nullptr});
  return grammar<host>(
      {"$end", "error", "$undefined", "'a'", "'u'", "'w'", "'x'", "'y'", "'z'", "'v'"}, "S",
      std::move(list), same_number);
}

TEST(EngineMessages, ExpectedTerminalsOnlyWhenFewerThanFive) {
  struct message_case {
    bool fifth;
    std::string text;
  };
  const message_case cases[] = {
      {false, "syntax error, unexpected 'u', expecting 'w' or 'x' or 'y' or 'z'"},
      {true, "syntax error, unexpected 'u'"},
  };
  for (const auto& c : cases) {
    host h;
    vector_token_source tokens({at(3, 1), at(4, 2)});
    parse_result result = parse(expected_list_grammar(c.fifth), tokens, h);
    // The error token completes T and S; 'u' then fails again after S, is
    // discarded, and no state below can shift error.
    EXPECT_EQ(result.outcome, parse_outcome::aborted);
    EXPECT_EQ(result.reports, (std::vector<recorded_report>{error_at(2, c.text)}));
  }
}

// The ICM terminal set: a code above 333 is `$undefined`; names holding '%'
// reach the report unformatted.
TEST(EngineMessages, IcmTokenNames) {
  const grammar<host> g(icm_terminal_names(), "line", {{"line", {"WORD", "END_OF_LINE"}, nullptr}},
                        icm_translate_token);
  struct name_case {
    int code;
    const char* name;
  };
  const name_case cases[] = {
      {400, "$undefined"},
      {334, "$undefined"},
      {'%', "'%'"},
      {'\\', "'\\\\'"},
      {FIRST_KEYWORD, "FIRST_KEYWORD"},
      {END_OF_LINE, "END_OF_LINE"},
      {0, "$end"},
  };
  for (const auto& c : cases) {
    host h;
    vector_token_source tokens({at(c.code, 4)});
    tokens.end_location = {1, 4, 1, 4};
    parse_result result = parse(g, tokens, h);
    EXPECT_EQ(result.outcome, parse_outcome::aborted);
    EXPECT_EQ(result.reports,
              (std::vector<recorded_report>{error_at(
                  4, std::string("syntax error, unexpected ") + c.name + ", expecting WORD")}));
  }
}

// Tables that carry a map of token codes take a code's symbol from it where
// it has the code and from the translation elsewhere, negative codes
// included.  Here the map knows codes 0 to 2 (1 'a', 2 'b'); the translation
// knows 100 'a' and 200 'b', and makes 3 `$undefined`.
int32_t hundreds(int code) {
  if (code <= 0) return 0;
  return code == 100 ? 3 : code == 200 ? 4 : 2;
}

TEST(EngineMessages, CodesBeyondTheMapGoToTheTranslation) {
  const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'a'", "'b'"};
  const grammar<host> derived(terminals, "S", {{"S", {"'a'", "'b'"}, nullptr}}, hundreds);
  const std::vector<int16_t> map = {0, 3, 4};
  engine_view with_map = derived.run_tables();
  with_map.translation = map;
  const grammar<host> g(terminals, "S", {{"S", {"'a'", "'b'"}, nullptr}}, hundreds, with_map);
  struct code_case {
    std::vector<int> codes;
    std::vector<recorded_report> reports;
  };
  const code_case cases[] = {
      {{1, 200, -1}, {}},
      {{100, 2, 0}, {}},
      {{1, 2, -5}, {}},
      {{3}, {error_at(1, "syntax error, unexpected $undefined, expecting 'a'")}},
      {{2}, {error_at(1, "syntax error, unexpected 'b', expecting 'a'")}},
  };
  for (const auto& c : cases) {
    std::vector<token> list;
    for (std::size_t i = 0; i < c.codes.size(); ++i)
      list.push_back(at(c.codes[i], static_cast<int32_t>(i) + 1));
    vector_token_source tokens(std::move(list));
    host h;
    parse_result result = parse(g, tokens, h);
    EXPECT_EQ(result.outcome, c.reports.empty() ? parse_outcome::accepted : parse_outcome::aborted);
    EXPECT_EQ(result.reports, c.reports);
  }
}

// A rule's length is kept in a byte and states, rules and gotos in 16 bits:
// a rule of 255 symbols is read, one of 256 refused when the grammar is made.
TEST(EngineTables, RuleLengthsUpToAByte) {
  struct length_case {
    std::size_t length;
    bool fits;
  };
  for (const length_case c : {length_case{255, true}, length_case{256, false}}) {
    SCOPED_TRACE(c.length);
    auto make = [&] {
      return std::make_unique<grammar<host>>(
          std::vector<std::string>{"$end", "error", "$undefined", "'a'"}, "S",
          rules{{"S", std::vector<std::string_view>(c.length, "'a'"), nullptr}}, same_number);
    };
    if (!c.fits) {
      EXPECT_THROW(make(), std::length_error);
      continue;
    }
    const auto g = make();
    std::vector<token> list;
    for (std::size_t i = 0; i < c.length; ++i) list.push_back(at(3, static_cast<int32_t>(i) + 1));
    vector_token_source tokens(std::move(list));
    host h;
    EXPECT_EQ(parse(*g, tokens, h).outcome, parse_outcome::accepted);
  }
}

// ---------------------------------------------------------------------------
// An empty rule reduced in a state that reads no look-ahead runs before the
// next token is read; beside a shift, the token is read first.

TEST(EngineLookahead, EmptyRuleRunsBeforeTheNextRead) {
  auto hint = [](host& h, rule_context&) { h.trace->push_back("hint"); };
  const grammar<host> alone({"$end", "error", "$undefined", "'a'", "'b'", "'c'"}, "S",
                            {{"S", {"'a'", "H", "'b'"}, nullptr}, {"H", {}, hint}}, same_number);
  const grammar<host> beside_shift(
      {"$end", "error", "$undefined", "'a'", "'b'", "'c'"}, "S",
      {{"S", {"'a'", "H", "'b'"}, nullptr}, {"S", {"'a'", "'c'"}, nullptr}, {"H", {}, hint}},
      same_number);
  struct trace_case {
    const grammar<host>& g;
    std::vector<std::string> trace;
  };
  const trace_case cases[] = {
      {alone, {"read 3", "hint", "read 4", "read 0"}},
      {beside_shift, {"read 3", "read 4", "hint", "read 0"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> trace;
    host h;
    h.trace = &trace;
    vector_token_source tokens({at(3, 1), at(4, 2)});
    tokens.trace = &trace;
    EXPECT_EQ(parse(c.g, tokens, h).outcome, parse_outcome::accepted);
    EXPECT_EQ(trace, c.trace);
  }
}

// An action reads $0 (the entry below its first symbol) to $N of its own
// rule; past either end is a fault of the grammar, thrown, not a stray read.
//   1 S -> 'a' 'b'
TEST(EngineActions, ReadsOnlyItsOwnSymbols) {
  const grammar<host> g(
      {"$end", "error", "$undefined", "'a'", "'b'"}, "S",
      {{"S", {"'a'", "'b'"}, [](host& h, rule_context& r) { r.value(h.read_symbol); }}},
      same_number);
  struct read_case {
    int symbol;
    bool faults;
  };
  const read_case cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {-1, true}};
  for (const auto& c : cases) {
    host h;
    h.read_symbol = c.symbol;
    vector_token_source tokens({at(3, 1), at(4, 2)});
    if (c.faults)
      EXPECT_THROW(parse(g, tokens, h), internal_fault) << "$" << c.symbol;
    else
      EXPECT_EQ(parse(g, tokens, h).outcome, parse_outcome::accepted) << "$" << c.symbol;
  }
}

// ---------------------------------------------------------------------------
// The value and span a rule starts with.
//   1 S -> Z P E 'c'   2 Z -> (empty)   3 P -> 'a' 'b'   4 E -> (empty)

TEST(EngineValues, RulesStartFromTheirRightSide) {
  auto note = [](host& h, rule_context& r) {
    h.starts.push_back({r.rule(), r.result().integer(), r.span()});
  };
  const grammar<host> g({"$end", "error", "$undefined", "'a'", "'b'", "'c'"}, "S",
                        {
                            {"S",
                             {"Z", "P", "E", "'c'"},
                             [](host& h, rule_context& r) {
                               h.starts.push_back({r.rule(), r.result().integer(), r.span()});
                               h.second_value = r.value(2).integer();
                               h.second_loc = r.loc(2);
                             }},
                            {"Z", {}, note},
                            {"P",
                             {"'a'", "'b'"},
                             [](host& h, rule_context& r) {
                               h.starts.push_back({r.rule(), r.result().integer(), r.span()});
                               r.result().set_integer(42);
                               r.span() = {7, 7, 7, 7};
                             }},
                            {"E", {}, note},
                        },
                        same_number);
  token a{3, {1, 1, 1, 2}, {}}, b{4, {1, 3, 1, 5}, {}}, c{5, {2, 1, 2, 1}, {}};
  a.value.set_integer(10);
  b.value.set_integer(20);
  c.value.set_integer(30);
  host h;
  vector_token_source tokens({a, b, c});
  ASSERT_EQ(parse(g, tokens, h).outcome, parse_outcome::accepted);
  ASSERT_EQ(h.starts.size(), 4u);
  // Z at the start: every entry is still zero.
  EXPECT_EQ(h.starts[0].rule, 2);
  EXPECT_EQ(h.starts[0].value, 0);
  EXPECT_EQ(h.starts[0].span, (location{0, 0, 0, 0}));
  // P: $1 and from the start of 'a' to the end of 'b'.
  EXPECT_EQ(h.starts[1].rule, 3);
  EXPECT_EQ(h.starts[1].value, 10);
  EXPECT_EQ(h.starts[1].span, (location{1, 1, 1, 5}));
  // E: the entry above the top still holds 'b'; the end comes from P's span.
  EXPECT_EQ(h.starts[2].rule, 4);
  EXPECT_EQ(h.starts[2].value, 20);
  EXPECT_EQ(h.starts[2].span, (location{1, 3, 7, 7}));
  // S: Z's value and start, the end of 'c'; $2 is what P's action set.
  EXPECT_EQ(h.starts[3].rule, 1);
  EXPECT_EQ(h.starts[3].value, 0);
  EXPECT_EQ(h.starts[3].span, (location{0, 0, 2, 1}));
  EXPECT_EQ(h.second_value, 42);
  EXPECT_EQ(h.second_loc, (location{7, 7, 7, 7}));
}

// A rule without an action ends as one whose action changes nothing: $1's
// value, and its span from its first symbol's start to its last one's end;
// an empty one takes the entry just above the top and the top's end.
//   1 S -> A E B C 'd'   2 A -> 'a' 'b'   3 E -> (empty)   4 B -> 'c'
//   5 C -> (empty)
// 'a' (10) and 'b' (20) sit in entries 1 and 2; A keeps entry 1.  E finds
// 'b' still in entry 2 and A's end; 'c' (30) and B take entry 3; entry 4 has
// never held anything when C is reduced there.
TEST(EngineValues, RulesWithoutActionsKeepWhatTheyStartWith) {
  auto noop = [](host&, rule_context&) {};
  using action = void (*)(host&, rule_context&);
  struct variant {
    const char* what;
    action inner;  // of rules 2 to 5
  };
  const variant variants[] = {{"no actions", nullptr}, {"actions that change nothing", noop}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.what);
    const grammar<host> g({"$end", "error", "$undefined", "'a'", "'b'", "'c'", "'d'"}, "S",
                          {
                              {"S",
                               {"A", "E", "B", "C", "'d'"},
                               [](host& h, rule_context& r) {
                                 for (int n = 1; n <= 5; ++n)
                                   h.starts.push_back({n, r.value(n).integer(), r.loc(n)});
                               }},
                              {"A", {"'a'", "'b'"}, v.inner},
                              {"E", {}, v.inner},
                              {"B", {"'c'"}, v.inner},
                              {"C", {}, v.inner},
                          },
                          same_number);
    token a{3, {1, 1, 1, 2}, {}}, b{4, {1, 3, 1, 5}, {}}, c{5, {2, 1, 2, 3}, {}},
        d{6, {3, 1, 3, 1}, {}};
    a.value.set_integer(10);
    b.value.set_integer(20);
    c.value.set_integer(30);
    d.value.set_integer(40);
    host h;
    vector_token_source tokens({a, b, c, d});
    ASSERT_EQ(parse(g, tokens, h).outcome, parse_outcome::accepted);
    const std::vector<std::pair<int32_t, location>> expected = {
        {10, {1, 1, 1, 5}},  // A: 'a' to the end of 'b'
        {20, {1, 3, 1, 5}},  // E: 'b' above the top, A's end
        {30, {2, 1, 2, 3}},  // B: as 'c'
        {0, {0, 0, 2, 3}},   // C: an unused entry, B's end
        {40, {3, 1, 3, 1}},  // 'd'
    };
    ASSERT_EQ(h.starts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(h.starts[i].value, expected[i].first) << "$" << i + 1;
      EXPECT_EQ(h.starts[i].span, expected[i].second) << "@" << i + 1;
    }
  }
}

// An entry the parse has never reached holds zero at any depth, however the
// stack's memory was used before.  Inside k parentheses the empty E is
// reduced on the entry above the k-th '(', which no token has reached yet:
// it starts with value 0 and its span from 0:0 to the end of that '('.
//   1 S -> '(' S ')'   2 S -> E   3 E -> (empty)
TEST(EngineValues, UnreachedEntriesStartZeroAtAnyDepth) {
  const grammar<host> g({"$end", "error", "$undefined", "'('", "')'"}, "S",
                        {{"S", {"'('", "S", "')'"}, nullptr},
                         {"S", {"E"}, nullptr},
                         {"E",
                          {},
                          [](host& h, rule_context& r) {
                            h.starts.push_back({r.rule(), r.result().integer(), r.span()});
                          }}},
                        same_number);
  auto nested = [&](int k) {
    std::vector<token> list;
    for (int i = 1; i <= k; ++i) list.push_back({3, {i, 2, i, 3}, {}});
    for (int i = 1; i <= k; ++i) list.push_back({4, {k + i, 1, k + i, 1}, {}});
    for (token& t : list) t.value.set_integer(7);
    vector_token_source tokens(std::move(list));
    host h;
    EXPECT_EQ(parse(g, tokens, h).outcome, parse_outcome::accepted);
    return h.starts;
  };
  nested(190);  // leaves its tokens in the stack's memory
  for (const int k : {1, 14, 15, 16, 17, 31, 32, 33, 150, 197, 198, 199, 250}) {
    SCOPED_TRACE(k);
    const std::vector<host::start> starts = nested(k);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].value, 0);
    EXPECT_EQ(starts[0].span, (location{0, 0, k, 3}));
  }
}

// ---------------------------------------------------------------------------
// Engine operations from an action.  After 'a' the state reduces A -> 'a' by
// default; the input "a z b" then holds 'z' as the look-ahead.
//   1 S -> A 'b'   2 A -> 'a'   3 A -> 'a' 'c'

TEST(EngineActions, DiscardAcceptAbort) {
  const grammar<host> g({"$end", "error", "$undefined", "'a'", "'b'", "'c'", "'z'"}, "S",
                        {
                            {"S", {"A", "'b'"}, nullptr},
                            {"A",
                             {"'a'"},
                             [](host& h, rule_context& r) {
                               switch (h.a_mode) {
                                 case host::mode::none:
                                   break;
                                 case host::mode::discard:
                                   r.discard_lookahead();
                                   break;
                                 case host::mode::accept:
                                   r.accept();
                                   break;
                                 case host::mode::abort:
                                   r.abort();
                                   break;
                               }
                               h.after_finish = true;
                             }},
                            {"A", {"'a'", "'c'"}, nullptr},
                        },
                        same_number);
  struct action_case {
    host::mode mode;
    parse_outcome outcome;
    std::vector<recorded_report> reports;
    int reads;
  };
  const action_case cases[] = {
      {host::mode::none,
       parse_outcome::aborted,
       {error_at(2, "syntax error, unexpected 'z', expecting 'b'")},
       2},
      {host::mode::discard, parse_outcome::accepted, {}, 4},
      {host::mode::accept, parse_outcome::accepted, {}, 2},
      {host::mode::abort, parse_outcome::aborted, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    host h;
    h.a_mode = c.mode;
    vector_token_source tokens({at(3, 1), at(6, 2), at(4, 3)});
    parse_result result = parse(g, tokens, h);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.reports, c.reports);
    EXPECT_EQ(tokens.reads(), c.reads);
    EXPECT_TRUE(h.after_finish);  // accept and abort take effect after the action
  }
}

// ---------------------------------------------------------------------------
// Deep nesting: k parentheses around 'n' need k + 3 stack entries at most;
// the stacks grow from 200 to 10000 entries and a parse that needs 10000
// overflows.  Token i is on line i + 1.
//   1 S -> E   2 E -> '(' E ')'   3 E -> 'n'

struct nesting_result {
  parse_result result;
  int32_t depth;
  location span;
};

nesting_result parse_nested(int k) {
  static const grammar<host> g(
      {"$end", "error", "$undefined", "'('", "')'", "'n'"}, "S",
      {
          {"S",
           {"E"},
           [](host& h, rule_context& r) {
             h.second_value = r.value(1).integer();
             h.second_loc = r.span();
           }},
          {"E",
           {"'('", "E", "')'"},
           [](host&, rule_context& r) { r.result().set_integer(r.value(2).integer() + 1); }},
          {"E", {"'n'"}, [](host&, rule_context& r) { r.result().set_integer(0); }},
      },
      same_number);
  std::vector<token> tokens;
  auto add = [&](int code) {
    auto line = static_cast<int32_t>(tokens.size()) + 1;
    tokens.push_back({code, {line, 1, line, 1}, {}});
  };
  for (int i = 0; i < k; ++i) add(3);
  add(5);
  for (int i = 0; i < k; ++i) add(4);
  vector_token_source source(std::move(tokens));
  host h;
  parse_result result = parse(g, source, h);
  return {result, h.second_value, h.second_loc};
}

TEST(EngineStacks, GrowToTheMaximumThenOverflow) {
  nesting_result deepest = parse_nested(9996);
  EXPECT_EQ(deepest.result.outcome, parse_outcome::accepted);
  EXPECT_TRUE(deepest.result.reports.empty());
  EXPECT_EQ(deepest.depth, 9996);
  EXPECT_EQ(deepest.span, (location{1, 1, 2 * 9996 + 1, 1}));

  nesting_result too_deep = parse_nested(9997);
  EXPECT_EQ(too_deep.result.outcome, parse_outcome::stack_overflow);
  // The 10000th entry is the first ')', token 9998 on line 9999.
  EXPECT_EQ(too_deep.result.reports,
            (std::vector<recorded_report>{
                {Severity::Error, {9999, 1, 9999, 1}, "parser stack overflow"}}));
  EXPECT_EQ(too_deep.result.error_count, 1);
}

// ---------------------------------------------------------------------------
// A nested parse from inside an action reads on from the same token source
// with its own stacks; the outer parse then continues.
//   outer: 1 S -> 'a' N 'b'   2 N -> (empty), runs the inner grammar
//   inner: 1 I -> 'x' 'y', accepts from its action

TEST(EngineNesting, InnerParseOnTheSameSource) {
  const std::vector<std::string> terminals = {"$end", "error", "$undefined", "'a'",
                                              "'b'",  "'x'",   "'y'"};
  const grammar<host> inner(terminals, "I",
                            {{"I",
                              {"'x'", "'y'"},
                              [](host& h, rule_context& r) {
                                h.inner_sum = r.value(1).integer() + r.value(2).integer();
                                r.accept();
                              }}},
                            same_number);
  const grammar<host> outer(terminals, "S",
                            {
                                {"S",
                                 {"'a'", "N", "'b'"},
                                 [](host& h, rule_context& r) {
                                   h.starts.push_back({1, r.value(1).integer(), r.loc(3)});
                                   h.second_value = r.value(2).integer();
                                 }},
                                {"N",
                                 {},
                                 [](host& h, rule_context& r) {
                                   h.inner_outcome = h.inner->parse(*h.tokens, *h.reports, h);
                                   r.result().set_integer(h.inner_sum);
                                 }},
                            },
                            same_number);
  host h;
  h.inner = &inner;
  vector_token_source tokens({at(3, 1, 7), at(5, 2, 1), at(6, 3, 2), at(4, 4, 5)});
  parse_result result = parse(outer, tokens, h);
  EXPECT_EQ(result.outcome, parse_outcome::accepted);
  EXPECT_TRUE(result.reports.empty());
  EXPECT_EQ(h.inner_outcome, parse_outcome::accepted);
  ASSERT_EQ(h.starts.size(), 1u);
  EXPECT_EQ(h.starts[0].value, 7);  // $1 of the outer rule survived the inner parse
  EXPECT_EQ(h.starts[0].span, (location{1, 4, 1, 4}));
  EXPECT_EQ(h.second_value, 3);
  EXPECT_EQ(tokens.reads(), 5);
}

}  // namespace
}  // namespace tessary
