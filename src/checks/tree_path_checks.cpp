// Tree paths against the sections of the file, at the end of the file.
#include <cstdint>

#include "checks/check_common.hpp"

namespace tessary {

namespace {

// Checks one Section element against the section before it and against the type of the model, and
// moves the walk on to it. An undefined or S-parameter section ends the check early.
void check_section_element(parse_context& ctx, name_lookups& lookups, const check_words& w,
                           const icm_model* model, section_walk& walk, const icm_path_element* e,
                           icm_rules rules) {
  const location at_span = e->loc.get();
  const location* at = &at_span;
  icm_section* previous = walk.current_section;
  icm_section* current = lookups.section(e->name);
  if (!current) {
    icm_report(ctx, Severity::Error, at, "Model '%s' references non-existant Section '%s'.",
               model->name, e->name);
    return;  // the previous section stays current
  }
  // Set before the S-parameter test, so that a pin map after such a section is measured against
  // it, and thereby skipped, and not against an older section.
  walk.current_section = current;
  if (is_s_parameter_section(current)) {
    icm_report(
        ctx, Severity::Error, at,
        "Model '%s' incorrectly references S-parameter Section '%s' using [Tree Path Description].",
        model->name, current->name);
    return;
  }
  // The first section on the path has no predecessor. Sections of 4 by 4 and 4 by 6 are reported
  // at the second.
  if (previous && (previous->rows != current->rows || previous->columns != current->columns))
    icm_report(ctx, Severity::Error, at,
               "Model '%s' section '%s' is dimensionally inconsistent with section '%s'.",
               model->name, current->name, previous->name);
  // The type is tested first because is_section_diagonal reports as it goes: models of other types
  // get none of its Info reports.
  if (is_slm_type(model->model_type) &&
      is_section_diagonal(ctx, current, rules) == section_diagonal::not_diagonal) {
    if (rules_of(rules).slm_finding_names_type)
      icm_report(ctx, Severity::Error, at,
                 "Model '%s' is of type '%s', but references non-diagonal RLGC Section '%s'.",
                 model->name, model->model_type, current->name);
    else
      icm_report(
          ctx, Severity::Error, at,
          "'%s' is an SLM_* model, but uses Section '%s' which has non 'Diagonal_matrix' data.",
          model->name, current->name);
  }
  // Reached also after a finding on the dimensions or the diagonal, as the length is a matter of
  // its own.
  check_length_kind(ctx, w, *at, model, current, e->length);
}

// A pin map met before any section is measured against the first Section
// element of the top-level chain; that element is found once per model.
const icm_path_element* first_top_level_section(const icm_model* model, section_walk& walk,
                                                name_lookups& lookups) {
  // The flag is kept apart from the pointer because a null pointer is a valid answer. Without it a
  // path that has no Section element would be searched again at each pin map.
  if (!walk.first_section_resolved) {
    for (const icm_path_element* e = model->tree_path; e; e = e->next) {
      if (e->kind == path_kind::section) {
        walk.first_section_element = e;
        // May be null although the element was found, when the section it names is not defined.
        walk.first_section = lookups.section(e->name);
        break;
      }
    }
    walk.first_section_resolved = true;
  }
  return walk.first_section_element;
}

// Compares the rows of the current section with the pins of the map. The section is the last one
// met on the walk or, before any was met, the first of the top-level chain.
void check_pin_map_element(parse_context& ctx, name_lookups& lookups, const check_words& w,
                           const icm_model* model, section_walk& walk, const icm_path_element* e) {
  const location at_span = e->loc.get();
  const location* at = &at_span;
  const icm_pin_map* map = lookups.pin_map(e->name);
  if (!walk.current_section) {
    if (!first_top_level_section(model, walk, lookups))
      icm_report(ctx, Severity::Error, at,
                 "Model '%s' pinmap '%s' does not connect to any Section.", model->name, e->name);
    walk.current_section = walk.first_section;
    // Here an element was found but its section is undefined. That is reported by
    // check_section_element when the walk comes to the element, so nothing is said now.
    if (!walk.current_section) return;
  }
  const icm_section* section = walk.current_section;
  // Without a map there are no pins to count; check_tree_pin_maps is where an undefined pin map is
  // reported.
  if (!map || is_s_parameter_section(section)) return;
  const int64_t rows = section->rows;
  const int64_t pins = static_cast<int64_t>(map->pins.size());
  // Fewer rows than pins are accepted only for a swathed model with an ordered map: 4 rows against
  // 12 pins pass there and are an error otherwise.
  if (rows < pins) {
    if (!model->has_swath_parameters)
      icm_report(ctx, Severity::Error, at,
                 "Section '%s' has fewer rows than pinmap '%s', but Model '%s' is not swathed.",
                 section->name, map->name, model->name);
    else if (map->pin_order == w.unordered)
      icm_report(ctx, Severity::Error, at,
                 "Model '%s' is swathed, but incorrectly uses Unordered pinmap '%s'.", model->name,
                 map->name);
  } else if (rows > pins) {
    // Swathing makes no difference here; too many rows are an error for any model.
    icm_report(ctx, Severity::Error, at, "Section '%s' has more rows than pinmap '%s' has pins.",
               section->name, map->name);
  }
}

}  // namespace

// Hands the elements to the two checks in walk order, which matters because each of them reads and
// sets walk.current_section. The walk also remembers the first section of a model, so it must not
// be shared between models.
void check_tree_paths(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                      section_walk& walk, const icm_path_element* first, icm_rules rules) {
  const check_words& w = ctx.words();
  walk_tree_path(first, [&](const icm_path_element* e) {
    if (e->kind == path_kind::section)
      check_section_element(ctx, lookups, w, model, walk, e, rules);
    else if (e->kind == path_kind::model_pinmap)
      check_pin_map_element(ctx, lookups, w, model, walk, e);
  });
}

}  // namespace tessary
