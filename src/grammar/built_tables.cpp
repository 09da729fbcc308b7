#include "grammar/built_tables.hpp"

#include "grammar/terminal_set.hpp"

namespace tessary {

namespace {
#include "grammar_tables_data.inc"

// A view of the constant data itself: nothing is copied, and a run touches
// only the parts of the tables it uses.  The terminals are named from
// constant data too, so that a syntax error's message needs no full tables.
template <class Data>
engine_view view_of_data() {
  return {Data::actions,           Data::gotos,           Data::reduce_at_once,
          Data::rule_length,       Data::rule_goto,       Data::terminal_count,
          Data::nonterminal_count, Data::accepting_state, Data::translation,
          Data::default_reduction, icm_terminal_name};
}

}  // namespace

std::optional<engine_view> built_icm11_tables() {
  return view_of_data<icm11_data>();
}

std::optional<engine_view> built_icm10_tables() {
  return view_of_data<icm10_data>();
}

built_rule_steps built_icm11_steps() {
  return {icm11_data::steps, icm11_data::reductions};
}

built_rule_steps built_icm10_steps() {
  return {icm10_data::steps, icm10_data::reductions};
}

}  // namespace tessary
