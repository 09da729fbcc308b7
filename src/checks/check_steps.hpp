// The steps the consistency checks are made of, for the checks themselves
// and for their tests.
//
// The two rule sets differ only in the switches of `check_rules`; every step
// takes the rule set it applies.  Lookups by name go through `name_lookups`,
// which finds the first record of a name and marks it used, without
// rescanning the arrays for every reference.  The
// walk states of the tree path checks are small structs passed along, shared
// by a Fork's members and the elements after the Fork.
#pragma once

#include <vector>

#include "checks/checks.hpp"
#include "context/first_of_name.hpp"

namespace tessary {

// What sets the ICM 1.0 rules apart from the ICM 1.1 rules.
struct check_rules {
  bool announce_assumed_version;  // a missing [ICM Ver] is followed by the WARNING naming 1.1
  bool unique_sides;              // Model_pinmap and Model_nodemap Sides must tell uses apart
  bool frequency_agreement;       // the RLGC chains of a section share their frequencies
  bool diagonal_by_values;        // a matrix is diagonal by its values, not its representation
  bool slm_finding_names_type;    // the non-diagonal SLM finding names the model type
  bool s_parameter_mult_one;      // an S-parameter N_section must use Mult=1
};

constexpr check_rules rules_of(icm_rules rules) {
  if (rules == icm_rules::v1_0)
    return {.announce_assumed_version = false,
            .unique_sides = false,
            .frequency_agreement = false,
            .diagonal_by_values = true,
            .slm_finding_names_type = true,
            .s_parameter_mult_one = false};
  return {.announce_assumed_version = true,
          .unique_sides = true,
          .frequency_agreement = true,
          .diagonal_by_values = false,
          .slm_finding_names_type = false,
          .s_parameter_mult_one = true};
}

// First-of-name lookups over the sections of a file and the pin maps and
// node maps of a family.  A name is interned before it is compared, the
// first record of that name is returned and marked used; each index is built
// on first use from arrays that do not change while the checks run.
class name_lookups {
 public:
  name_lookups(parse_context& ctx, const icm_file* file, const icm_family* family);

  icm_section* section(Name name);
  icm_pin_map* pin_map(Name name);
  icm_node_map* node_map(Name name);

 private:
  template <class Record>
  struct index {
    const std::vector<Record*>* records = nullptr;
    first_of_name positions;
  };
  template <class Record>
  Record* find(index<Record>& idx, Name name);

  parse_context& ctx_;
  index<icm_section> sections_;
  index<icm_pin_map> pin_maps_;
  index<icm_node_map> node_maps_;
};

// Walk state of the family-time tree path check of one model.
struct pin_map_walk {
  icm_pin_map* current_pin_map = nullptr;  // most recently resolved pin map
  // The Model_pinmap elements whose pin map exists, in walk order (ICM 1.1).
  std::vector<const icm_path_element*> collected_pin_map_elements;
};

// Walk state of the end-of-file tree path check of one model.
struct section_walk {
  icm_section* current_section = nullptr;  // most recently resolved section
  // The first Section element of the model's top-level chain and its section,
  // resolved once for the pin maps met before any section.
  bool first_section_resolved = false;
  const icm_path_element* first_section_element = nullptr;
  icm_section* first_section = nullptr;
};

// Family time: pin map references of the chain starting at `first`, depth
// first through Forks.
void check_tree_pin_maps(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                         pin_map_walk& walk, const icm_path_element* first,
                         icm_rules rules = icm_rules::v1_1);
// Family time: each collected Model_pinmap must differ from every later one
// by name or Side.
void check_pin_map_sides(parse_context& ctx, const icm_model* model,
                         const std::vector<const icm_path_element*>& collected);
// Family time: node map references, Sides and node connectivity of the
// model's nodal path.
void check_node_maps(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                     icm_rules rules = icm_rules::v1_1);

// Frequency agreement of two matrix chains of one section.
void compare_frequencies(parse_context& ctx, const icm_section* section, const icm_matrix* a,
                         const icm_matrix* b);
// Whether a section's RLGC matrices are all diagonal; an S-parameter
// section has none to ask about.
enum class section_diagonal { s_parameter, diagonal, not_diagonal };
// `not_diagonal` comes with an INFO for each non-diagonal matrix.
section_diagonal is_section_diagonal(parse_context& ctx, const icm_section* section,
                                     icm_rules rules = icm_rules::v1_1);
// The ICM 1.0 test: no non-zero value off the diagonal (NaN counts as
// non-zero).
bool is_matrix_diagonal_v10(const icm_matrix* matrix);

// End of file: the chain starting at `first` against the file's sections.
void check_tree_paths(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                      section_walk& walk, const icm_path_element* first,
                      icm_rules rules = icm_rules::v1_1);
// End of file: every N_section of the model's nodal path against its section.
void check_nodal_path(parse_context& ctx, name_lookups& lookups, const icm_model* model,
                      icm_rules rules = icm_rules::v1_1);

}  // namespace tessary
