// Section data: derivation method, RLGC or S-parameter data, frequency
// agreement of the RLGC chains, and the diagonal test of SLM models.
#include <array>

#include "checks/check_common.hpp"

namespace tessary {

namespace {

// The RLGC chains in the order the checks examine them: conductance before
// capacitance.
std::array<const icm_matrix*, 4> chains_of(const icm_section* s) {
  // A chain that the section lacks is a null entry, so callers have to test each entry before they
  // use it.
  return {s->resistance, s->inductance, s->conductance, s->capacitance};
}

// One chain of any kind is enough.
bool has_rlgc_data(const icm_section* s) {
  return s->resistance || s->inductance || s->conductance || s->capacitance;
}

// The rules choose between looking at the values and trusting the representation that was
// declared.
bool is_matrix_diagonal(const check_words& w, const icm_matrix* m, const check_rules& r) {
  return r.diagonal_by_values ? is_matrix_diagonal_v10(m) : m->representation == w.diagonal_matrix;
}

}  // namespace

// Settles the derivation method, then follows one of two branches: S-parameter data, or RLGC
// matrices with their frequencies.
void check_section(parse_context& ctx, icm_section* section, icm_rules rules) {
  const check_words& w = ctx.words();
  const location at_span = section->loc.get();
  const location* at = &at_span;
  Name name = section->name;
  if (!section->derivation_method) {
    icm_report(
        ctx, Severity::Error, at,
        "Missing required [Derivation Method] Keyword.  Assuming '[Derivation Method] Lumped'.");
    // Stored, not merely announced: a method left null would fail the comparison with Lumped below
    // and be held to the demands of a distributed section.
    section->derivation_method = w.lumped;
  }

  if (section->has_s_parameter) {
    if (!section->file_name)
      icm_report(ctx, Severity::Error, at, "Section '%s' [S-parameter] File_name is missing.",
                 name);
    if (!has_ports(section))
      icm_report(ctx, Severity::Error, at, "Section '%s' [S-parameter] Port_assignment is missing.",
                 name);
    // Without a File_name the section gets this error on top of the one above, and the two tests
    // on mixed data and on the method are passed over.
    if (!section->file_name) {
      icm_report(ctx, Severity::Error, at, "Section '%s' has no S-parameter data.", name);
    } else {
      if (has_rlgc_data(section))
        icm_report(ctx, Severity::Error, at,
                   "Section '%s' erroneously uses both RLGC and S-parameter data.", name);
      if (section->derivation_method == w.distributed)
        icm_report(ctx, Severity::Error, at,
                   "Section '%s' S-parameter data must use the Lumped derivation method.", name);
    }
    return;
  }

  if (!has_rlgc_data(section))
    icm_report(ctx, Severity::Error, at, "Section '%s' has no RLGC data.", name);
  if (section->file_name) return;  // a File_name without [ICM S-parameter]

  // A Lumped section without any matrix gets this error as well as the general one above. Any
  // other method is held to both an inductance and a capacitance matrix, and each missing one is
  // reported.
  if (section->derivation_method == w.lumped) {
    if (!has_rlgc_data(section))
      icm_report(ctx, Severity::Error, at,
                 "Section '%s' Lumped derivation requires at least one RLGC Matrix.", name);
  } else {
    if (!section->inductance)
      icm_report(
          ctx, Severity::Error, at,
          "Section '%s' must have an [Inductance Matrix] since it's derivation method is distributed.",
          name);
    if (!section->capacitance)
      icm_report(
          ctx, Severity::Error, at,
          "Section '%s' must have a [Capacitance Matrix] since it's derivation method is distributed.",
          name);
  }

  if (!rules_of(rules).frequency_agreement) return;
  // The chains that exist are moved together so that neighbours can be compared without gaps.
  std::array<const icm_matrix*, 4> present{};
  std::size_t n = 0;
  for (const icm_matrix* chain : chains_of(section))
    if (chain) present[n++] = chain;
  // Pairs are taken from the back. With resistance, inductance and capacitance present, n is 3:
  // inductance is compared with capacitance, then resistance with inductance. With n at 0 or 1 the
  // body does not run.
  for (std::size_t i = n; i-- > 1;) compare_frequencies(ctx, section, present[i - 1], present[i]);
}

// Walks both chains in step, first matrix against first, second against second. Both must be
// non-null, since the message after the loop reads their keywords.
void compare_frequencies(parse_context& ctx, const icm_section* section, const icm_matrix* a,
                         const icm_matrix* b) {
  const location at_span = section->loc.get();
  const location* at = &at_span;
  const icm_matrix* x = a;
  const icm_matrix* y = b;
  for (; x && y; x = x->next, y = y->next) {
    // The frequencies must be exactly equal; no tolerance is applied.
    if (x->frequency != y->frequency)
      icm_report(ctx, Severity::Error, at,
                 "Section '%s' '%s' frequency %#.5g does not match '%s' frequency %#.5g.",
                 section->name, x->matrix_keyword, x->frequency, y->matrix_keyword, y->frequency);
  }
  // One chain ended before the other. Chains of 3 and 2 matrices give this one error, and the
  // third matrix is compared with nothing.
  if (x || y)
    icm_report(ctx, Severity::Error, at,
               "Section '%s' '%s' does not have the same number of frequencies as '%s'.",
               section->name, a->matrix_keyword, b->matrix_keyword);
}

// Off-diagonal entries may be listed as long as they are zero. A matrix without entries counts as
// diagonal.
bool is_matrix_diagonal_v10(const icm_matrix* matrix) {
  for (const icm_matrix_entry& e : matrix->entries)
    if (e.row != e.column && !(e.value == 0.0)) return false;  // NaN is not 0.0
  return true;
}

// A section with a File_name is answered without a look at its matrices. Otherwise a chain that is
// absent does not count against the section, so one with no chains at all is diagonal.
section_diagonal is_section_diagonal(parse_context& ctx, const icm_section* section,
                                     icm_rules rules) {
  if (section->file_name) return section_diagonal::s_parameter;
  const check_words& w = ctx.words();
  const check_rules r = rules_of(rules);
  bool diagonal = true;
  for (const icm_matrix* chain : chains_of(section)) {
    if (!chain || is_matrix_diagonal(w, chain, r)) continue;
    icm_report(ctx, Severity::Info, chain->loc.here(), "Section '%s' '%s' is non-diagonal.",
               section->name, chain->matrix_keyword);
    // The loop goes on, so that each non-diagonal chain gets its own Info report.
    diagonal = false;
  }
  return diagonal ? section_diagonal::diagonal : section_diagonal::not_diagonal;
}

}  // namespace tessary
