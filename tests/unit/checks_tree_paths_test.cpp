// Tree paths against the sections of the file.
#include "checks_fixture.hpp"

namespace tessary {
namespace {

// Runs check_tree_paths on one model directly, so the expected findings hold nothing from checks
// of the family or the file around it.
class checks_tree_paths : public checks_file_test {
 protected:
  void check(icm_model* m, icm_rules rules = icm_rules::v1_1) {
    // Lookups and walk are made anew on each call. Sections and pin maps added since the last call
    // can be found, and no previous section carries over from an earlier path.
    name_lookups lookups(ctx, file, file->family);
    section_walk walk;
    check_tree_paths(ctx, lookups, m, walk, m->tree_path, rules);
  }
};

TEST_F(checks_tree_paths, DimensionsAndLengthKinds) {
  add(rlgc_section("S1", 40, "Distributed", 4));
  add(rlgc_section("S2", 50, "Distributed", 6));
  add(rlgc_section("SL", 60, "Lumped", 6));
  add(pin_map("P", 30, "Row_ordered", 4));
  icm_model* m = model("M", 5, "MLM");
  // The leading pin map fixes S1 as the previous section of S1 itself.
  m->tree_path = chain(
      {pin_map_element("P", 10), section_element("S1", 11), section_element("S2", 12, "Mult", 2),
       section_element("SL", 13, "Len", 0.01), section_element("SL", 14, "Mult", 1)});
  check(m);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          error(12, "Model 'M' section 'S2' is dimensionally inconsistent with section 'S1'."),
          error(12, "Model 'M' incorrectly uses 'Mult=' with Distributed RLGC section 'S2'."),
          error(13, "Model 'M' incorrectly uses 'Len=' with Lumped RLGC section 'SL'."),
      }));
}

TEST_F(checks_tree_paths, MissingAndSParameterSections) {
  add(rlgc_section("S1", 40, "Distributed", 4));
  add(rlgc_section("S2", 50, "Distributed", 6));
  add(s_parameter_section("SP", 60, {"a", "b"}));
  add(pin_map("P", 30, "Row_ordered", 9));
  icm_model* m = model("M", 5, "MLM");
  // SX does not become the previous section, so S2 with 6 is measured against S1 with 4. SP does
  // become it despite its error, so the last S1 is measured against SP. The pin map P with 9 pins
  // behind SP gives no finding.
  m->tree_path =
      chain({section_element("S1", 10), section_element("SX", 11), section_element("S2", 12),
             section_element("SP", 13), pin_map_element("P", 14), section_element("S1", 15)});
  check(m);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          error(11, "Model 'M' references non-existant Section 'SX'."),
          error(12, "Model 'M' section 'S2' is dimensionally inconsistent with section 'S1'."),
          error(
              13,
              "Model 'M' incorrectly references S-parameter Section 'SP' using [Tree Path Description]."),
          error(15, "Model 'M' section 'S1' is dimensionally inconsistent with section 'SP'."),
      }));
  // S1 is referenced twice, which makes four valid references, but the sum is 3: used is a mark
  // and not a count.
  EXPECT_EQ(file->sections[0]->used + file->sections[1]->used + file->sections[2]->used, 3);
}

TEST_F(checks_tree_paths, SlmModelsNeedDiagonalData) {
  icm_section* s = add(rlgc_section("S", 40, "Distributed", 2));
  // The matrix is Full_matrix by representation but diagonal by value, so the two rule sets must
  // give different answers for it.
  s->inductance =
      matrix("[Inductance Matrix]", "Full_matrix", 42, {{1, 1, 1.0}, {1, 2, 0.0}, {2, 2, 1.0}});
  icm_model* m = model("M", 5, "SLM_general");
  m->tree_path = section_element("S", 10);
  // The INFO lines repeat each time a model uses the section.
  m->tree_path->next = section_element("S", 11);
  check(m);
  const finding non_diagonal = info(42, "Section 'S' '[Inductance Matrix]' is non-diagonal.");
  const std::string slm =
      "'M' is an SLM_* model, but uses Section 'S' which has non 'Diagonal_matrix' data.";
  EXPECT_EQ(findings(),
            (std::vector<finding>{non_diagonal, error(10, slm), non_diagonal, error(11, slm)}));

  // Under ICM 1.0 zeros off the diagonal pass; one tiny value does not.
  m->tree_path->next = nullptr;
  check(m, icm_rules::v1_0);
  EXPECT_EQ(findings(), std::vector<finding>{});
  std::vector<icm_matrix_entry> tiny_off = {{1, 1, 1.0}, {1, 2, 1e-30}, {2, 2, 1.0}};
  // The entries are exchanged inside the same matrix, so the path and the section stay as they are
  // and only the value at row 1, column 2 changes from 0.0 to 1e-30.
  ctx.records().take_entries(s->inductance->entries, tiny_off);
  check(m, icm_rules::v1_0);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          non_diagonal,
          error(
              10,
              "Model 'M' is of type 'SLM_general', but references non-diagonal RLGC Section 'S'."),
      }));

  // Models of other types are not examined at all.
  m->model_type = name("MLM");
  check(m);
  EXPECT_EQ(findings(), std::vector<finding>{});
}

TEST_F(checks_tree_paths, SectionRowsAgainstPins) {
  add(rlgc_section("S4", 40, "Distributed", 4));
  add(rlgc_section("S8", 50, "Distributed", 8));
  add(pin_map("P8", 30, "Row_ordered", 8));
  add(pin_map("U8", 31, "Unordered", 8));
  add(pin_map("P4", 32, "Row_ordered", 4));
  struct rows_case {
    const char* map;
    const char* section;
    bool swathed;
    std::vector<finding> expected;
  };
  // Fewer rows than pins (4 against 8) is accepted when the model is swathed, more rows than pins
  // (8 against 4) is an error here, and equal numbers pass. With an Unordered map the swath error
  // appears alone, without a row finding.
  const rows_case cases[] = {
      {"P8",
       "S4",
       false,
       {error(10, "Section 'S4' has fewer rows than pinmap 'P8', but Model 'M' is not swathed.")}},
      {"P8", "S4", true, {}},
      {"U8",
       "S4",
       true,
       {error(10, "Model 'M' is swathed, but incorrectly uses Unordered pinmap 'U8'.")}},
      {"P4", "S8", false, {error(10, "Section 'S8' has more rows than pinmap 'P4' has pins.")}},
      {"P4", "S4", false, {}},
      {"PX", "S4", false, {}},  // its absence was reported at family time
  };
  for (const auto& c : cases) {
    icm_model* m = model("M", 5, "MLM");
    m->has_swath_parameters = c.swathed;
    m->tree_path = chain({pin_map_element(c.map, 10), section_element(c.section, 11)});
    check(m);
    EXPECT_EQ(findings(), c.expected) << c.map << c.section << c.swathed;
  }
}

TEST_F(checks_tree_paths, PinMapsAndForks) {
  add(rlgc_section("S1", 40, "Distributed", 4));
  add(rlgc_section("S2", 50, "Distributed", 4));
  add(pin_map("P8", 30, "Row_ordered", 8));
  icm_model* m = model("M", 5, "MLM");
  // No Section on the top level: the leading (undefined) pin map connects to
  // nothing; the pin map ending the fork is measured against its last
  // section.
  m->tree_path = chain(
      {pin_map_element("PX", 10),
       fork(11, {section_element("S1", 12), section_element("S2", 13), pin_map_element("P8", 14)}),
       pin_map_element("P8", 16)});
  check(m);
  const std::string fewer =
      "Section 'S2' has fewer rows than pinmap 'P8', but Model 'M' is not swathed.";
  EXPECT_EQ(findings(), (std::vector<finding>{
                            error(10, "Model 'M' pinmap 'PX' does not connect to any Section."),
                            error(14, fewer),
                            error(16, fewer),
                        }));

  // A top level whose first Section does not exist: every pin map before a
  // resolved section stays unmeasured, without a finding.
  m->tree_path =
      chain({pin_map_element("P8", 10), section_element("SX", 11), pin_map_element("P8", 12),
             fork(13, {section_element("S1", 14)}), pin_map_element("P8", 15)});
  check(m);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          error(11, "Model 'M' references non-existant Section 'SX'."),
          error(15, "Section 'S1' has fewer rows than pinmap 'P8', but Model 'M' is not swathed."),
      }));
}

}  // namespace
}  // namespace tessary
