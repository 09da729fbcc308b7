/*
 * Converts a parse tree from the top down. `build_document` first indexes sections, pin maps and
 * node maps by name, then converts the family, whose paths look their targets up in those indexes,
 * and last the sections. A target is a position in a record list, so the model's lists must keep
 * the order and length of the record lists. The tree is only read, except in `matrices_of`, which
 * empties each matrix it has copied; a second run over the same tree would find no entries.
 */
#include "model/build_document.hpp"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace tessary {

namespace {

using name_index = std::unordered_map<Name, std::size_t>;

source_span span_of(const location& loc) {
  return {loc.first_line, loc.first_column, loc.last_line, loc.last_column};
}

source_span span_of(const record_location& loc) {
  return span_of(loc.get());
}

// For model fields that are plain strings: a null name becomes an empty string. Constructing a
// std::string from a null pointer is not allowed, hence the test.
std::string text(Name name) {
  return name ? std::string(name) : std::string();
}

// For fields where absence matters: a null name stays absent, while an empty text is kept as a
// present, empty string.
std::optional<std::string> optional_text(Name name) {
  if (!name) return std::nullopt;
  return std::string(name);
}

// Each line record of a list in its model form, in input order.
template <class Line, class List, class Convert>
std::vector<Line> lines_of(const List& records, Convert convert) {
  std::vector<Line> lines;
  lines.reserve(records.size());
  // The list may hold pointers or the records themselves; `convert` receives whichever it is. The
  // pointer converters in this file dereference without a test, so their lists must hold no null.
  for (const auto& record : records) lines.push_back(convert(record));
  return lines;
}

// The first record of each name, as the checks' lookups find it.
template <class Record>
name_index index_by_name(const std::vector<Record*>& records) {
  name_index index;
  // `emplace` leaves an existing key alone, so names A, B, A give A the index 0 and B the index 1.
  // A null record is skipped but still uses up its position, which keeps the later indices in step
  // with the list.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i]) index.emplace(records[i]->name, i);
  return index;
}

// A name that was not indexed gives no target. The path element still carries the name itself, so
// the reference is not lost.
std::optional<std::size_t> look_up(const name_index& index, Name name) {
  auto found = index.find(name);
  if (found == index.end()) return std::nullopt;
  return found->second;
}

// The names the paths refer to, resolved to indices.
struct targets {
  // Positions in the family's pin maps, which are also positions in the model's list.
  name_index pin_maps;
  name_index node_maps;
  // Sections belong to the file and not to the family, so these are positions in the document's
  // own section list.
  name_index sections;
};

// Translates between two enums of the same name; whatever is not `len` becomes `mult`.
model::length_kind length_of(tessary::length_kind length) {
  return length == tessary::length_kind::len ? model::length_kind::len : model::length_kind::mult;
}

// Walks the chain of `next` pointers and calls itself for the members of a fork, so the result
// nests as the path does. A pin map, a section, a fork around one section and a final pin map give
// four elements, the third holding the stub's section. A null `first` gives an empty path.
std::vector<model::tree_element> tree_path(const icm_path_element* first, const targets& t) {
  std::vector<model::tree_element> path;
  for (const icm_path_element* e = first; e; e = e->next) {
    model::tree_element out;
    out.span = span_of(e->loc);
    out.name = text(e->name);
    if (e->kind == path_kind::fork) {
      out.kind = model::tree_element_kind::fork;
      out.members = tree_path(e->members(), t);
    } else if (e->kind == path_kind::model_pinmap) {
      out.kind = model::tree_element_kind::pin_map;
      out.side = optional_text(e->side());
      out.target = look_up(t.pin_maps, e->name);
    } else {
      // Each kind that is neither a fork nor a pin map is taken as a section.
      out.kind = model::tree_element_kind::section;
      out.length = length_of(e->length);
      out.value = e->value();
      out.target = look_up(t.sections, e->name);
    }
    path.push_back(std::move(out));
  }
  return path;
}

// Appends the pin maps of a converted path to `out`, descending into a fork where it stands, so
// the flat list keeps the order of the path.
void collect_pin_maps(const std::vector<model::tree_element>& path,
                      std::vector<model::map_reference>& out) {
  for (const auto& e : path) {
    if (e.kind == model::tree_element_kind::pin_map)
      out.push_back({e.span, e.name, e.side, e.target});
    else if (e.kind == model::tree_element_kind::fork)
      collect_pin_maps(e.members, out);
  }
}

// The counterpart of `tree_path` for nodal paths. These are a flat list without forks, so no
// recursion is needed.
std::vector<model::nodal_element> nodal_path(const record_list<icm_nodal_element*>& elements,
                                             const targets& t) {
  std::vector<model::nodal_element> path;
  path.reserve(elements.size());
  for (const icm_nodal_element* e : elements) {
    model::nodal_element out;
    out.span = span_of(e->loc);
    out.name = text(e->name);
    if (e->kind == path_kind::model_nodemap) {
      out.kind = model::nodal_element_kind::node_map;
      out.side = optional_text(e->side());
      out.target = look_up(t.node_maps, e->name);
    } else {
      out.kind = model::nodal_element_kind::section;
      out.length = length_of(e->length);
      out.value = e->value();
      for (Name node : e->nodes) out.nodes.push_back(text(node));
      out.target = look_up(t.sections, e->name);
    }
    path.push_back(std::move(out));
  }
  return path;
}

// Negative numbers in the records stand for a value that was not given. Zero is a real value: 0
// stays 0, while -1 becomes absent.
std::optional<int32_t> given(int32_t value) {
  if (value < 0) return std::nullopt;
  return value;
}

// Combines a line of the model list with the model block it refers to. The fields from the list
// are filled first, so they are present even when no block is found.
model::model_entry model_of(const icm_model_entry& entry, const targets& t) {
  model::model_entry out;
  out.span = span_of(entry.loc);
  out.list_span = span_of(entry.list_loc);
  out.name = text(entry.name);
  out.mating = optional_text(entry.mating);
  out.slew = entry.slew;
  out.image = optional_text(entry.image);
  const icm_model* defined = defined_model(&entry);
  out.defined = defined != nullptr;
  // Without a block the remaining fields keep their defaults, and `defined` tells this case from a
  // block that is merely empty.
  if (!defined) return out;
  const icm_model& m = *defined;
  out.model_type = optional_text(m.model_type);
  out.sgr = optional_text(m.sgr);
  // Zero is how the record says that no impedance was given.
  if (m.ref_impedance != 0.0) out.ref_impedance = m.ref_impedance;
  out.description = optional_text(m.description);
  out.tree_path = tree_path(m.tree_path, t);
  // Reads the converted path, so it must come after the line that fills it.
  collect_pin_maps(out.tree_path, out.pin_maps);
  // The flag keeps a nodal path without elements apart from no nodal path at all.
  if (m.has_nodal_path) {
    out.nodal_path = nodal_path(m.nodal_path, t);
    for (const auto& e : *out.nodal_path)
      if (e.kind == model::nodal_element_kind::node_map)
        out.node_maps.push_back({e.span, e.name, e.side, e.target});
  }
  if (m.has_swath_parameters)
    out.swath = model::swath_parameters{given(m.left_edge), given(m.right_edge),
                                        given(m.top_edge), given(m.bottom_edge)};
  if (m.has_swath_pins) {
    out.swath_pins = lines_of<model::swath_pin>(m.swath_pins, [](const icm_swath_pin* p) {
      return model::swath_pin{span_of(p->loc), text(p->pin), p->row, p->column};
    });
  }
  return out;
}

model::pin_map pin_map_of(const icm_pin_map& map) {
  model::pin_map out;
  out.span = span_of(map.loc);
  out.name = text(map.name);
  out.pin_order = optional_text(map.pin_order);
  out.num_of_rows = given(map.num_of_rows);
  out.num_of_columns = given(map.num_of_columns);
  out.pins = lines_of<model::pin_entry>(map.pins, [](const icm_pin_entry* p) {
    return model::pin_entry{span_of(p->loc), text(p->column1), text(p->column2)};
  });
  return out;
}

model::node_map node_map_of(const icm_node_map& map) {
  model::node_map out;
  out.span = span_of(map.loc);
  out.name = text(map.name);
  out.entries = lines_of<model::node_entry>(map.entries, [](const icm_node_entry* e) {
    return model::node_entry{span_of(e->loc), text(e->column1), text(e->node_name),
                             text(e->column3)};
  });
  return out;
}

model::family family_of(const icm_family& f, const targets& t) {
  model::family out;
  out.span = span_of(f.loc);
  out.name = text(f.name);
  out.manufacturer = optional_text(f.manufacturer);
  out.description = optional_text(f.description);
  // Null entries are dropped here, so positions in the model's list can differ from those in the
  // record list. No target refers to a model by position.
  for (const icm_model_entry* m : f.models)
    if (m) out.models.push_back(model_of(*m, t));
  // One output for each record and in the same order: the targets resolved earlier are positions
  // in this list, and leaving one out would make them point at the wrong map.
  for (const icm_pin_map* p : f.pin_maps) out.pin_maps.push_back(pin_map_of(*p));
  for (const icm_node_map* n : f.node_maps) out.node_maps.push_back(node_map_of(*n));
  return out;
}

model::representation representation_of(Name representation) {
  // The first letter decides, in upper case: "Banded_matrix" gives banded. A null name is treated
  // as 'F', and any other letter also ends up as full.
  switch (representation ? representation[0] : 'F') {
    case 'S':
      return model::representation::sparse;
    case 'D':
      return model::representation::diagonal;
    case 'B':
      return model::representation::banded;
    default:
      return model::representation::full;
  }
}

// From the matrix's [Frequency] (its representation line without one) to
// its last value.  The record's own span, where its findings are reported,
// starts at the chain's representation line and ends where the parse saw the
// next line.
source_span matrix_span(const icm_matrix& m) {
  source_span span = span_of(m.loc);
  if (m.has_frequency) {
    const location frequency = m.frequency_loc.get();
    span.first_line = frequency.first_line;
    span.first_column = frequency.first_column;
  }
  // A matrix without row lines keeps the end of its record's span; `back()` on an empty list would
  // be undefined.
  if (!m.row_lines.empty()) {
    span.last_line = m.row_lines.back().loc.last_line;
    span.last_column = m.row_lines.back().loc.last_column;
  }
  return span;
}

// The chain from `head`, its entries copied out of the records and freed there.
std::vector<model::matrix> matrices_of(icm_matrix* head) {
  std::vector<model::matrix> chain;
  for (icm_matrix* m = head; m; m = m->next) {
    model::matrix out;
    // Has to run before the row lines are released below, because it takes the end of the span
    // from the last of them.
    out.span = matrix_span(*m);
    out.form = representation_of(m->representation);
    out.bandwidth = m->bandwidth;
    out.rows = m->rows;
    out.columns = m->columns;
    if (m->has_frequency) out.frequency = m->frequency;
    out.entries.resize(m->entries.size());
    for (std::size_t i = 0; i < m->entries.size(); ++i) {
      const icm_matrix_entry& e = m->entries[i];
      out.entries[i] = {e.row, e.column, e.value};
    }
    // Released inside the loop, as soon as the copy is complete, so the next matrix of the chain
    // is not copied while this one is still held twice.
    m->entries.release();
    // The entries were copied one for one and in order, so the first entry and count of each row
    // can be taken over unchanged.
    out.row_lines = lines_of<model::matrix_row>(m->row_lines, [](const icm_matrix_row& row) {
      return model::matrix_row{span_of(row.loc), row.row, row.first_entry, row.entry_count};
    });
    m->row_lines.release();
    chain.push_back(std::move(out));
  }
  return chain;
}

// Takes the section by non-const reference because converting its matrices empties them.
model::section section_of(icm_section& s) {
  model::section out;
  out.span = span_of(s.loc);
  out.name = text(s.name);
  out.derivation_method = optional_text(s.derivation_method);
  out.rows = s.rows;
  out.columns = s.columns;
  out.resistance = matrices_of(s.resistance);
  out.inductance = matrices_of(s.inductance);
  out.capacitance = matrices_of(s.capacitance);
  out.conductance = matrices_of(s.conductance);
  // Any one sign of S-parameter data is enough to create this part, so a section with a port list
  // but no file name still shows its ports.
  if (s.has_s_parameter || s.file_name || s.has_ports) {
    auto& sp = out.s_parameter.emplace();
    sp.file_name = optional_text(s.file_name);
    if (s.file_name) sp.file_name_span = span_of(s.file_name_loc);
    if (s.has_ports)
      sp.ports = lines_of<model::port_entry>(s.ports, [](const icm_port_entry* p) {
        return model::port_entry{span_of(p->loc), text(p->port), text(p->node_name)};
      });
  }
  return out;
}

model::header header_of(const icm_header& h) {
  model::header out;
  out.span = span_of(h.loc);
  out.icm_ver = optional_text(h.icm_ver);
  out.file_name = optional_text(h.file_name);
  out.file_rev = optional_text(h.file_rev);
  out.date = optional_text(h.date);
  out.source = optional_text(h.source);
  out.notes = optional_text(h.notes);
  out.disclaimer = optional_text(h.disclaimer);
  out.copyright = optional_text(h.copyright);
  out.support = optional_text(h.support);
  out.redistribution = optional_text(h.redistribution);
  out.redistribution_text = optional_text(h.redistribution_text);
  return out;
}

}  // namespace

model::document build_document(icm_file* root, bool complete) {
  model::document doc;
  // A missing tree is never reported as complete, whatever the caller passes.
  doc.complete = complete && root;
  if (!root) return doc;
  doc.span = span_of(root->loc);
  if (root->header) doc.header = header_of(*root->header);
  targets t;
  // The indexes must be filled before `family_of` runs, since the paths are resolved while the
  // models are converted. Without a family the two map indexes stay empty and unused.
  t.sections = index_by_name(root->sections);
  if (root->family) {
    t.pin_maps = index_by_name(root->family->pin_maps);
    t.node_maps = index_by_name(root->family->node_maps);
    doc.family = family_of(*root->family, t);
  }
  doc.sections.reserve(root->sections.size());
  // Each section is converted, in record order, so that the section targets found earlier match
  // positions in this list.
  for (icm_section* s : root->sections) doc.sections.push_back(section_of(*s));
  return doc;
}

}  // namespace tessary
