// Small helpers the grammar actions share: reading $N, making records and
// transient values in the parse's arena, and the locations and messages that
// several actions use.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "checks/checks.hpp"
#include "context/diagnostics.hpp"
#include "grammar/icm_actions.hpp"
#include "support/fatal.hpp"

namespace tessary {

inline Name text_at(rule_context& r, int n) {
  return r.value(n).text();
}
template <class T>
T* record_at(rule_context& r, int n) {
  return r.value(n).record<T>();
}

template <class T>
T* make(icm_host& h) {
  return h.ctx.records().make<T>();
}

// A transient value from the spares handed back (see icm_host), or a new one.
template <class T>
T* reuse_or_make(icm_host& h, std::vector<T*>& spare) {
  if (spare.empty()) return make<T>(h);
  T* value = spare.back();
  spare.pop_back();
  return value;
}

// The list of line records begun by the record at $1 (none when that line
// was in error), and a list at $1 continued by the record at $2.
template <class Record>
void start_record_list(icm_host& h, rule_context& r) {
  auto* list = reuse_or_make(h, h.spare_lists.of<Record>());
  if (auto* record = record_at<Record>(r, 1)) list->push_back(record);
  r.result().set_record(list);
}
template <class Record>
void append_to_record_list(rule_context& r) {
  if (auto* record = record_at<Record>(r, 2))
    record_at<std::vector<Record*>>(r, 1)->push_back(record);
}

inline bool is_empty_text(Name t) {
  return !t || !*t;
}

// Sets a record's span (see record_location).
inline void set_loc(icm_host& h, record_location& kept, const location& span) {
  h.ctx.records().set(kept, span);
}

// Hands a transient value back, emptied as a new one is; the action that
// does so holds the only use of it left.  A list keeps its room.
inline void give_back(icm_host& h, matrix_row* row) {
  row->row = 0;
  row->first_column = 0;
  row->entries.clear();
  h.spare_rows.push_back(row);
}
inline void give_back(icm_host& h, matrix_values* values) {
  values->entries.clear();
  values->rows.clear();
  values->row_lines.clear();
  h.spare_values.push_back(values);
}
inline void give_back(icm_host& h, std::vector<Name>* names) {
  names->clear();
  h.spare_name_lists.push_back(names);
}

// Empties a list and gives its storage back: the transient values of the
// value stack live in the record arena until the end of the parse, their
// lists' storage need not.
template <class T>
void release_storage(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

// Moves a finished transient list into the record that keeps it, without the
// room its growth left.
template <class T>
void take_list(std::vector<T>& kept, std::vector<T>& transient) {
  kept = std::move(transient);
  kept.shrink_to_fit();
  release_storage(transient);
}

// Copies a finished transient list of line records into the record that
// keeps it, at its size in the arena, and hands the transient back with its
// room for the next list of its kind; the action that does so holds the only
// use of the transient left.
template <class Record>
void take_list(icm_host& h, record_list<Record*>& kept, std::vector<Record*>* transient) {
  h.ctx.records().assign(kept, *transient);
  transient->clear();
  h.spare_lists.of<Record>().push_back(transient);
}

// A count or product computed in 64 bits, as a 32-bit message argument.
inline int32_t saturate_int32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The location of the line after `loc`, column 1.
inline location line_after(const location& loc) {
  return {loc.last_line + 1, 1, loc.last_line + 1, 1};
}

// From the start of `first` to the end of `last`.
inline location span_between(const location& first, const location& last) {
  return {first.first_line, first.first_column, last.last_line, last.last_column};
}

// Interned constant, for comparisons by identity.
inline bool same_name(icm_host& h, Name name, std::string_view constant) {
  return name == h.intern(constant);
}

inline void report_duplicate_keyword(icm_host& h, const location& at, Name keyword) {
  icm_report(h.ctx, Severity::Error, &at, "Duplicate %s keyword.", keyword);
}

inline void report_duplicate_subparameter(icm_host& h, const location& at, Name subparameter) {
  icm_report(h.ctx, Severity::Error, &at, "Duplicate '%s' subparameter.", subparameter);
}

inline void report_type_expected(icm_host& h, const location& at) {
  icm_report(h.ctx, Severity::Error, &at, "ICM_model_type expected before this point.");
}

// Sets a model without an ICM_model_type to SLM_general, with the WARNING.
inline void default_model_type(icm_host& h, icm_model* model, const location& at) {
  model->model_type = h.ctx.words().slm_general;
  icm_report(h.ctx, Severity::Warning, &at, "Model '%s' defaulting to 'ICM_model_type %s'.",
             model->name, model->model_type);
}

// The value of a word from the fixed list `values` at $`at`: the word as
// matched (the match reports a wrongly cased one), or none, with the ERROR
// `not_one_of`, whose one %s is the word.  A word that is one of the values
// exactly is the match, without a report.
inline void enumerated_word(icm_host& h, rule_context& r, int at, const char* values,
                            const char* not_one_of) {
  Name word = text_at(r, at);
  if (h.named_values && word && h.listed_exactly(values, word)) {
    r.result().set_text(word);
    return;
  }
  Name match = match_enumerated_value(h.ctx, values, r.loc(at), word);
  if (!match) icm_report(h.ctx, Severity::Error, &r.loc(at), not_one_of, word);
  r.result().set_text(match);
}

// Reports what check_file_exists found for a file named in the model, with
// `severity` for a missing file.
inline void check_named_file(icm_host& h, Severity severity, const location& at, Name name) {
  switch (h.ctx.check_file_exists(name)) {
    case file_presence::exists:
      return;
    case file_presence::missing_in_working_directory:
      icm_report(h.ctx, severity, &at, "File '%s' does not exist in the current working directory.",
                 name);
      return;
    case file_presence::missing_in_model_directory:
      icm_report(h.ctx, severity, &at, "File '%s' does not exist within directory '%s'.", name,
                 h.ctx.model_directory());
      return;
  }
  throw internal_fault("impossible file existence check result");
}

}  // namespace tessary
