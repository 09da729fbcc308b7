// LALR(1) table construction as a pipeline of phases:
//
//   number_symbols      names -> symbol numbers, the rule arrays, nullable
//   build_lr0_states    the canonical LR(0) automaton
//   compute_lookaheads  the LALR(1) look-ahead set of every reduction
//   resolve_conflicts   one action per state and terminal
//   choose_defaults     default reductions and the states that read no
//                       look-ahead
//
// Each phase is one function over the data the earlier ones produced.  The
// tables are built once per grammar and process, so the phases keep their
// data in a few flat arrays rather than many small ones.
#include "lalr/lalr.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tessary {

namespace {

// Lists of lists in one array: list i is data[begin[i] .. begin[i + 1]).
// Lists are appended in order: add entries, then close the list.
template <class T>
struct packed_lists {
  std::vector<int32_t> begin{0};
  std::vector<T> data;

  std::size_t size() const { return begin.size() - 1; }
  void close_list() { begin.push_back(static_cast<int32_t>(data.size())); }
  std::span<const T> operator[](std::size_t i) const {
    return {data.data() + begin[i], data.data() + begin[i + 1]};
  }

  // From (list, entry) pairs; each list keeps the order of its pairs.
  static packed_lists from_pairs(std::size_t lists,
                                 const std::vector<std::pair<int32_t, T>>& pairs) {
    packed_lists p;
    p.begin.assign(lists + 1, 0);
    for (const auto& [list, entry] : pairs) ++p.begin[static_cast<std::size_t>(list) + 1];
    for (std::size_t i = 0; i < lists; ++i) p.begin[i + 1] += p.begin[i];
    p.data.resize(pairs.size());
    std::vector<int32_t> next(p.begin.begin(), p.begin.end() - 1);
    for (const auto& [list, entry] : pairs)
      p.data[static_cast<std::size_t>(next[static_cast<std::size_t>(list)]++)] = entry;
    return p;
  }
};

template <class Index>
std::size_t at(Index i) {
  return static_cast<std::size_t>(i);
}

// ---------------------------------------------------------------------------
// The grammar with numbered symbols.

struct numbered_grammar {
  int32_t terminal_count = 0;
  int32_t start = 0;
  std::vector<std::string> names;        // by symbol
  std::vector<int32_t> rule_lhs;         // by rule
  std::vector<int32_t> rule_first_item;  // where the rule's right side starts in `items`
  std::vector<int32_t> rule_length;
  // Every right side in rule order, each followed by -1 - rule.  An LR(0) item
  // is an index into this array: the symbol after the dot, or the marker of a
  // completed rule.
  std::vector<int32_t> items;
  std::vector<int32_t> item_rule;  // by item
  packed_lists<int32_t> rules_of;  // by nonterminal index: its rules in order
  std::vector<uint8_t> nullable;   // by symbol

  int32_t symbol_count() const { return static_cast<int32_t>(names.size()); }
  bool is_terminal(int32_t symbol) const { return symbol < terminal_count; }
  std::size_t nonterminal_index(int32_t symbol) const { return at(symbol - terminal_count); }
  std::span<const int32_t> rhs(int32_t rule) const {
    return {items.data() + rule_first_item[at(rule)], at(rule_length[at(rule)])};
  }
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
numbered_grammar number_symbols(const grammar_definition& grammar) {
  numbered_grammar g;
  if (grammar.terminals.size() < 2)
    throw std::invalid_argument("a grammar needs at least the terminals $end and error");
  std::unordered_map<std::string_view, int32_t> number;
  number.reserve(grammar.terminals.size() + grammar.rules.size() + 1);
  g.names.reserve(grammar.terminals.size() + grammar.rules.size() + 1);
  for (const auto& t : grammar.terminals) {
    if (!number.emplace(t, static_cast<int32_t>(g.names.size())).second)
      throw std::invalid_argument("terminal '" + t + "' is listed twice");
    g.names.push_back(t);
  }
  g.terminal_count = static_cast<int32_t>(g.names.size());
  if (number.contains("$accept")) throw std::invalid_argument("'$accept' is reserved");
  g.names.emplace_back("$accept");

  std::unordered_set<std::string_view> left_sides;
  left_sides.reserve(grammar.rules.size());
  for (const auto& r : grammar.rules) {
    auto it = number.find(r.lhs);
    if (it != number.end())
      throw std::invalid_argument("terminal '" + r.lhs + "' used as a left side");
    if (r.lhs == "$accept") throw std::invalid_argument("'$accept' is reserved");
    left_sides.insert(r.lhs);
  }
  if (!left_sides.contains(grammar.start))
    throw std::invalid_argument("start symbol '" + grammar.start + "' has no rule");
  auto number_of = [&](const std::string& name) {
    auto [it, added] = number.try_emplace(name, g.symbol_count());
    if (added) {
      if (!left_sides.contains(name)) throw std::invalid_argument("unknown symbol '" + name + "'");
      g.names.push_back(name);
    }
    return it->second;
  };
  std::vector<int32_t> symbols;  // every rule's left side, then its right side
  for (const auto& r : grammar.rules) {
    symbols.push_back(number_of(r.lhs));
    for (const auto& s : r.rhs) symbols.push_back(number_of(s));
  }
  g.start = number.at(grammar.start);

  std::vector<std::pair<int32_t, int32_t>> rule_of_lhs;
  auto add_rule = [&](int32_t lhs, std::span<const int32_t> rhs) {
    auto rule = static_cast<int32_t>(g.rule_lhs.size());
    g.rule_lhs.push_back(lhs);
    g.rule_first_item.push_back(static_cast<int32_t>(g.items.size()));
    g.rule_length.push_back(static_cast<int32_t>(rhs.size()));
    g.items.insert(g.items.end(), rhs.begin(), rhs.end());
    g.items.push_back(-1 - rule);
    g.item_rule.insert(g.item_rule.end(), rhs.size() + 1, rule);
    rule_of_lhs.emplace_back(lhs - g.terminal_count, rule);
  };
  const int32_t accept_rhs[] = {g.start, 0};
  add_rule(g.terminal_count, accept_rhs);
  std::size_t next = 0;
  for (const auto& r : grammar.rules) {
    add_rule(symbols[next], std::span(symbols).subspan(next + 1, r.rhs.size()));
    next += 1 + r.rhs.size();
  }
  g.rules_of =
      packed_lists<int32_t>::from_pairs(at(g.symbol_count() - g.terminal_count), rule_of_lhs);

  g.nullable.assign(at(g.symbol_count()), 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t r = 0; r < g.rule_lhs.size(); ++r) {
      auto& lhs = g.nullable[at(g.rule_lhs[r])];
      if (lhs) continue;
      auto rhs = g.rhs(static_cast<int32_t>(r));
      if (std::all_of(rhs.begin(), rhs.end(), [&](int32_t s) { return g.nullable[at(s)] != 0; })) {
        lhs = 1;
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

struct lr0_automaton {
  packed_lists<int32_t> kernels;         // by state: item indices, increasing
  packed_lists<transition> transitions;  // by state: increasing symbol
  packed_lists<int32_t> reductions;      // by state: completed rules, increasing
  int32_t accepting_state = -1;

  std::size_t state_count() const { return kernels.size(); }
  // The target of `state` on `symbol`, or -1.
  int32_t go(int32_t state, int32_t symbol) const {
    auto ts = transitions[at(state)];
    auto it = std::lower_bound(ts.begin(), ts.end(), symbol,
                               [](const transition& t, int32_t s) { return t.symbol < s; });
    return it != ts.end() && it->symbol == symbol ? it->target : -1;
  }
};

// Kernels -> states, by open addressing over the state numbers.
class kernel_index {
 public:
  explicit kernel_index(packed_lists<int32_t>& kernels) : kernels_(kernels), slots_(256, -1) {}

  // The state of `kernel`, adding it as the next state when it is new.
  int32_t find_or_add(std::span<const int32_t> kernel) {
    uint64_t h = hash(kernel);
    std::size_t i = slot_for(h);
    for (; slots_[i] >= 0; i = (i + 1) & (slots_.size() - 1)) {
      auto s = slots_[i];
      auto known = kernels_[at(s)];
      if (hashes_[at(s)] == h &&
          std::equal(known.begin(), known.end(), kernel.begin(), kernel.end()))
        return s;
    }
    auto s = static_cast<int32_t>(kernels_.size());
    kernels_.data.insert(kernels_.data.end(), kernel.begin(), kernel.end());
    kernels_.close_list();
    hashes_.push_back(h);
    slots_[i] = s;
    if (2 * hashes_.size() > slots_.size()) rehash();
    return s;
  }

 private:
  static uint64_t hash(std::span<const int32_t> kernel) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t i : kernel) h = (h ^ static_cast<uint32_t>(i)) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  std::size_t slot_for(uint64_t h) const {
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
  }
  void rehash() {
    slots_.assign(slots_.size() * 2, -1);
    for (std::size_t s = 0; s < hashes_.size(); ++s) {
      std::size_t i = slot_for(hashes_[s]);
      while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = static_cast<int32_t>(s);
    }
  }

  packed_lists<int32_t>& kernels_;
  std::vector<int32_t> slots_;
  std::vector<uint64_t> hashes_;  // by state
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
  kernel_index index(a.kernels);
  const int32_t state0_kernel[] = {g.rule_first_item[0]};
  index.find_or_add(state0_kernel);

  std::vector<int32_t> added_in(g.rules_of.size(), -1);  // the state whose closure holds it
  std::vector<int32_t> worklist;
  std::vector<uint64_t> moves;  // symbol after the dot << 32 | the item past it
  std::vector<int32_t> kernel;

  for (int32_t s = 0; at(s) < a.state_count(); ++s) {
    moves.clear();
    worklist.clear();
    auto take = [&](int32_t item) {
      int32_t x = g.items[at(item)];
      if (x < 0) {
        a.reductions.data.push_back(-1 - x);
        return;
      }
      moves.push_back(uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(item + 1));
      if (g.is_terminal(x) || added_in[g.nonterminal_index(x)] == s) return;
      added_in[g.nonterminal_index(x)] = s;
      worklist.push_back(x);
    };
    for (int32_t item : a.kernels[at(s)]) take(item);
    while (!worklist.empty()) {
      int32_t x = worklist.back();
      worklist.pop_back();
      for (int32_t r : g.rules_of[g.nonterminal_index(x)]) take(g.rule_first_item[at(r)]);
    }
    auto first_reduction = a.reductions.data.begin() + a.reductions.begin.back();
    std::sort(first_reduction, a.reductions.data.end());
    a.reductions.close_list();

    std::sort(moves.begin(), moves.end());
    for (std::size_t i = 0; i < moves.size();) {
      auto symbol = static_cast<int32_t>(moves[i] >> 32);
      kernel.clear();
      for (; i < moves.size() && static_cast<int32_t>(moves[i] >> 32) == symbol; ++i)
        kernel.push_back(static_cast<int32_t>(moves[i] & 0xffffffffu));
      a.transitions.data.push_back({symbol, index.find_or_add(kernel)});
    }
    a.transitions.close_list();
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
      : words_((at(terminals) + 63) / 64), bits_(count * words_, 0) {}

  void add(std::size_t set, int32_t terminal) {
    bits_[set * words_ + at(terminal) / 64] |= uint64_t{1} << (terminal % 64);
  }
  // into |= other's set `from`; `other` may be this family.
  void unite(std::size_t into, const terminal_sets& other, std::size_t from) {
    for (std::size_t w = 0; w < words_; ++w)
      bits_[into * words_ + w] |= other.bits_[from * words_ + w];
  }
  void assign(std::size_t into, std::size_t from) {
    for (std::size_t w = 0; w < words_; ++w) bits_[into * words_ + w] = bits_[from * words_ + w];
  }
  // Calls f(terminal) for each member, in increasing order.
  template <class F>
  void for_each(std::size_t set, F f) const {
    for (std::size_t w = 0; w < words_; ++w)
      for (uint64_t bits = bits_[set * words_ + w]; bits != 0; bits &= bits - 1)
        f(static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  }

 private:
  std::size_t words_;
  std::vector<uint64_t> bits_;
};

using relation = packed_lists<int32_t>;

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
    stack_.push_back(x);
    auto d = static_cast<int32_t>(stack_.size());
    depth_[at(x)] = d;
    for (int32_t y : r_[at(x)]) {
      if (depth_[at(y)] == 0) traverse(y);
      depth_[at(x)] = std::min(depth_[at(x)], depth_[at(y)]);
      sets_.unite(at(x), sets_, at(y));
    }
    if (depth_[at(x)] != d) return;
    for (;;) {
      int32_t top = stack_.back();
      stack_.pop_back();
      depth_[at(top)] = done;
      if (top == x) break;
      sets_.assign(at(top), at(x));
    }
  }

  const relation& r_;
  terminal_sets& sets_;
  std::vector<int32_t> depth_;
  std::vector<int32_t> stack_;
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
**
** The result has one set per reduction, in the order of the automaton's
** packed reduction lists.
*/
terminal_sets compute_lookaheads(const numbered_grammar& g, const lr0_automaton& a) {
  // Number the nonterminal transitions: those of a state are the last of its
  // transitions, so they are numbered from first_goto[state] in symbol order.
  std::vector<int32_t> goto_from, goto_symbol, goto_to, first_goto;
  for (std::size_t s = 0; s < a.state_count(); ++s) {
    first_goto.push_back(static_cast<int32_t>(goto_from.size()));
    for (const auto& t : a.transitions[s]) {
      if (g.is_terminal(t.symbol)) continue;
      goto_from.push_back(static_cast<int32_t>(s));
      goto_symbol.push_back(t.symbol);
      goto_to.push_back(t.target);
    }
  }
  first_goto.push_back(static_cast<int32_t>(goto_from.size()));
  const std::size_t gotos = goto_from.size();
  auto goto_index = [&](int32_t state, int32_t symbol) {
    auto first = goto_symbol.begin() + first_goto[at(state)];
    auto last = goto_symbol.begin() + first_goto[at(state) + 1];
    return static_cast<int32_t>(std::lower_bound(first, last, symbol) - goto_symbol.begin());
  };

  // DR and reads, then Read.
  terminal_sets follow(gotos, g.terminal_count);
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (std::size_t i = 0; i < gotos; ++i) {
    for (const auto& t : a.transitions[at(goto_to[i])]) {
      if (g.is_terminal(t.symbol))
        follow.add(i, t.symbol);
      else if (g.nullable[at(t.symbol)])
        edges.emplace_back(static_cast<int32_t>(i), goto_index(goto_to[i], t.symbol));
    }
  }
  digraph(relation::from_pairs(gotos, edges), follow).run();

  // includes and lookback.
  auto slot_of = [&](int32_t state, int32_t rule) {
    auto rs = a.reductions[at(state)];
    return at(a.reductions.begin[at(state)] +
              (std::lower_bound(rs.begin(), rs.end(), rule) - rs.begin()));
  };
  edges.clear();
  std::vector<std::pair<std::size_t, std::size_t>> lookback;  // (slot, transition)
  std::vector<int32_t> path;
  for (std::size_t i = 0; i < gotos; ++i) {
    for (int32_t r : g.rules_of[g.nonterminal_index(goto_symbol[i])]) {
      auto rhs = g.rhs(r);
      path.assign(1, goto_from[i]);
      for (int32_t x : rhs) path.push_back(a.go(path.back(), x));
      lookback.emplace_back(slot_of(path.back(), r), i);
      for (std::size_t k = rhs.size(); k-- > 0;) {
        if (g.is_terminal(rhs[k])) break;
        edges.emplace_back(goto_index(path[k], rhs[k]), static_cast<int32_t>(i));
        if (!g.nullable[at(rhs[k])]) break;
      }
    }
  }
  digraph(relation::from_pairs(gotos, edges), follow).run();

  terminal_sets la(a.reductions.data.size(), g.terminal_count);
  for (const auto& [slot, i] : lookback) la.unite(slot, follow, i);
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
void resolve_conflicts(const numbered_grammar& g, const lr0_automaton& a, const terminal_sets& la,
                       lalr_tables& t) {
  using action = lalr_tables::action;
  t.actions.assign(a.state_count(), std::vector<action>(at(g.terminal_count)));
  for (std::size_t s = 0; s < a.state_count(); ++s) {
    auto& row = t.actions[s];
    for (const auto& tr : a.transitions[s])
      if (g.is_terminal(tr.symbol)) row[at(tr.symbol)] = {action::kind::shift, tr.target};
    for (auto slot = at(a.reductions.begin[s]); slot < at(a.reductions.begin[s + 1]); ++slot) {
      const int32_t rule = a.reductions.data[slot];
      la.for_each(slot, [&](int32_t term) {
        auto& cell = row[at(term)];
        if (cell.what == action::kind::error) {
          cell = {action::kind::reduce, rule};
          return;
        }
        if (cell.what == action::kind::shift)
          ++t.shift_reduce_conflicts;
        else
          ++t.reduce_reduce_conflicts;
        t.resolved_conflicts.push_back({static_cast<int32_t>(s), term, cell, rule});
      });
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
  t.default_reduction.assign(a.state_count(), lalr_tables::no_rule);
  t.reads_lookahead.assign(a.state_count(), 1);
  std::vector<int32_t> count;
  for (std::size_t s = 0; s < a.state_count(); ++s) {
    const auto& row = t.actions[s];
    auto reductions = a.reductions[s];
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
      ++count[at(std::lower_bound(reductions.begin(), reductions.end(), cell.target) -
                 reductions.begin())];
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
void fill_tables(numbered_grammar&& g, const lr0_automaton& a, lalr_tables& t) {
  t.terminal_count = g.terminal_count;
  t.rule_lhs = g.rule_lhs;
  t.rule_length = g.rule_length;
  t.rule_rhs.resize(g.rule_lhs.size());
  for (std::size_t r = 0; r < g.rule_lhs.size(); ++r) {
    auto rhs = g.rhs(static_cast<int32_t>(r));
    t.rule_rhs[r].assign(rhs.begin(), rhs.end());
  }
  t.accepting_state = a.accepting_state;
  t.gotos.assign(a.state_count(), std::vector<int32_t>(g.rules_of.size(), -1));
  t.kernels.resize(a.state_count());
  for (std::size_t s = 0; s < a.state_count(); ++s) {
    for (const auto& tr : a.transitions[s])
      if (!g.is_terminal(tr.symbol)) t.gotos[s][g.nonterminal_index(tr.symbol)] = tr.target;
    auto kernel = a.kernels[s];
    t.kernels[s].reserve(kernel.size());
    for (int32_t item : kernel) {
      int32_t rule = g.item_rule[at(item)];
      t.kernels[s].push_back({rule, item - g.rule_first_item[at(rule)]});
    }
  }
  t.symbol_names = std::move(g.names);
}

}  // namespace

lalr_tables build_lalr_tables(const grammar_definition& grammar) {
  numbered_grammar g = number_symbols(grammar);
  lr0_automaton a = build_lr0_states(g);
  if (a.state_count() > std::numeric_limits<uint16_t>::max())
    throw std::invalid_argument("the grammar has more states than a state stack entry holds");
  terminal_sets la = compute_lookaheads(g, a);
  lalr_tables t;
  resolve_conflicts(g, a, la, t);
  choose_defaults(a, t);
  fill_tables(std::move(g), a, t);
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
