// The ICM 1.1 and ICM 1.0 grammars: their rule lists with named actions, and
// the state their actions share during one parse.
//
// The rule lists are data in grammar order (rule 1 first; the engine adds
// rule 0, $accept -> icm $end).  The ICM 1.0 list is made from the ICM 1.1
// list by leaving out and replacing a few rules; every rule it takes over
// keeps its action, which calls the checks of the host's rule set.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

#include "checks/checks.hpp"
#include "context/first_of_name.hpp"
#include "context/parse_context.hpp"
#include "grammar/scanner_tokens.hpp"
#include "lalr/engine.hpp"

namespace tessary {

struct matrix_row;
struct matrix_values;

// Emptied transient lists of line records, one pool for each kind of record.
template <class... Records>
struct spare_record_lists {
  template <class Record>
  std::vector<std::vector<Record*>*>& of() {
    return std::get<std::vector<std::vector<Record*>*>>(pools);
  }
  std::tuple<std::vector<std::vector<Records*>*>...> pools;
};

// The matrices of the [Frequency] chain being read, by frequency, so that
// the next matrix finds its place without a walk along the chain.  `head` is
// the chain the index describes; another head means another chain.
// Frequencies are never NaN (no number text reads as one), so they order.
struct frequency_index {
  const icm_matrix* head = nullptr;
  std::map<double, icm_matrix*> by_frequency;
};

// Everything the actions of one parse work on.  Made per parse; nothing of it
// outlives the parse.
struct icm_host {
  icm_host(parse_context& c, scanner_tokens& t)
      : ctx(c), tokens(t), retain_rows(c.retain_records) {}

  Scanner& scanner() { return tokens.scanner(); }
  Name intern(std::string_view text) { return ctx.intern(text); }
  // A value hint: the scanner reads the next token in its mode, and the
  // hint's span is the point just after the token scanned last.  The hint
  // rules' action, and their step in the parse loop.
  void announce(int hint, location& span) {
    scanner().scan_set_hint(hint);
    const location& last = tokens.token_location();
    span = {last.last_line, last.last_column + 1, last.last_line, last.last_column + 1};
  }

  parse_context& ctx;
  scanner_tokens& tokens;
  // The checks the actions call: the ICM 1.1 set, or the ICM 1.0 variants.
  icm_rules rules = icm_rules::v1_1;
  // The grammars with plain tables (scan_options::pass_through off).
  bool plain_tables = false;
  // A word from a fixed list is matched by the interned names of the
  // list's values first (off with the plain tables).
  bool named_values = true;
  struct value_names {
    const char* values = nullptr;  // the list as the action gives it
    // Its values, interned, each that an earlier one equals ignoring case
    // left out (such a word is reported as wrongly cased).
    std::array<Name, 8> names{};
    std::size_t count = 0;
  };
  // The lists met so far; a list beyond them, or with more values than
  // they keep, is left to the general match.
  std::array<value_names, 8> listed_values;
  std::size_t listed_count = 0;
  // Whether `word` is one of the `values` exactly (see value_names).
  bool listed_exactly(const char* values, Name word);
  // The names of the four RLGC keywords, in the order resistance,
  // inductance, conductance, capacitance: interned once a matrix chain
  // first asks.
  const std::array<Name, 4>& rlgc_keywords() {
    if (!rlgc_keyword_names[0])
      rlgc_keyword_names = {intern("[Resistance Matrix]"), intern("[Inductance Matrix]"),
                            intern("[Conductance Matrix]"), intern("[Capacitance Matrix]")};
    return rlgc_keyword_names;
  }
  std::array<Name, 4> rlgc_keyword_names{};
  // Name lookups of the model list being read and of the family's models,
  // kept in the names' notes (with the checks' shortcuts; otherwise each in
  // a table of its own).
  first_of_name model_list_names{ctx.check_shortcuts ? &ctx.names() : nullptr};
  first_of_name family_model_names{ctx.check_shortcuts ? &ctx.names() : nullptr};
  frequency_index chain_frequencies;
  // The context's retain_records, read once per value, hence kept here; and
  // when it is set, the end of the last value of the [Row] being read, for
  // the row's span.
  bool retain_rows = false;
  location row_end;
  // Transient values of the value stack handed back, emptied, once an action
  // has taken what they held, for the next one of their kind: one per kind
  // is in use at a time, instead of one per line of the input in the arena,
  // and a [Row] fills the list the last merged row left, instead of growing
  // its list from nothing.
  std::vector<matrix_row*> spare_rows;
  std::vector<matrix_values*> spare_values;
  std::vector<std::vector<Name>*> spare_name_lists;
  // The lists of the lines of a nodal path, a swath pin list, a Pin_list and
  // a Port_assignment list, handed back once their record has its copy.
  spare_record_lists<icm_nodal_element, icm_swath_pin, icm_pin_entry, icm_port_entry> spare_lists;
  // The [ICM Node Map] being read and its lines so far; the map takes a copy
  // of them when it joins its family.
  const icm_node_map* node_map_read = nullptr;
  std::vector<icm_node_entry*> node_map_lines;
};

// The 207 rules of ICM 1.1, in grammar order.
std::vector<grammar_rule<icm_host>> icm11_rules();

// The ICM 1.1 grammar; its tables are built on first use.
const grammar<icm_host>& icm11_grammar();
// The same with the loop's tables made without passing through any state,
// for proving the grammar's own against them.
const grammar<icm_host>& icm11_plain_grammar();

// The 183 rules of ICM 1.0, made from the ICM 1.1 list: without the optional
// text string, the Side lines and the matrices per [Frequency]; with a name
// after [End ICM Section], one matrix per RLGC keyword, and the ICM 1.0
// actions where they differ.
std::vector<grammar_rule<icm_host>> icm10_rules(const std::vector<grammar_rule<icm_host>>& icm11);

// The ICM 1.0 grammar (its hosts use icm_rules::v1_0); tables built on first
// use.
const grammar<icm_host>& icm10_grammar();
const grammar<icm_host>& icm10_plain_grammar();

}  // namespace tessary
