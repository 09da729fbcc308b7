// LALR(1) table construction as a pipeline of phases:
//
//   number_symbols      names -> symbol numbers, the rule arrays, nullable
//   build_lr0_states    the canonical LR(0) automaton
//   compute_lookaheads  the LALR(1) look-ahead set of every reduction
//   resolve_conflicts   one action per state and terminal
//   choose_defaults     default reductions and the states that read no
//                       look-ahead
//
// Each phase is one function over the data the earlier ones produced.
#include "parser/lalr.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace tessary {

namespace {

// ---------------------------------------------------------------------------
// The grammar with numbered symbols.

struct numbered_grammar {
  int32_t terminal_count = 0;
  std::vector<std::string> names;  // by symbol
  std::vector<int32_t> rule_lhs;
  std::vector<int32_t> rule_first_item;  // where the rule's right side starts in `items`
  std::vector<int32_t> rule_length;
  // Every right side in rule order, each followed by -1 - rule.  An LR(0) item
  // is an index into this array: the symbol after the dot, or the marker of a
  // completed rule.
  std::vector<int32_t> items;
  std::vector<std::vector<int32_t>> rules_of;  // [nonterminal index]: its rules in order
  std::vector<uint8_t> nullable;               // by symbol
  std::vector<int32_t> item_rule;              // by item
  int32_t start = 0;

  int32_t symbol_count() const { return static_cast<int32_t>(names.size()); }
  bool is_terminal(int32_t symbol) const { return symbol < terminal_count; }
  int32_t nonterminal_index(int32_t symbol) const { return symbol - terminal_count; }
};

/*
** number_symbols: terminals keep the numbers the grammar gives them; `$accept`
** follows, then every left side in the order in which it first appears
** anywhere in the rules.  A right-side name that is neither a terminal nor a
** left side is an error, as is a left side that names a terminal.  Rule 0,
** `$accept` -> start `$end`, is added in front.
**
** Nullable nonterminals are found by iterating to a fixed point: a rule
** whose right side is all nullable makes its left side nullable.  Each pass
** visits every rule once; there are at most as many passes as nonterminals.
*/
numbered_grammar number_symbols(const grammar_spec& spec) {
  numbered_grammar g;
  if (spec.terminals.size() < 2)
    throw std::invalid_argument("a grammar needs at least the terminals $end and error");
  std::unordered_map<std::string, int32_t> number;
  for (const auto& t : spec.terminals) {
    if (!number.emplace(t, static_cast<int32_t>(g.names.size())).second)
      throw std::invalid_argument("terminal '" + t + "' is listed twice");
    g.names.push_back(t);
  }
  g.terminal_count = static_cast<int32_t>(g.names.size());
  auto add_nonterminal = [&](const std::string& name) {
    g.names.push_back(name);
    number.emplace(name, static_cast<int32_t>(g.names.size()) - 1);
  };
  if (number.contains("$accept")) throw std::invalid_argument("'$accept' is reserved");
  add_nonterminal("$accept");

  std::unordered_map<std::string, bool> defined;
  for (const auto& r : spec.rules) {
    auto it = number.find(r.lhs);
    if (it != number.end() && it->second < g.terminal_count)
      throw std::invalid_argument("terminal '" + r.lhs + "' used as a left side");
    defined[r.lhs] = true;
  }
  if (!defined.contains(spec.start))
    throw std::invalid_argument("start symbol '" + spec.start + "' has no rule");
  for (const auto& r : spec.rules) {
    if (!number.contains(r.lhs)) add_nonterminal(r.lhs);
    for (const auto& s : r.rhs) {
      if (number.contains(s)) continue;
      if (!defined.contains(s)) throw std::invalid_argument("unknown symbol '" + s + "'");
      add_nonterminal(s);
    }
  }

  g.start = number.at(spec.start);
  g.rules_of.resize(static_cast<std::size_t>(g.symbol_count() - g.terminal_count));
  auto add_rule = [&](int32_t lhs, const std::vector<int32_t>& rhs) {
    int32_t rule = static_cast<int32_t>(g.rule_lhs.size());
    g.rule_lhs.push_back(lhs);
    g.rule_first_item.push_back(static_cast<int32_t>(g.items.size()));
    g.rule_length.push_back(static_cast<int32_t>(rhs.size()));
    for (int32_t s : rhs) {
      g.items.push_back(s);
      g.item_rule.push_back(rule);
    }
    g.items.push_back(-1 - rule);
    g.item_rule.push_back(rule);
    g.rules_of[static_cast<std::size_t>(g.nonterminal_index(lhs))].push_back(rule);
  };
  add_rule(g.terminal_count, {g.start, 0});
  std::vector<int32_t> rhs;
  for (const auto& r : spec.rules) {
    rhs.clear();
    for (const auto& s : r.rhs) rhs.push_back(number.at(s));
    add_rule(number.at(r.lhs), rhs);
  }

  g.nullable.assign(static_cast<std::size_t>(g.symbol_count()), 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t r = 0; r < g.rule_lhs.size(); ++r) {
      if (g.nullable[static_cast<std::size_t>(g.rule_lhs[r])]) continue;
      bool all = true;
      for (int32_t i = g.rule_first_item[r]; g.items[static_cast<std::size_t>(i)] >= 0; ++i)
        all = all && g.nullable[static_cast<std::size_t>(g.items[static_cast<std::size_t>(i)])];
      if (all) {
        g.nullable[static_cast<std::size_t>(g.rule_lhs[r])] = 1;
        changed = true;
      }
    }
  }
  return g;
}

// ---------------------------------------------------------------------------
// The LR(0) automaton.

struct transition {
  int32_t symbol = 0;
  int32_t target = 0;
};

struct lr0_state {
  std::vector<int32_t> kernel;          // item indices, increasing
  std::vector<transition> transitions;  // increasing symbol: terminals, then nonterminals
  std::vector<int32_t> reductions;      // completed rules, increasing
};

struct lr0_automaton {
  std::vector<lr0_state> states;
  int32_t accepting_state = -1;

  // The target of `state` on `symbol`, or -1.
  int32_t go(int32_t state, int32_t symbol) const {
    const auto& ts = states[static_cast<std::size_t>(state)].transitions;
    auto it = std::lower_bound(ts.begin(), ts.end(), symbol,
                               [](const transition& t, int32_t s) { return t.symbol < s; });
    return it != ts.end() && it->symbol == symbol ? it->target : -1;
  }
};

struct kernel_hash {
  std::size_t operator()(const std::vector<int32_t>& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t i : k) h = (h ^ static_cast<uint32_t>(i)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

/*
** build_lr0_states: the canonical collection of LR(0) item sets.
**
** State 0's kernel is the item `$accept -> . start $end`.  States are taken
** in the order they were created.  For each, the closure adds, for every
** nonterminal after a dot, all of its rules with the dot at the start (a
** worklist over nonterminals, each added once per state).  The closure's
** items are grouped by the symbol after the dot; advancing the dot over that
** symbol gives the kernel of the successor.  A kernel seen before maps to its
** state; a new one becomes the next state number.  Successors are made in
** increasing symbol number, so the numbering is fixed by the grammar alone.
** Completed items become the state's reductions.
**
** The accepting state is the successor on `$end` of state 0's successor on
** the start symbol: its only item is `$accept -> start $end .`.
*/
lr0_automaton build_lr0_states(const numbered_grammar& g) {
  lr0_automaton a;
  std::unordered_map<std::vector<int32_t>, int32_t, kernel_hash> state_of;
  auto find_or_add = [&](std::vector<int32_t>&& kernel) {
    auto [it, added] = state_of.emplace(kernel, static_cast<int32_t>(a.states.size()));
    if (added) a.states.push_back(lr0_state{std::move(kernel), {}, {}});
    return it->second;
  };
  find_or_add({g.rule_first_item[0]});

  const std::size_t nonterminals = g.rules_of.size();
  std::vector<int32_t> added_in(nonterminals, -1);  // the state whose closure holds it
  std::vector<int32_t> worklist;
  std::vector<int32_t> closure;
  std::vector<std::vector<int32_t>> by_symbol(static_cast<std::size_t>(g.symbol_count()));
  std::vector<int32_t> symbols;

  for (int32_t s = 0; s < static_cast<int32_t>(a.states.size()); ++s) {
    closure = a.states[static_cast<std::size_t>(s)].kernel;
    worklist.clear();
    auto want = [&](int32_t item) {
      int32_t x = g.items[static_cast<std::size_t>(item)];
      if (x < 0 || g.is_terminal(x)) return;
      auto n = static_cast<std::size_t>(g.nonterminal_index(x));
      if (added_in[n] == s) return;
      added_in[n] = s;
      worklist.push_back(x);
    };
    for (int32_t item : closure) want(item);
    while (!worklist.empty()) {
      int32_t x = worklist.back();
      worklist.pop_back();
      for (int32_t r : g.rules_of[static_cast<std::size_t>(g.nonterminal_index(x))]) {
        int32_t item = g.rule_first_item[static_cast<std::size_t>(r)];
        closure.push_back(item);
        want(item);
      }
    }
    std::sort(closure.begin(), closure.end());

    symbols.clear();
    std::vector<int32_t> reductions;
    for (int32_t item : closure) {
      int32_t x = g.items[static_cast<std::size_t>(item)];
      if (x < 0) {
        reductions.push_back(-1 - x);
        continue;
      }
      auto& bucket = by_symbol[static_cast<std::size_t>(x)];
      if (bucket.empty()) symbols.push_back(x);
      bucket.push_back(item + 1);
    }
    std::sort(symbols.begin(), symbols.end());
    std::vector<transition> transitions;
    transitions.reserve(symbols.size());
    for (int32_t x : symbols) {
      auto& bucket = by_symbol[static_cast<std::size_t>(x)];
      int32_t target = find_or_add(std::vector<int32_t>(bucket));
      bucket.clear();
      transitions.push_back({x, target});
    }
    std::sort(reductions.begin(), reductions.end());
    auto& state = a.states[static_cast<std::size_t>(s)];
    state.transitions = std::move(transitions);
    state.reductions = std::move(reductions);
  }

  a.accepting_state = a.go(a.go(0, g.start), 0);
  return a;
}

// ---------------------------------------------------------------------------
// Look-ahead sets.

// Sets of terminals, all of the same width, in one array.
class terminal_sets {
 public:
  terminal_sets(std::size_t count, int32_t terminals)
      : words_((static_cast<std::size_t>(terminals) + 63) / 64), bits_(count * words_, 0) {}

  void add(std::size_t set, int32_t terminal) {
    bits_[set * words_ + static_cast<std::size_t>(terminal) / 64] |= uint64_t{1} << (terminal % 64);
  }
  bool contains(std::size_t set, int32_t terminal) const {
    return (bits_[set * words_ + static_cast<std::size_t>(terminal) / 64] >> (terminal % 64)) & 1;
  }
  // into |= from, where `from` may live in another family of the same width.
  void unite(std::size_t into, const terminal_sets& other, std::size_t from) {
    for (std::size_t w = 0; w < words_; ++w)
      bits_[into * words_ + w] |= other.bits_[from * words_ + w];
  }
  void assign(std::size_t into, std::size_t from) {
    std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(from * words_), words_,
                bits_.begin() + static_cast<std::ptrdiff_t>(into * words_));
  }

 private:
  std::size_t words_;
  std::vector<uint64_t> bits_;
};

using relation = std::vector<std::vector<int32_t>>;

/*
** The digraph algorithm of DeRemer and Pennello: given a relation R over a
** set of nodes and an initial set F'(x) per node, makes every F(x) the union
** of F'(y) over all y reachable from x (x included).  A depth-first walk
** numbers the nodes; the nodes of a strongly connected component all receive
** the set of its root when the walk leaves the root.  Linear in nodes plus
** edges (times the set width).
*/
class digraph {
 public:
  digraph(const relation& r, terminal_sets& sets) : r_(r), sets_(sets), depth_(r.size(), 0) {}

  void run() {
    for (std::size_t x = 0; x < r_.size(); ++x)
      if (depth_[x] == 0) traverse(static_cast<int32_t>(x));
  }

 private:
  static constexpr int32_t done = std::numeric_limits<int32_t>::max();

  void traverse(int32_t x) {
    auto ux = static_cast<std::size_t>(x);
    stack_.push_back(x);
    int32_t d = static_cast<int32_t>(stack_.size());
    depth_[ux] = d;
    for (int32_t y : r_[ux]) {
      auto uy = static_cast<std::size_t>(y);
      if (depth_[uy] == 0) traverse(y);
      depth_[ux] = std::min(depth_[ux], depth_[uy]);
      sets_.unite(ux, sets_, uy);
    }
    if (depth_[ux] == d) {
      for (;;) {
        int32_t top = stack_.back();
        stack_.pop_back();
        depth_[static_cast<std::size_t>(top)] = done;
        if (top == x) break;
        sets_.assign(static_cast<std::size_t>(top), ux);
      }
    }
  }

  const relation& r_;
  terminal_sets& sets_;
  std::vector<int32_t> depth_;
  std::vector<int32_t> stack_;
};

// The look-ahead set of every reduction: slot first_slot[state] + i belongs
// to the i-th reduction of the state.
struct lookaheads {
  std::vector<int32_t> first_slot;
  terminal_sets sets;
};

/*
** compute_lookaheads: LALR(1) look-ahead sets by the relations of DeRemer
** and Pennello, over the nonterminal transitions (p, A) of the automaton.
**
**   DR(p, A)    the terminals shifted by the state goto(p, A).
**   reads       (p, A) reads (r, C) when r = goto(p, A), C is nullable and r
**               has a transition on C.
**   Read        Read(p, A) = DR(p, A) united over the reads closure
**               (digraph).
**   includes    (p, A) includes (p', B) when B -> x A y is a rule, y is
**               nullable and p' reaches p by reading x.
**   Follow      Follow(p, A) = Read(p, A) united over the includes closure
**               (digraph, started from the Read sets).
**   lookback    the reduction by A -> w in state q looks back to (p, A) when
**               p reaches q by reading w.
**   LA(q, A -> w) is the union of Follow(p, A) over its lookbacks.
**
** The includes and lookback edges come from one walk per transition (p, B)
** and rule of B: follow the right side from p, note an includes edge at each
** nonterminal whose rest is nullable, and a lookback edge at the end.
*/
lookaheads compute_lookaheads(const numbered_grammar& g, const lr0_automaton& a) {
  // Number the nonterminal transitions.
  std::vector<int32_t> goto_from, goto_symbol, goto_to;
  std::vector<int32_t> first_goto(a.states.size() + 1, 0);  // by state, into the numbering
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    first_goto[s] = static_cast<int32_t>(goto_from.size());
    for (const auto& t : a.states[s].transitions) {
      if (g.is_terminal(t.symbol)) continue;
      goto_from.push_back(static_cast<int32_t>(s));
      goto_symbol.push_back(t.symbol);
      goto_to.push_back(t.target);
    }
  }
  first_goto[a.states.size()] = static_cast<int32_t>(goto_from.size());
  const std::size_t gotos = goto_from.size();
  auto goto_index = [&](int32_t state, int32_t symbol) {
    auto s = static_cast<std::size_t>(state);
    for (int32_t i = first_goto[s]; i < first_goto[s + 1]; ++i)
      if (goto_symbol[static_cast<std::size_t>(i)] == symbol) return i;
    return -1;
  };

  // DR and reads, then Read.
  terminal_sets follow(gotos, g.terminal_count);
  relation edges(gotos);
  for (std::size_t i = 0; i < gotos; ++i) {
    auto r = static_cast<std::size_t>(goto_to[i]);
    for (const auto& t : a.states[r].transitions) {
      if (g.is_terminal(t.symbol))
        follow.add(i, t.symbol);
      else if (g.nullable[static_cast<std::size_t>(t.symbol)])
        edges[i].push_back(goto_index(goto_to[i], t.symbol));
    }
  }
  digraph(edges, follow).run();

  // includes and lookback.
  lookaheads la{std::vector<int32_t>(a.states.size() + 1, 0), terminal_sets(0, 0)};
  int32_t slots = 0;
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    la.first_slot[s] = slots;
    slots += static_cast<int32_t>(a.states[s].reductions.size());
  }
  la.first_slot[a.states.size()] = slots;
  la.sets = terminal_sets(static_cast<std::size_t>(slots), g.terminal_count);
  auto slot_of = [&](int32_t state, int32_t rule) {
    const auto& rs = a.states[static_cast<std::size_t>(state)].reductions;
    auto it = std::lower_bound(rs.begin(), rs.end(), rule);
    return static_cast<std::size_t>(la.first_slot[static_cast<std::size_t>(state)] +
                                    (it - rs.begin()));
  };

  for (auto& e : edges) e.clear();
  std::vector<std::pair<std::size_t, int32_t>> lookback;  // (slot, transition)
  std::vector<int32_t> path;
  for (std::size_t i = 0; i < gotos; ++i) {
    for (int32_t r : g.rules_of[static_cast<std::size_t>(g.nonterminal_index(goto_symbol[i]))]) {
      const int32_t* rhs =
          &g.items[static_cast<std::size_t>(g.rule_first_item[static_cast<std::size_t>(r)])];
      const int32_t n = g.rule_length[static_cast<std::size_t>(r)];
      path.assign(1, goto_from[i]);
      for (int32_t k = 0; k < n; ++k) path.push_back(a.go(path.back(), rhs[k]));
      lookback.emplace_back(slot_of(path.back(), r), static_cast<int32_t>(i));
      for (int32_t k = n - 1; k >= 0; --k) {
        if (g.is_terminal(rhs[k])) break;
        edges[static_cast<std::size_t>(goto_index(path[static_cast<std::size_t>(k)], rhs[k]))]
            .push_back(static_cast<int32_t>(i));
        if (!g.nullable[static_cast<std::size_t>(rhs[k])]) break;
      }
    }
  }
  digraph(edges, follow).run();

  for (const auto& [slot, i] : lookback) la.sets.unite(slot, follow, static_cast<std::size_t>(i));
  return la;
}

// ---------------------------------------------------------------------------
// Actions.

/*
** resolve_conflicts: the action table.  Each terminal with a transition is a
** shift.  Then each reduction, in increasing rule number, claims the
** terminals of its look-ahead set: a terminal already taken by a shift stays
** a shift (a shift/reduce conflict), one already taken by an earlier rule
** stays with that rule (a reduce/reduce conflict).  Every action that loses
** counts as one conflict, so a cell where a shift beats two reductions counts
** twice.
*/
void resolve_conflicts(const numbered_grammar& g, const lr0_automaton& a, const lookaheads& la,
                       lalr_tables& t) {
  using action = lalr_tables::action;
  t.actions.assign(a.states.size(),
                   std::vector<action>(static_cast<std::size_t>(g.terminal_count)));
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    auto& row = t.actions[s];
    for (const auto& tr : a.states[s].transitions)
      if (g.is_terminal(tr.symbol))
        row[static_cast<std::size_t>(tr.symbol)] = {action::kind::shift, tr.target};
    const auto& reductions = a.states[s].reductions;
    for (std::size_t i = 0; i < reductions.size(); ++i) {
      auto slot = static_cast<std::size_t>(la.first_slot[s]) + i;
      for (int32_t term = 0; term < g.terminal_count; ++term) {
        if (!la.sets.contains(slot, term)) continue;
        auto& cell = row[static_cast<std::size_t>(term)];
        if (cell.what == action::kind::shift)
          ++t.shift_reduce_conflicts;
        else if (cell.what == action::kind::reduce)
          ++t.reduce_reduce_conflicts;
        else
          cell = {action::kind::reduce, reductions[i]};
      }
    }
  }
  t.conflict_count = t.shift_reduce_conflicts + t.reduce_reduce_conflicts;
}

/*
** choose_defaults: the default reduction of each state, and whether the
** state reads a look-ahead before acting.
**
**   - A state that can shift `error` has no default reduction, so that a bad
**     token is found there and recovery can start in it.
**   - A state with no shift on any terminal and exactly one reduction
**     reduces by it without reading a look-ahead.  (The accepting state
**     counts its rule 0 as that reduction.)
**   - Otherwise the default is the reduction that is the action for the
**     most terminals, the rule listed first on a tie; a reduction that lost
**     every terminal to conflicts is the action for none and is never the
**     default.  Without reductions there is no default.
**
** The default stands in for every terminal whose action is error; the
** states of the last two cases read a look-ahead.
*/
void choose_defaults(const lr0_automaton& a, lalr_tables& t) {
  using kind = lalr_tables::action::kind;
  t.default_reduction.assign(a.states.size(), lalr_tables::no_rule);
  t.reads_lookahead.assign(a.states.size(), 1);
  std::vector<int32_t> count;
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    const auto& row = t.actions[s];
    const auto& reductions = a.states[s].reductions;
    if (row[1].what == kind::shift) continue;
    bool shifts = std::any_of(row.begin(), row.end(), [](auto c) { return c.what == kind::shift; });
    if (!shifts && reductions.size() == 1) {
      t.default_reduction[s] = reductions[0];
      t.reads_lookahead[s] = 0;
      continue;
    }
    count.assign(reductions.size(), 0);
    for (const auto& cell : row) {
      if (cell.what != kind::reduce) continue;
      auto i =
          std::lower_bound(reductions.begin(), reductions.end(), cell.target) - reductions.begin();
      ++count[static_cast<std::size_t>(i)];
    }
    int32_t best = 0;
    for (std::size_t i = 0; i < reductions.size(); ++i) {
      if (count[i] > best) {
        best = count[i];
        t.default_reduction[s] = reductions[i];
      }
    }
  }
}

// The remaining tables: symbols, rules, gotos and kernels.
void fill_tables(const numbered_grammar& g, const lr0_automaton& a, lalr_tables& t) {
  t.terminal_count = g.terminal_count;
  t.symbol_names = g.names;
  t.rule_lhs = g.rule_lhs;
  t.rule_length = g.rule_length;
  t.rule_rhs.resize(g.rule_lhs.size());
  for (std::size_t r = 0; r < g.rule_lhs.size(); ++r)
    t.rule_rhs[r].assign(g.items.begin() + g.rule_first_item[r],
                         g.items.begin() + g.rule_first_item[r] + g.rule_length[r]);
  t.accepting_state = a.accepting_state;
  const auto nonterminals = g.rules_of.size();
  t.gotos.assign(a.states.size(), std::vector<int32_t>(nonterminals, -1));
  t.kernels.resize(a.states.size());
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    for (const auto& tr : a.states[s].transitions)
      if (!g.is_terminal(tr.symbol))
        t.gotos[s][static_cast<std::size_t>(g.nonterminal_index(tr.symbol))] = tr.target;
    for (int32_t item : a.states[s].kernel) {
      int32_t rule = g.item_rule[static_cast<std::size_t>(item)];
      t.kernels[s].push_back({rule, item - g.rule_first_item[static_cast<std::size_t>(rule)]});
    }
  }
}

}  // namespace

lalr_tables build_lalr_tables(const grammar_spec& grammar) {
  numbered_grammar g = number_symbols(grammar);
  lr0_automaton a = build_lr0_states(g);
  if (a.states.size() > std::numeric_limits<uint16_t>::max())
    throw std::invalid_argument("the grammar has more states than a state stack entry holds");
  lookaheads la = compute_lookaheads(g, a);
  lalr_tables t;
  resolve_conflicts(g, a, la, t);
  choose_defaults(a, t);
  fill_tables(g, a, t);
  return t;
}

bool lalr_tables::has_own_action(int32_t state, int32_t terminal) const {
  const action& cell = actions[static_cast<std::size_t>(state)][static_cast<std::size_t>(terminal)];
  return cell.what == action::kind::shift ||
         (cell.what == action::kind::reduce &&
          cell.target != default_reduction[static_cast<std::size_t>(state)]);
}

std::string lalr_tables::describe_state(int32_t state) const {
  auto s = static_cast<std::size_t>(state);
  std::string out;
  // Appends the parts, each as it is: one place for every line below.
  auto put = [&out](std::initializer_list<std::string_view> parts) {
    for (auto p : parts) out.append(p);
  };
  auto name = [&](int32_t symbol) -> std::string_view {
    return symbol_names[static_cast<std::size_t>(symbol)];
  };
  put({"state ", std::to_string(state), "\n"});
  for (const item& it : kernels[s]) {
    const auto& rhs = rule_rhs[static_cast<std::size_t>(it.rule)];
    put({"  ", std::to_string(it.rule), " ", name(rule_lhs[static_cast<std::size_t>(it.rule)]),
         " ->"});
    for (std::size_t k = 0; k <= rhs.size(); ++k) {
      if (k == static_cast<std::size_t>(it.dot)) put({" ."});
      if (k < rhs.size()) put({" ", name(rhs[k])});
    }
    put({"\n"});
  }
  for (int32_t term = 0; term < terminal_count; ++term) {
    const action& cell = actions[s][static_cast<std::size_t>(term)];
    if (cell.what == action::kind::error) continue;
    put({"  ", name(term), cell.what == action::kind::shift ? " shift " : " reduce ",
         std::to_string(cell.target), "\n"});
  }
  if (default_reduction[s] != no_rule)
    put({"  $default reduce ", std::to_string(default_reduction[s]),
         reads_lookahead[s] ? "\n" : " (no look-ahead)\n"});
  for (std::size_t n = 0; n < gotos[s].size(); ++n)
    if (gotos[s][n] >= 0)
      put({"  ", name(terminal_count + static_cast<int32_t>(n)), " goto ",
           std::to_string(gotos[s][n]), "\n"});
  return out;
}

}  // namespace tessary
