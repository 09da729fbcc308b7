// Models against their pin maps, node maps and swath description.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "checks/check_common.hpp"

namespace tessary {

namespace {

// Ties an edge of the model to the spelling used in messages. The member pointer lets one loop in
// check_swath both read an edge and write its default.
struct swath_edge {
  int32_t icm_model::*value;
  const char* name;
};

// In the order the edges are reported.
constexpr swath_edge swath_edges[] = {
    {&icm_model::left_edge, "Left_edge"},
    {&icm_model::right_edge, "Right_edge"},
    {&icm_model::top_edge, "Top_edge"},
    {&icm_model::bottom_edge, "Bottom_edge"},
};

// Two opposite edges are both zero or both non-zero; the zero one is named.
void check_edge_pair(parse_context& ctx, const icm_model* model, const swath_edge& a,
                     const swath_edge& b) {
  // With left 0 and right 3 the name reported is Left_edge, with left 3 and right 0 it is
  // Right_edge. Two zeros or two non-zero values leave the pointer null and nothing is reported.
  const int32_t va = model->*a.value;
  const int32_t vb = model->*b.value;
  const char* zero = nullptr;
  if (vb != 0 && va == 0) zero = a.name;
  if (vb == 0 && va != 0) zero = b.name;
  if (zero)
    icm_report(ctx, Severity::Error, model->loc.here(),
               "Model '%s' [ICM Swath Parameters] %s cannot be zero.", model->name, zero);
}

// Settles missing edges first, then compares the pairs, then measures the edges against the swath
// pins. It writes to the model: a missing edge is 0 afterwards.
void check_swath(parse_context& ctx, icm_model* model) {
  const location at_span = model->loc.get();
  const location* at = &at_span;
  icm_report(ctx, Severity::Debug, at, "*_edge(s) are left %d, right %d, top %d, bottom %d",
             model->left_edge, model->right_edge, model->top_edge, model->bottom_edge);
  for (const swath_edge& edge : swath_edges) {
    // A negative value stands for an edge that was not given. It has to become 0 before the pair
    // checks, which would otherwise take it for a non-zero edge. With left at -1 and right at 2,
    // left becomes 0 and check_edge_pair then also reports that Left_edge cannot be zero.
    if (model->*edge.value >= 0) continue;
    icm_report(ctx, Severity::Error, at,
               "Model '%s' is missing [ICM Swath Parameters] subparameter %s.", model->name,
               edge.name);
    icm_report(ctx, Severity::Warning, at, "Assuming '%s = 0'", edge.name);
    model->*edge.value = 0;
  }
  // The indices rely on the order of swath_edges: 0 and 1 are left and right, 2 and 3 are top and
  // bottom. Reordering the table would pair the wrong edges.
  check_edge_pair(ctx, model, swath_edges[0], swath_edges[1]);
  check_edge_pair(ctx, model, swath_edges[2], swath_edges[3]);
  // Two pairs of zeros pass both pair checks, so the case where no edge is set at all needs this
  // test of its own.
  if (model->left_edge == 0 && model->right_edge == 0 && model->top_edge == 0 &&
      model->bottom_edge == 0)
    icm_report(ctx, Severity::Error, at,
               "Model '%s' [ICM Swath Parameters] must have at least one pair of non-zero edges.",
               model->name);
  if (!has_swath_pins(model)) {
    icm_report(ctx, Severity::Error, at,
               "Model '%s' is missing required keyword [ICM Swath Pin Numbers].", model->name);
    // The sums below are measured against the rows and columns of the swath pins, so without those
    // pins the check ends here.
    return;
  }
  // Sums of two edges are taken in 64 bits: edges may be as large as an
  // integer value allows.
  const long vertical = long{model->top_edge} + model->bottom_edge;
  const long horizontal = long{model->left_edge} + model->right_edge;
  // A sum equal to the limit is accepted: top 2 and bottom 3 fit 5 rows, while top 3 and bottom 3
  // give 6 and are reported. The columns are looked at only when the rows fit, so a model gets at
  // most one of these two errors.
  if (vertical > model->swath_rows)
    icm_report(ctx, Severity::Error, at,
               "Model '%s' top/bottom swath edges (%ld) exceeds the available Swath Pin rows (%d).",
               model->name, vertical, model->swath_rows);
  else if (horizontal > model->swath_columns)
    icm_report(
        ctx, Severity::Error, at,
        "Model '%s' left/right swath edges (%ld) exceeds the available Swath Pin columns (%d).",
        model->name, horizontal, model->swath_columns);
}

// Which elements a later element repeats in both name and Side.
template <class Element>
std::vector<bool> repeated_later(const std::vector<const Element*>& elements) {
  // A model names a few maps: their keys are not gathered first.
  if (elements.size() <= later_twin_few)
    return later_twins_pairwise(elements.size(), [&](std::size_t i) {
      // The key is built on demand from the element's index, so a short list needs no vector of
      // keys.
      return std::pair<Name, Name>(elements[i]->name, elements[i]->side());
    });
  std::vector<std::pair<Name, Name>> keys;
  keys.reserve(elements.size());
  for (const Element* e : elements) keys.emplace_back(e->name, e->side());
  // The result has one flag per element, in the order of the input. For the keys A/Left, B/Left,
  // A/Left the flags are true, false, false: the last of a set of twins is not marked.
  return has_later_twin(keys);
}

// The finding at an element that a later one repeats; `kind` is
// "Model_pinmap" or "Model_nodemap".
template <class Element>
void report_repeated_side(parse_context& ctx, const icm_model* model, const Element* e,
                          const char* kind) {
  // Twins agree in name and side, so when this element has no side the later one has none either,
  // and the message asks for a Side instead of quoting one.
  if (!e->side())
    icm_report(ctx, Severity::Error, e->loc.here(),
               "Model %s uses undistinguished %s '%s'.  Specify a Side.", model->name, kind,
               e->name);
  else
    icm_report(ctx, Severity::Error, e->loc.here(), "Model %s uses non-unique %s '%s' Side '%s'.",
               model->name, kind, e->name, e->side());
}

}  // namespace

// Checks what a model says about itself, apart from the maps it refers to. It also fills in
// defaults, the reference impedance here and the missing swath edges in check_swath, so code that
// reads those fields should run after it.
void check_model(parse_context& ctx, icm_model* model) {
  const check_words& w = ctx.words();
  const location at_span = model->loc.get();
  const location* at = &at_span;
  // The SGR is tested both ways: its absence is an error for the one type that needs it, its
  // presence is a warning for all other types.
  if (model->model_type == w.slm_general) {
    if (!model->sgr)
      icm_report(ctx, Severity::Error, at, "ICM_model_type '%s' requires the presence of an SGR.",
                 model->model_type);
  } else if (model->sgr) {
    icm_report(ctx, Severity::Warning, at, "SGR should not be used with ICM_model_type '%s'.",
               model->model_type);
  }

  if (is_slm_type(model->model_type)) {
    // Zero counts as not given. The default is stored in the model and not merely announced, so
    // later readers find 50 ohms there.
    if (model->ref_impedance == 0.0) {
      model->ref_impedance = 50.0;
      icm_report(ctx, Severity::Info, at, "Model '%s' defaulting to 'Ref_impedance = %#.5g' ohms.",
                 model->name, model->ref_impedance);
    }
  } else if (model->ref_impedance != 0.0) {
    // The value is left as it stands; outside the SLM types it draws a warning and no correction.
    icm_report(ctx, Severity::Warning, at,
               "The Ref_impedance subparameter is valid only in SLM_* models");
  }

  if (!model->tree_path && !has_nodal_path(model)) {
    icm_report(ctx, Severity::Error, at,
               "Either [Tree Path Description] or [Nodal Path Description] must be present.");
    // A model without a path ends here, and its swath parameters are not examined.
    return;
  }
  if (model->has_swath_parameters) check_swath(ctx, model);
}

// Compares each defined pin map on the path with the defined one before it. The state lies in the
// caller's walk, so a further call with the same walk goes on from the last pin map of the earlier
// call.
void check_tree_pin_maps(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                         pin_map_walk& walk, const icm_path_element* first, icm_rules rules) {
  const check_words& w = ctx.words();
  const bool collect = rules_of(rules).unique_sides;
  walk_tree_path(first, [&](const icm_path_element* e) {
    if (e->kind != path_kind::model_pinmap) return;
    // Read before the walk moves on, since the comparisons below need both maps.
    icm_pin_map* previous = walk.current_pin_map;
    icm_pin_map* current = lookups.pin_map(e->name);
    if (!current) {
      icm_report(ctx, Severity::Error, e->loc.here(),
                 "Model '%s' references undefined Pin Map '%s'.", model->name, e->name);
      return;  // the last defined pin map stays current
    }
    walk.current_pin_map = current;
    // Undefined maps have returned above, so the later check of the sides sees defined pin maps
    // only.
    if (collect) walk.collected_pin_map_elements.push_back(e);
    if (model->has_swath_parameters && current->pin_order == w.unordered)
      icm_report(ctx, Severity::Error, e->loc.here(),
                 "Model '%s' incorrectly uses swathing with Unordered Pin Map '%s'.", model->name,
                 current->name);
    // The first defined pin map has no predecessor to agree with.
    if (!previous) return;
    // The number of pins is compared only when the pin orders agree, so a pair of maps gets one
    // finding at most. Neighbours are compared, not all pairs: maps of 8, 8 and 10 pins with one
    // pin order give a single error, at the third.
    if (previous->pin_order != current->pin_order)
      icm_report(
          ctx, Severity::Warning, e->loc.here(),
          "Model '%s' references Pin maps '%s' and '%s', which have an inconsistent pin order.",
          model->name, current->name, previous->name);
    else if (previous->pins.size() != current->pins.size())
      icm_report(
          ctx, Severity::Error, e->loc.here(),
          "Model '%s' references Pin Maps '%s' and '%s', which have an inconsistent number of pins.",
          model->name, previous->name, current->name);
  });
}

// Reports at each element that a later one repeats. Of three equal elements the first two are
// reported and the third is not.
void check_pin_map_sides(parse_context& ctx, const icm_model* model,
                         const std::vector<const icm_path_element*>& collected) {
  const std::vector<bool> repeated = repeated_later(collected);
  for (std::size_t k = 0; k < collected.size(); ++k)
    if (repeated[k]) report_repeated_side(ctx, model, collected[k], "Model_pinmap");
}

// Checks that the node maps of a nodal path are defined, are told apart by Side where the rules
// ask for it, and name nodes that some N_section holds. Nodes are found either by walking the path
// or by searching a sorted list; both give the same reports in the same order, and a change to one
// way must be made to the other.
void check_node_maps(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                     icm_rules rules) {
  // The Model_nodemap elements, and how many nodes the N_sections hold.
  std::size_t node_map_count = 0;
  // Serves twice: as the cost of one walk over the path when choosing how to search, and as the
  // exact size of the sorted list.
  std::size_t node_count = 0;
  for (const icm_nodal_element* e : model->nodal_path) {
    if (e->kind == path_kind::model_nodemap) ++node_map_count;
    if (e->kind == path_kind::n_section) node_count += e->nodes.size();
  }
  if (node_map_count == 0) return;
  std::vector<const icm_nodal_element*> node_map_elements;
  node_map_elements.reserve(node_map_count);
  for (const icm_nodal_element* e : model->nodal_path)
    if (e->kind == path_kind::model_nodemap) node_map_elements.push_back(e);

  // Which Model_nodemap elements a later one repeats, found in one pass.
  const bool unique_sides = rules_of(rules).unique_sides;
  // The vector is empty when the rule is off, so the loop below must test unique_sides before it
  // reads a flag.
  const std::vector<bool> repeated =
      unique_sides ? repeated_later(node_map_elements) : std::vector<bool>();

  // Every node of every N_section with its N_section, ordered by name and,
  // for one name, in path order: one list, not one per node, made when a
  // map asks about more nodes than a walk over the path reads cheaply.
  struct holder {
    // One record for each appearance of a node: a node held by two N_sections, or twice by one,
    // has two records.
    Name node;
    std::size_t order;  // its place in the path, which orders one node's holders
    const icm_nodal_element* section;
  };
  std::vector<holder> holders;
  // The list does not depend on the map being checked, so it is built at most once in a call and
  // serves all the maps that come after.
  bool holders_built = false;
  // Compares names alone, so that a search by name meets all holders of that name. std::less also
  // gives a total order where Name is a pointer, which a plain < does not promise.
  auto by_name = [](const holder& a, const holder& b) { return std::less<Name>{}(a.node, b.node); };
  // Up to this many node comparisons a map's nodes are looked for along the
  // path itself, which meets one node's holders in path order too.
  constexpr std::size_t walked_comparisons = 2048;

  for (std::size_t k = 0; k < node_map_elements.size(); ++k) {
    const icm_nodal_element* e = node_map_elements[k];
    const icm_node_map* map = lookups.node_map(e->name);
    if (!map) {
      icm_report(ctx, Severity::Error, e->loc.here(),
                 "Model '%s' references undefined Node Map '%s'.", model->name, e->name);
      // An undefined map has no entries to look up, and a repeated Side is not reported for it
      // either.
      continue;
    }
    if (unique_sides && repeated[k]) report_repeated_side(ctx, model, e, "Model_nodemap");
    auto connected = [&](const icm_node_entry* entry, const icm_nodal_element* section) {
      icm_report(ctx, Severity::Debug, section->loc.here(),
                 "Node Map '%s' node '%s' is connected to N_section '%s' in Model '%s'.", e->name,
                 entry->node_name, section->name, model->name);
    };
    auto unconnected = [&](const icm_node_entry* entry) {
      icm_report(ctx, Severity::Warning, e->loc.here(),
                 "Node Map '%s' node '%s' is not connected to any N_section in Model '%s'.",
                 e->name, entry->node_name, model->name);
    };
    // The product is the number of comparisons a walk would take. With 100 nodes on the path a map
    // of 16 entries costs 1600 and is walked, while one of 32 costs 3200 and gets the list built.
    // Once the list exists it is used for small maps too.
    if (!holders_built && ctx.check_shortcuts &&
        map->entries.size() * node_count <= walked_comparisons) {
      for (const icm_node_entry* entry : map->entries) {
        bool found = false;
        for (const icm_nodal_element* g : model->nodal_path) {
          if (g->kind != path_kind::n_section) continue;
          for (Name node : g->nodes) {
            if (node != entry->node_name) continue;
            // The search goes on after a match, because each N_section that holds the node gets
            // its own report.
            found = true;
            connected(entry, g);
          }
        }
        if (!found) unconnected(entry);
      }
      continue;
    }
    if (!holders_built) {
      holders.reserve(node_count);
      // The order is the size of the list before the record is added, so the records are numbered
      // 0, 1, 2 along the path.
      for (const icm_nodal_element* g : model->nodal_path)
        if (g->kind == path_kind::n_section)
          for (Name node : g->nodes) holders.push_back({node, holders.size(), g});
      // std::sort does not keep equal items in their old order, so the order field settles ties.
      // Without it the N_sections of one node could be reported out of path order.
      std::sort(holders.begin(), holders.end(), [&](const holder& a, const holder& b) {
        return a.node != b.node ? by_name(a, b) : a.order < b.order;
      });
      holders_built = true;
    }
    for (const icm_node_entry* entry : map->entries) {
      // Only the name of the probe matters, as by_name ignores the order and the section. The list
      // is sorted by name first, which the search relies on.
      auto [first, last] = std::equal_range(holders.begin(), holders.end(),
                                            holder{entry->node_name, 0, nullptr}, by_name);
      if (first == last) {
        unconnected(entry);
        continue;
      }
      for (auto held = first; held != last; ++held) connected(entry, held->section);
    }
  }
}

}  // namespace tessary
