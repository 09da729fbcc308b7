// The table-driven LALR(1) parser engine.
//
// One engine runs every grammar.  It pulls tokens from a token source, keeps
// three stacks of equal depth (states, semantic values, locations), runs the
// rule actions at each reduction, reports syntax errors through `icm_report`
// and recovers through the `error` symbol of the grammar's error rules.  A
// parse can be run from inside an action of another (or the same) grammar on
// the same token source; it has its own stacks.
#pragma once

#include <cassert>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/location.hpp"
#include "context/parse_context.hpp"
#include "context/semantic_value.hpp"
#include "lalr/lalr.hpp"

namespace tessary {

enum class parse_outcome : int { accepted = 0, aborted = 1, stack_overflow = 2 };

// Where the engine takes its tokens from.
class token_source {
 public:
  virtual ~token_source() = default;
  // The next token code, 0 or below at the end of the input.
  virtual int next_token() = 0;
  virtual const semantic_value& token_value() const = 0;
  virtual const location& token_location() const = 0;
};

class engine_run;

// What a rule action sees: the values and locations of the right-hand
// symbols ($N and @N, counted from 1), its own result and span (which start
// as the engine sets them), and the engine operations an action may call.
class rule_context {
 public:
  semantic_value& value(int n) { return values_[checked(n)]; }
  location& loc(int n) { return locations_[checked(n)]; }
  semantic_value& result() { return result_; }
  location& span() { return span_; }
  int rule() const { return rule_; }
  int length() const { return length_; }

  // Drop the held look-ahead token; the next token is read afresh.
  void discard_lookahead();
  // End error recovery: the next syntax error is reported at once.
  void end_error_recovery();
  // End the whole parse with the outcome accepted / aborted after this action.
  void accept();
  void abort();

 private:
  friend class engine_run;
  // `values` and `locations` point at the stack entries just below $1.
  rule_context(engine_run& run, int rule, int length, semantic_value* values, location* locations)
      : run_(run), rule_(rule), length_(length), values_(values), locations_(locations) {}

  std::size_t checked(int n) const {
    assert(n >= 0 && n <= length_);
    return static_cast<std::size_t>(n);
  }

  engine_run& run_;
  int rule_;
  int length_;
  semantic_value* values_;
  location* locations_;
  semantic_value result_;
  location span_;
};

// Token code -> terminal symbol number.
using token_translation = int32_t (*)(int code);

// A grammar whose actions receive a `Host&` (the grammar's own state) and
// the rule context.
template <class Host>
struct grammar_rule {
  std::string_view lhs;
  std::vector<std::string_view> rhs;
  void (*action)(Host&, rule_context&) = nullptr;
};

// The parse loop's view of a grammar's tables: the action of every state on
// every terminal in one dense array, with a state's default reduction in the
// cells where it has no action of its own (which is what the loop does on
// such a terminal), and the gotos likewise.  Built once per grammar from its
// lalr_tables.
struct engine_tables {
  static constexpr int32_t error_cell = INT32_MIN;
  // [state * terminal_count + terminal]: a shift to state v for v >= 0, a
  // reduction by rule -v - 1, or error_cell.
  std::vector<int32_t> actions;
  std::vector<int32_t> gotos;  // [state * nonterminal_count + nonterminal]
  std::vector<int32_t> default_reduction;
  std::vector<uint8_t> reads_lookahead;
  std::vector<int32_t> rule_length;
  std::vector<int32_t> rule_goto;  // the left side as a nonterminal index
  int32_t terminal_count = 0;
  int32_t nonterminal_count = 0;
};
engine_tables make_engine_tables(const lalr_tables& tables);

// Runs the action of `rule` for the grammar that `self` stands for.
struct rule_runner {
  void (*run)(const void* self, int rule, rule_context& context) = nullptr;
  const void* self = nullptr;
};

// Runs one parse.  `reduce` is called for every reduction with the rule
// number and the rule context (rule 0 is never reduced); syntax errors and
// stack overflow are reported through icm_report on `ctx`.
parse_outcome run_parser(const lalr_tables& tables, const engine_tables& run,
                         token_translation translate, token_source& tokens, parse_context& ctx,
                         rule_runner reduce);

// A grammar as an ordered rule list with named actions.  The tables are
// built from the list once, on first use.
template <class Host>
class grammar {
 public:
  grammar(std::vector<std::string> terminals, std::string start,
          std::vector<grammar_rule<Host>> rules, token_translation translate);

  const lalr_tables& tables() const;
  const std::vector<grammar_rule<Host>>& rules() const { return rules_; }

  parse_outcome parse(token_source& tokens, parse_context& ctx, Host& host) const {
    const bound_host bound{this, &host};
    tables();
    return run_parser(tables_, run_tables_, translate_, tokens, ctx,
                      {&grammar::run_action, &bound});
  }

 private:
  struct bound_host {
    const grammar* g;
    Host* host;
  };
  static void run_action(const void* self, int rule, rule_context& r) {
    const auto* b = static_cast<const bound_host*>(self);
    if (auto action = b->g->rules_[static_cast<std::size_t>(rule - 1)].action) action(*b->host, r);
  }

  grammar_spec spec_;
  std::vector<grammar_rule<Host>> rules_;
  token_translation translate_;
  mutable std::once_flag built_;
  mutable lalr_tables tables_;
  mutable engine_tables run_tables_;
};

template <class Host>
grammar<Host>::grammar(std::vector<std::string> terminals, std::string start,
                       std::vector<grammar_rule<Host>> rules, token_translation translate)
    : rules_(std::move(rules)), translate_(translate) {
  spec_.terminals = std::move(terminals);
  spec_.start = std::move(start);
  for (const auto& r : rules_) {
    grammar_spec_rule sr;
    sr.lhs = std::string(r.lhs);
    for (auto s : r.rhs) sr.rhs.emplace_back(s);
    spec_.rules.push_back(std::move(sr));
  }
}

template <class Host>
const lalr_tables& grammar<Host>::tables() const {
  std::call_once(built_, [this] {
    tables_ = build_lalr_tables(spec_);
    run_tables_ = make_engine_tables(tables_);
  });
  return tables_;
}

}  // namespace tessary
