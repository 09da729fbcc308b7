// The steps the parse loop takes itself for the ICM rules whose actions do
// no more than move a value or announce the value that comes next, so that
// those reductions need neither a call nor a rule context.  Read off the
// rule list by each rule's action, as a constant expression: a rule keeps
// its action for the parse that runs every action (the plain grammars), and
// its step can only be the one its action stands for.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "grammar/icm_actions.hpp"
#include "lalr/engine.hpp"

namespace tessary {

namespace rule_step_detail {

using action_type = void (*)(icm_host&, rule_context&);

template <value_hint... hints>
constexpr bool announces(action_type a, int& hint) {
  return ((a == &with<announce_value, hints> ? (hint = static_cast<int>(hints), true) : false) ||
          ...);
}

// The step of one rule; `length` symbols on its right side.
constexpr engine_step step_of(action_type a, std::size_t length) {
  using kind = engine_step::kind;
  if (a == nullptr) return {kind::keep_first};
  int hint = 0;
  if (announces<value_hint::text_string, value_hint::text_block, value_hint::filename,
                value_hint::word, value_hint::node_name, value_hint::number,
                value_hint::sgr_ratio>(a, hint)) {
    if (length != 0) throw std::logic_error("a hint with a right side");
    return {kind::announce, static_cast<uint8_t>(hint)};
  }
  // The actions that take $2: the value token of a value rule; the node
  // names between the parentheses; the argument of [End ICM Section].
  if (a == &take_value_token || a == &node_list || a == &end_section_argument) {
    if (length < 2) throw std::logic_error("a rule without a second symbol takes it");
    return {a == &take_value_token ? kind::take_symbol : kind::take_value, 2};
  }
  if (a == &no_image || a == &no_node_names) return {kind::clear_value};
  return {kind::run_action};
}

}  // namespace rule_step_detail

// The steps of the `Count` rules of a rule list that a constant expression
// gives, by rule number (rule 0, the accept rule, keeps $1).
template <std::size_t Count>
constexpr std::array<engine_step, Count + 1> icm_rule_steps(
    const std::vector<grammar_rule<icm_host>>& rules) {
  if (rules.size() != Count) throw std::length_error("rule list of another length");
  std::array<engine_step, Count + 1> steps{};
  for (std::size_t r = 0; r < Count; ++r)
    steps[r + 1] = rule_step_detail::step_of(rules[r].action, rules[r].rhs.size());
  return steps;
}

}  // namespace tessary
