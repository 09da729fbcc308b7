#include "grammar/built_tables.hpp"


namespace tessary {

namespace {
#include "grammar_tables_data.inc"

// A view of the constant data itself: nothing is copied, and a run touches
// only the parts of the tables it uses.
template <class Data>
engine_view view_of_data() {
  return {Data::actions,           Data::gotos,           Data::reduce_at_once,
          Data::rule_length,       Data::rule_goto,       Data::terminal_count,
          Data::nonterminal_count, Data::accepting_state, Data::translation};
}

}  // namespace

std::optional<engine_view> built_icm11_tables() {
  return view_of_data<icm11_data>();
}

std::optional<engine_view> built_icm10_tables() {
  return view_of_data<icm10_data>();
}

}  // namespace tessary
