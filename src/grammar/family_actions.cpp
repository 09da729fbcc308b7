// Actions of the family, model list and model rules.
#include "grammar/action_support.hpp"

namespace tessary {

namespace {

// What must stand before a model, a pin map or a node map in the family.
void require_models_prerequisites(icm_host& h, const icm_family& family, const location& at) {
  // Each missing item gets its own report and nothing stops the caller, so one misplaced model can
  // draw three errors here and is still processed.
  if (!family.manufacturer)
    icm_report(h.ctx, Severity::Error, &at, "[Manufacturer] expected before models.");
  if (!family.description)
    icm_report(h.ctx, Severity::Error, &at, "[ICM Family Description] expected before this point.");
  if (!family.has_model_list)
    icm_report(h.ctx, Severity::Error, &at, "[ICM Model List] expected before this point.");
}

// What must stand before a pin map or a node map: also the models.
void require_maps_prerequisites(icm_host& h, const icm_family& family, const location& at) {
  // The checks add up: a pin map that stands before everything else in the family draws four
  // errors.
  require_models_prerequisites(h, family, at);
  if (!family.has_models)
    icm_report(h.ctx, Severity::Error, &at,
               "All [Begin ICM Model] keywords expected before this point.");
}

}  // namespace

// ---- Family -------------------------------------------------------------------

void begin_family(icm_host& h, rule_context& r) {
  // The record becomes the rule's result, and the later family rules find it again as $1.
  auto* family = make<icm_family>(h);
  family->name = text_at(r, 2);
  r.result().set_record(family);
}

// `field` selects the member to fill, so one function serves several keywords. The first value
// wins; a repeat is reported under the keyword text at $2 and dropped. A null text leaves the
// field counting as not given.
void store_family_keyword(icm_host& h, rule_context& r, Name icm_family::*field) {
  auto* family = record_at<icm_family>(r, 1);
  if (family->*field)
    icm_report(h.ctx, Severity::Error, &r.loc(2), "Duplicate %s Keyword.", text_at(r, 2));
  else
    family->*field = text_at(r, 3);
}

// A missing manufacturer or description is only reported and the list is still attached; only a
// second list is refused.
void attach_model_list(icm_host& h, rule_context& r) {
  auto* family = record_at<icm_family>(r, 1);
  auto* list = record_at<model_list_value>(r, 2);
  const location& at = r.loc(2);
  if (!family->manufacturer)
    icm_report(h.ctx, Severity::Error, &at, "[Manufacturer] expected before the model list.");
  if (!family->description)
    icm_report(h.ctx, Severity::Error, &at,
               "[ICM Family Description] expected before the model list.");
  if (family->has_model_list) {
    // Returning here leaves the first list and its name lookup in place, so models go on matching
    // against that one.
    icm_report(h.ctx, Severity::Error, &at, "Duplicate [ICM Model List] Keyword.");
    return;
  }
  // The list moves into the family; its lookup by name, built while the
  // list was read, serves the family's models from here on.
  take_list(family->models, *list);
  // This has to follow take_list: from now on attach_model searches this lookup together with
  // family->models, which must already hold the entries.
  h.family_model_names.take_over(h.model_list_names, list, family->models);
  family->has_model_list = 1;
}

// Puts the full model in place of the entry that its model list line created. The model block
// supplies the electrical data; mating, slew and image come from the list line.
void attach_model(icm_host& h, rule_context& r) {
  auto* family = record_at<icm_family>(r, 1);
  auto* model = record_at<icm_model>(r, 2);
  const location& at = r.loc(2);
  require_models_prerequisites(h, *family, at);
  // Set before the name is looked up, so a model that is dropped below as unknown or duplicate
  // still satisfies the check that pin maps and node maps make for preceding models.
  family->has_models = 1;
  // Points at the element inside family->models, so the assignment further down replaces the entry
  // at its own index and the name lookup stays valid.
  icm_model_entry** slot = nullptr;
  if (auto at_index = h.family_model_names.find(family->models, model->name))
    slot = &family->models[*at_index];
  if (!slot) {
    // Without a list entry there is no slot to fill, so the model is left out of the family with
    // only a warning.
    icm_report(h.ctx, Severity::Warning, &at, "Model '%s' was not found in the Model List.",
               model->name);
    return;
  }
  // A slot already holding a full model keeps it: the first definition wins.
  if (defined_model(*slot)) {
    icm_report(h.ctx, Severity::Error, &at, "Duplicate definition of Model '%s'", model->name);
    return;
  }
  // The reference is to the entry object and not to the slot. Its values are copied over before
  // the slot is redirected to the model.
  const icm_model_entry& placeholder = **slot;
  model->mating = placeholder.mating;
  model->slew = placeholder.slew;
  model->image = placeholder.image;
  model->list_loc.take_span(placeholder.list_loc);
  set_loc(h, model->loc, at);
  // Covers a model block that ended without any type line; it has to come before check_model
  // examines the model.
  if (!model->model_type) {
    icm_report(h.ctx, Severity::Error, &at, "Model '%s' does not specify an ICM_model_type.",
               model->name);
    default_model_type(h, model, at);
  }
  *slot = model;
  // Runs last, when the model has its list values, its location and its place in the family.
  check_model(h.ctx, model);
}

void attach_pin_map(icm_host& h, rule_context& r) {
  auto* family = record_at<icm_family>(r, 1);
  auto* map = record_at<icm_pin_map>(r, 2);
  const location& at = r.loc(2);
  require_maps_prerequisites(h, *family, at);
  // `has_pins` tells whether a pin list was given at all.
  if (!map->has_pins) {
    // The map is dropped, but its dimensions are still examined, against
    // an empty list.
    icm_report(h.ctx, Severity::Error, &at, "[ICM Pin Map] '%s' lacks the required Pin_list.",
               map->name);
  } else {
    set_loc(h, map->loc, at);
    family->pin_maps.push_back(map);
  }
  // Names are compared by address, which works only while both come from the same intern table.
  if (map->pin_order == h.ctx.words().unordered) {
    // A dimension of -1 means not given, as the tests below show, so it passes here without a
    // report.
    if (map->num_of_rows > 0)
      icm_report(h.ctx, Severity::Error, &at,
                 "Subparameter 'Num_of_rows' disallowed by 'Pin_order Unordered'.");
    if (map->num_of_columns > 0)
      icm_report(h.ctx, Severity::Error, &at,
                 "Subparameter 'Num_of_columns' disallowed by 'Pin_order Unordered'.");
    return;
  }
  // The assumed 1 lets the count check go on: with 4 columns and no row count, 1 * 4 = 4 pins are
  // required.
  if (map->num_of_rows == -1) {
    icm_report(h.ctx, Severity::Error, &at, "Subparameter 'Num_of_rows' is required but missing.");
    icm_report(h.ctx, Severity::Warning, &at, "Assuming 'Num_of_rows = 1'");
    map->num_of_rows = 1;
  }
  if (map->num_of_columns == -1) {
    icm_report(h.ctx, Severity::Error, &at,
               "Subparameter 'Num_of_columns' is required but missing.");
    icm_report(h.ctx, Severity::Warning, &at, "Assuming 'Num_of_columns = 1'");
    map->num_of_columns = 1;
  }
  // Widened before multiplying, because 65536 by 65536 gives 4294967296, which does not fit in 32
  // bits.
  int64_t required = int64_t{map->num_of_rows} * map->num_of_columns;
  auto pin_count = static_cast<int64_t>(map->pins.size());
  // A wrong count is an error, but a map already added to the family stays there. The counts are
  // narrowed because the format takes them with %d.
  if (required != pin_count)
    icm_report(h.ctx, Severity::Error, &at,
               "Pin List '%s' (%d by %d) requires %d entries, but the list has %d.", map->name,
               map->num_of_rows, map->num_of_columns, saturate_int32(required),
               saturate_int32(pin_count));
}

void attach_node_map(icm_host& h, rule_context& r) {
  auto* family = record_at<icm_family>(r, 1);
  auto* map = record_at<icm_node_map>(r, 2);
  const location& at = r.loc(2);
  require_maps_prerequisites(h, *family, at);
  // A node map rule can yield no record; the prerequisites have been reported by then, and there
  // is nothing to attach.
  if (!map) return;
  set_loc(h, map->loc, at);
  // Lines of the map being read are gathered in the host and reach the record only here. Clearing
  // both host fields afterwards keeps these lines out of the next node map.
  if (map == h.node_map_read) {
    h.ctx.records().assign(map->entries, h.node_map_lines);
    h.node_map_lines.clear();
    h.node_map_read = nullptr;
  }
  family->node_maps.push_back(map);
}

// ---- Model list ------------------------------------------------------------------

void begin_model_list(icm_host& h, rule_context& r) {
  h.scanner().scan_disable_subparameters();
  // Starts empty; append_model_entry fills it and attach_model_list moves it into the family.
  r.result().set_record(make<model_list_value>(h));
}

void append_model_entry(icm_host& h, rule_context& r) {
  auto* list = record_at<model_list_value>(r, 1);
  auto* entry = record_at<icm_model_entry>(r, 2);
  // A line given up in error recovery yields no entry.
  if (!entry) return;
  // A new name is registered before its entry is in the list, so the push_back below must follow
  // whenever this finds no duplicate. A duplicate is dropped and the first entry stays.
  if (h.model_list_names.find_or_add(*list, entry->name)) {
    icm_report(h.ctx, Severity::Error, &r.loc(2), "Duplicate Model Name '%s'", entry->name);
    return;
  }
  set_loc(h, entry->loc, r.loc(2));
  list->push_back(entry);
}

void model_list_line(icm_host& h, rule_context& r) {
  auto* entry = make<icm_model_entry>(h);
  entry->name = text_at(r, 1);
  entry->mating = text_at(r, 2);
  // The default is filled in here, so attach_model copies a usable mating word to the model.
  if (!entry->mating) {
    icm_report(h.ctx, Severity::Warning, &r.loc(2), "Assuming 'Mated'.");
    entry->mating = h.intern("Mated");
  }
  entry->slew = r.value(3).real();
  entry->image = text_at(r, 5);
  // The span ends at the image when there is one, otherwise at the slew value, so an absent image
  // does not affect the location.
  set_loc(h, entry->list_loc, span_between(r.loc(1), r.loc(entry->image ? 5 : 3)));
  r.result().set_record(entry);
}

// The accepted words stand both in the list and in the message, so a change must be made to both.
void mating_word(icm_host& h, rule_context& r) {
  enumerated_word(h, r, 1, "Mated Unmated_side_A Unmated_side_B",
                  "'%s' is not one of: 'Mated', 'Unmated_side_A', or 'Unmated_side_B'.");
}

void slew_value(icm_host& h, rule_context& r) {
  double slew = r.value(1).real();
  // The value is kept even when it is negative; zero draws no warning.
  if (slew < 0)
    icm_report(h.ctx, Severity::Warning, &r.loc(1),
               "Questionable negative value '%#.5g'.  Slew rates should be positive.", slew);
}

void no_image(icm_host&, rule_context& r) {
  // The null text is what model_list_line tests to see that the line has no image.
  r.result().set_text(nullptr);
}

void image_file(icm_host& h, rule_context& r) {
  check_named_file(h, Severity::Warning, r.loc(1), text_at(r, 1));
}

// ---- Model ------------------------------------------------------------------------

void begin_model(icm_host& h, rule_context& r) {
  auto* model = make<icm_model>(h);
  model->name = text_at(r, 2);
  // -1 keeps an edge that was not given distinct from an edge at 0.
  model->left_edge = model->right_edge = model->top_edge = model->bottom_edge = -1;
  r.result().set_record(model);
}

void model_type_line(icm_host& h, rule_context& r) {
  auto* model = record_at<icm_model>(r, 1);
  Name subparameter = text_at(r, 2);
  // A stored SGR or reference impedance shows that the type line comes too late. The type is still
  // taken, since the error does not return.
  if (model->sgr || model->ref_impedance != 0.0)
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "Subparameter '%s' must immediately follow [Begin ICM Model]", subparameter);
  if (model->model_type) {
    report_duplicate_subparameter(h, r.loc(2), subparameter);
    return;
  }
  model->model_type = text_at(r, 3);
  // An unreadable type word is dealt with at once, with the location of this line and not that of
  // the whole model.
  if (!model->model_type) default_model_type(h, model, r.loc(2));
}

void store_model_subparameter(icm_host& h, rule_context& r, model_field field) {
  auto* model = record_at<icm_model>(r, 1);
  Name name = text_at(r, 2);
  const location& at = r.loc(2);
  // A missing type is reported for each such line, but the value is still stored.
  if (!model->model_type) report_type_expected(h, at);
  switch (field) {
    case model_field::sgr:
      if (model->sgr)
        report_duplicate_subparameter(h, at, name);
      else
        model->sgr = text_at(r, 3);
      break;
    case model_field::ref_impedance:
      // 0.0 serves as the mark for not given, here and in model_type_line.
      if (model->ref_impedance != 0.0)
        report_duplicate_subparameter(h, at, name);
      else
        model->ref_impedance = r.value(3).real();
      break;
    case model_field::description:
      // The description is a keyword and not a subparameter, hence the different duplicate report.
      if (model->description)
        report_duplicate_keyword(h, at, name);
      else
        model->description = text_at(r, 3);
      break;
  }
}

// As with the mating words, the list and the message must be changed together.
void model_type_word(icm_host& h, rule_context& r) {
  enumerated_word(
      h, r, 1, "SLM_general SLM_quiescent SLM_even_mode SLM_odd_mode MLM S-parameter",
      "'%s' is not one of: 'SLM_general', 'SLM_quiescent', 'SLM_even_mode', 'SLM_odd_mode', 'MLM', or 'S-parameter'.");
}

}  // namespace tessary
