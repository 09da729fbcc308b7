// Completeness of the header and the family.
#include "checks_fixture.hpp"

namespace tessary {
namespace {

using checks_header_family = checks_test;

// One header without any keyword, checked under both rule sets. Three of the missing-keyword
// errors are the same for both; only what follows the missing version differs.
TEST_F(checks_header_family, EmptyHeader) {
  const std::vector<finding> rest = {
      error(3, "Required keyword [File Name] is missing."),
      error(3, "Required keyword [File Rev] is missing."),
      error(3, "Required keyword [Redistribution] is missing."),
  };
  // ICM 1.1 adds a warning that it goes on as version 1.1, directly after the version error and
  // before the other keywords. ICM 1.0 reports the error alone.
  std::vector<finding> v11 = {error(3, "Required keyword [ICM Ver] is missing."),
                              warning(3, "Attempting to continue as '[ICM Ver] 1.1'.")};
  v11.insert(v11.end(), rest.begin(), rest.end());
  std::vector<finding> v10 = {error(3, "Required keyword [ICM Ver] is missing.")};
  v10.insert(v10.end(), rest.begin(), rest.end());

  auto* header = make<icm_header>(3);
  check_header(ctx, header);
  EXPECT_EQ(findings(), v11);
  // The assumed version is not written into the header. That is why the second run, on the same
  // record, finds the version missing again.
  EXPECT_EQ(header->icm_ver, nullptr);
  check_header(ctx, header, icm_rules::v1_0);
  EXPECT_EQ(findings(), v10);
}

TEST_F(checks_header_family, RedistributionSpecificNeedsItsText) {
  const std::string needs_text =
      "'[Redistribution] Specific' requires the use of keyword [Redistribution Text].";
  struct redistribution_case {
    const char* value;
    bool text;
    std::vector<finding> expected;
  };
  // Only the exact text "Specific" asks for the extra keyword. The last case differs in the first
  // letter alone and must raise nothing here.
  const redistribution_case cases[] = {
      {"Specific", false, {error(3, needs_text)}},
      {"Specific", true, {}},
      {"Yes", false, {}},
      {"No", false, {}},
      {"specific", false, {}},  // kept as written after its casing error
  };
  for (const auto& c : cases) {
    for (icm_rules rules : {icm_rules::v1_1, icm_rules::v1_0}) {
      // Each run gets a new header, so the text set for one case cannot satisfy the next. The
      // other required keywords are filled in to leave only the redistribution finding.
      auto* header = make<icm_header>(3);
      header->icm_ver = name("1.1");
      header->file_name = name("a.icm");
      header->file_rev = name("1");
      header->redistribution = name(c.value);
      if (c.text) header->redistribution_text = name("Ask us.");
      check_header(ctx, header, rules);
      EXPECT_EQ(findings(), c.expected) << c.value << c.text;
    }
  }
}

// All three errors are placed at the family's line. With no models, nothing refers to pin map P,
// so it stays unmarked; this check does not warn about that, as unused items are left to the end
// of the file.
TEST_F(checks_header_family, FamilyWithoutModelList) {
  auto* family = make<icm_family>(2);
  family->pin_maps.push_back(pin_map("P", 30, "Row_ordered", 2));
  check_family(ctx, family);
  EXPECT_EQ(findings(), (std::vector<finding>{
                            error(2, "Missing [Manufacturer] keyword."),
                            error(2, "Missing [ICM Family Description] keyword."),
                            error(2, "Missing [ICM Model List] keyword."),
                        }));
  EXPECT_EQ(family->pin_maps[0]->used, 0);
}

TEST_F(checks_header_family, ModelsInListOrder) {
  auto* family = make<icm_family>(2);
  family->manufacturer = name("Maker");
  family->description = name("Cables");
  family->has_model_list = 1;
  family->pin_maps = {pin_map("P4", 30, "Row_ordered", 4), pin_map("P6", 31, "Row_ordered", 6)};
  family->node_maps = {node_map("NM", 40, {"a"})};

  icm_model* undefined = make<icm_model>(5);  // a list entry never defined
  undefined->name = name("U");
  icm_model* tree = model("T", 10, "MLM");
  tree->tree_path = chain({pin_map_element("P4", 11), section_element("S", 12),
                           pin_map_element("P4", 13), pin_map_element("P6", 14)});
  icm_model* nodal = model("N", 20, "MLM");
  set_list<icm_nodal_element*>(nodal->nodal_path,
                               {node_map_element("NM", 21), n_section("S", 22, {"b", "c"})});
  // Neither a model without a path nor one with an empty nodal path gives a finding here. The
  // missing path is reported by check_model.
  icm_model* neither = model("E", 25, "MLM");
  icm_model* empty_nodal = model("Z", 26, "MLM");
  empty_nodal->has_nodal_path = 1;
  family->models = {undefined, tree, nodal, neither, empty_nodal};

  check_family(ctx, family);
  const std::vector<finding> common = {
      error(5, "Model 'U' was not defined by a [Begin ICM Model] keyword."),
      error(
          14,
          "Model 'T' references Pin Maps 'P4' and 'P6', which have an inconsistent number of pins."),
  };
  std::vector<finding> v11 = common;
  v11.push_back(error(11, "Model T uses undistinguished Model_pinmap 'P4'.  Specify a Side."));
  v11.push_back(
      warning(21, "Node Map 'NM' node 'a' is not connected to any N_section in Model 'N'."));
  EXPECT_EQ(findings(), v11);
  // Used is a mark and not a count: P4 is named twice but adds 1, as do P6 and NM.
  EXPECT_EQ(family->pin_maps[0]->used + family->pin_maps[1]->used + family->node_maps[0]->used, 3);

  // The marks left by the first run do not change the result. Only the Side finding disappears
  // under ICM 1.0.
  check_family(ctx, family, icm_rules::v1_0);
  std::vector<finding> v10 = common;
  v10.push_back(
      warning(21, "Node Map 'NM' node 'a' is not connected to any N_section in Model 'N'."));
  EXPECT_EQ(findings(), v10);
}

}  // namespace
}  // namespace tessary
