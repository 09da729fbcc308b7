// Completeness of the header and the family, and the family-time map checks
// of every defined model.
#include "checks/check_common.hpp"

namespace tessary {

// A missing keyword does not stop the later tests, so one call reports all that the header lacks.
// The header itself is left unchanged.
void check_header(parse_context& ctx, icm_header* header, icm_rules rules) {
  const location at_span = header->loc.get();
  const location* at = &at_span;
  if (!header->icm_ver) {
    icm_report(ctx, Severity::Error, at, "Required keyword [ICM Ver] is missing.");
    // Only announced: the ICM 1.1 rules are already in force.
    if (rules_of(rules).announce_assumed_version)
      icm_report(ctx, Severity::Warning, at, "Attempting to continue as '[ICM Ver] %s'.", "1.1");
  }
  if (!header->file_name)
    icm_report(ctx, Severity::Error, at, "Required keyword [File Name] is missing.");
  if (!header->file_rev)
    icm_report(ctx, Severity::Error, at, "Required keyword [File Rev] is missing.");
  if (!header->redistribution)
    icm_report(ctx, Severity::Error, at, "Required keyword [Redistribution] is missing.");
  // The value is compared with the interned word. A header without [Redistribution] has already
  // had its own error above and does not ask for the text as well.
  if (header->redistribution == ctx.intern("Specific") && !header->redistribution_text)
    icm_report(ctx, Severity::Error, at,
               "'[Redistribution] Specific' requires the use of keyword [Redistribution Text].");
}

// Without a model list there is nothing to walk, so the check ends after that error. Otherwise a
// listed model is checked along its tree path if it has one, and along its nodal path only when it
// has no tree path.
void check_family(parse_context& ctx, icm_family* family, icm_rules rules) {
  const location at_span = family->loc.get();
  const location* at = &at_span;
  if (!family->manufacturer)
    icm_report(ctx, Severity::Error, at, "Missing [Manufacturer] keyword.");
  if (!family->description)
    icm_report(ctx, Severity::Error, at, "Missing [ICM Family Description] keyword.");
  if (!has_model_list(family)) {
    icm_report(ctx, Severity::Error, at, "Missing [ICM Model List] keyword.");
    return;
  }

  const bool unique_sides = rules_of(rules).unique_sides;
  // One set of lookups serves all models of the family.
  name_lookups lookups(ctx, nullptr, family);
  for (const icm_model_entry* entry : family->models) {
    const icm_model* model = defined_model(entry);
    if (!model) {
      icm_report(ctx, Severity::Error, entry->loc.here(),
                 "Model '%s' was not defined by a [Begin ICM Model] keyword.", entry->name);
    } else if (model->tree_path) {
      // The walk is made anew for each model, so the first pin map of one model is not compared
      // with the last pin map of the model before it.
      pin_map_walk walk;
      check_tree_pin_maps(ctx, lookups, model, walk, model->tree_path, rules);
      // This has to follow check_tree_pin_maps, which fills the collected elements, and does so
      // under the same unique_sides rule.
      if (unique_sides) check_pin_map_sides(ctx, model, walk.collected_pin_map_elements);
    } else if (!model->nodal_path.empty()) {
      check_node_maps(ctx, lookups, model, rules);
    }
  }
}

}  // namespace tessary
