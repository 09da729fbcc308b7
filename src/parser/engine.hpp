// The table-driven LALR(1) parser engine.
//
// One engine runs every grammar.  It pulls tokens from a token source, keeps
// three stacks of equal depth (states, semantic values, locations), runs the
// rule actions at each reduction, reports syntax errors through `icm_report`
// and recovers through the `error` symbol of the grammar's error rules.  A
// parse can be run from inside an action of another (or the same) grammar on
// the same token source; it has its own stacks.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/location.hpp"
#include "context/parse_context.hpp"
#include "context/semantic_value.hpp"
#include "parser/lalr.hpp"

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
  semantic_value& value(int n);
  location& loc(int n);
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
  rule_context(engine_run& run, int rule, int length) : run_(run), rule_(rule), length_(length) {}

  engine_run& run_;
  int rule_;
  int length_;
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

// Runs one parse.  `reduce` is called for every reduction with the rule
// number and the rule context (rule 0 is never reduced); syntax errors and
// stack overflow are reported through icm_report on `ctx`.
parse_outcome run_parser(const lalr_tables& tables, token_translation translate,
                         token_source& tokens, parse_context& ctx,
                         const std::function<void(int rule, rule_context&)>& reduce);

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
    return run_parser(tables(), translate_, tokens, ctx, [&](int rule, rule_context& r) {
      if (auto action = rules_[static_cast<std::size_t>(rule - 1)].action) action(host, r);
    });
  }

 private:
  grammar_spec spec_;
  std::vector<grammar_rule<Host>> rules_;
  token_translation translate_;
  mutable std::once_flag built_;
  mutable lalr_tables tables_;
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
  std::call_once(built_, [this] { tables_ = build_lalr_tables(spec_); });
  return tables_;
}

}  // namespace tessary
