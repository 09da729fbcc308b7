// The table-driven LALR(1) parser engine.
//
// One engine runs every grammar; it knows nothing of the language.  It pulls
// tokens from a token source, keeps three stacks of equal depth (states,
// semantic values, locations), runs the rule actions at each reduction,
// reports syntax errors to an error reporter and recovers through the `error`
// symbol of the grammar's error rules.  The token source and the reporter are
// template arguments, so reading a token is a direct call.  A parse can be
// run from inside an action of another (or the same) grammar on the same
// token source; it has its own stacks.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lalr/lalr.hpp"
#include "lalr/rule_context.hpp"

namespace tessary {

// Where the engine takes its tokens from: the next token code (0 or below at
// the end of the input), and the value and location of the token last read.
template <class T>
concept token_source = requires(T& tokens, const T& read) {
  { tokens.next_token() } -> std::convertible_to<int>;
  { read.token_value() } -> std::convertible_to<const semantic_value&>;
  { read.token_location() } -> std::convertible_to<const location&>;
};

// Where the engine reports a syntax error or a stack overflow: the location
// of the token at fault and the whole message text.
template <class T>
concept error_reporter = requires(T& reports, const location& at, const char* text) {
  reports.error(at, text);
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
  int32_t accepting_state = -1;
  friend bool operator==(const engine_tables&, const engine_tables&) = default;
};
engine_tables make_engine_tables(const lalr_tables& tables);

// The same tables as the loop reads them, wherever they are kept: in an
// engine_tables, or in constant data that the build derived.
struct engine_view {
  std::span<const int32_t> actions;
  std::span<const int32_t> gotos;
  std::span<const int32_t> default_reduction;
  std::span<const uint8_t> reads_lookahead;
  std::span<const int32_t> rule_length;
  std::span<const int32_t> rule_goto;
  int32_t terminal_count = 0;
  int32_t nonterminal_count = 0;
  int32_t accepting_state = -1;
};

inline engine_view view_of(const engine_tables& t) {
  return {t.actions,     t.gotos,          t.default_reduction, t.reads_lookahead,
          t.rule_length, t.rule_goto,      t.terminal_count,    t.nonterminal_count,
          t.accepting_state};
}

// Where a parse finds a grammar's full tables, which only a syntax error's
// message needs: they may be built on that first need.
struct full_tables {
  const lalr_tables& (*get)(const void* self) = nullptr;
  const void* self = nullptr;
  const lalr_tables& operator()() const { return get(self); }
};

// "syntax error, unexpected X", followed by the expected terminals when
// fewer than five have an action of their own in `state` (`error` not
// counted), in symbol order.  Throws std::bad_alloc.
std::string syntax_error_message(const lalr_tables& tables, int32_t state, int32_t lookahead);

// Runs the action of `rule` for the grammar that `self` stands for.
struct rule_runner {
  void (*run)(const void* self, int rule, rule_context& context) = nullptr;
  const void* self = nullptr;
};

// The parse loop.  States, values and locations live in three arrays of
// equal depth; the first 200 entries of each are part of the run itself, so
// a parse that stays that shallow allocates nothing until a syntax error
// needs its message text.
namespace engine_detail {

inline constexpr std::size_t initial_depth = 200;
inline constexpr std::size_t maximum_depth = 10000;
inline constexpr int32_t end_symbol = 0;
inline constexpr int32_t error_symbol = 1;

// One of the three stacks: the first entries in place, growth on the heap.
// Every entry starts zero; popping only moves the top, so an entry above the
// top keeps what was last stored there.
template <class T>
class parser_stack {
 public:
  parser_stack() = default;
  parser_stack(const parser_stack&) = delete;
  parser_stack& operator=(const parser_stack&) = delete;

  T& operator[](std::size_t i) { return data_[i]; }

  // Moves to `capacity` zeroed entries, keeping entries 0 .. keep - 1.
  // Throws std::bad_alloc.
  void grow(std::size_t capacity, std::size_t keep) {
    std::vector<T> larger(capacity);
    std::copy_n(data_, keep, larger.begin());
    heap_ = std::move(larger);
    data_ = heap_.data();
  }

 private:
  std::array<T, initial_depth> in_place_{};
  std::vector<T> heap_;
  T* data_ = in_place_.data();  // in_place_ or heap_
};

}  // namespace engine_detail

template <class Tokens, class Reports>
class engine_run : public engine_control {
 public:
  engine_run(full_tables tables, const engine_view& run, token_translation translate,
             Tokens& tokens, Reports& reports, rule_runner reduce)
      : tables_(tables),
        accepting_state_(run.accepting_state),
        actions_(run.actions.data()),
        gotos_(run.gotos.data()),
        default_reduction_(run.default_reduction.data()),
        reads_lookahead_(run.reads_lookahead.data()),
        rule_length_(run.rule_length.data()),
        rule_goto_(run.rule_goto.data()),
        terminal_count_(static_cast<std::size_t>(run.terminal_count)),
        nonterminal_count_(static_cast<std::size_t>(run.nonterminal_count)),
        translate_(translate),
        tokens_(tokens),
        reports_(reports),
        reduce_(reduce) {}

  parse_outcome run();

 private:
  enum class step { next_state, done };

  // The dense cell of the state on `symbol`: a shift to state v for v >= 0.
  int32_t cell_of(int32_t symbol) const {
    return actions_[state_ * terminal_count_ + static_cast<std::size_t>(symbol)];
  }

  // Stores the state on top; false when the stacks are full and cannot grow.
  bool push_state() {
    states_[top_] = static_cast<uint16_t>(state_);
    return top_ + 1 < capacity_ || grow_stacks();
  }
  bool grow_stacks();
  void read_lookahead() {
    lookahead_ = translate_(tokens_.next_token());
    lookahead_held_ = true;
  }
  step shift(int32_t target);
  step reduce(int32_t rule);
  step syntax_error();
  void report_syntax_error();

  full_tables tables_;  // for the messages of syntax errors
  int32_t accepting_state_;
  // The loop's tables, read straight from their arrays.
  const int32_t* actions_;
  const int32_t* gotos_;
  const int32_t* default_reduction_;
  const uint8_t* reads_lookahead_;
  const int32_t* rule_length_;
  const int32_t* rule_goto_;
  std::size_t terminal_count_;
  std::size_t nonterminal_count_;
  token_translation translate_;
  Tokens& tokens_;
  Reports& reports_;
  rule_runner reduce_;

  engine_detail::parser_stack<uint16_t> states_;
  engine_detail::parser_stack<semantic_value> values_;
  engine_detail::parser_stack<location> locations_;
  std::size_t capacity_ = engine_detail::initial_depth;
  std::size_t top_ = 0;    // index of the top entry
  std::size_t state_ = 0;  // the state being entered or on top

  int32_t lookahead_ = 0;  // its symbol
};

template <class Tokens, class Reports>
inline auto engine_run<Tokens, Reports>::shift(int32_t target) -> step {
  if (target == accepting_state_) {
    finished_ = parse_outcome::accepted;
    return step::done;
  }
  if (lookahead_ != engine_detail::end_symbol) lookahead_held_ = false;
  ++top_;
  values_[top_] = tokens_.token_value();
  locations_[top_] = tokens_.token_location();
  if (recovery_count_ > 0) --recovery_count_;
  state_ = static_cast<std::size_t>(target);
  return step::next_state;
}

/*
** A reduction starts the rule's value as its first right-hand value and its
** span from the first right-hand symbol's start to the last one's end.  An
** empty rule starts from the entry just above the top (value and start) and
** the top entry, the symbol before it (end).  The action may change both or
** end the parse; then n entries make way for the rule's own, and the goto of
** the exposed state on the left side is the next state.
*/
template <class Tokens, class Reports>
inline auto engine_run<Tokens, Reports>::reduce(int32_t rule) -> step {
  const auto r = static_cast<std::size_t>(rule);
  const int length = rule_length_[r];
  const std::size_t first = top_ + 1 - static_cast<std::size_t>(length);
  rule_context context(*this, rule, length, &values_[first - 1], &locations_[first - 1]);
  context.result_ = values_[first];
  const location& start = locations_[first];
  const location& end = locations_[top_];
  context.span_ = {start.first_line, start.first_column, end.last_line, end.last_column};
  if (reduce_.run) reduce_.run(reduce_.self, rule, context);
  if (finished_) return step::done;

  top_ = first;
  values_[top_] = context.result_;
  locations_[top_] = context.span_;
  state_ = static_cast<std::size_t>(
      gotos_[states_[top_ - 1] * nonterminal_count_ + static_cast<std::size_t>(rule_goto_[r])]);
  return step::next_state;
}

/*
** The loop: push the state, then act in it.  A state that reads no
** look-ahead reduces by its default at once; any other consults the
** look-ahead token (read now if none is held): its own action if it has one,
** else the default reduction, else a syntax error.
*/
template <class Tokens, class Reports>
parse_outcome engine_run<Tokens, Reports>::run() {
  for (;;) {
    if (!push_state()) {
      reports_.error(tokens_.token_location(), "parser stack overflow");
      return parse_outcome::stack_overflow;
    }
    step next;
    if (!reads_lookahead_[state_]) {
      next = reduce(default_reduction_[state_]);
    } else {
      if (!lookahead_held_) read_lookahead();
      // The cell holds the state's own action, else its default reduction.
      const int32_t cell =
          actions_[state_ * terminal_count_ + static_cast<std::size_t>(lookahead_)];
      if (cell >= 0)
        next = shift(cell);
      else if (cell != engine_tables::error_cell)
        next = reduce(-cell - 1);
      else
        next = syntax_error();
    }
    if (next == step::done) return *finished_;
  }
}

// The state just stored fills the stacks: doubles them (up to the maximum).
// False when they cannot grow.
template <class Tokens, class Reports>
bool engine_run<Tokens, Reports>::grow_stacks() {
  if (capacity_ >= engine_detail::maximum_depth) return false;
  std::size_t larger = std::min(capacity_ * 2, engine_detail::maximum_depth);
  try {
    states_.grow(larger, top_ + 1);
    values_.grow(larger, top_ + 1);
    locations_.grow(larger, top_ + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  capacity_ = larger;
  return true;
}

/*
** Recovery through `error`.  Not already recovering: report.  A look-ahead
** that caused a second error before any token was shifted is discarded (the
** end of the input ends the parse instead); its location is kept in the
** entry above the top.  Then states are popped until one shifts `error`.
** The `error` token spans from the entry just above the new top (the lowest
** popped entry, else the discarded token, else what that depth last held) to
** the discarded token, or else to the entry that was on top.
*/
template <class Tokens, class Reports>
auto engine_run<Tokens, Reports>::syntax_error() -> step {
  if (recovery_count_ == 0) report_syntax_error();
  std::optional<location> discarded;
  if (recovery_count_ == 3) {
    if (lookahead_ == engine_detail::end_symbol) {
      finished_ = parse_outcome::aborted;
      return step::done;
    }
    discarded = tokens_.token_location();
    lookahead_held_ = false;
    locations_[top_ + 1] = *discarded;
  }
  recovery_count_ = 3;
  const location was_on_top = locations_[top_];
  for (;;) {
    state_ = states_[top_];
    if (cell_of(engine_detail::error_symbol) >= 0) break;
    if (top_ == 0) {
      finished_ = parse_outcome::aborted;
      return step::done;
    }
    --top_;
  }
  const int32_t target = cell_of(engine_detail::error_symbol);
  if (target == accepting_state_) {
    finished_ = parse_outcome::accepted;
    return step::done;
  }
  const location& start = locations_[top_ + 1];
  const location& end = discarded ? *discarded : was_on_top;
  location span{start.first_line, start.first_column, end.last_line, end.last_column};
  ++top_;
  values_[top_] = tokens_.token_value();
  locations_[top_] = span;
  state_ = static_cast<std::size_t>(target);
  return step::next_state;
}

// The message of syntax_error_message, or a fixed one when there is no
// memory for it.
template <class Tokens, class Reports>
void engine_run<Tokens, Reports>::report_syntax_error() {
  const location where = tokens_.token_location();
  // Tables that are built now and find no memory end the check as
  // exhausted memory anywhere does.
  const lalr_tables& tables = tables_();
  std::string text;
  try {
    text = syntax_error_message(tables, static_cast<int32_t>(state_), lookahead_);
  } catch (const std::bad_alloc&) {
    reports_.error(where, "syntax error; also virtual memory exhausted");
    return;
  }
  reports_.error(where, text.c_str());
}

// Runs one parse.  `reduce` is called for every reduction with the rule
// number and the rule context (rule 0 is never reduced); syntax errors and
// stack overflow go to `reports`.
template <token_source Tokens, error_reporter Reports>
parse_outcome run_parser(full_tables tables, const engine_view& run,
                         token_translation translate, Tokens& tokens, Reports& reports,
                         rule_runner reduce) {
  engine_run<Tokens, Reports> engine(tables, run, translate, tokens, reports, reduce);
  return engine.run();
}

template <token_source Tokens, error_reporter Reports>
parse_outcome run_parser(const lalr_tables& tables, const engine_tables& run,
                         token_translation translate, Tokens& tokens, Reports& reports,
                         rule_runner reduce) {
  const full_tables given{[](const void* self) -> const lalr_tables& {
                            return *static_cast<const lalr_tables*>(self);
                          },
                          &tables};
  return run_parser(given, view_of(run), translate, tokens, reports, reduce);
}

// A grammar as an ordered rule list with named actions.  The parse loop's
// tables are either given (derived from the same rules when the program was
// built) or built from the list when the grammar is made; the full tables
// are built from the list on their first use (a syntax error's message, a
// look at the automaton).  A failure to build them (exhausted memory) leaves
// as an ordinary exception; a grammar kept in a function-local static is
// then made again on next use, and full tables are tried again on next use.
template <class Host>
class grammar {
 public:
  grammar(std::vector<std::string> terminals, std::string start,
          std::vector<grammar_rule<Host>> rules, token_translation translate,
          std::optional<engine_view> built = std::nullopt);
  grammar(const grammar&) = delete;
  grammar& operator=(const grammar&) = delete;

  const lalr_tables& tables() const;
  const engine_view& run_tables() const { return run_tables_; }
  const std::vector<grammar_rule<Host>>& rules() const { return rules_; }

  template <token_source Tokens, error_reporter Reports>
  parse_outcome parse(Tokens& tokens, Reports& reports, Host& host) const {
    const bound_host bound{this, &host};
    const full_tables full{[](const void* self) -> const lalr_tables& {
                             return static_cast<const grammar*>(self)->tables();
                           },
                           this};
    return run_parser(full, run_tables_, translate_, tokens, reports,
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
  lalr_tables build_tables() const;

  std::vector<std::string> terminals_;
  std::string start_;
  std::vector<grammar_rule<Host>> rules_;
  token_translation translate_;
  engine_tables derived_;  // when no built tables were given
  engine_view run_tables_;
  mutable std::once_flag tables_built_;
  mutable lalr_tables tables_;
};

template <class Host>
grammar<Host>::grammar(std::vector<std::string> terminals, std::string start,
                       std::vector<grammar_rule<Host>> rules, token_translation translate,
                       std::optional<engine_view> built)
    : terminals_(std::move(terminals)),
      start_(std::move(start)),
      rules_(std::move(rules)),
      translate_(translate) {
  if (built) {
    run_tables_ = *built;
  } else {
    derived_ = make_engine_tables(tables());
    run_tables_ = view_of(derived_);
  }
}

template <class Host>
lalr_tables grammar<Host>::build_tables() const {
  grammar_definition definition;
  definition.terminals = terminals_;
  definition.start = start_;
  for (const auto& r : rules_) {
    definition_rule sr;
    sr.lhs = std::string(r.lhs);
    for (auto s : r.rhs) sr.rhs.emplace_back(s);
    definition.rules.push_back(std::move(sr));
  }
  return build_lalr_tables(definition);
}

template <class Host>
const lalr_tables& grammar<Host>::tables() const {
  std::call_once(tables_built_, [this] { tables_ = build_tables(); });
  return tables_;
}

}  // namespace tessary
