// The end-of-file checks: model paths against the sections, and the pin
// maps, node maps and sections that nothing uses.
#include <cstdint>
#include <unordered_set>

#include "checks/check_common.hpp"

namespace tessary {

namespace {

// Compares the element's nodes with the section's Port_assignment by count and then by name in
// both directions, and afterwards applies the model type and length rules. The tests are
// independent, so one element can yield several findings. `index` is the position in the whole
// nodal path, not a count of N_sections.
void check_s_parameter_element(parse_context& ctx, const check_rules& r, const icm_model* model,
                               const icm_section* section, const icm_nodal_element* e, int index) {
  const location at_span = e->loc.get();
  const location* at = &at_span;
  const int node_count = static_cast<int>(e->nodes.size());
  const int port_count = static_cast<int>(section->ports.size());
  icm_report(ctx, Severity::Debug, at,
             "Examining S-parameter section '%s', referencing N_section[%d] has %d nodes.",
             section->name, index, node_count);
  // The name tests below cannot replace this one, because sets drop duplicates: ports a, b against
  // nodes a, b, b pass both name tests, and only the counts 2 and 3 differ.
  if (port_count != node_count)
    icm_report(ctx, Severity::Error, at,
               "N_section '%s' node count (%d) does not match Port_assignment Node count (%d).",
               section->name, node_count, port_count);

  // Hashes the name pointers, not their text, so the nodes and the port entries must both hold
  // interned names for equal texts to match.
  std::unordered_set<Name> port_nodes;
  port_nodes.reserve(section->ports.size());
  for (const icm_port_entry* p : section->ports) port_nodes.insert(p->node_name);
  // Walks the list rather than a set, so an unknown node written twice is reported twice, in the
  // order written.
  for (Name node : e->nodes)
    if (!port_nodes.contains(node))
      icm_report(ctx, Severity::Error, at,
                 "N_section '%s' Node '%s' is not present in the [S-parameter] Port_assignment.",
                 section->name, node);
  const std::unordered_set<Name> element_nodes(e->nodes.begin(), e->nodes.end());
  for (const icm_port_entry* p : section->ports)
    if (!element_nodes.contains(p->node_name))
      icm_report(ctx, Severity::Error, at,
                 "Section '%s' Port_assignment Node '%s' is not present in the N_section.",
                 section->name, p->node_name);

  if (is_slm_type(model->model_type))
    icm_report(ctx, Severity::Error, at,
               "Model '%s' is of type '%s', but incorrectly references S-parameter N_section '%s'.",
               model->name, model->model_type, section->name);
  if (e->length == length_kind::len)
    icm_report(ctx, Severity::Error, at,
               "Model '%s' must not use 'Len=' with S-parameter N_section '%s'.", model->name,
               section->name);
  // Exact comparison: any Mult value other than 1.0 is reported, and only under the ICM 1.1 rules.
  // Len= has its own finding above.
  if (r.s_parameter_mult_one && e->length == length_kind::mult && e->value() != 1.0)
    icm_report(ctx, Severity::Error, at,
               "Model '%s' must use 'Mult=1' with S-parameter N_section '%s'.", model->name,
               section->name);
}

void check_rlgc_element(parse_context& ctx, const check_words& w, const icm_model* model,
                        const icm_section* section, const icm_nodal_element* e, int index) {
  const location at_span = e->loc.get();
  const location* at = &at_span;
  const int64_t node_count = static_cast<int64_t>(e->nodes.size());
  icm_report(ctx, Severity::Debug, at,
             "Examining RLGC '%s', referencing N_section[%d] has %d nodes.", section->name, index,
             static_cast<int>(node_count));
  check_length_kind(ctx, w, *at, model, section, e->length);
  // Two nodes per row; counted in 64 bits so that no row count overflows.
  const int64_t needed = int64_t{2} * section->rows;
  // An odd count gets only the parity finding. With 3 rows, 6 nodes are needed: 5 nodes are
  // reported as odd, 4 as not matching the required 6.
  if (node_count % 2 != 0)
    icm_report(
        ctx, Severity::Error, at,
        "Model '%s' N_section '%s' must have an even number of nodes since it uses an RLGC Section",
        model->name, section->name);
  else if (node_count != needed)
    icm_report(
        ctx, Severity::Error, at,
        "Model '%s' N_section '%s' requires %ld node%s because the RLGC Section has %d rows.",
        model->name, section->name, static_cast<long>(needed), needed == 1 ? "" : "s",
        section->rows);
}

}  // namespace

// Resolves each N_section in path order and hands it to the S-parameter or the RLGC check. The
// lookup also marks the section used, which check_file relies on for its unused warnings.
void check_nodal_path(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                      icm_rules rules) {
  const check_words& w = ctx.words();
  const check_rules r = rules_of(rules);
  const auto& path = model->nodal_path;
  const location first = path.empty() ? location{} : path.front()->loc.get();
  icm_report(ctx, Severity::Debug, path.empty() ? nullptr : &first,
             "Examining Model '%s' Nodal Paths.  There are a total of %d", model->name,
             static_cast<int>(path.size()));
  icm_section* current = nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const icm_nodal_element* e = path[i];
    // Other kinds are skipped but still advance `i`, so the index in the Debug lines counts them
    // too.
    if (e->kind != path_kind::n_section) continue;
    const location at_span = e->loc.get();
    const location* at = &at_span;
    icm_section* previous = current;
    icm_section* section = lookups.section(e->name);
    if (!section) {
      icm_report(ctx, Severity::Error, at, "Model '%s' references non-existant N_section '%s'.",
                 model->name, e->name);
      continue;  // the previous section stays current
    }
    current = section;
    const bool s_parameter = is_s_parameter_section(section);
    // Compared by identity with the interned word, so a type accepted with a casing error does not
    // match here.
    if (model->model_type == w.s_parameter && !s_parameter)
      icm_report(ctx, Severity::Error, at,
                 "Model '%s' is of type '%s', but incorrectly references RLGC N_section '%s'.",
                 model->name, model->model_type, section->name);
    // Compares with the last section that was found: RLGC A, a missing name, then S-parameter B
    // reports A against B. Each change of kind is reported, so RLGC, S-parameter, RLGC gives two
    // findings.
    if (previous && is_s_parameter_section(previous) != s_parameter)
      icm_report(ctx, Severity::Error, at,
                 "Model '%s' sections '%s' and '%s' mix RLGC and S-parameter data.", model->name,
                 previous->name, section->name);
    if (s_parameter)
      check_s_parameter_element(ctx, r, model, section, e, static_cast<int>(i));
    else
      check_rlgc_element(ctx, w, model, section, e, static_cast<int>(i));
  }
}

// The model paths must be checked before the loops over unused records, since resolving a name is
// what sets `used`. One `name_lookups` serves all models, so its indexes are built at most once.
void check_file(parse_context& ctx, icm_file* file, icm_rules rules) {
  const icm_family* family = file->family;
  name_lookups lookups(ctx, file, family);
  if (!family) {
    icm_report(ctx, Severity::Error, file->loc.here(),
               "Missing ICM Family (due to previous errors?)");
  } else {
    for (const icm_model_entry* entry : family->models) {
      const icm_model* model = defined_model(entry);
      if (!model) continue;
      // A tree path takes precedence: a model that has both kinds of path gets only its tree path
      // checked here.
      if (model->tree_path) {
        // A fresh walk for each model keeps one model's current section from carrying over into
        // the next.
        section_walk walk;
        check_tree_paths(ctx, lookups, model, walk, model->tree_path, rules);
      } else if (has_nodal_path(model)) {
        check_nodal_path(ctx, lookups, model, rules);
      }
    }
    // A lookup marks only the first record of a name, so a later map with the same name is not
    // marked by it and is warned about even when the name is referenced.
    for (const icm_pin_map* map : family->pin_maps)
      if (!map->used)
        icm_report(ctx, Severity::Warning, map->loc.here(),
                   "Pin Map '%s' was defined but not used.", map->name);
    for (const icm_node_map* map : family->node_maps)
      if (!map->used)
        icm_report(ctx, Severity::Warning, map->loc.here(),
                   "Node Map '%s' was defined but not used.", map->name);
  }
  // Runs without a family too; no path is walked then, so sections not already marked are all
  // reported.
  for (const icm_section* section : file->sections)
    if (!section->used)
      icm_report(ctx, Severity::Warning, section->loc.here(),
                 "Section '%s' was defined but not used.", section->name);
}

}  // namespace tessary
