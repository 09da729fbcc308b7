// What a grammar's rule actions see of the parse running them.
//
// An action receives the values and locations of its rule's right-hand
// symbols, sets its own result and span, and may steer the parse: drop the
// look-ahead, end error recovery, end the parse.  The header knows nothing of
// the engine's tables or of its token source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "context/location.hpp"
#include "context/semantic_value.hpp"
#include "support/fatal.hpp"

namespace tessary {

enum class parse_outcome : int { accepted = 0, aborted = 1, stack_overflow = 2 };

// One entry of the parse stack: the location and value of a symbol, and the
// state the parse entered on it.
struct parse_entry {
  location loc;
  semantic_value value;
  uint16_t state = 0;
};

// The part of a running parse that rule actions may steer.
class engine_control {
 public:
  // Drop the held look-ahead token; the next token is read afresh.
  void discard_lookahead() { lookahead_held_ = false; }
  // End error recovery: the next syntax error is reported at once.
  void end_error_recovery() { recovery_count_ = 0; }
  // End the whole parse with `outcome` after this action.
  void finish(parse_outcome outcome) { finished_ = outcome; }
  // No look-ahead is held and no error recovery is counting shifted tokens.
  bool between_tokens() const { return !lookahead_held_ && recovery_count_ == 0; }

 protected:
  bool lookahead_held_ = false;
  int recovery_count_ = 0;  // 3 when recovery starts; each shifted token lowers it
  std::optional<parse_outcome> finished_;
};

// What a rule action sees: the values and locations of the right-hand
// symbols ($N and @N, counted from 1), its own result and span (which start
// as the engine sets them), and the engine operations an action may call.
class rule_context {
 public:
  semantic_value& value(int n) { return entries_[checked(n)].value; }
  location& loc(int n) { return entries_[checked(n)].loc; }
  semantic_value& result() { return result_; }
  location& span() { return span_; }
  int rule() const { return rule_; }
  int length() const { return length_; }

  void discard_lookahead() { run_.discard_lookahead(); }
  void end_error_recovery() { run_.end_error_recovery(); }
  bool between_tokens() const { return run_.between_tokens(); }
  // End the whole parse with the outcome accepted / aborted after this action.
  void accept() { run_.finish(parse_outcome::accepted); }
  void abort() { run_.finish(parse_outcome::aborted); }

 private:
  template <class Tokens, class Reports, class Actions>
  friend class engine_run;
  // `entries` points at the stack entry just below $1; `result` and `span`
  // are what the rule starts with.
  explicit rule_context(engine_control& run) : run_(run) {}
  // Made ready for the next action, of `rule`.
  void start(int rule, int length, parse_entry* entries, const semantic_value& result,
             const location& span) {
    rule_ = rule;
    length_ = length;
    entries_ = entries;
    result_ = result;
    span_ = span;
  }

  // An action names only the symbols of its own rule.
  std::size_t checked(int n) const {
    if (n < 0 || n > length_) throw internal_fault("rule action reads past its right side");
    return static_cast<std::size_t>(n);
  }

  engine_control& run_;
  int rule_ = 0;
  parse_entry* entries_ = nullptr;
  int length_ = 0;  // apart from rule_: the engine stores the two from different cells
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

}  // namespace tessary
