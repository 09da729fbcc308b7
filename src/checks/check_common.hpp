// What the consistency checks share among themselves: the interned words they
// compare names with, the presence tests of records, the depth-first walk of
// a tree path, and the search for a later element with the same name and
// Side.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "checks/check_steps.hpp"

namespace tessary {

// Constant texts interned once per check, so that names are compared by
// identity.  A word accepted with a casing error is not one of these.
// The words the checks compare names with, interned once per context.
using check_words = known_words;

// The SLM types are told by their first four characters, case included.
inline bool is_slm_type(Name model_type) {
  return model_type && std::strncmp(model_type, "SLM_", 4) == 0;
}

inline bool is_s_parameter_section(const icm_section* section) {
  return section->has_s_parameter || section->file_name;
}

// Lists that the grammar may store empty: stored counts as present.
inline bool has_nodal_path(const icm_model* model) {
  return model->has_nodal_path || !model->nodal_path.empty();
}
inline bool has_swath_pins(const icm_model* model) {
  return model->has_swath_pins || !model->swath_pins.empty();
}
inline bool has_ports(const icm_section* section) {
  return section->has_ports || !section->ports.empty();
}
inline bool has_model_list(const icm_family* family) {
  return family->has_model_list || !family->models.empty();
}

// Visits every element of a tree path that is not a Fork with members, depth
// first: a Fork's members before the elements after the Fork.  The pending
// continuations live on a heap stack, so deep nesting cannot exhaust the
// call stack.
template <class Visit>
void walk_tree_path(const icm_path_element* first, Visit&& visit) {
  std::vector<const icm_path_element*> after_forks;
  const icm_path_element* e = first;
  for (;;) {
    if (!e) {
      if (after_forks.empty()) return;
      e = after_forks.back();
      after_forks.pop_back();
      continue;
    }
    if (const icm_path_element* members = e->members()) {
      after_forks.push_back(e->next);
      e = members;
      continue;
    }
    visit(e);
    e = e->next;
  }
}

// For each (name, Side) key: whether a later key is identical to it.  Up
// to `later_twin_few` keys are compared pairwise, more through a set.
inline constexpr std::size_t later_twin_few = 16;
std::vector<bool> has_later_twin(const std::vector<std::pair<Name, Name>>& keys);

// has_later_twin for a few keys, compared pairwise where they are: `key_at(i)`
// gives the i-th of `count`.
template <class KeyAt>
std::vector<bool> later_twins_pairwise(std::size_t count, KeyAt key_at) {
  std::vector<bool> twin(count, false);
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count && !twin[i]; ++j) twin[i] = key_at(j) == key_at(i);
  return twin;
}

// The Len=/Mult= rule of an RLGC section, shared by tree and nodal paths.
void check_length_kind(parse_context& ctx, const check_words& w, const location& at,
                       const icm_model* model, const icm_section* section, length_kind length);

}  // namespace tessary
