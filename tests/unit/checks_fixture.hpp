// Shared by the tests of the consistency checks: a sink that records every
// report as (severity, line, column, text), and small builders that make
// records in the parse context's arena with interned texts.  Every builder
// places its record at column 1 of the given line.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks/check_steps.hpp"
#include "checks/checks.hpp"
#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"

namespace tessary {

// One report as the tests compare it. Tests compare whole vectors of these, so the order of
// reports matters as much as their severity, position and text.
struct finding {
  Severity severity;
  int64_t line;
  int64_t column;
  std::string text;
  // Compares the four members in turn, so a finding with the right text at the wrong line is a
  // mismatch.
  friend bool operator==(const finding&, const finding&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const finding& f) {
  return os << severity_name(f.severity) << " (Line " << f.line << "/Col " << f.column << ") "
            << f.text;
}

// This and the three helpers below fix column 1, the column the builders give their records. A
// report without a position has to be written out in full with zeros, as the end-of-file test
// does.
inline finding error(int32_t line, std::string text) {
  return {Severity::Error, line, 1, std::move(text)};
}
inline finding warning(int32_t line, std::string text) {
  return {Severity::Warning, line, 1, std::move(text)};
}
inline finding info(int32_t line, std::string text) {
  return {Severity::Info, line, 1, std::move(text)};
}
inline finding debug(int32_t line, std::string text) {
  return {Severity::Debug, line, 1, std::move(text)};
}

// Takes the place of a printing sink: it keeps the reports in the order they arrive, until
// checks_test::findings() takes them.
class recording_sink final : public message_sink {
 public:
  void report(const location* loc, Severity severity, const char* format,
              std::va_list args) override {
    findings.push_back({severity, loc ? loc->first_line : 0, loc ? loc->first_column : 0,
                        format_message(format, args)});
  }
  std::vector<finding> findings;
};

// Base of the check tests. A test builds records, calls a check with ctx, and compares what
// findings() returns. GoogleTest makes a new object for each test, so records, interned texts and
// findings do not carry over to the next one.
class checks_test : public ::testing::Test {
 protected:
  // Must run before any check, since the checks reach the sink through the context. The pointer
  // refers to a member of this same object, so both live equally long.
  checks_test() { ctx.sink = &sink; }

  // Takes the findings reported so far.
  std::vector<finding> findings() { return std::exchange(sink.findings, {}); }

  // Texts in records have to go through here: interning gives equal texts one pointer. The
  // builders pass temporaries such as std::to_string(i + 1) and keep only the returned Name.
  Name name(std::string_view text) { return ctx.intern(text); }
  // Null stays null and stands for something not given, such as a missing Side. It must not reach
  // name(), because a string_view cannot be made from a null pointer.
  Name name_or_null(const char* text) { return text ? ctx.intern(text) : nullptr; }
  // First and last position are the same point, column 1 of the line.
  static location at(int32_t line) { return {line, 1, line, 1}; }

  template <class T>
  T* make(int32_t line) {
    // The arena owns the record, so tests never delete one. The entries of ports, pins and node
    // maps are made from the arena directly instead and are given no location by their builders.
    T* record = ctx.records().make<T>();
    ctx.records().set(record->loc, at(line));
    return record;
  }

  icm_matrix* matrix(const char* keyword, const char* representation, int32_t line,
                     std::vector<icm_matrix_entry> entries = {}, double frequency = 0.0) {
    auto* m = make<icm_matrix>(line);
    m->matrix_keyword = name(keyword);
    m->representation = name(representation);
    // The entries parameter is a copy, so whatever take_entries does to the vector leaves the
    // caller's list alone.
    ctx.records().take_entries(m->entries, entries);
    m->frequency = frequency;
    return m;
  }

  // A chain of matrices of one keyword, one per frequency, from `line` on.
  icm_matrix* chain_at(const char* keyword, int32_t line,
                       std::initializer_list<double> frequencies) {
    icm_matrix* head = nullptr;
    icm_matrix** tail = &head;
    for (double f : frequencies) {
      *tail = matrix(keyword, "Diagonal_matrix", line++, {}, f);
      tail = &(*tail)->next;
    }
    return head;
  }

  // Sets a record's list to `items`, in the arena as a parse keeps it.
  template <class T>
  void set_list(record_list<T>& list, const std::vector<T>& items) {
    ctx.records().assign(list, items);
  }

  // An RLGC section of `rows` by `rows` with one diagonal resistance matrix.
  icm_section* rlgc_section(const char* section_name, int32_t line, const char* derivation,
                            int32_t rows) {
    // The resistance matrix is placed one line below the section and has a representation but no
    // entries. The derivation may be null, for a section that does not state one.
    auto* s = make<icm_section>(line);
    s->name = name(section_name);
    s->derivation_method = name_or_null(derivation);
    s->rows = s->columns = rows;
    s->resistance = matrix("[Resistance Matrix]", "Diagonal_matrix", line + 1);
    return s;
  }

  // Ports are numbered from 1 in the order of the nodes, so {"a", "b"} gives port "1" on a and
  // port "2" on b. The file name is the same whatever the number of ports.
  icm_section* s_parameter_section(const char* section_name, int32_t line,
                                   std::initializer_list<const char*> port_nodes) {
    auto* s = make<icm_section>(line);
    s->name = name(section_name);
    s->derivation_method = name("Lumped");
    s->has_s_parameter = 1;
    s->file_name = name("data.s4p");
    int port = 1;
    std::vector<icm_port_entry*> ports;
    for (const char* node : port_nodes) {
      auto* p = ctx.records().make<icm_port_entry>();
      p->port = name(std::to_string(port++));
      p->node_name = name(node);
      ports.push_back(p);
    }
    set_list(s->ports, ports);
    // An empty node list leaves the section without a port assignment, which is how the tests get
    // a port node count of 0.
    s->has_ports = port_nodes.size() > 0;
    return s;
  }

  // Pins are numbered from 1: two pins give the rows "1 sig1" and "2 sig2". The pin count and the
  // order are what the consistency checks compare. Unlike a Side, the order may not be null.
  icm_pin_map* pin_map(const char* map_name, int32_t line, const char* order, int pins) {
    auto* p = make<icm_pin_map>(line);
    p->name = name(map_name);
    p->pin_order = name(order);
    std::vector<icm_pin_entry*> entries;
    for (int i = 0; i < pins; ++i) {
      auto* e = ctx.records().make<icm_pin_entry>();
      e->column1 = name(std::to_string(i + 1));
      e->column2 = name("sig" + std::to_string(i + 1));
      entries.push_back(e);
    }
    set_list(p->pins, entries);
    return p;
  }

  icm_node_map* node_map(const char* map_name, int32_t line,
                         std::initializer_list<const char*> nodes) {
    // Rows differ only in their node name; the other two columns are filled with the same text in
    // each.
    auto* m = make<icm_node_map>(line);
    m->name = name(map_name);
    std::vector<icm_node_entry*> entries;
    for (const char* node : nodes) {
      auto* e = ctx.records().make<icm_node_entry>();
      e->column1 = name("1");
      e->node_name = name(node);
      e->column3 = name("A");
      entries.push_back(e);
    }
    set_list(m->entries, entries);
    return m;
  }

  // A defined model, as the grammar leaves it: edges not given.
  icm_model* model(const char* model_name, int32_t line, const char* type) {
    auto* m = make<icm_model>(line);
    m->name = name(model_name);
    m->model_type = name_or_null(type);
    // Minus one means not given. Zero would not do, because it is an edge a file can state and the
    // swath check treats the two differently. Both paths are left for the test to set.
    m->left_edge = m->right_edge = m->top_edge = m->bottom_edge = -1;
    return m;
  }

  // A path element of either kind: `kind`, `name`, and the Side of a map
  // reference or the length ("Len" or "Mult") of a section reference.
  template <class Element>
  Element* element(path_kind kind, const char* element_name, int32_t line,
                   const char* side_or_length_kind, double value = 0.0) {
    auto* e = make<Element>(line);
    e->kind = kind;
    e->name = name(element_name);
    // What detail holds depends on the kind: a Side for map references, a value for sections,
    // members for forks. Only the one that fits is written, so the value argument has no effect on
    // a map reference.
    if (kind == path_kind::model_pinmap || kind == path_kind::model_nodemap) {
      e->detail.side = name_or_null(side_or_length_kind);
    } else {
      // Null is turned into an empty text first, since a string_view must not be built from a null
      // pointer. Any text other than "Len" or "Mult" ends as length_kind::none.
      const std::string_view length = side_or_length_kind ? side_or_length_kind : "";
      e->length = length == "Len"    ? length_kind::len
                  : length == "Mult" ? length_kind::mult
                                     : length_kind::none;
      e->detail.value = value;
    }
    return e;
  }

  icm_path_element* pin_map_element(const char* map_name, int32_t line,
                                    const char* side = nullptr) {
    return element<icm_path_element>(path_kind::model_pinmap, map_name, line, side);
  }

  icm_path_element* section_element(const char* section_name, int32_t line,
                                    const char* length_kind = "Len", double value = 1.0) {
    return element<icm_path_element>(path_kind::section, section_name, line, length_kind, value);
  }

  // Links the elements through `next` and returns the first.
  static icm_path_element* chain(std::initializer_list<icm_path_element*> elements) {
    // Each element is linked from the one before it. The last element's next is not touched, and
    // an empty list gives null.
    icm_path_element* previous = nullptr;
    for (icm_path_element* e : elements) {
      if (previous) previous->next = e;
      previous = e;
    }
    return elements.size() ? *elements.begin() : nullptr;
  }

  icm_path_element* fork(int32_t line, std::initializer_list<icm_path_element*> members) {
    auto* e = make<icm_path_element>(line);
    e->kind = path_kind::fork;
    // The members form a chain of their own. The fork's next link stays free for what follows it
    // in the enclosing path, so a fork can be passed to chain() like any other element.
    e->detail.members = chain(members);
    return e;
  }

  icm_nodal_element* node_map_element(const char* map_name, int32_t line,
                                      const char* side = nullptr) {
    return element<icm_nodal_element>(path_kind::model_nodemap, map_name, line, side);
  }

  // Defaults to Mult=1, the length that S-parameter sections accept under both rule sets, so a
  // test that names no length gets no length error from them. Nodal elements are not linked; they
  // go into a model's list through set_list.
  icm_nodal_element* n_section(const char* section_name, int32_t line,
                               std::initializer_list<const char*> nodes,
                               const char* length_kind = "Mult", double value = 1.0) {
    auto* e =
        element<icm_nodal_element>(path_kind::n_section, section_name, line, length_kind, value);
    std::vector<Name> names;
    for (const char* node : nodes) names.push_back(name(node));
    ctx.records().assign(e->nodes, names);
    return e;
  }

  // Owns the arena and the interned texts, so the records and names of a test are valid as long as
  // the fixture.
  parse_context ctx;
  recording_sink sink;
};

// A file with a family, for the end-of-file checks.
class checks_file_test : public checks_test {
 protected:
  checks_file_test() {
    file = make<icm_file>(1);
    file->family = make<icm_family>(2);
  }
  // Returns its argument, so a section can be built, added and kept in one statement. The order of
  // adding matters when two sections share a name, because lookups find the first.
  icm_section* add(icm_section* s) {
    file->sections.push_back(s);
    return s;
  }
  // Needs the family, so it cannot be called once a test has set file->family to null.
  icm_pin_map* add(icm_pin_map* p) {
    file->family->pin_maps.push_back(p);
    return p;
  }

  icm_file* file;
};

}  // namespace tessary
