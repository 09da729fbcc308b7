// Actions of the section, matrix and row rules.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "grammar/action_support.hpp"

namespace tessary {

namespace {

bool has_rlgc_data(const icm_section& s) {
  return s.resistance || s.inductance || s.capacitance || s.conductance;
}

void report_derivation_expected(icm_host& h, const location& at) {
  icm_report(h.ctx, Severity::Error, &at,
             "[Derivation Method] is required before all section data.");
}

void report_malformed_port(icm_host& h, const location& at) {
  icm_report(h.ctx, Severity::Warning, &at, "Malformed port assignment entry.");
}

// The frequency at $n, checked; reported at its location.
double checked_frequency(icm_host& h, rule_context& r, int n) {
  double f = r.value(n).real();
  if (f < 0) {
    icm_report(h.ctx, Severity::Error, &r.loc(n), "[Frequency] must be non-negative.");
    icm_report(h.ctx, Severity::Warning, &r.loc(n), "Assuming '[Frequency] 0.0'.");
    f = 0.0;
  }
  return f;
}

// The matrix's location is the rule's span; under ICM 1.1 its columns are 1.
void place_matrix(icm_host& h, rule_context& r, icm_matrix* m, bool column_one) {
  location span = r.span();
  if (column_one) span.first_column = span.last_column = 1;
  set_loc(h, m->loc, span);
}

void store_entries(icm_host& h, rule_context& r, icm_matrix* m, int values) {
  if (auto* v = record_at<matrix_values>(r, values)) {
    h.ctx.records().take_entries(m->entries, v->entries);
    h.ctx.records().take_rows(m->row_lines, std::move(v->row_lines));
    give_back(h, v);
  }
}

// ---- Matrix examination when a chain is attached to its section ----------

void report_square(icm_host& h, const icm_matrix& m, const location& at) {
  if (m.rows != m.columns)
    icm_report(h.ctx, Severity::Error, &at, "%s has bad dimensionality, it is %d X %d.",
               m.matrix_keyword, m.rows, m.columns);
}

// Calls `group(row, first, count)` for each run of entries of equal row.
template <class F>
void for_each_row_group(const icm_matrix& m, F group) {
  const auto& e = m.entries;
  for (std::size_t i = 0; i < e.size();) {
    std::size_t j = i;
    while (j < e.size() && e[j].row == e[i].row) ++j;
    group(e[i].row, i, j - i);
    i = j;
  }
}

// The shape of a matrix by its representation, reported at `at`.
void check_matrix_shape(icm_host& h, const icm_matrix& m, const location& at) {
  const char letter = m.representation ? m.representation[0] : '\0';
  switch (letter) {
    case 'F':
      for_each_row_group(m, [&](int32_t row, std::size_t first, std::size_t count) {
        const int32_t last_column = m.entries[first + count - 1].column;
        if (last_column != m.columns)
          icm_report(h.ctx, Severity::Error, &at, "%s row %d has %d entries, but %d are expected.",
                     m.matrix_keyword, row, saturate_int32(int64_t{last_column} - row + 1),
                     saturate_int32(int64_t{m.columns} - row + 1));
      });
      report_square(h, m, at);
      break;
    case 'D':
      report_square(h, m, at);
      break;
    case 'S':
      if (m.rows < m.columns)
        icm_report(h.ctx, Severity::Error, &at, "%s has bad dimensionality, it is %d X %d.",
                   m.matrix_keyword, m.rows, m.columns);
      else if (m.rows > m.columns)
        icm_report(h.ctx, Severity::Warning, &at,
                   "%s has questionable dimensionality, it is %d X %d.", m.matrix_keyword, m.rows,
                   m.columns);
      break;
    case 'B':
      for_each_row_group(m, [&](int32_t row, std::size_t, std::size_t count) {
        const int64_t expected = std::min(int64_t{row} + m.bandwidth, int64_t{m.rows}) - row + 1;
        if (static_cast<int64_t>(count) != expected)
          icm_report(h.ctx, Severity::Error, &at,
                     "%s has bad bandwidth at row %d, %d entr%s expected.", m.matrix_keyword, row,
                     saturate_int32(expected), expected > 1 ? "ies are" : "y is");
      });
      break;
    default:
      // The scanner gives a representation token its canonical name.
      throw internal_fault("impossible matrix representation");
  }
}

bool same_positions(const icm_matrix& a, const icm_matrix& b) {
  return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                    [](const icm_matrix_entry& x, const icm_matrix_entry& y) {
                      return x.row == y.row && x.column == y.column;
                    });
}

// The elements present at one frequency but not at the chain's first, and
// the reverse.  Only the cells that hold an entry are counted, in index
// order, so the comparison costs the entries, not the matrix size.  The
// usual case, the same positions in the same order, has nothing to report.
void compare_positions(icm_host& h, rule_context& r, const icm_matrix& head, const icm_matrix& m) {
  if (same_positions(head, m)) return;
  std::map<std::pair<int32_t, int32_t>, int32_t> cells;
  for (const auto& e : head.entries) ++cells[{e.row, e.column}];
  for (const auto& e : m.entries) --cells[{e.row, e.column}];
  for (const auto& [cell, count] : cells) {
    if (count == -1)
      icm_report(h.ctx, Severity::Error, m.loc.here(),
                 "%s '[Frequency] %#.5g' element (%d, %d) should not exist.", m.matrix_keyword,
                 m.frequency, cell.first, cell.second);
    else if (count == 1)
      icm_report(h.ctx, Severity::Error, m.loc.here(),
                 "%s '[Frequency] %#.5g' element (%d, %d) is missing.", m.matrix_keyword,
                 m.frequency, cell.first, cell.second);
    else if (count != 0)
      icm_report(h.ctx, Severity::Error, &r.loc(2),
                 "FIXME: Internal fault, impossible matrix consistency result '%d' detected.",
                 count);
  }
}

}  // namespace

// ---- Section block ---------------------------------------------------------------

void end_section_argument(icm_host&, rule_context& r) {
  r.result() = r.value(2);
}

void close_section_with(icm_host& h, rule_context& r, icm_rules rules) {
  auto* section = record_at<icm_section>(r, 1);
  Name argument = text_at(r, 2);
  if (rules == icm_rules::v1_0) {
    if (argument != section->name)
      icm_report(h.ctx, Severity::Warning, &r.loc(1),
                 "[Begin ICM Section] name '%s' does not match [End ICM Section] name '%s'.",
                 section->name, argument);
  } else if (!is_empty_text(argument)) {
    icm_report(
        h.ctx, Severity::Error, &r.loc(1),
        "The [End ICM Section] keyword stands alone as of v1.1.  Please remove the argument '%s'.",
        argument);
  }
  set_loc(h, section->loc, r.span());
}

void close_section_after_error(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(3), "Resuming parse after [End ICM Section] %s.",
             text_at(r, 3));
  set_loc(h, record_at<icm_section>(r, 1)->loc, r.span());
  r.end_error_recovery();
}

void begin_section(icm_host& h, rule_context& r) {
  auto* section = make<icm_section>(h);
  Name name = text_at(r, 2);
  if (is_empty_text(name))
    icm_report(h.ctx, Severity::Error, &r.loc(2), "A Section name is required.");
  section->name = name;
  r.result().set_record(section);
}

void section_derivation(icm_host& h, rule_context& r) {
  auto* section = record_at<icm_section>(r, 1);
  const location& at = r.loc(2);
  if (has_rlgc_data(*section) || section->file_name) report_derivation_expected(h, at);
  if (section->derivation_method) {
    icm_report(h.ctx, Severity::Error, &at, "Redundant [Derivation Method] Keyword.");
    return;
  }
  Name method = text_at(r, 2);
  if (!method) {
    icm_report(h.ctx, Severity::Warning, &at, "Assuming '[Derivation Method] Lumped'.");
    method = h.ctx.words().lumped;
  }
  section->derivation_method = method;
}

void attach_rlgc_matrix_with(icm_host& h, rule_context& r, rlgc_attach_form form) {
  auto* section = record_at<icm_section>(r, 1);
  icm_matrix* head = record_at<icm_matrix>(r, 2);
  const location& at = r.loc(2);
  if (!section->derivation_method) report_derivation_expected(h, at);
  if (section->file_name || section->has_s_parameter) {
    icm_report(h.ctx, Severity::Error, &at,
               "The presence of [S-parameter] data precludes the use of the RLGC data.");
    return;
  }
  for (icm_matrix* m = head; m; m = m->next) {
    // Kept apart from the record while the entries are read.
    int32_t rows = 0;
    int32_t columns = 0;
    for (const auto& e : m->entries) {
      rows = std::max(rows, e.row);
      columns = std::max(columns, e.column);
    }
    m->rows = rows;
    m->columns = columns;
    const location finding_at = form.findings_at_keyword ? at : m->loc.get();
    check_matrix_shape(h, *m, finding_at);
    if (section->rows <= 0) section->rows = m->rows;
    if (section->columns <= 0) section->columns = m->columns;
    if (m->rows != section->rows || m->columns != section->columns) {
      icm_report(h.ctx, Severity::Error, &finding_at,
                 "%s (%d by %d) is dimensionally inconsistent with Section '%s' (%d by %d).",
                 m->matrix_keyword, m->rows, m->columns, section->name, section->rows,
                 section->columns);
      continue;
    }
    if (form.compare_frequencies && m != head && m->rows == head->rows &&
        m->columns == head->columns)
      compare_positions(h, r, *head, *m);
  }
  Name keyword = head->matrix_keyword;
  icm_matrix** field = nullptr;
  const std::array<Name, 4>& keywords = h.rlgc_keywords();
  if (keyword == keywords[0])
    field = &section->resistance;
  else if (keyword == keywords[1])
    field = &section->inductance;
  else if (keyword == keywords[2])
    field = &section->conductance;
  else if (keyword == keywords[3])
    field = &section->capacitance;
  if (!field) {
    // Only the four RLGC keywords name a matrix chain, by their canonical names.
    throw internal_fault("impossible RLGC matrix keyword");
  } else if (*field) {
    icm_report(h.ctx, Severity::Error, &at, "Redundant %s", keyword);
  } else {
    *field = head;
  }
}

void s_parameter_keyword(icm_host& h, rule_context& r) {
  auto* section = record_at<icm_section>(r, 1);
  Name keyword = text_at(r, 2);
  const location& at = r.loc(2);
  if (has_rlgc_data(*section))
    icm_report(h.ctx, Severity::Error, &at,
               "The presence of RLGC data precludes the use of the %s data.", keyword);
  if (section->has_s_parameter)
    icm_report(h.ctx, Severity::Error, &at, "Redundant %s Keyword.", keyword);
  else
    section->has_s_parameter = 1;
}

void s_parameter_file(icm_host& h, rule_context& r) {
  auto* section = record_at<icm_section>(r, 1);
  Name subparameter = text_at(r, 2);
  const location& at = r.loc(2);
  if (has_rlgc_data(*section))
    icm_report(h.ctx, Severity::Error, &at,
               "The presence of RLGC data precludes the use of the %s subparameter.", subparameter);
  if (section->file_name) {
    icm_report(h.ctx, Severity::Error, &at, "Redundant %s subparameter.", subparameter);
    return;
  }
  section->file_name = text_at(r, 3);
  set_loc(h, section->file_name_loc, r.loc(3));
  check_named_file(h, Severity::Error, r.loc(3), section->file_name);
}

void attach_port_assignment(icm_host& h, rule_context& r) {
  auto* section = record_at<icm_section>(r, 1);
  if (section->has_ports) {
    icm_report(h.ctx, Severity::Error, &r.loc(2), "Redundant '%s' subparameter.", text_at(r, 2));
    return;
  }
  // An empty list still counts as given.
  take_list(h, section->ports, record_at<port_list_value>(r, 4));
  section->has_ports = 1;
}

void derivation_word(icm_host& h, rule_context& r) {
  enumerated_word(h, r, 2, "Lumped Distributed", "'%s' is not one of: 'Lumped', or 'Distributed'.");
}

void start_port_list(icm_host& h, rule_context& r) {
  r.result().set_record(reuse_or_make(h, h.spare_lists.of<icm_port_entry>()));
}

void malformed_port_line(icm_host& h, rule_context& r) {
  report_malformed_port(h, r.loc(2));
  resume_parse(h, r, 3, resume_text::here, after_resume::keep_recovery);
}

void append_port_entry(icm_host& h, rule_context& r) {
  auto* entry = record_at<icm_port_entry>(r, 2);
  if (is_empty_text(entry->node_name))
    report_malformed_port(h, r.loc(2));
  else
    record_at<port_list_value>(r, 1)->push_back(entry);
}

void port_entry_line(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Debug, &r.span(), "Capturing Port_assignment entry ('%s', '%s')",
             text_at(r, 1), text_at(r, 2));
  auto* entry = make<icm_port_entry>(h);
  entry->port = text_at(r, 1);
  entry->node_name = text_at(r, 2);
  set_loc(h, entry->loc, span_between(r.loc(1), r.loc(2)));
  r.result().set_record(entry);
}

// ---- Matrices ------------------------------------------------------------------------

void name_matrix_chain(icm_host&, rule_context& r) {
  for (icm_matrix* m = record_at<icm_matrix>(r, 2); m; m = m->next)
    m->matrix_keyword = text_at(r, 1);
  r.result() = r.value(2);
}

void make_matrix(icm_host& h, rule_context& r, matrix_form form) {
  auto* m = make<icm_matrix>(h);
  m->representation = text_at(r, 1);
  if (form.bandwidth) {
    int32_t bandwidth = r.value(form.bandwidth).integer();
    if (bandwidth < 0) {
      const location& at = r.loc(form.bandwidth);
      icm_report(h.ctx, Severity::Error, &at, "[Bandwidth] must be non-negative.");
      icm_report(h.ctx, Severity::Warning, &at, "Assuming '[Bandwidth] 0'.");
      bandwidth = 0;
    }
    m->bandwidth = bandwidth;
  }
  if (form.frequency) {
    m->frequency = checked_frequency(h, r, form.frequency);
    m->has_frequency = 1;
    set_loc(h, m->frequency_loc, r.loc(form.frequency - 1));
  } else if (form.frequency_info) {
    icm_report(h.ctx, Severity::Info, &r.loc(1),
               "[Frequency] unspecified.  Defaulting to '[Frequency] 0.0'");
  }
  store_entries(h, r, m, form.values);
  place_matrix(h, r, m, form.column_one);
  r.result().set_record(m);
}

void add_frequency(icm_host& h, rule_context& r, int frequency, int values) {
  auto* head = record_at<icm_matrix>(r, 1);
  auto* m = make<icm_matrix>(h);
  m->representation = head->representation;
  m->bandwidth = head->bandwidth;
  m->frequency = checked_frequency(h, r, frequency);
  m->has_frequency = 1;
  set_loc(h, m->frequency_loc, r.loc(frequency - 1));
  store_entries(h, r, m, values);
  place_matrix(h, r, m, true);
  // The chain ascends by frequency; the new matrix goes before the first
  // one of a higher frequency.
  frequency_index& index = h.chain_frequencies;
  if (index.head != head) {
    index.by_frequency.clear();
    for (icm_matrix* c = head; c; c = c->next) index.by_frequency.emplace(c->frequency, c);
  }
  auto later = index.by_frequency.lower_bound(m->frequency);
  if (later != index.by_frequency.end() && later->first == m->frequency) {
    icm_report(h.ctx, Severity::Error, &r.loc(frequency),
               "Duplicate '[Frequency] %#.5g'.  Discarding duplicate values.", m->frequency);
  } else {
    icm_matrix** link =
        later == index.by_frequency.begin() ? &head : &std::prev(later)->second->next;
    m->next = *link;
    *link = m;
    index.by_frequency.emplace_hint(later, m->frequency, m);
  }
  index.head = head;
  r.result().set_record(head);
}

// ---- Rows and values ---------------------------------------------------------------------

namespace {

void report_row_without_values(icm_host& h, const location& at, const matrix_row& row) {
  icm_report(h.ctx, Severity::Error, &at, "[Row] %d has no values.", row.row);
}

matrix_row* begin_row(icm_host& h, rule_context& r, bool diagonal_start) {
  int32_t number = r.value(2).integer();
  if (number < 1) {
    icm_report(h.ctx, Severity::Error, &r.loc(2), "[Row] number '%d' must be greater than '0'.",
               number);
    icm_report(h.ctx, Severity::Warning, &r.loc(2), "Assuming '[Row] 1'.");
    number = 1;
  }
  auto* row = reuse_or_make(h, h.spare_rows);
  row->row = number;
  if (diagonal_start) row->first_column = number;
  r.result().set_record(row);
  return row;
}

// The end of a row's span moves on to each value, the one at $at.
void note_row_value(icm_host& h, rule_context& r, int at) {
  if (h.retain_rows) h.row_end = r.loc(at);
}

// Notes where the row's values start among the matrix's entries; the span
// runs from the start of `at`, its [Row], to its last value.
void note_row_line(icm_host& h, matrix_values& values, const location& at, int32_t row,
                   std::size_t count) {
  if (h.retain_rows)
    values.row_lines.push_back(
        {span_between(at, h.row_end), row, values.entries.size() - count, count});
}

// A full matrix of n pins lists n values in its first row and n(n+1)/2 in
// all, a banded one fewer: a full or banded matrix's list gets room for that
// many after its first row (up to 1024 values in it), so that it neither
// grows by doubling nor is copied when the matrix is complete.  Room only:
// what the list holds is the same either way.
void reserve_triangle(std::vector<icm_matrix_entry>& entries, const matrix_row& first) {
  constexpr std::size_t widest = 1024;
  const std::size_t n = entries.size();
  if (first.first_column == 0 || n > widest) return;
  entries.reserve(n * (n + 1) / 2);
}

}  // namespace

void first_row(icm_host& h, rule_context& r) {
  auto* row = record_at<matrix_row>(r, 1);
  auto* values = reuse_or_make(h, h.spare_values);
  if (row->entries.empty()) {
    report_row_without_values(h, r.loc(1), *row);
  } else {
    if (row->entries.front().row != 1)
      icm_report(h.ctx, Severity::Error, &r.loc(1), "Expected '[Row] 1'.");
    values->entries.swap(row->entries);
    reserve_triangle(values->entries, *row);
    values->rows.insert(row->row);
    note_row_line(h, *values, r.loc(1), row->row, values->entries.size());
  }
  give_back(h, row);
  r.result().set_record(values);
}

void merge_row(icm_host& h, rule_context& r) {
  auto* values = record_at<matrix_values>(r, 1);
  auto* row = record_at<matrix_row>(r, 2);
  if (row->entries.empty()) {
    report_row_without_values(h, r.loc(2), *row);
    give_back(h, row);
    return;
  }
  if (!values->entries.empty()) {
    if (values->rows.contains(row->row)) {
      icm_report(h.ctx, Severity::Error, &r.loc(2), "Duplicate '[Row] %d'.", row->row);
      give_back(h, row);
      return;
    }
    const int64_t expected = int64_t{values->entries.back().row} + 1;
    if (row->row != expected)
      icm_report(h.ctx, Severity::Error, &r.loc(2), "Expected '[Row] %d'.",
                 saturate_int32(expected));
  }
  values->rows.insert(row->row);
  values->entries.insert(values->entries.end(), row->entries.begin(), row->entries.end());
  note_row_line(h, *values, r.loc(2), row->row, row->entries.size());
  give_back(h, row);
}

void begin_sparse_row(icm_host& h, rule_context& r) {
  begin_row(h, r, false);
}

void sparse_row_value(icm_host& h, rule_context& r) {
  auto* row = record_at<matrix_row>(r, 1);
  icm_matrix_entry entry;
  entry.row = row->entries.empty() ? row->row : row->entries.back().row;
  int32_t column = r.value(2).integer();
  if (column < entry.row) {
    icm_report(h.ctx, Severity::Error, &r.loc(2), "Column '%d' must be greater than Row '%d'.",
               column, entry.row);
    icm_report(h.ctx, Severity::Warning, &r.loc(2), "Assuming Column '%d'.", entry.row);
    column = entry.row;
  }
  entry.column = column;
  entry.value = r.value(3).real();
  row->entries.push_back(entry);
  note_row_value(h, r, 3);
}

void first_diagonal_value(icm_host& h, rule_context& r) {
  auto* values = reuse_or_make(h, h.spare_values);
  values->entries.push_back({1, 1, r.value(1).real()});
  note_row_value(h, r, 1);
  note_row_line(h, *values, r.loc(1), 1, 1);
  r.result().set_record(values);
}

void next_diagonal_value(icm_host& h, rule_context& r) {
  auto* values = record_at<matrix_values>(r, 1);
  int32_t n = 1;
  if (!values->entries.empty()) {
    const int32_t last = values->entries.back().row;
    n = last == INT32_MAX ? last : last + 1;
  }
  values->entries.push_back({n, n, r.value(2).real()});
  note_row_value(h, r, 2);
  note_row_line(h, *values, r.loc(2), n, 1);
}

namespace {

int32_t next_column(int32_t column) {
  return column == INT32_MAX ? column : column + 1;
}

// Full and banded rows list the upper triangle: row r starts at column r and
// runs on in consecutive columns.
void append_normal_value(matrix_row& row, double value) {
  icm_matrix_entry entry;
  if (row.entries.empty()) {
    entry.row = row.row;
    entry.column = row.first_column;
  } else {
    const icm_matrix_entry& last = row.entries.back();
    entry.row = last.row;
    entry.column = next_column(last.column);
  }
  entry.value = value;
  row.entries.push_back(entry);
}

// What take_row_numbers_ahead took: how many numbers, the last one's
// location, and whether the END_OF_LINE where they stop was read too.
struct row_numbers_taken {
  std::size_t count = 0;
  location last_at;
  bool line_end = false;
};

// The numbers of a full or banded row that the scanner can take at once
// (scan_take_numbers_ahead), each converted with its reports and appended
// as normal_row_value appends it, in order, and the line end where they stop
// when the scanner reads it too.
row_numbers_taken take_row_numbers_ahead(icm_host& h, matrix_row& row) {
  struct row_numbers final : number_receiver {
    row_numbers(icm_host& host, matrix_row& values) : h(host), row(values) {}
    void take(const number_run& run) override {
      std::vector<icm_matrix_entry>& entries = row.entries;
      // Room for the run, growing as appending one by one would.
      if (entries.capacity() - entries.size() < run.count)
        entries.reserve(std::max(entries.size() + run.count, 2 * entries.capacity()));
      // As append_normal_value places each.
      icm_matrix_entry next{row.row, row.first_column, 0};
      if (!entries.empty()) {
        next = entries.back();
        next.column = next_column(next.column);
      }
      // While the conversion's trace is only counted, the usual numbers'
      // traces are counted together, before any other report.
      const bool counted = h.ctx.sink && h.ctx.sink->only_counts(Severity::Debug);
      std::size_t quick = 0;
      auto count_quick = [&] {
        for (; quick > 0; --quick) h.ctx.sink->count_only(Severity::Debug);
      };
      for (std::size_t i = 0; i < run.count; ++i) {
        if (counted && quick_row_number(run.numbers[i].digits, next.value)) {
          ++quick;
        } else {
          count_quick();
          next.value = reported_row_number(h, run, i, text);
        }
        entries.push_back(next);
        next.column = next_column(next.column);
      }
      count_quick();
      taken.last_at = run.where(run.count - 1);
    }
    icm_host& h;
    matrix_row& row;
    std::string text;  // a number's text, when a report or the general conversion needs it
    row_numbers_taken taken;
  } numbers(h, row);
  constexpr int number_hint = static_cast<int>(value_hint::number);
  numbers.taken.count =
      h.scanner().scan_take_numbers_ahead(number_hint, numbers, numbers.taken.line_end);
  return numbers.taken;
}

// After numbers taken ahead, where the parse would have gone on: the row's
// end moves on to the last number, and the rule's span ends at the point
// after the last token read, where the hint after it places its own.
void end_row_span(icm_host& h, rule_context& r, const row_numbers_taken& taken) {
  if (taken.count != 0 && h.retain_rows) h.row_end = taken.last_at;
  const location& last = h.scanner().token_location();
  r.span().last_line = last.last_line;
  r.span().last_column = last.last_column + 1;
}

}  // namespace

// normal_entry: ROW integer newline real_number_hint.
//
// The row's numbers are taken here while the scanner can take each one at
// once, as normal_row_value takes those after the first: from this state,
// with no look-ahead, the parse would read the first NUMBER, reduce the
// leading real_number_hint (the number hint again), shift the NUMBER, reduce
// real_number (the conversion and its reports), the trailing
// real_number_hint (the hint again) and normal_entry: normal_entry
// real_number real_number_hint, whose action appends the value and notes
// its location as the row's end.  The stack then holds this rule's result,
// the row, with its span running on to the point after the number, which is
// what is left here; normal_row_value goes on from there in the same way.
void begin_normal_row(icm_host& h, rule_context& r) {
  matrix_row* row = begin_row(h, r, true);
  if (!r.between_tokens()) return;
  const row_numbers_taken taken = take_row_numbers_ahead(h, *row);
  if (taken.count != 0 || taken.line_end) end_row_span(h, r, taken);
}

// normal_entry: normal_entry real_number real_number_hint.
//
// The numbers that follow on the row are taken here while the scanner can
// take each one at once (scan_take_numbers_ahead), each as the parse would:
// from this state a NUMBER reduces the leading real_number_hint (the number
// hint again), is shifted, reduces real_number (the conversion and its
// reports), the trailing real_number_hint (the hint again) and this rule.
// A line end is taken too (by the same call), with a number after it or
// where the numbers stop: from this state the END_OF_LINE is shifted and
// reduces newline, the trailing real_number_hint (the hint again) and
// normal_entry: normal_entry newline real_number_hint, none of which has an
// action to run but the hint (the last leaves the row as its value and
// ends its span with the hint's), and a number after it goes as above.
// Of this rule's stack entries only its result and span are read after it,
// so the span is what is left as those steps leave it.  Anything the
// scanner does not take at once, and any state with a look-ahead held or an
// error recovery counting, goes the ordinary way.
void normal_row_value(icm_host& h, rule_context& r) {
  auto* row = record_at<matrix_row>(r, 1);
  append_normal_value(*row, r.value(2).real());
  note_row_value(h, r, 2);
  if (!r.between_tokens()) return;
  const row_numbers_taken taken = take_row_numbers_ahead(h, *row);
  if (taken.count != 0 || taken.line_end) end_row_span(h, r, taken);
}

}  // namespace tessary
