// Actions of the path descriptions, swathing, pin map and node map rules.
#include <algorithm>
#include <cstring>
#include <vector>

#include "grammar/action_support.hpp"

namespace tessary {

namespace {

void report_redundant_subparameter(icm_host& h, const location& at, Name subparameter) {
  icm_report(h.ctx, Severity::Error, &at, "Redundant subparameter '%s'.", subparameter);
}

void report_pin_order_expected(icm_host& h, const location& at) {
  icm_report(h.ctx, Severity::Error, &at, "Expected subparameter Pin_order before this point.");
}

// Stores the assumed order as well as warning of it, so later checks on the same map find
// Pin_order set and do not ask for it again.
void assume_unordered(icm_host& h, const location& at, icm_pin_map* map) {
  icm_report(h.ctx, Severity::Warning, &at, "Assuming 'Pin_order Unordered'.");
  map->pin_order = h.ctx.words().unordered;
}

void report_disallowed_by_nodal_path(icm_host& h, const location& at, Name keyword) {
  icm_report(h.ctx, Severity::Error, &at,
             "%s is disallowed due to the use of [Nodal Path Description].", keyword);
}

// The top level of a tree path under ICM 1.1: a pin map at the ends only, at
// least one pin map and one section.
void check_tree_path_ends(icm_host& h, rule_context& r, const icm_path_element* first) {
  if (!first) return;
  Name keyword = text_at(r, 2);
  const location& at = r.loc(4);
  constexpr path_kind pinmap = path_kind::model_pinmap;
  constexpr path_kind section = path_kind::section;
  if (first->kind != pinmap)
    icm_report(h.ctx, Severity::Error, &at, "%s must begin with a Model_pinmap.", keyword);
  int sections = 0;
  int pinmaps = 0;
  for (const icm_path_element* e = first; e; e = e->next) {
    if (e->kind == section) ++sections;
    if (e->kind != pinmap) continue;
    ++pinmaps;
    // The first element is exempt by position, the last by its null next. In the chain pin map A,
    // section, pin map B, section, only B is reported.
    if (e != first && e->next)
      icm_report(h.ctx, Severity::Error, &at, "%s %s '%s' is not at either end of the tree path.",
                 keyword, keyword_of(e->kind), e->name);
  }
  if (sections == 0)
    icm_report(h.ctx, Severity::Error, &at, "%s requires at least one Section.", keyword);
  if (pinmaps == 0)
    icm_report(h.ctx, Severity::Error, &at, "%s requires at least one Model_pinmap.", keyword);
}

// The top level of a tree path under ICM 1.0: a pin map first and last, a
// section before the last element.  A pin map inside the chain is accepted.
void check_tree_path_ends_v10(icm_host& h, rule_context& r, const icm_path_element* first) {
  Name keyword = text_at(r, 2);
  const location& at = r.loc(4);
  if (!first) {
    icm_report(h.ctx, Severity::Error, &at,
               "%s is empty.  There must be a pinmap, at least one section, and a pinmap.",
               keyword);
    return;
  }
  constexpr path_kind pinmap = path_kind::model_pinmap;
  constexpr path_kind section = path_kind::section;
  if (first->kind != pinmap)
    icm_report(h.ctx, Severity::Error, &at, "%s must begin with a Model_pinmap.", keyword);
  bool section_before_last = false;
  const icm_path_element* last = first;
  // Stops on the last element without testing it for a section. Pin map, section therefore gives
  // two findings: no section before the end, and an end that is no pin map. A lone pin map gives
  // only the first, as it serves as both ends.
  for (; last->next; last = last->next)
    if (last->kind == section) section_before_last = true;
  if (!section_before_last)
    icm_report(h.ctx, Severity::Error, &at, "%s must have at least one Section.", keyword);
  if (last->kind != pinmap) {
    const location end_line{at.last_line, 1, at.last_line, 1};
    icm_report(h.ctx, Severity::Error, &end_line, "%s must end with a Model_pinmap.", keyword);
  }
}

using tree_path_end_check = void (*)(icm_host&, rule_context&, const icm_path_element*);

// A fork's pin map, if any, is its last member, and it has at most one.
void check_fork_members(icm_host& h, const icm_path_element* fork, const location& at) {
  const icm_path_element* members = fork->members();
  if (!members || !members->next) return;
  constexpr path_kind pinmap = path_kind::model_pinmap;
  int pinmaps = 0;
  for (const icm_path_element* m = members; m; m = m->next) {
    if (m->kind != pinmap) continue;
    ++pinmaps;
    // Each pin map with a successor is reported at its own place, then the count once for the
    // fork: with members P and Q, both pin maps, P is reported as not last and the fork as having
    // more than one.
    if (m->next)
      icm_report(h.ctx, Severity::Error, m->loc.here(),
                 "Pin Map '%s' must be the last member of the fork.", m->name);
  }
  if (pinmaps > 1) icm_report(h.ctx, Severity::Error, &at, "A fork may have at most one Pin Map.");
}

// The checked Mult= or Len= value of a Section or N_section line whose
// subparameter stands at `at`.
double checked_length(icm_host& h, rule_context& r, int at, length_kind kind) {
  const location& where = r.loc(at);
  // The value is the symbol after the subparameter. A bad one is reported and replaced, so the
  // element is still built and its length is positive: 'Mult = 0' gives 1, 'Len = -2.5' gives 1.0,
  // and 'Len = 0.3' passes unchanged.
  if (kind == length_kind::mult) {
    int32_t mult = r.value(at + 1).integer();
    if (mult < 1) {
      icm_report(h.ctx, Severity::Error, &where,
                 "'Mult = %d' must use a positive, non-zero integer", mult);
      icm_report(h.ctx, Severity::Warning, &where, "Assuming 'Mult = 1'.");
      mult = 1;
    }
    return mult;
  }
  double len = r.value(at + 1).real();
  if (len <= 0.0) {
    icm_report(h.ctx, Severity::Error, &where,
               "'Len = %#.5g' must use a positive, non-zero real number", len);
    icm_report(h.ctx, Severity::Warning, &where, "Assuming 'Len = 1.0'.");
    len = 1.0;
  }
  return len;
}

// Reports only; the callers keep the name whatever its length. 20 characters pass, 21 are
// reported. A null name is skipped, as strlen must not be given one.
void check_node_name(icm_host& h, rule_context& r, int n) {
  Name name = text_at(r, n);
  if (name && std::strlen(name) > 20)
    icm_report(h.ctx, Severity::Error, &r.loc(n),
               "Node Name '%s' exceeds the maximum of 20 characters.", name);
}

// The per-cell findings of a swath pin array, in row-major order.  The
// occupied cells are sorted once and walked beside the array.  When more
// cells are missing than `listed_missing_limit`, the array is far larger than
// its entries (a stray row or column number of a million, say): listing every
// absent cell would cost time and output out of all proportion to the input,
// so only the occupied cells are reported and the missing ones are counted.
void report_swath_cells(icm_host& h, const location& at, const record_list<icm_swath_pin*>& pins,
                        int32_t rows, int32_t columns) {
  constexpr int64_t listed_missing_limit = 65536;
  struct cell {
    int32_t row, column, count;
  };
  // Sorting orders the pairs by row, then column, as the walk below goes, and brings equal cells
  // together for counting. Entries (2,2), (1,1), (1,1) become (1,1) with count 2 and (2,2) with
  // count 1.
  std::vector<std::pair<int32_t, int32_t>> keys;
  keys.reserve(pins.size());
  for (const icm_swath_pin* p : pins) keys.emplace_back(p->row, p->column);
  std::sort(keys.begin(), keys.end());
  std::vector<cell> occupied;
  for (const auto& [row, column] : keys) {
    if (!occupied.empty() && occupied.back().row == row && occupied.back().column == column)
      ++occupied.back().count;
    else
      occupied.push_back({row, column, 1});
  }
  auto report = [&](int32_t row, int32_t column, int32_t count) {
    if (count == 0)
      icm_report(h.ctx, Severity::Error, &at, "Swath pin entry (%d, %d) is missing.", row, column);
    else if (count > 1)
      icm_report(h.ctx, Severity::Error, &at, "Swath pin entry (%d, %d) is duplicated.", row,
                 column);
    else
      icm_report(h.ctx, Severity::Debug, &at, "Swath pin entry (%d, %d) is just right.", row,
                 column);
  };
  // Every entry lies inside the array: rows and columns are its highest
  // row and column, and both are at least 1.
  const int64_t missing = int64_t{rows} * columns - static_cast<int64_t>(occupied.size());
  // A single entry at row 1000000, column 2 makes an array of 2000000 cells with 1999999 missing,
  // so that entry is reported and the rest only counted. Exactly 65536 missing cells are still
  // listed one by one.
  if (missing > listed_missing_limit) {
    for (const cell& c : occupied) report(c.row, c.column, c.count);
    icm_report(h.ctx, Severity::Info, &at,
               "The other %lld swath pin entries of the array are missing; they are not listed.",
               static_cast<long long>(missing));
    return;
  }
  // Index of the next occupied cell not yet met; as both orders agree, one comparison per array
  // cell is enough. With (1,1) twice and (2,2) once in a 2 by 2 array, the walk reports (1,1)
  // duplicated, (1,2) and (2,1) missing, and (2,2) just right.
  std::size_t next = 0;
  for (int32_t row = 1; row <= rows; ++row) {
    for (int32_t column = 1; column <= columns; ++column) {
      int32_t count = 0;
      if (next < occupied.size() && occupied[next].row == row && occupied[next].column == column)
        count = occupied[next++].count;
      report(row, column, count);
      // With the largest int32 as the bound, the loop condition could never fail and the increment
      // would overflow, which is undefined for signed integers. The row loop has the same guard.
      if (column == INT32_MAX) break;
    }
    if (row == INT32_MAX) break;
  }
}

}  // namespace

// ---- Model keywords for paths and swathing ------------------------------------

namespace {

// Shared by both ICM versions, which differ in the end check passed in. An S-parameter model, or
// one that already has a nodal or tree path, does not take the new path, and the path's ends are
// then not checked either.
void attach_checked_tree_path(icm_host& h, rule_context& r, tree_path_end_check check_ends) {
  auto* model = record_at<icm_model>(r, 1);
  Name keyword = text_at(r, 2);
  const location& at = r.loc(2);
  icm_path_element* path = record_at<path_chain>(r, 4)->head;
  if (!model->model_type) {
    report_type_expected(h, at);
    default_model_type(h, model, at);
  }
  if (model->model_type == h.ctx.words().s_parameter) {
    icm_report(h.ctx, Severity::Error, &at,
               "S-parameter models may not use a [Tree Path Description]");
    return;
  }
  if (model->has_nodal_path) {
    icm_report(h.ctx, Severity::Error, &at,
               "%s keyword excluded due to presence of [Nodal Path Description].", keyword);
    return;
  }
  if (model->tree_path) {
    report_duplicate_keyword(h, at, keyword);
    return;
  }
  // The end check only reports. A non-empty path with findings is attached all the same, so a
  // second description is met as a duplicate and a later nodal path as excluded.
  check_ends(h, r, path);
  model->tree_path = path;
}

}  // namespace

void attach_tree_path(icm_host& h, rule_context& r) {
  attach_checked_tree_path(h, r, check_tree_path_ends);
}

void attach_tree_path_v10(icm_host& h, rule_context& r) {
  attach_checked_tree_path(h, r, check_tree_path_ends_v10);
}

// `name_keyword` only selects the wording of the last two findings: the keyword as read, or the
// fixed [Nodal Path Description]. A model with swath parameters, a tree path or an earlier nodal
// path keeps what it has, and the new list is not taken. A missing type is reported without ending
// the action.
void attach_checked_nodal_path(icm_host& h, rule_context& r, bool name_keyword) {
  auto* model = record_at<icm_model>(r, 1);
  Name keyword = text_at(r, 2);
  const location& at = r.loc(2);
  auto* path = record_at<nodal_list_value>(r, 4);
  if (!model->model_type) report_type_expected(h, at);
  if (model->has_swath_parameters) {
    icm_report(h.ctx, Severity::Error, &at,
               "%s is disallowed due to the use of [ICM Swath Parameters].", keyword);
    return;
  }
  if (model->tree_path) {
    icm_report(h.ctx, Severity::Error, &at,
               "%s keyword excluded due to presence of [Tree Path Description].", keyword);
    return;
  }
  if (model->has_nodal_path) {
    report_duplicate_keyword(h, at, keyword);
    return;
  }
  // A path left empty by error lines is still the model's path description.
  take_list(h, model->nodal_path, path);
  model->has_nodal_path = 1;
  constexpr path_kind nodemap = path_kind::model_nodemap;
  constexpr path_kind n_section = path_kind::n_section;
  int nodemaps = 0;
  int sections = 0;
  for (const icm_nodal_element* e : model->nodal_path) {
    if (e->kind == nodemap) ++nodemaps;
    if (e->kind == n_section) ++sections;
  }
  const location& list_at = r.loc(4);
  if (nodemaps == 0) {
    if (name_keyword)
      icm_report(h.ctx, Severity::Error, &list_at, "%s requires at least one Model_nodemap.",
                 keyword);
    else
      icm_report(h.ctx, Severity::Error, &list_at,
                 "[Nodal Path Description] requires at least one Model_nodemap.");
  }
  if (sections == 0) {
    if (name_keyword)
      icm_report(h.ctx, Severity::Error, &list_at, "%s requires at least one N_section.", keyword);
    else
      icm_report(h.ctx, Severity::Error, &list_at,
                 "[Nodal Path Description] requires at least one N_section.");
  }
}

// Sets the flag that store_swath_edge looks for. After a refusal because of a nodal path the flag
// stays unset, so the edge lines that follow are ignored without further reports. After a repeated
// keyword it is still set, so the new edges go to the same fields, and those given before are
// reported as duplicates.
void swath_parameters(icm_host& h, rule_context& r) {
  auto* model = record_at<icm_model>(r, 1);
  Name keyword = text_at(r, 2);
  const location& at = r.loc(2);
  if (!model->model_type) report_type_expected(h, at);
  if (model->has_nodal_path)
    report_disallowed_by_nodal_path(h, at, keyword);
  else if (model->has_swath_parameters)
    report_duplicate_keyword(h, at, keyword);
  else
    model->has_swath_parameters = 1;
}

// An edge is -1 until given; a repeated edge is reported and replaced.
void store_swath_edge(icm_host& h, rule_context& r, int32_t icm_model::*edge) {
  auto* model = record_at<icm_model>(r, 1);
  if (!model->has_swath_parameters) return;
  Name subparameter = text_at(r, 2);
  int32_t value = r.value(3).integer();
  // The sign of the stored value tells whether the edge was given. A first value of -3 is stored
  // as 0; kept as -3 it would read as not given, and the next line for this edge would escape the
  // duplicate report.
  if (model->*edge < 0) {
    if (value < 0) {
      icm_report(h.ctx, Severity::Error, &r.loc(3),
                 "Illegal negative value '%d'. '%s' must be non-negative.", value, subparameter);
      icm_report(h.ctx, Severity::Warning, &r.loc(3), "Assuming '%s = 0'.", subparameter);
      value = 0;
    }
  } else {
    report_duplicate_subparameter(h, r.loc(2), subparameter);
  }
  model->*edge = value;
}

void list_of_plain_words(icm_host& h, rule_context&) {
  h.scanner().scan_disable_subparameters();
}

void attach_swath_pins(icm_host& h, rule_context& r) {
  auto* model = record_at<icm_model>(r, 1);
  Name keyword = text_at(r, 2);
  const location& at = r.loc(2);
  auto* pins = record_at<swath_list_value>(r, 5);
  const location& list_at = r.loc(5);
  if (!model->model_type) report_type_expected(h, at);
  if (model->has_nodal_path) {
    report_disallowed_by_nodal_path(h, at, keyword);
  } else if (model->has_swath_pins) {
    report_duplicate_keyword(h, at, keyword);
  } else {
    // A list left empty by error lines still counts as given.
    take_list(h, model->swath_pins, pins);
    model->has_swath_pins = 1;
    // The array size is derived from the list as its highest row and highest column: entries (1,3)
    // and (2,1) make it 2 by 3.
    model->swath_rows = 0;
    model->swath_columns = 0;
    for (const icm_swath_pin* p : model->swath_pins) {
      if (p->row > model->swath_rows) model->swath_rows = p->row;
      if (p->column > model->swath_columns) model->swath_columns = p->column;
    }
  }
  // The checks from here on run after every branch, on the pins the model holds rather than the
  // list just read; after a repeated keyword that is the first list.
  const int32_t rows = model->swath_rows;
  const int32_t columns = model->swath_columns;
  const auto count = static_cast<int64_t>(model->swath_pins.size());
  const int64_t cells = int64_t{rows} * columns;
  // The totals can agree although cells are wrong: (1,1), (1,1), (1,2), (2,2) are 4 entries for a
  // 2 by 2 array, so nothing is reported here, and only the cell check finds (1,1) duplicated and
  // (2,1) missing.
  if (cells != count)
    icm_report(h.ctx, Severity::Error, &list_at,
               "The swath pin array is %d by %d [%d elements], but there are %d swath pin entries.",
               rows, columns, saturate_int32(cells), saturate_int32(count));
  icm_report(h.ctx, Severity::Debug, &list_at, "Examining %d Swath entries organized %d by %d.",
             saturate_int32(count), rows, columns);
  report_swath_cells(h, list_at, model->swath_pins, rows, columns);
}

// ---- Tree path elements -------------------------------------------------------

void start_chain(icm_host& h, rule_context& r) {
  // The element is null when section_line_hint answered the line; the chain then starts empty, and
  // the first append sets both head and tail.
  auto* chain = make<path_chain>(h);
  chain->head = chain->tail = record_at<icm_path_element>(r, 1);
  r.result().set_record(chain);
}

// A null element, left by a faulty line, is skipped. The chain grows in place, and its tail makes
// each append one step whatever the length.
void append_element(icm_host&, rule_context& r) {
  auto* chain = record_at<path_chain>(r, 1);
  auto* element = record_at<icm_path_element>(r, 2);
  if (!element) return;
  if (chain->tail)
    chain->tail->next = element;
  else
    chain->head = element;
  chain->tail = element;
}

// Links the second chain's elements without copying them, so `more` must not be appended to
// afterwards: this chain's tail would no longer be the end. An empty second chain returns early,
// since taking over its null tail would lose the end of the first.
void append_chain(icm_host&, rule_context& r) {
  auto* chain = record_at<path_chain>(r, 1);
  auto* more = record_at<path_chain>(r, 2);
  if (!more->head) return;
  if (chain->tail)
    chain->tail->next = more->head;
  else
    chain->head = more->head;
  chain->tail = more->tail;
}

void pinmap_element(icm_host& h, rule_context& r) {
  auto* e = make<icm_path_element>(h);
  e->kind = path_kind::model_pinmap;
  e->name = text_at(r, 2);
  set_loc(h, e->loc, r.span());
  r.result().set_record(e);
}

void pinmap_element_with_side(icm_host& h, rule_context& r) {
  pinmap_element(h, r);
  r.result().record<icm_path_element>()->detail.side = text_at(r, 5);
}

// `at` is the place of the subparameter in the rule; its value follows at `at` + 1 and the section
// name at `at` + 2. `kind` is kept because detail.value alone does not tell a Mult from a Len.
void section_element(icm_host& h, rule_context& r, int at, length_kind kind) {
  auto* e = make<icm_path_element>(h);
  e->kind = path_kind::section;
  e->length = kind;
  e->detail.value = checked_length(h, r, at, kind);
  e->name = text_at(r, at + 2);
  set_loc(h, e->loc, r.span());
  r.result().set_record(e);
}

// Answers a faulty Section line: the null element lets the chain actions go on without it, and the
// action itself ends error recovery.
void section_line_hint(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(1),
             "Hint: 'Section {Len|Mult}=<number> <section-name>'");
  r.result().set_record<icm_path_element>(nullptr);
  r.end_error_recovery();
}

// The chain made here collects the members and carries the fork element along until close_fork
// links the two. The append actions rely on its head and tail starting out null.
void begin_fork(icm_host& h, rule_context& r) {
  auto* chain = make<path_chain>(h);
  chain->fork = make<icm_path_element>(h);
  chain->fork->kind = path_kind::fork;
  r.result().set_record(chain);
}

// Members are linked before the check, which reads them through the fork. The chain was only a
// carrier: the result is the fork itself, a single element for the enclosing chain.
void close_fork(icm_host& h, rule_context& r) {
  auto* chain = record_at<path_chain>(r, 1);
  icm_path_element* fork = chain->fork;
  fork->detail.members = chain->head;
  check_fork_members(h, fork, r.loc(1));
  set_loc(h, fork->loc, r.span());
  r.result().set_record(fork);
}

// With no Endfork to point at, the error is placed at the start of the last line the fork's chain
// covers. The fork is then closed in the usual way, with the same member checks.
void close_fork_without_endfork(icm_host& h, rule_context& r) {
  const int64_t last = r.loc(1).last_line;
  location at{last, 1, last, 1};
  icm_report(h.ctx, Severity::Error, &at,
             "Missing required Endfork subparameter.  Endfork assumed.");
  close_fork(h, r);
}

// ---- Nodal path elements --------------------------------------------------------

void start_nodal_list(icm_host& h, rule_context& r) {
  start_record_list<icm_nodal_element>(h, r);
}

void append_nodal_element(icm_host&, rule_context& r) {
  append_to_record_list<icm_nodal_element>(r);
}

void nodemap_element(icm_host& h, rule_context& r) {
  auto* e = make<icm_nodal_element>(h);
  e->kind = path_kind::model_nodemap;
  e->name = text_at(r, 2);
  set_loc(h, e->loc, r.span());
  r.result().set_record(e);
}

void nodemap_element_with_side(icm_host& h, rule_context& r) {
  nodemap_element(h, r);
  r.result().record<icm_nodal_element>()->detail.side = text_at(r, 5);
}

void nodal_section_element(icm_host& h, rule_context& r, length_kind kind) {
  auto* e = make<icm_nodal_element>(h);
  e->kind = path_kind::n_section;
  // A null list means that no node name was kept, and the element's nodes are left as they were
  // made.
  if (auto* nodes = record_at<name_list_value>(r, 2)) {
    // Copied at its size; the list goes back, with its room, for the next.
    h.ctx.records().assign(e->nodes, *nodes);
    give_back(h, nodes);
  }
  e->length = kind;
  e->detail.value = checked_length(h, r, 3, kind);
  e->name = text_at(r, 5);
  set_loc(h, e->loc, r.span());
  r.result().set_record(e);
}

void n_section_line_hint(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(1),
             "Hint: 'N_section ( list of names ) {Len|Mult}=<number> <section-name>'");
  r.result().set_record<icm_nodal_element>(nullptr);
  r.end_error_recovery();
}

void node_list(icm_host&, rule_context& r) {
  r.result() = r.value(2);
}

void no_node_names(icm_host&, rule_context& r) {
  r.result().set_record<name_list_value>(nullptr);
}

void first_node_name(icm_host& h, rule_context& r) {
  check_node_name(h, r, 1);
  auto* list = reuse_or_make(h, h.spare_name_lists);
  list->push_back(text_at(r, 1));
  r.result().set_record(list);
}

void next_node_name(icm_host& h, rule_context& r) {
  check_node_name(h, r, 2);
  auto* list = record_at<name_list_value>(r, 1);
  // The list is null when no_node_names started it, so one is fetched only now. Only then is the
  // result set, since an existing list is filled in place.
  if (!list) {
    list = reuse_or_make(h, h.spare_name_lists);
    r.result().set_record(list);
  }
  list->push_back(text_at(r, 2));
}

// ---- Swath pin list --------------------------------------------------------------

void start_swath_list(icm_host& h, rule_context& r) {
  start_record_list<icm_swath_pin>(h, r);
}

void append_swath_pin(icm_host&, rule_context& r) {
  append_to_record_list<icm_swath_pin>(r);
}

void swath_pin_line(icm_host& h, rule_context& r) {
  auto* pin = make<icm_swath_pin>(h);
  set_loc(h, pin->loc, span_between(r.loc(1), r.loc(3)));
  pin->pin = text_at(r, 1);
  pin->row = r.value(2).integer();
  // Row and column must both be at least 1: report_swath_cells walks from (1,1), so a cell at row
  // 0 would sort first, never be met, and make all later ones look missing. An entry at row 0,
  // column 3 is stored as (1,3).
  if (pin->row < 1) {
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "Swath List Physical Row '%d' must be greater than 0.", pin->row);
    icm_report(h.ctx, Severity::Warning, &r.loc(2), "Assuming Row '1'.");
    pin->row = 1;
  }
  pin->column = r.value(3).integer();
  if (pin->column < 1) {
    icm_report(h.ctx, Severity::Error, &r.loc(3),
               "Swath List Physical Column '%d' must be greater than 0.", pin->column);
    icm_report(h.ctx, Severity::Warning, &r.loc(3), "Assuming Column '1'.");
    pin->column = 1;
  }
  r.result().set_record(pin);
}

// ---- Pin map ------------------------------------------------------------------------

void begin_pin_map(icm_host& h, rule_context& r) {
  auto* map = make<icm_pin_map>(h);
  map->name = text_at(r, 2);
  // -1 stands for a dimension not yet given; a stored one is at least 1, so the two cannot be
  // confused.
  map->num_of_rows = map->num_of_columns = -1;
  r.result().set_record(map);
}

void pin_order_line(icm_host& h, rule_context& r) {
  auto* map = record_at<icm_pin_map>(r, 1);
  Name order = text_at(r, 2);
  // A repeated Pin_order is reported but still takes effect, unlike a repeated dimension or pin
  // list, where the first stays. A null word falls back to Unordered.
  if (map->pin_order) report_redundant_subparameter(h, r.loc(2), order);
  if (order)
    map->pin_order = order;
  else
    assume_unordered(h, r.loc(2), map);
}

// One action for both dimensions, told apart by the member pointer. Without a Pin_order,
// Num_of_columns also assumes Unordered, which spares it the demand for Num_of_rows. Num_of_rows
// leaves the order open, so a Pin_order line can still follow without being called redundant.
void store_pin_map_dimension(icm_host& h, rule_context& r, int32_t icm_pin_map::*dimension) {
  auto* map = record_at<icm_pin_map>(r, 1);
  Name subparameter = text_at(r, 2);
  const location& at = r.loc(2);
  const bool columns = dimension == &icm_pin_map::num_of_columns;
  if (!map->pin_order) {
    report_pin_order_expected(h, at);
    if (columns) assume_unordered(h, at, map);
  }
  if (columns && map->pin_order != h.ctx.words().unordered && map->num_of_rows == -1)
    icm_report(h.ctx, Severity::Error, &at, "Expected subparameter Num_of_rows before this point.");
  // The first value stands. A first value of 0 is stored as 1, so even after a bad one the next
  // line for this dimension counts as redundant.
  if (map->*dimension >= 1) {
    report_redundant_subparameter(h, at, subparameter);
    return;
  }
  int32_t value = r.value(3).integer();
  if (value < 1) {
    icm_report(h.ctx, Severity::Error, &r.loc(3),
               "Subparameter '%s' requires a positive, non-zero integer value.", subparameter);
    icm_report(h.ctx, Severity::Warning, &r.loc(3), "Assuming '%s = 1'", subparameter);
    value = 1;
  }
  map->*dimension = value;
}

void attach_pin_list(icm_host& h, rule_context& r) {
  auto* map = record_at<icm_pin_map>(r, 1);
  Name subparameter = text_at(r, 2);
  const location& at = r.loc(2);
  auto* pins = record_at<pin_list_value>(r, 5);
  if (!map->pin_order) {
    report_pin_order_expected(h, at);
    assume_unordered(h, at, map);
  }
  // An order other than Unordered needs both dimensions. Each missing one is reported by itself,
  // and the list can still be attached. If the order was only just assumed, neither is asked for.
  if (map->pin_order != h.ctx.words().unordered) {
    if (map->num_of_rows == -1)
      icm_report(h.ctx, Severity::Error, &at,
                 "Expected subparameter Num_of_rows before this point.");
    if (map->num_of_columns == -1)
      icm_report(h.ctx, Severity::Error, &at,
                 "Expected subparameter Num_of_columns before this point.");
  }
  if (map->has_pins) {
    report_redundant_subparameter(h, at, subparameter);
    return;
  }
  take_list(h, map->pins, pins);
  map->has_pins = 1;
}

void pin_order_word(icm_host& h, rule_context& r) {
  enumerated_word(h, r, 2, "Row_ordered Column_ordered Unordered",
                  "'%s' is not one of: 'Row_ordered', 'Column_ordered', or 'Unordered'.");
}

void start_pin_list(icm_host& h, rule_context& r) {
  start_record_list<icm_pin_entry>(h, r);
}

void append_pin_entry(icm_host&, rule_context& r) {
  append_to_record_list<icm_pin_entry>(r);
}

void pin_list_line(icm_host& h, rule_context& r) {
  auto* entry = make<icm_pin_entry>(h);
  entry->column1 = text_at(r, 1);
  entry->column2 = text_at(r, 2);
  set_loc(h, entry->loc, span_between(r.loc(1), r.loc(2)));
  r.result().set_record(entry);
}

// ---- Node map ------------------------------------------------------------------------

void begin_node_map(icm_host& h, rule_context& r) {
  auto* map = make<icm_node_map>(h);
  map->name = text_at(r, 2);
  // Marks this map as the one whose lines are gathered and empties the list that successive maps
  // share, so that no line of an earlier map can join this one.
  h.node_map_read = map;
  h.node_map_lines.clear();
  r.result().set_record(map);
}

void node_map_line(icm_host& h, rule_context& r) {
  auto* entry = make<icm_node_entry>(h);
  entry->column1 = text_at(r, 2);
  entry->node_name = text_at(r, 3);
  entry->column3 = text_at(r, 4);
  set_loc(h, entry->loc, span_between(r.loc(2), r.loc(4)));
  // A line is kept only if it belongs to the map begin_node_map started last. It goes to the
  // host's list, not into the map record, which takes its copy later.
  if (record_at<icm_node_map>(r, 1) == h.node_map_read) h.node_map_lines.push_back(entry);
}

}  // namespace tessary
