// The table-driven LALR(1) parser engine.
//
// One engine runs every grammar; it knows nothing of the language.  It pulls
// tokens from a token source, keeps one stack whose entries hold a state, a
// semantic value and a location, runs the rule actions at each reduction,
// reports syntax errors to an error reporter and recovers through the `error`
// symbol of the grammar's error rules.  The token source, the reporter and
// the rule actions are template arguments, so reading a token is a direct
// call and running an action one call through the grammar's table of them.  A parse can be
// run from inside an action of another (or the same) grammar on the same
// token source; it has its own stack.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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

// The parse loop's view of a grammar's tables, compact: a state's action on
// every terminal in one dense array of 16-bit cells, with the state's default
// reduction in the cells where it has no action of its own (which is what
// the loop does on such a terminal), and the gotos likewise.  A state that
// reduces without reading a look-ahead names its rule in `reduce_at_once`.
// Built once per grammar from its lalr_tables; a grammar too large for
// 16-bit cells is refused (std::length_error).
struct engine_tables {
  using cell = int16_t;
  static constexpr cell error_cell = INT16_MIN;
  static constexpr cell reads_lookahead = -1;  // in reduce_at_once
  static constexpr cell no_default = -1;       // in default_reduction
  // A shift or goto cell of at least `reduces_next` leads into a state that
  // reduces at once by rule v - reduces_next, a rule of one symbol or more:
  // the loop takes that reduction straight away, without storing the state
  // (which the reduction pops).  Only tables made for known actions hold
  // such cells; a grammar of more states than this is refused.
  static constexpr cell reduces_next = 0x4000;
  // [state * terminal_count + terminal]: a shift to state v for 0 <= v <
  // reduces_next, a shift and reduction (above), a reduction by rule -v - 1,
  // or error_cell.  The shifts of $end and `error` lead to their state.
  std::vector<cell> actions;
  // [nonterminal * state count + state]: a state, or a goto and reduction
  // as above.
  std::vector<cell> gotos;
  std::vector<cell> reduce_at_once;  // by state: the rule, or reads_lookahead
  std::vector<cell> default_reduction;  // by state: the rule, or no_default
  std::vector<uint8_t> rule_length;  // by rule
  std::vector<int32_t> rule_goto;    // by rule: where its left side's gotos start
  int32_t terminal_count = 0;
  int32_t nonterminal_count = 0;
  int32_t accepting_state = -1;
  friend bool operator==(const engine_tables&, const engine_tables&) = default;
};
// Passes through no state (see below), so that any actions may run with it.
engine_tables make_engine_tables(const lalr_tables& tables);
// The same for a run whose actions are known: `acts[rule]` is nonzero for a
// rule with an action.  A state that reduces at once by a rule of one symbol
// without one is passed through: that reduction only replaces the state on
// top, so every shift and goto into the state leads straight to the state
// the reduction would (again passing through such states).  A shift (other
// than of $end or `error`) or goto into a state that then reduces at once by
// a rule of one symbol or more holds that reduction (see reduces_next).
// Such tables must run with those actions.
engine_tables make_engine_tables(const lalr_tables& tables, std::span<const uint8_t> acts);

// The same tables as the loop reads them, wherever they are kept: in an
// engine_tables, or in constant data that the build derived.  Constant data
// may also map token codes 0 .. translation.size() - 1 to their symbols, as
// the grammar's token translation does (other codes go to the translation),
// and name the terminals: with the names and the default reductions a
// syntax error's message needs no full tables.
struct engine_view {
  std::span<const int16_t> actions;
  std::span<const int16_t> gotos;
  std::span<const int16_t> reduce_at_once;
  std::span<const uint8_t> rule_length;
  std::span<const int32_t> rule_goto;
  int32_t terminal_count = 0;
  int32_t nonterminal_count = 0;
  int32_t accepting_state = -1;
  std::span<const int16_t> translation;
  std::span<const int16_t> default_reduction;
  std::string_view (*terminal_name)(int32_t symbol) = nullptr;
};

inline engine_view view_of(const engine_tables& t) {
  return {t.actions,           t.gotos,           t.reduce_at_once,
          t.rule_length,       t.rule_goto,       t.terminal_count,
          t.nonterminal_count, t.accepting_state, {},
          t.default_reduction, nullptr};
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
// The same message from the loop's tables, which must have the default
// reductions and the terminal names.
std::string syntax_error_message(const engine_view& run, int32_t state, int32_t lookahead);

// What a reduction does besides changing the stacks.  A rule without an
// action keeps $1 as its value and its span as the engine starts it (see
// the loop); a rule with one runs it.  A few actions only move a value or
// hand a word to the token source, and a grammar may say so: the engine
// then does that itself, without a call or a rule context.  A step other
// than the first two must do exactly what the rule's action does.
struct engine_step {
  enum class kind : uint8_t {
    keep_first,   // no action
    run_action,   // the rule's action
    take_symbol,  // the value and the span of $arg
    take_value,   // the value of $arg, the span the rule starts with
    clear_value,  // a zero value, the span the rule starts with
    announce,     // an empty rule: the actions' announce(arg, span) sets its span
  };
  kind what = kind::keep_first;
  uint8_t arg = 0;
  friend bool operator==(const engine_step&, const engine_step&) = default;
};

// One rule as the loop reduces by it, in one 16-byte cell: where its left
// side's gotos start, where the entry of its first right-hand symbol lies
// from the top (in bytes: 1 - length entries), its step, which names the
// rule's length when it runs the action, and the rule's number (so that the
// loop carries the cell alone from one step to the next).
struct alignas(16) rule_reduction {
  int32_t goto_base = 0;
  int16_t first_offset = 0;
  engine_step step;
  int32_t rule = 0;
  friend bool operator==(const rule_reduction&, const rule_reduction&) = default;
};
static_assert(sizeof(rule_reduction) == 16);

// The reductions of the rules of `run` with their `steps` (one by rule).
// Throws std::length_error for steps of another rule list.
std::vector<rule_reduction> make_reductions(const engine_view& run,
                                            std::span<const engine_step> steps);

// What a reduction runs: the reductions by rule (see rule_reduction), and
// the action of a rule or its announcement when the step says so.
template <class T>
concept rule_actions = requires(const T& actions, int rule, rule_context& context,
                                location& span) {
  { actions.reductions() } -> std::convertible_to<const rule_reduction*>;
  actions(rule, context);
  actions.announce(0, span);
};

// Runs the action of a rule for the grammar that `self` stands for, with
// the reductions made for its tables.
struct rule_runner {
  void (*run)(const void* self, int rule, rule_context& context) = nullptr;
  const void* self = nullptr;
  std::span<const rule_reduction> by_rule;

  const rule_reduction* reductions() const { return by_rule.data(); }
  void operator()(int rule, rule_context& context) const { run(self, rule, context); }
  void announce(int, location&) const {}
};

// The parse loop.  Each stack entry holds a state with the value and the
// location of the symbol that led to it; the first 64 entries are part of
// the run itself, so a parse that stays that shallow allocates nothing until
// a syntax error needs its message text.  Few enough that they take one page
// of stack rather than three: zeroing them is part of every run.
namespace engine_detail {

inline constexpr std::size_t initial_depth = 64;
inline constexpr std::size_t maximum_depth = 10000;
inline constexpr int32_t end_symbol = 0;
inline constexpr int32_t error_symbol = 1;

inline constexpr std::size_t ready_step = 16;  // in-place entries made zero at a time

// The stack: the first entries in place, growth on the heap.  Every entry
// starts zero; popping only moves the top, so an entry above the top keeps
// what was last stored there.  The entries in place are made (zero) a few
// at a time as the parse first reaches them: the first `ready` entries are
// made, the heap's all.
class parser_stack {
 public:
  parser_stack() { make_ready(ready_step); }
  parser_stack(const parser_stack&) = delete;
  parser_stack& operator=(const parser_stack&) = delete;

  parse_entry* data() { return data_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t ready() const { return ready_; }

  // Makes the entries up to `count` (at most the capacity).
  void make_ready(std::size_t count) {
    std::uninitialized_value_construct(data_ + ready_, data_ + count);
    ready_ = count;
  }
  // Moves to `capacity` zeroed entries, keeping entries 0 .. keep - 1.
  // Throws std::bad_alloc.
  void grow(std::size_t capacity, std::size_t keep) {
    std::vector<parse_entry> larger(capacity);
    std::copy_n(data_, keep, larger.begin());
    heap_ = std::move(larger);
    data_ = heap_.data();
    capacity_ = ready_ = capacity;
  }

 private:
  // Storage for the entries in place, made by make_ready.
  union in_place_entries {
    in_place_entries() {}
    parse_entry entries[initial_depth];
  };
  static_assert(std::is_trivially_destructible_v<parse_entry>);

  in_place_entries in_place_;
  std::vector<parse_entry> heap_;
  parse_entry* data_ = in_place_.entries;  // in_place_ or heap_
  std::size_t capacity_ = initial_depth;
  std::size_t ready_ = 0;
};

}  // namespace engine_detail

template <class Tokens, class Reports, class Actions>
class engine_run : public engine_control {
 public:
  engine_run(full_tables tables, const engine_view& run, token_translation translate,
             Tokens& tokens, Reports& reports, const Actions& actions)
      : tables_(tables),
        accepting_state_(run.accepting_state),
        actions_(run.actions.data()),
        gotos_(run.gotos.data()),
        reduce_at_once_(run.reduce_at_once.data()),
        reductions_(actions.reductions()),
        messages_(run.terminal_name && !run.default_reduction.empty() ? &run : nullptr),
        terminal_count_(static_cast<std::size_t>(run.terminal_count)),
        translation_(run.translation.data()),
        translation_size_(run.translation.size()),
        translate_(translate),
        tokens_(tokens),
        reports_(reports),
        rule_actions_(actions) {}

  parse_outcome run();

 private:
  using entry = parse_entry;

  // The dense cell of `state` on `symbol`: a shift for v >= 0 (see
  // engine_tables::actions).
  int32_t cell_of(std::size_t state, std::size_t symbol) const {
    return actions_[state * terminal_count_ + symbol];
  }
  // The symbol of a token code: from the table where it has the code (a
  // negative code lies beyond it), else from the translation.
  int32_t symbol_of(int code) const {
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(code));
    if (index < translation_size_) [[likely]]
      return translation_[index];
    return translate_(code);
  }
  // Where the loop stands between its two ways of running: the state to
  // enter next on `top`, and the look-ahead's symbol.
  struct loop_point {
    entry* top;
    std::size_t state;
    std::size_t lookahead;
  };
  // The loop, while error recovery counts shifted tokens or while it does
  // not, from `resume_`: the outcome when the parse ends, else none, with
  // `resume_` where the other way goes on.  Each kept out of its caller:
  // the loop then has all the registers that calls keep for its own values.
  template <bool Recovering>
  [[gnu::noinline]] std::optional<parse_outcome> steps();
  entry* make_room(entry* top);
  entry* recover(entry* top, std::size_t& state, int32_t lookahead);
  void report_syntax_error(std::size_t state, int32_t lookahead);

  full_tables tables_;  // for the messages of syntax errors
  int32_t accepting_state_;
  // The loop's tables, read straight from their arrays.
  const int16_t* actions_;
  const int16_t* gotos_;
  const int16_t* reduce_at_once_;
  const rule_reduction* reductions_;
  // The tables that word a syntax error's message, when they can.
  const engine_view* messages_;
  std::size_t terminal_count_;
  const int16_t* translation_;
  std::size_t translation_size_;
  token_translation translate_;
  Tokens& tokens_;
  Reports& reports_;
  const Actions rule_actions_;  // a small value: a table and its host

  loop_point resume_{};
  engine_detail::parser_stack stack_;
};

/*
** The loop: store the state on top, then act in it.  A state that reads no
** look-ahead reduces by its default at once; any other consults the
** look-ahead token (read now if none is held): its own action if it has one,
** else the default reduction, else a syntax error.  The top, the state and
** the look-ahead's symbol live in the loop; what actions may change stays in
** engine_control.  When the top reaches the last entry made, more are made
** before anything else happens.
**
** A shift puts the token's value and location on a new top entry.
**
** A reduction starts the rule's value as its first right-hand value and its
** span from the first right-hand symbol's start to the last one's end.  An
** empty rule starts from the entry just above the top (value and start) and
** the top entry, the symbol before it (end).  The action may change both or
** end the parse; then n entries make way for the rule's own, and the goto of
** the exposed state on the left side is the next state.  Without an action
** the value stays where it is, $1's entry, and only the span's end is stored
** there; a rule of one symbol, whose span is that symbol's, leaves the entry
** as it is.  The steps the engine takes in place of an action store what
** the action would: a value and span from the right side, or the span its
** announcement gives an empty rule (whose value, the entry's own, stays).
**
** A shift or goto cell that names the reduction of the state it leads to
** (engine_tables::reduces_next) goes on to that reduction at once, as the
** state would, without storing the state: its entry is popped by it.
*/
template <class Tokens, class Reports, class Actions>
parse_outcome engine_run<Tokens, Reports, Actions>::run() {
  resume_ = {stack_.data(), 0, engine_detail::end_symbol};
  for (;;) {
    if (const std::optional<parse_outcome> done = steps<false>()) return *done;
    if (const std::optional<parse_outcome> done = steps<true>()) return *done;
  }
}

// Without recovery counting (recovery_count_ 0, which only recovery
// changes) a shift has no count to lower; the loop goes over to the other
// way when recovery starts, and back when a state is entered with the count
// at 0 again.
template <class Tokens, class Reports, class Actions>
template <bool Recovering>
std::optional<parse_outcome> engine_run<Tokens, Reports, Actions>::steps() {
  constexpr int32_t reduces_next = engine_tables::reduces_next;
  entry* top = resume_.top;
  entry* last = stack_.data() + (stack_.ready() - 1);  // the top may reach it before more room is made
  std::size_t state = resume_.state;
  std::size_t lookahead = resume_.lookahead;
  const rule_reduction* reduction = nullptr;
  rule_context context(*this);  // made ready for each action in turn
  // The loop's points: a state to enter, a reduction to take (`reduction`),
  // and the room to make before that reduction.
enter:
  if constexpr (Recovering) {
    if (recovery_count_ == 0) {
      resume_ = {top, state, lookahead};
      return std::nullopt;
    }
  }
  top->state = static_cast<uint16_t>(state);
  if (top == last) [[unlikely]] {
    top = make_room(top);
    if (!top) return parse_outcome::stack_overflow;
    last = stack_.data() + (stack_.ready() - 1);
  }
  if (const int32_t rule = reduce_at_once_[state]; rule != engine_tables::reads_lookahead) {
    reduction = reductions_ + rule;
    goto reduce;
  }
  // A token read now is held from here on: each way on that keeps it says
  // so, a shift does not.
  if (!lookahead_held_) [[likely]]
    lookahead = static_cast<std::size_t>(symbol_of(tokens_.next_token()));
  // The cell holds the state's own action, else its default reduction (the
  // state is read back from the top: not kept across the read, the loop's
  // values fit in the registers that calls keep).
  if (const int32_t cell = cell_of(top->state, lookahead); cell >= 0) {
    // Only the end of the input leads to the accepting state.
    if (lookahead != engine_detail::end_symbol) [[likely]] {
      lookahead_held_ = false;
    } else if (cell == accepting_state_) {
      finished_ = parse_outcome::accepted;
      return parse_outcome::accepted;
    } else {
      lookahead_held_ = true;
    }
    ++top;
    top->value = tokens_.token_value();
    top->loc = tokens_.token_location();
    if constexpr (Recovering) {
      if (recovery_count_ > 0) --recovery_count_;
    }
    if (cell < reduces_next) {
      state = static_cast<std::size_t>(cell);
      goto enter;
    }
    reduction = reductions_ + (cell - reduces_next);
    goto room_to_reduce;
  } else if (cell == engine_tables::error_cell) [[unlikely]] {
    lookahead_held_ = true;
    std::size_t entered = top->state;  // apart from `state`, which stays in a register
    top = recover(top, entered, static_cast<int32_t>(lookahead));
    if (!top) return *finished_;
    state = entered;
    if constexpr (!Recovering) {
      resume_ = {top, state, lookahead};
      return std::nullopt;
    }
    goto enter;
  } else {
    lookahead_held_ = true;
    reduction = reductions_ + (-cell - 1);
  }
reduce : {
  // The rule's entry becomes the top: $1's, or the one above an empty rule's
  // last symbol.  `was_top` is the last right-hand symbol's.
  entry* const was_top = top;
  top = reinterpret_cast<entry*>(reinterpret_cast<char*>(top) + reduction->first_offset);
  const engine_step step = reduction->step;
  using step_kind = engine_step::kind;
  if (step.what == step_kind::run_action) {
    const int rule = reduction->rule;
    context.start(rule, step.arg, top - 1, top->value,
                  {top->loc.first_line, top->loc.first_column, was_top->loc.last_line,
                   was_top->loc.last_column});
    rule_actions_(rule, context);
    if (finished_) return *finished_;
    top->value = context.result_;
    top->loc = context.span_;
  } else if (step.what == step_kind::announce) {
    rule_actions_.announce(step.arg, top->loc);
  } else if (step.what == step_kind::take_symbol) {
    const entry& taken = top[step.arg - 1];
    top->value = taken.value;
    top->loc = taken.loc;
  } else {
    if (step.what == step_kind::take_value)
      top->value = top[step.arg - 1].value;
    else if (step.what == step_kind::clear_value)
      top->value = semantic_value();
    if (top != was_top) {  // a rule of one symbol has that symbol's span
      top->loc.last_line = was_top->loc.last_line;
      top->loc.last_column = was_top->loc.last_column;
    }
  }
  const int32_t next = gotos_[static_cast<std::size_t>(reduction->goto_base) + (top - 1)->state];
  if (next < reduces_next) {
    state = static_cast<std::size_t>(next);
    goto enter;
  }
  reduction = reductions_ + (next - reduces_next);
}
room_to_reduce:
  // A shifted entry, or an empty rule's, may be the last one made.
  if (top == last) [[unlikely]] {
    top = make_room(top);
    if (!top) return parse_outcome::stack_overflow;
    last = stack_.data() + (stack_.ready() - 1);
  }
  goto reduce;
}

// The top has reached the last entry made: makes more entries in place, or
// else, when the stack is full, doubles it (up to the maximum).  The top in
// the stack then, or null (with the overflow reported) when it cannot grow.
template <class Tokens, class Reports, class Actions>
auto engine_run<Tokens, Reports, Actions>::make_room(entry* top) -> entry* {
  const std::size_t capacity = stack_.capacity();
  if (stack_.ready() < capacity) {
    stack_.make_ready(std::min(stack_.ready() + engine_detail::ready_step, capacity));
    return top;
  }
  if (capacity < engine_detail::maximum_depth) {
    const auto depth = static_cast<std::size_t>(top - stack_.data());
    try {
      stack_.grow(std::min(capacity * 2, engine_detail::maximum_depth), depth + 1);
      return stack_.data() + depth;
    } catch (const std::bad_alloc&) {
    }
  }
  reports_.error(tokens_.token_location(), "parser stack overflow");
  return nullptr;
}

/*
** Recovery through `error`.  Not already recovering: report.  A look-ahead
** that caused a second error before any token was shifted is discarded (the
** end of the input ends the parse instead); its location is kept in the
** entry above the top.  Then states are popped until one shifts `error`.
** The `error` token spans from the entry just above the new top (the lowest
** popped entry, else the discarded token, else what that depth last held) to
** the discarded token, or else to the entry that was on top.  Answers the
** new top, with `state` the one entered on `error`, or null when the parse
** has finished.
*/
template <class Tokens, class Reports, class Actions>
auto engine_run<Tokens, Reports, Actions>::recover(entry* top, std::size_t& state,
                                                   int32_t lookahead) -> entry* {
  if (recovery_count_ == 0) report_syntax_error(state, lookahead);
  std::optional<location> discarded;
  if (recovery_count_ == 3) {
    if (lookahead == engine_detail::end_symbol) {
      finished_ = parse_outcome::aborted;
      return nullptr;
    }
    discarded = tokens_.token_location();
    lookahead_held_ = false;
    top[1].loc = *discarded;
  }
  recovery_count_ = 3;
  const location was_on_top = top->loc;
  entry* const bottom = stack_.data();
  for (;;) {
    state = top->state;
    if (cell_of(state, engine_detail::error_symbol) >= 0) break;
    if (top == bottom) {
      finished_ = parse_outcome::aborted;
      return nullptr;
    }
    --top;
  }
  const int32_t target = cell_of(state, engine_detail::error_symbol);
  if (target == accepting_state_) {
    finished_ = parse_outcome::accepted;
    return nullptr;
  }
  const location& start = top[1].loc;
  const location& end = discarded ? *discarded : was_on_top;
  location span{start.first_line, start.first_column, end.last_line, end.last_column};
  ++top;
  top->value = tokens_.token_value();
  top->loc = span;
  state = static_cast<std::size_t>(target);
  return top;
}

// The message of syntax_error_message, or a fixed one when there is no
// memory for it.
template <class Tokens, class Reports, class Actions>
void engine_run<Tokens, Reports, Actions>::report_syntax_error(std::size_t state,
                                                               int32_t lookahead) {
  const location where = tokens_.token_location();
  const auto at = static_cast<int32_t>(state);
  // Full tables that are built now and find no memory end the check as
  // exhausted memory anywhere does.
  const lalr_tables* tables = messages_ ? nullptr : &tables_();
  std::string text;
  try {
    text = messages_ ? syntax_error_message(*messages_, at, lookahead)
                     : syntax_error_message(*tables, at, lookahead);
  } catch (const std::bad_alloc&) {
    reports_.error(where, "syntax error; also virtual memory exhausted");
    return;
  }
  reports_.error(where, text.c_str());
}

// Runs one parse.  `actions` is called for every reduction by a rule with an
// action, with the rule number and the rule context (rule 0 is never
// reduced); syntax errors and stack overflow go to `reports`.
template <token_source Tokens, error_reporter Reports, rule_actions Actions>
parse_outcome run_parser(full_tables tables, const engine_view& run, token_translation translate,
                         Tokens& tokens, Reports& reports, const Actions& actions) {
  engine_run<Tokens, Reports, Actions> engine(tables, run, translate, tokens, reports, actions);
  return engine.run();
}

template <token_source Tokens, error_reporter Reports, rule_actions Actions>
parse_outcome run_parser(const lalr_tables& tables, const engine_tables& run,
                         token_translation translate, Tokens& tokens, Reports& reports,
                         const Actions& actions) {
  const full_tables given{[](const void* self) -> const lalr_tables& {
                            return *static_cast<const lalr_tables*>(self);
                          },
                          &tables};
  return run_parser(given, view_of(run), translate, tokens, reports, actions);
}

// What the build derived from a grammar's rule list and compiled in, so that
// a run builds no rule list at all: the parse loop's tables, and the rule
// actions by rule number (rule 0, the accept rule, has none), which a
// constant expression takes from the rule list (actions_by_rule).  The
// terminal names and the rule list itself are made by the two calls only
// when the full tables are first needed.
template <class Host>
struct built_grammar {
  using action_type = void (*)(Host&, rule_context&);
  engine_view run;
  std::span<const action_type> actions;
  std::vector<std::string> (*terminals)() = nullptr;
  std::vector<grammar_rule<Host>> (*rules)() = nullptr;
  // By rule, kept (constant data like the tables); none: every action runs,
  // and the reductions are made from the tables and the steps.
  std::span<const engine_step> steps = {};
  std::span<const rule_reduction> reductions = {};
};

// The actions of `rules` by rule number, rule 0 without one, for the
// `Count` rules of a rule list that a constant expression gives.  A list of
// another length is refused (in a constant expression: not compiled).
template <std::size_t Count, class Host>
constexpr std::array<void (*)(Host&, rule_context&), Count + 1> actions_by_rule(
    const std::vector<grammar_rule<Host>>& rules) {
  if (rules.size() != Count) throw std::length_error("rule list of another length");
  std::array<void (*)(Host&, rule_context&), Count + 1> actions{};
  for (std::size_t r = 0; r < Count; ++r) actions[r + 1] = rules[r].action;
  return actions;
}

// The steps of rules whose actions are as `actions` gives them: each action
// runs.
template <class Action>
std::vector<engine_step> steps_running(std::span<const Action> actions) {
  std::vector<engine_step> steps;
  steps.reserve(actions.size());
  for (const Action a : actions)
    steps.push_back({a ? engine_step::kind::run_action : engine_step::kind::keep_first});
  return steps;
}

// A grammar as an ordered rule list with named actions.  The parse loop's
// tables are either given with the actions by rule (derived from the same
// rules when the program was built: see built_grammar) or built from the
// list when the grammar is made; the full tables are built from the list on
// their first use (a look at the automaton, or a syntax error's message when
// the loop's tables name no terminals), and a built grammar makes its rule
// list only then.  A failure to build them
// (exhausted memory) leaves as an ordinary exception; a grammar kept in a
// function-local static is then made again on next use, and full tables are
// tried again on next use.
template <class Host>
class grammar {
 public:
  using action_type = void (*)(Host&, rule_context&);

  // Tables derived from `rules` now, or the `built` ones (which must come
  // from the same rules); the reductions take the `steps` given by rule
  // (copied; they must fit the rules' actions), or else run every action.
  grammar(std::vector<std::string> terminals, std::string start,
          std::vector<grammar_rule<Host>> rules, token_translation translate,
          std::optional<engine_view> built = std::nullopt,
          std::span<const engine_step> steps = {});
  // Everything the loop needs from `built`; no rule list is made.
  grammar(std::string start, const built_grammar<Host>& built, token_translation translate);
  grammar(const grammar&) = delete;
  grammar& operator=(const grammar&) = delete;

  const lalr_tables& tables() const;
  const engine_view& run_tables() const { return run_tables_; }
  // The rule list, made on the first call for a built grammar.
  const std::vector<grammar_rule<Host>>& rules() const;
  // The action of every rule by number, rule 0 none.
  std::span<const action_type> actions() const { return action_of_rule_; }
  // What each reduction does, by rule number, and each reduction's cell.
  std::span<const engine_step> steps() const { return step_of_rule_; }
  std::span<const rule_reduction> reductions() const { return reduction_of_rule_; }

  template <token_source Tokens, error_reporter Reports>
  parse_outcome parse(Tokens& tokens, Reports& reports, Host& host) const {
    const full_tables full{[](const void* self) -> const lalr_tables& {
                             return static_cast<const grammar*>(self)->tables();
                           },
                           this};
    return run_parser(full, run_tables_, translate_, tokens, reports,
                      host_actions{action_of_rule_.data(), reduction_of_rule_.data(), &host});
  }

 private:
  // The actions and steps by rule number, straight from the reduction.  A
  // host that takes announcements has announce(arg, span).
  struct host_actions {
    const action_type* by_rule;
    const rule_reduction* by_rule_reduction;
    Host* host;
    const rule_reduction* reductions() const { return by_rule_reduction; }
    void operator()(int rule, rule_context& r) const { by_rule[rule](*host, r); }
    void announce(int arg, location& span) const {
      if constexpr (requires { host->announce(arg, span); })
        host->announce(arg, span);
      else
        throw internal_fault("an announcement to a host that takes none");
    }
  };
  // The terminal names and the rule list, made once when they were not given.
  struct definition {
    std::vector<std::string> terminals;
    std::vector<grammar_rule<Host>> rules;
  };
  const definition& defined() const;
  lalr_tables build_tables() const;

  std::string start_;
  token_translation translate_;
  std::vector<std::string> (*make_terminals_)() = nullptr;
  std::vector<grammar_rule<Host>> (*make_rules_)() = nullptr;
  mutable std::once_flag defined_once_;
  mutable definition definition_;
  std::vector<action_type> own_actions_;  // when the actions come from the rules
  std::span<const action_type> action_of_rule_;
  std::vector<engine_step> own_steps_;
  std::span<const engine_step> step_of_rule_;
  std::vector<rule_reduction> own_reductions_;  // from the run tables and the steps
  std::span<const rule_reduction> reduction_of_rule_;
  engine_tables derived_;  // when no built tables were given
  engine_view run_tables_;
  mutable std::once_flag tables_built_;
  mutable lalr_tables tables_;
};

template <class Host>
grammar<Host>::grammar(std::vector<std::string> terminals, std::string start,
                       std::vector<grammar_rule<Host>> rules, token_translation translate,
                       std::optional<engine_view> built, std::span<const engine_step> steps)
    : start_(std::move(start)), translate_(translate) {
  definition_ = {std::move(terminals), std::move(rules)};
  own_actions_.reserve(definition_.rules.size() + 1);
  own_actions_.push_back(nullptr);
  for (const auto& r : definition_.rules) own_actions_.push_back(r.action);
  action_of_rule_ = own_actions_;
  if (steps.empty())
    own_steps_ = steps_running(action_of_rule_);
  else if (steps.size() != own_actions_.size())
    throw std::length_error("steps for another rule list");
  else
    own_steps_.assign(steps.begin(), steps.end());
  step_of_rule_ = own_steps_;
  if (built) {
    run_tables_ = *built;
  } else {
    std::vector<uint8_t> acts;
    for (const action_type a : own_actions_) acts.push_back(a != nullptr);
    derived_ = make_engine_tables(tables(), acts);
    run_tables_ = view_of(derived_);
  }
  own_reductions_ = make_reductions(run_tables_, step_of_rule_);
  reduction_of_rule_ = own_reductions_;
}

template <class Host>
grammar<Host>::grammar(std::string start, const built_grammar<Host>& built,
                       token_translation translate)
    : start_(std::move(start)),
      translate_(translate),
      make_terminals_(built.terminals),
      make_rules_(built.rules),
      action_of_rule_(built.actions),
      run_tables_(built.run) {
  if (built.steps.empty()) {
    own_steps_ = steps_running(action_of_rule_);
    step_of_rule_ = own_steps_;
  } else if (built.steps.size() != built.actions.size()) {
    throw std::length_error("steps for another rule list");
  } else {
    step_of_rule_ = built.steps;
  }
  if (built.reductions.empty()) {
    own_reductions_ = make_reductions(run_tables_, step_of_rule_);
    reduction_of_rule_ = own_reductions_;
  } else if (built.reductions.size() != built.actions.size() || built.steps.empty()) {
    throw std::length_error("reductions for another rule list");
  } else {
    reduction_of_rule_ = built.reductions;
  }
}

template <class Host>
auto grammar<Host>::defined() const -> const definition& {
  if (!make_rules_) return definition_;  // given when the grammar was made
  std::call_once(defined_once_, [this] {
    definition made{make_terminals_(), make_rules_()};
    definition_ = std::move(made);
  });
  return definition_;
}

template <class Host>
const std::vector<grammar_rule<Host>>& grammar<Host>::rules() const {
  return defined().rules;
}

template <class Host>
lalr_tables grammar<Host>::build_tables() const {
  const definition& given = defined();
  grammar_definition definition;
  definition.terminals = given.terminals;
  definition.start = start_;
  for (const auto& r : given.rules) {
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
