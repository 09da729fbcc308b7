#include "grammar/built_tables.hpp"

#include <iterator>

namespace tessary {

namespace {
#include "grammar_tables_data.inc"

template <class Data>
engine_tables from_data() {
  engine_tables t;
  t.actions.assign(std::begin(Data::actions), std::end(Data::actions));
  t.gotos.assign(std::begin(Data::gotos), std::end(Data::gotos));
  t.default_reduction.assign(std::begin(Data::default_reduction),
                             std::end(Data::default_reduction));
  t.reads_lookahead.assign(std::begin(Data::reads_lookahead), std::end(Data::reads_lookahead));
  t.rule_length.assign(std::begin(Data::rule_length), std::end(Data::rule_length));
  t.rule_goto.assign(std::begin(Data::rule_goto), std::end(Data::rule_goto));
  t.terminal_count = Data::terminal_count;
  t.nonterminal_count = Data::nonterminal_count;
  t.accepting_state = Data::accepting_state;
  return t;
}

}  // namespace

std::optional<engine_tables> built_icm11_tables() {
  return from_data<icm11_data>();
}

std::optional<engine_tables> built_icm10_tables() {
  return from_data<icm10_data>();
}

}  // namespace tessary
