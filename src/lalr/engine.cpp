// The parse loop.  States, values and locations live in three arrays of
// equal depth; the first 200 entries of each are part of the run itself, so
// a parse that stays that shallow allocates nothing until a syntax error
// needs its message text.
#include "lalr/engine.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <new>
#include <optional>

#include "context/diagnostics.hpp"

namespace tessary {

namespace {

constexpr std::size_t initial_depth = 200;
constexpr std::size_t maximum_depth = 10000;
constexpr int32_t end_symbol = 0;
constexpr int32_t error_symbol = 1;
constexpr std::size_t listed_expected_limit = 5;  // name the expected ones when fewer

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

}  // namespace

class engine_run {
 public:
  engine_run(const lalr_tables& tables, const engine_tables& run, token_translation translate,
             token_source& tokens, parse_context& ctx, rule_runner reduce)
      : tables_(tables),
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
        ctx_(ctx),
        reduce_(reduce) {}

  parse_outcome run();

  // For rule_context.
  void discard_lookahead() { lookahead_held_ = false; }
  void end_error_recovery() { recovery_count_ = 0; }
  void finish(parse_outcome outcome) { finished_ = outcome; }

 private:
  enum class step { next_state, done };

  const lalr_tables::action& action_of(int32_t symbol) const {
    return tables_.actions[state_][static_cast<std::size_t>(symbol)];
  }

  // Stores the state on top; false when the stacks are full and cannot grow.
  bool push_state() {
    states_[top_] = static_cast<uint16_t>(state_);
    return top_ + 1 < capacity_ || grow_stacks();
  }
  bool grow_stacks();
  void read_lookahead();
  step shift(int32_t target);
  step reduce(int32_t rule);
  step syntax_error();
  void report_syntax_error();

  const lalr_tables& tables_;  // for syntax errors and recovery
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
  token_source& tokens_;
  parse_context& ctx_;
  rule_runner reduce_;

  parser_stack<uint16_t> states_;
  parser_stack<semantic_value> values_;
  parser_stack<location> locations_;
  std::size_t capacity_ = initial_depth;
  std::size_t top_ = 0;    // index of the top entry
  std::size_t state_ = 0;  // the state being entered or on top

  bool lookahead_held_ = false;
  int32_t lookahead_ = 0;   // its symbol
  int recovery_count_ = 0;  // 3 when recovery starts; each shifted token lowers it
  std::optional<parse_outcome> finished_;
};

// Shifts and reductions are most of the parse; they are inlined into the
// loop.
inline engine_run::step engine_run::shift(int32_t target) {
  if (target == tables_.accepting_state) {
    finished_ = parse_outcome::accepted;
    return step::done;
  }
  if (lookahead_ != end_symbol) lookahead_held_ = false;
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
inline engine_run::step engine_run::reduce(int32_t rule) {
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
parse_outcome engine_run::run() {
  for (;;) {
    if (!push_state()) {
      icm_report(ctx_, Severity::Error, &tokens_.token_location(), "parser stack overflow");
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
bool engine_run::grow_stacks() {
  if (capacity_ >= maximum_depth) return false;
  std::size_t larger = std::min(capacity_ * 2, maximum_depth);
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

void engine_run::read_lookahead() {
  lookahead_ = translate_(tokens_.next_token());
  lookahead_held_ = true;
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
engine_run::step engine_run::syntax_error() {
  if (recovery_count_ == 0) report_syntax_error();
  std::optional<location> discarded;
  if (recovery_count_ == 3) {
    if (lookahead_ == end_symbol) {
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
    if (action_of(error_symbol).what == lalr_tables::action::kind::shift) break;
    if (top_ == 0) {
      finished_ = parse_outcome::aborted;
      return step::done;
    }
    --top_;
  }
  const int32_t target = action_of(error_symbol).target;
  if (target == tables_.accepting_state) {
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

/*
** "syntax error, unexpected X", followed by the expected terminals when
** fewer than five have an action of their own in the state (`error` not
** counted), in symbol order.  The text goes out as a plain "%s" argument.
*/
void engine_run::report_syntax_error() {
  const location where = tokens_.token_location();
  const auto state = static_cast<int32_t>(state_);
  std::array<int32_t, listed_expected_limit> expected{};
  std::size_t count = 0;
  for (int32_t t = 0; t < tables_.terminal_count && count < listed_expected_limit; ++t)
    if (t != error_symbol && tables_.has_own_action(state, t)) expected[count++] = t;
  auto name = [&](int32_t symbol) -> const std::string& {
    return tables_.symbol_names[static_cast<std::size_t>(symbol)];
  };
  std::string text;
  try {
    text = "syntax error, unexpected ";
    text += name(lookahead_);
    if (count < listed_expected_limit) {
      for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? ", expecting " : " or ";
        text += name(expected[i]);
      }
    }
  } catch (const std::bad_alloc&) {
    icm_report(ctx_, Severity::Error, &where, "syntax error; also virtual memory exhausted");
    return;
  }
  icm_report(ctx_, Severity::Error, &where, "%s", text.c_str());
}

void rule_context::discard_lookahead() {
  run_.discard_lookahead();
}
void rule_context::end_error_recovery() {
  run_.end_error_recovery();
}
void rule_context::accept() {
  run_.finish(parse_outcome::accepted);
}
void rule_context::abort() {
  run_.finish(parse_outcome::aborted);
}

engine_tables make_engine_tables(const lalr_tables& tables) {
  engine_tables t;
  const auto states = static_cast<std::size_t>(tables.state_count());
  const auto terminals = static_cast<std::size_t>(tables.terminal_count);
  const std::size_t nonterminals = tables.gotos.empty() ? 0 : tables.gotos[0].size();
  t.terminal_count = tables.terminal_count;
  t.nonterminal_count = static_cast<int32_t>(nonterminals);
  t.default_reduction = tables.default_reduction;
  t.reads_lookahead = tables.reads_lookahead;
  t.rule_length = tables.rule_length;
  for (int32_t lhs : tables.rule_lhs) t.rule_goto.push_back(lhs - tables.terminal_count);
  t.actions.assign(states * terminals, engine_tables::error_cell);
  t.gotos.assign(states * nonterminals, -1);
  for (std::size_t s = 0; s < states; ++s) {
    const int32_t fallback = tables.default_reduction[s];
    for (std::size_t term = 0; term < terminals; ++term) {
      const lalr_tables::action& cell = tables.actions[s][term];
      int32_t& dense = t.actions[s * terminals + term];
      if (cell.what == lalr_tables::action::kind::shift)
        dense = cell.target;
      else if (cell.what == lalr_tables::action::kind::reduce)
        dense = -cell.target - 1;
      else if (fallback != lalr_tables::no_rule)
        dense = -fallback - 1;
    }
    std::copy(tables.gotos[s].begin(), tables.gotos[s].end(),
              t.gotos.begin() + static_cast<std::ptrdiff_t>(s * nonterminals));
  }
  return t;
}

parse_outcome run_parser(const lalr_tables& tables, const engine_tables& run,
                         token_translation translate, token_source& tokens, parse_context& ctx,
                         rule_runner reduce) {
  engine_run engine(tables, run, translate, tokens, ctx, reduce);
  return engine.run();
}

}  // namespace tessary
