/*
 * Judges the numeric content of a parsed ICM file and reports findings through the parse context,
 * returning nothing. check_data is the sole entry point: it checks Len= values of the family's
 * models, then for each section the four matrix chains and the Touchstone file the section names.
 * Each matrix passes a finiteness test, then size limits, before its values reach the numeric
 * checks; the diagonals kept along the way feed a comparison over frequency. For a Touchstone
 * file, one handler gathers passivity and reciprocity results while the file is read, and they are
 * reported afterwards if the data allow it.
 */
#include "data/data_checks.hpp"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "context/diagnostics.hpp"
#include "deep/matrix_checks.hpp"
#include "deep/network_checks.hpp"
#include "deep/touchstone.hpp"

namespace tessary {

namespace {

using deep::definiteness;

// "1 GHz", "2.5 MHz", "0 Hz": a frequency in the largest unit that keeps it
// at or above 1.
std::string frequency_text(double hz) {
  // The units must stay in descending order because the first one that fits wins: 2.5e6 fails the
  // GHz test, passes the MHz test and prints as "2.5 MHz". A NaN fails every comparison and falls
  // through to plain Hz.
  static constexpr struct {
    double scale;
    const char* unit;
  } units[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}};
  char buffer[64];
  for (const auto& u : units)
    if (std::abs(hz) >= u.scale) {
      std::snprintf(buffer, sizeof buffer, "%.6g %s", hz / u.scale, u.unit);
      return buffer;
    }
  std::snprintf(buffer, sizeof buffer, "%.6g Hz", hz);
  return buffer;
}

// " at 1 GHz" for a matrix given at a frequency, nothing for one without.
std::string at_frequency(const icm_matrix& m) {
  return m.has_frequency ? " at " + frequency_text(m.frequency) : std::string();
}

// Where a matrix's findings stand: its [Frequency], else its first line.
record_location::for_report place_of(const icm_matrix& m) {
  return m.has_frequency ? m.frequency_loc.here() : m.loc.here();
}

// The larger dimension, so a matrix declared with 2 rows and 3 columns is judged as 3 by 3 and its
// missing row reads as zeros unless mirrored entries fill it.
int side_of(const icm_matrix& m) {
  return m.rows > m.columns ? m.rows : m.columns;
}

// The full symmetric matrix of the entries (its upper triangle).
void fill_symmetric(const icm_matrix& m, int n, Eigen::MatrixXd& out) {
  // Resizes and clears together, so a buffer reused from a previous matrix carries no old values
  // over.
  out.setZero(n, n);
  for (const icm_matrix_entry& e : m.entries) {
    // Entries count from 1 while Eigen counts from 0. An entry outside the square is dropped,
    // since writing it would go past the matrix storage.
    if (e.row < 1 || e.column < 1 || e.row > n || e.column > n) continue;
    // Each entry is written twice: row 1, column 2 fills (0,1) and (1,0). If a position or its
    // mirror is given again, the later entry wins.
    out(e.row - 1, e.column - 1) = e.value;
    out(e.column - 1, e.row - 1) = e.value;
  }
}

// Also true for a matrix without entries, which is then judged as an all-zero diagonal.
bool diagonal_only(const icm_matrix& m) {
  for (const icm_matrix_entry& e : m.entries)
    if (e.row != e.column) return false;
  return true;
}

// The diagonal of a matrix given by its diagonal alone.
void fill_diagonal(const icm_matrix& m, int n, Eigen::VectorXd& out) {
  out.setZero(n);
  for (const icm_matrix_entry& e : m.entries)
    if (e.row >= 1 && e.row <= n) out(e.row - 1) = e.value;
}

// Whether a matrix of side n given by `entries` values is worth its full
// decomposition: the work grows as n^3, the text only with the entries, so
// a few entries far apart must not buy a large matrix.
bool dense_work_allowed(int n, std::size_t entries) {
  // Computed in double because the cube soon passes the range of int: a side of 2000 already gives
  // 8e9.
  const double work = static_cast<double>(n) * n * n;
  return work <= dense_work_floor || work <= dense_work_per_entry * static_cast<double>(entries);
}

// ---- Values ---------------------------------------------------------------------

// Reports every entry and [Frequency] of the matrix that is not finite;
// answers whether there was none.
bool values_finite(parse_context& ctx, const icm_section& s, const icm_matrix& m) {
  // The scan goes on after a bad value, so one pass reports all of them.
  bool finite = true;
  if (m.has_frequency && !std::isfinite(m.frequency)) {
    icm_report(ctx, Severity::Error, m.frequency_loc.here(),
               "Section '%s' %s has a [Frequency] value that is not finite.", s.name,
               m.matrix_keyword);
    finite = false;
  }
  for (const icm_matrix_entry& e : m.entries)
    if (!std::isfinite(e.value)) {
      icm_report(ctx, Severity::Error, place_of(m),
                 "Section '%s' %s%s has an entry that is not finite at row %d, column %d.", s.name,
                 m.matrix_keyword, at_frequency(m).c_str(), e.row, e.column);
      finite = false;
    }
  return finite;
}

// The value is tested only when the element's length is of the len kind; elements with another
// kind are passed over.
template <class Element>
void check_length(parse_context& ctx, const icm_model& model, const Element& e) {
  if (e.length != length_kind::len || std::isfinite(e.value())) return;
  icm_report(ctx, Severity::Error, e.loc.here(),
             "Model '%s' %s '%s' has a Len= value that is not finite.", model.name,
             keyword_of(e.kind), e.name);
}

void check_tree_lengths(parse_context& ctx, const icm_model& model,
                        const icm_path_element* element) {
  // Siblings are walked by the loop and only nested members by recursion, so stack depth follows
  // the nesting and not the length of the path. A null list ends the walk at once.
  for (; element; element = element->next) {
    check_length(ctx, model, *element);
    check_tree_lengths(ctx, model, element->members());
  }
}

void check_path_lengths(parse_context& ctx, const icm_file& file) {
  if (!file.family) return;
  for (const icm_model_entry* entry : file.family->models) {
    const icm_model* model = defined_model(entry);
    // An entry without a definition has no paths to look at.
    if (!model) continue;
    check_tree_lengths(ctx, *model, model->tree_path);
    for (const icm_nodal_element* e : model->nodal_path)
      if (e) check_length(ctx, *model, *e);
  }
}

// ---- RLGC matrices --------------------------------------------------------------

enum class rlgc { resistance, inductance, conductance, capacitance };

// What the eigenvalues of one matrix say.  For L and C a singular matrix is
// a WARNING, and the pair with the largest coupling above 1 is named.
void report_definiteness(parse_context& ctx, const icm_section& s, const icm_matrix& m,
                         rlgc kind, const deep::eigen_result& e) {
  // Only L and C get the singular warning; a singular R or G passes without a report. A matrix
  // that is not semidefinite is an error for all four kinds.
  const bool storage = kind == rlgc::inductance || kind == rlgc::capacitance;
  if (e.status == definiteness::not_semidefinite) {
    std::string coupling;
    // A negative row means that no coupled pair was found, and the message then ends after the
    // eigenvalue. Rows are counted from 0 in the result and from 1 in the text.
    if (storage && e.coupled_row >= 0) {
      char buffer[128];
      std::snprintf(buffer, sizeof buffer, "; rows %d and %d couple with k = %.6g",
                    e.coupled_row + 1, e.coupled_column + 1, e.coupling);
      coupling = buffer;
    }
    icm_report(ctx, Severity::Error, place_of(m),
               "Section '%s' %s%s is not positive semidefinite: its smallest eigenvalue is "
               "%.6g%s.",
               s.name, m.matrix_keyword, at_frequency(m).c_str(), e.smallest_eigenvalue,
               coupling.c_str());
  } else if (storage && e.status == definiteness::singular) {
    icm_report(ctx, Severity::Warning, place_of(m),
               "Section '%s' %s%s is singular: its smallest eigenvalue is %.6g, its largest "
               "%.6g.",
               s.name, m.matrix_keyword, at_frequency(m).c_str(), e.smallest_eigenvalue,
               e.largest_magnitude);
  }
}

void report_maxwell(parse_context& ctx, const icm_section& s, const icm_matrix& m,
                    const deep::maxwell_result& r) {
  // Has no initial text: every case must either fill it or return, because the report after the
  // switch prints it. A new maxwell_fault needs its own case here.
  char fault[96];
  switch (r.fault) {
    case deep::maxwell_fault::none:
      return;
    case deep::maxwell_fault::diagonal_not_positive:
      std::snprintf(fault, sizeof fault, "the diagonal entry of row %d is not positive",
                    r.row + 1);
      break;
    case deep::maxwell_fault::positive_off_diagonal:
      std::snprintf(fault, sizeof fault, "the entry at row %d, column %d is positive", r.row + 1,
                    r.column + 1);
      break;
    case deep::maxwell_fault::not_dominant:
      std::snprintf(fault, sizeof fault, "row %d is not diagonally dominant", r.row + 1);
      break;
  }
  icm_report(ctx, Severity::Warning, place_of(m), "Section '%s' %s%s is not in Maxwell form: %s.",
             s.name, m.matrix_keyword, at_frequency(m).c_str(), fault);
}

// One keyword's matrices, by ascending frequency: each on its own, then
// (for R, G and L) the diagonal over frequency.
void check_chain(parse_context& ctx, const icm_section& s, const icm_matrix* chain, rlgc kind) {
  // The diagonals for the trend; one matrix at a time is kept in full.
  std::vector<Eigen::VectorXd> judged;
  // Runs parallel to judged, index for index, so both must be pushed together; the trend result's
  // step is used to look up the matrices here.
  std::vector<const icm_matrix*> judged_matrices;
  // The matrix, its factorization workspace and the diagonal live outside the loop so that their
  // storage can be reused from one matrix to the next.
  Eigen::MatrixXd dense;
  Eigen::LLT<Eigen::MatrixXd> work;
  // Cleared as soon as one matrix is left out. The trend is then skipped, since with a gap it
  // would compare matrices that are not neighbours in the chain.
  bool whole = true;
  Eigen::VectorXd diagonal;
  for (const icm_matrix* m = chain; m; m = m->next) {
    const int n = side_of(*m);
    // values_finite stands first so that its errors are reported even for a matrix whose side is
    // out of range. Past this line all values are finite.
    if (!values_finite(ctx, s, *m) || n < 1 || n > max_judged_matrix_side) {
      whole = false;
      continue;
    }
    // A diagonal matrix needs only a vector, so it is judged before the dense work limit and is
    // not subject to it.
    if (diagonal_only(*m)) {
      fill_diagonal(*m, n, diagonal);
      judged.push_back(diagonal);
      judged_matrices.push_back(m);
      report_definiteness(ctx, s, *m, kind, deep::check_diagonal_eigenvalues(diagonal));
      if (kind == rlgc::capacitance)
        report_maxwell(ctx, s, *m, deep::check_diagonal_maxwell_form(diagonal));
      continue;
    }
    // Skipped without a report; the only other effect is that the chain gets no trend check.
    if (!dense_work_allowed(n, m->entries.size())) {
      whole = false;
      continue;
    }
    fill_symmetric(*m, n, dense);
    // Stores a copy of the diagonal, because dense is overwritten by the next matrix.
    judged.push_back(dense.diagonal());
    judged_matrices.push_back(m);
    // The eigenvalues are computed only when the quicker test does not settle the matter.
    if (!deep::clearly_positive_definite(dense, work))
      report_definiteness(ctx, s, *m, kind, deep::check_eigenvalues(dense));
    if (kind == rlgc::capacitance) report_maxwell(ctx, s, *m, deep::check_maxwell_form(dense));
  }
  if (kind == rlgc::capacitance || !whole || judged.size() < 2) return;
  // Inductance is expected not to rise with frequency, resistance and conductance not to fall.
  // Nothing here sorts, so the chain's own order must be by frequency.
  const deep::trend expected =
      kind == rlgc::inductance ? deep::trend::not_rising : deep::trend::not_falling;
  const deep::trend_result t =
      deep::check_trend(std::span<const Eigen::VectorXd>(judged), expected);
  if (!t.found) return;
  // The step names the later matrix of the pair: a step of 2 compares the third judged matrix with
  // the second. One finding at most is reported per chain.
  const icm_matrix& before = *judged_matrices[t.step - 1];
  const icm_matrix& after = *judged_matrices[t.step];
  icm_report(ctx, Severity::Info, place_of(after),
             "Section '%s' %s: the diagonal entry of row %d %s from %.6g%s to %.6g%s.", s.name,
             after.matrix_keyword, t.entry + 1,
             expected == deep::trend::not_rising ? "rises" : "falls", t.before,
             at_frequency(before).c_str(), t.after, at_frequency(after).c_str());
}

// ---- Touchstone files -----------------------------------------------------------

// "hx4_mated.s4p line 7", or the name alone for the file as a whole.
std::string touchstone_place(Name name, int64_t line) {
  std::string place = name;
  if (line > 0) place += " line " + std::to_string(line);
  return place;
}

related_place related_line(const std::string& path, int64_t line) {
  return {path, {line, 0, line, 0}};
}

void report_finding(parse_context& ctx, const icm_section& s, const std::string& path,
                    const deep::touchstone_finding& f) {
  const related_place related = related_line(path, f.line);
  const std::string place = touchstone_place(s.file_name, f.line);
  const location at = s.file_name_loc.get();
  switch (f.issue) {
    case deep::touchstone_issue::data:
      icm_report_related(ctx, Severity::Error, &at, related, "%s: %s.", place.c_str(),
                         f.text.c_str());
      return;
    case deep::touchstone_issue::not_read:
      icm_report_related(ctx, Severity::Warning, &at, related, "%s: %s.", place.c_str(),
                         f.text.c_str());
      return;
    case deep::touchstone_issue::unknown_form:
      icm_report_related(ctx, Severity::Warning, &at, related,
                         "%s: %s; the file is not read.", place.c_str(), f.text.c_str());
      return;
    case deep::touchstone_issue::not_s_parameters:
      icm_report_related(ctx, Severity::Warning, &at, related,
                         "%s: %s; its passivity and reciprocity are not judged.", place.c_str(),
                         f.text.c_str());
      return;
  }
}

// A Port_assignment port word: a whole number from 1 to `ports`; 0 for any
// other word.
int port_number(Name word, int ports) {
  if (!word || !*word) return 0;
  long long n = 0;
  for (const char* p = word; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    // Tested after each digit, so a long run of digits cannot overflow. With 4 ports, "12" gives
    // 1, then 12, and is refused; "03" gives 3.
    if (n > ports) return 0;
  }
  return static_cast<int>(n);
}

void check_port_assignment(parse_context& ctx, const icm_section& s, int ports) {
  if (!s.has_ports) return;
  // A wrong count does not end the check; each listed port word is still judged below.
  if (static_cast<long long>(s.ports.size()) != ports) {
    // An empty list has no entry to point at, so the finding goes to the file name instead.
    const location at = s.ports.empty() ? s.file_name_loc.get() : s.ports.front()->loc.get();
    icm_report(ctx, Severity::Error, &at,
               "Section '%s' Port_assignment lists %ld ports, but '%s' has %d.", s.name,
               static_cast<long>(s.ports.size()), s.file_name, ports);
  }
  // Indexed by the port number itself, so slot 0 stays unused. A filled slot marks a number
  // already seen, which makes "1" and "01" duplicates.
  std::vector<const icm_port_entry*> by_number(static_cast<std::size_t>(ports) + 1, nullptr);
  for (const icm_port_entry* p : s.ports) {
    const int n = port_number(p->port, ports);
    if (n == 0) {
      icm_report(ctx, Severity::Error, p->loc.here(),
                 "Section '%s' Port_assignment port '%s' is not a whole number from 1 to %d.",
                 s.name, p->port, ports);
    } else if (by_number[static_cast<std::size_t>(n)]) {
      icm_report(ctx, Severity::Error, p->loc.here(),
                 "Section '%s' Port_assignment port '%s' is port %d again.", s.name, p->port, n);
    } else {
      by_number[static_cast<std::size_t>(n)] = p;
    }
  }
}

void check_network(parse_context& ctx, const icm_section& s, const std::string& path,
                   const deep::network_check_handler& checks, std::size_t frequencies) {
  const related_place file = related_line(path, 0);
  const location at = s.file_name_loc.get();
  const deep::passivity_result& p = checks.passivity.result();
  // Without any passivity result there is no worst value to quote, and reciprocity is not reported
  // either.
  if (!p.any) return;
  const std::string worst_at = frequency_text(p.worst_frequency_hz);
  if (!p.passive())
    icm_report_related(ctx, Severity::Warning, &at, file,
                       "%s: the network is not passive: the largest singular value of S is "
                       "%.6g at %s (above 1 + 1e-3 at %ld of %ld frequencies).",
                       s.file_name, p.worst_singular_value, worst_at.c_str(),
                       static_cast<long>(p.frequencies_above), static_cast<long>(frequencies));
  // Given for a passive network too, so the worst value is always on record; the warning above
  // comes in addition.
  icm_report_related(ctx, Severity::Info, &at, file,
                     "%s: the largest singular value of S is %.6g, at %s.", s.file_name,
                     p.worst_singular_value, worst_at.c_str());
  const deep::reciprocity_result& r = checks.reciprocity.result();
  if (!r.reciprocal())
    icm_report_related(ctx, Severity::Warning, &at, file,
                       "%s: the network is not reciprocal: |S%d,%d - S%d,%d| is %.6g at %s, "
                       "above its tolerance %.6g (at %ld of %ld frequencies).",
                       s.file_name, r.row + 1, r.column + 1, r.column + 1, r.row + 1,
                       r.difference, frequency_text(r.frequency_hz).c_str(), r.tolerance,
                       static_cast<long>(r.frequencies_differing), static_cast<long>(frequencies));
}

// Only a regular file is read: a name may also give a FIFO or a device,
// whose reading would wait or never end.
bool regular_file(const std::string& path) {
  struct stat st;
  // st is read only after stat succeeds. stat follows symbolic links, so a link to a regular file
  // is accepted.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void check_touchstone(parse_context& ctx, const icm_section& s) {
  if (!s.file_name || ctx.check_file_exists(s.file_name) != file_presence::exists) return;
  const std::string path = ctx.named_file_path(s.file_name);
  if (!regular_file(path)) return;
  // Filled by callbacks during the read, so its results may be used only after
  // read_touchstone_file returns.
  deep::network_check_handler checks;
  const deep::touchstone_summary summary = deep::read_touchstone_file(path.c_str(), checks);
  // All findings are reported first; an error among them only holds back the network verdicts
  // below.
  bool errors = false;
  for (const deep::touchstone_finding& f : summary.findings) {
    report_finding(ctx, s, path, f);
    errors = errors || f.severity == Severity::Error;
  }
  if (summary.dropped_findings)
    icm_report_related(ctx, Severity::Info, s.file_name_loc.here(), related_line(path, 0),
                       "%s: %ld more findings are not shown.", s.file_name,
                       static_cast<long>(summary.dropped_findings));
  // Without a known form and at least one port there is no port count to compare the assignment
  // with.
  if (summary.header.form == deep::touchstone_form::unknown || summary.header.ports < 1) return;
  check_port_assignment(ctx, s, summary.header.ports);
  // Passivity and reciprocity as judged here are properties of S, so other parameter kinds stop at
  // the port check.
  if (!errors && summary.header.parameter == deep::parameter_kind::S)
    check_network(ctx, s, path, checks, summary.frequencies);
}

}  // namespace

void check_data(parse_context& ctx, const icm_file& file) {
  check_path_lengths(ctx, file);
  for (const icm_section* s : file.sections) {
    if (!s) continue;
    check_chain(ctx, *s, s->resistance, rlgc::resistance);
    check_chain(ctx, *s, s->inductance, rlgc::inductance);
    check_chain(ctx, *s, s->conductance, rlgc::conductance);
    check_chain(ctx, *s, s->capacitance, rlgc::capacitance);
    check_touchstone(ctx, *s);
  }
}

}  // namespace tessary
