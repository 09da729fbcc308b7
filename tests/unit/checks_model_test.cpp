// Models: SGR, Ref_impedance, path presence and swath edges; the
// family-time pin map and node map checks.
#include <climits>

#include "checks_fixture.hpp"
#include "numbered.hpp"

namespace tessary {
namespace {

// Tests the checks of a single model. check_model takes only the context and the model, while the
// pin map and node map checks also need lookups over a family, so the fixture has a family but no
// file.
class checks_model : public checks_test {
 protected:
  checks_model() { family = make<icm_family>(2); }

  // Runs the family-time tree path check of one model as the family check
  // does.
  void check_pin_maps(icm_model* m, icm_rules rules = icm_rules::v1_1) {
    // The file may be null here because these checks look up only the family's maps, not sections.
    name_lookups lookups(ctx, nullptr, family);
    pin_map_walk walk;
    // The walk remembers the last defined map, for comparing neighbours, and collects the
    // Model_pinmap elements. The Side check below reads that collection, so it has to run second.
    // ICM 1.0 has no Side rule and skips it.
    check_tree_pin_maps(ctx, lookups, m, walk, m->tree_path, rules);
    if (rules == icm_rules::v1_1) check_pin_map_sides(ctx, m, walk.collected_pin_map_elements);
  }
  // No separate Side step as for pin maps: check_node_maps receives the rules and compares the
  // Sides itself.
  void check_nodes(icm_model* m, icm_rules rules = icm_rules::v1_1) {
    name_lookups lookups(ctx, nullptr, family);
    check_node_maps(ctx, lookups, m, rules);
  }
  // Model_pinmap elements (name, Side) on lines 10, 11, ..., chained.
  icm_path_element* pin_map_chain(const std::vector<std::pair<const char*, const char*>>& maps) {
    icm_path_element* first = nullptr;
    icm_path_element* last = nullptr;
    int32_t line = 10;
    for (const auto& [map, side] : maps) {
      icm_path_element* e = pin_map_element(map, line++, side);
      (last ? last->next : first) = e;
      last = e;
    }
    return first;
  }
  icm_pin_map* add_pin_map(const char* n, int32_t line, const char* order, int pins) {
    // The maps are kept in the family, where the lookups of check_pin_maps and check_nodes find
    // them by name.
    family->pin_maps.push_back(pin_map(n, line, order, pins));
    return family->pin_maps.back();
  }

  icm_family* family;
};

// Sets model type against SGR and Ref_impedance. Only SLM_general demands an SGR; both SLM types
// tested here get a default impedance when none is given.
TEST_F(checks_model, SgrAndRefImpedance) {
  const std::string defaulted = "Model 'M' defaulting to 'Ref_impedance = 50.000' ohms.";
  struct model_case {
    const char* type;
    bool sgr;
    double ref_impedance;
    std::vector<finding> expected;
    // Impedance expected in the record after the check. It differs from ref_impedance only where
    // the default was filled in, 0 becoming 50.
    double ref_after;
  };
  // Zero stands for an impedance that was not given, so MLM with 0 is silent and keeps 0. MLM with
  // 50 or S-parameter with 75 draws a warning, yet the value is left in the record.
  const model_case cases[] = {
      {"SLM_general",
       false,
       0.0,
       {error(5, "ICM_model_type 'SLM_general' requires the presence of an SGR."),
        info(5, defaulted)},
       50.0},
      {"SLM_general", true, 40.0, {}, 40.0},
      {"SLM_quiescent", false, 0.0, {info(5, defaulted)}, 50.0},
      {"MLM", true, 0.0, {warning(5, "SGR should not be used with ICM_model_type 'MLM'.")}, 0.0},
      {"MLM",
       false,
       50.0,
       {warning(5, "The Ref_impedance subparameter is valid only in SLM_* models")},
       50.0},
      {"S-parameter",
       false,
       75.0,
       {warning(5, "The Ref_impedance subparameter is valid only in SLM_* models")},
       75.0},
      // Kept as written after its casing error, the type is not an SLM type.
      {"slm_general", false, 0.0, {}, 0.0},
  };
  for (const auto& c : cases) {
    icm_model* m = model("M", 5, c.type);
    // Any path will do to prevent the error for a missing one. Pin map P is not defined, which
    // does not matter because check_model looks up no names.
    m->tree_path = pin_map_element("P", 9);
    if (c.sgr) m->sgr = name("1:1");
    m->ref_impedance = c.ref_impedance;
    check_model(ctx, m);
    EXPECT_EQ(findings(), c.expected) << c.type;
    // The default is written into the model itself, not just reported, so code that runs later
    // reads 50.
    EXPECT_EQ(m->ref_impedance, c.ref_after) << c.type;
  }
}

TEST_F(checks_model, PathDescriptionIsRequired) {
  icm_model* m = model("M", 5, "MLM");
  m->has_swath_parameters = 1;  // not examined after the missing path
  check_model(ctx, m);
  EXPECT_EQ(findings(),
            std::vector<finding>{error(
                5, "Either [Tree Path Description] or [Nodal Path Description] must be present.")});
  // A nodal path stored empty by error lines still counts.
  m->has_nodal_path = 1;
  // Cleared so that the second check is about the path alone. With the path present the swath
  // parameters would now be examined, and their missing edges reported.
  m->has_swath_parameters = 0;
  check_model(ctx, m);
  EXPECT_EQ(findings(), std::vector<finding>{});
}

// The edges are examined in a fixed sequence: the debug line, missing edges, zero edges, then the
// size against the swath pins.
TEST_F(checks_model, SwathEdges) {
  // A missing edge gives two findings, the error and the assumption of 0 that the check goes on
  // with.
  auto missing = [](const char* edge) {
    return std::vector<finding>{
        error(5, std::string("Model 'M' is missing [ICM Swath Parameters] subparameter ") + edge +
                     "."),
        warning(5, std::string("Assuming '") + edge + " = 0'"),
    };
  };
  // Shows the edges as they were before missing ones are set to 0, hence -1 in the expected text.
  auto edges_debug = [](int l, int r, int t, int b) {
    return debug(5, "*_edge(s) are left " + std::to_string(l) + ", right " + std::to_string(r) +
                        ", top " + std::to_string(t) + ", bottom " + std::to_string(b));
  };
  struct swath_case {
    int left, right, top, bottom;
    bool pins;  // an [ICM Swath Pin Numbers] list of 3 rows by 5 columns
    std::vector<finding> expected;
  };
  // With no edge given, all four become 0. That leaves no pair of non-zero edges, which is a
  // further error, and the missing pin list is reported last.
  std::vector<finding> none_given = {edges_debug(-1, -1, -1, -1)};
  for (const char* edge : {"Left_edge", "Right_edge", "Top_edge", "Bottom_edge"})
    for (const finding& f : missing(edge)) none_given.push_back(f);
  none_given.push_back(
      error(5, "Model 'M' [ICM Swath Parameters] must have at least one pair of non-zero edges."));
  none_given.push_back(error(5, "Model 'M' is missing required keyword [ICM Swath Pin Numbers]."));

  // Left and right are missing and become 0 together, which is allowed since top and bottom form a
  // non-zero pair. Their sum of 2 fits the 3 rows.
  std::vector<finding> only_top = {edges_debug(-1, -1, 1, 1)};
  for (const char* edge : {"Left_edge", "Right_edge"})
    for (const finding& f : missing(edge)) only_top.push_back(f);

  // Within a pair, either both edges are zero or neither is, so 2 and 0 is an error. The sums are
  // held against the pins: 2 + 2 = 4 exceeds 3 rows and 3 + 3 = 6 exceeds 5 columns. An exact fit
  // passes, as 1 + 2 = 3 rows and 2 + 3 = 5 columns show. The sum 2 * INT32_MAX = 4294967294 does
  // not fit in 32 signed bits, so it has to be formed in a wider type.
  const swath_case cases[] = {
      {-1, -1, -1, -1, false, none_given},
      {-1, -1, 1, 1, true, only_top},
      {2,
       0,
       1,
       1,
       true,
       {edges_debug(2, 0, 1, 1),
        error(5, "Model 'M' [ICM Swath Parameters] Right_edge cannot be zero.")}},
      {0,
       2,
       1,
       1,
       true,
       {edges_debug(0, 2, 1, 1),
        error(5, "Model 'M' [ICM Swath Parameters] Left_edge cannot be zero.")}},
      {1,
       1,
       0,
       2,
       true,
       {edges_debug(1, 1, 0, 2),
        error(5, "Model 'M' [ICM Swath Parameters] Top_edge cannot be zero.")}},
      {1,
       1,
       2,
       0,
       true,
       {edges_debug(1, 1, 2, 0),
        error(5, "Model 'M' [ICM Swath Parameters] Bottom_edge cannot be zero.")}},
      // Rows and columns both exceeded: only the rows.
      {3,
       3,
       2,
       2,
       true,
       {edges_debug(3, 3, 2, 2),
        error(5,
              "Model 'M' top/bottom swath edges (4) exceeds the available Swath Pin rows (3).")}},
      {3,
       3,
       1,
       1,
       true,
       {edges_debug(3, 3, 1, 1),
        error(
            5,
            "Model 'M' left/right swath edges (6) exceeds the available Swath Pin columns (5).")}},
      {2, 3, 1, 2, true, {edges_debug(2, 3, 1, 2)}},
      // Edges as large as an integer value allows do not wrap around.
      {1,
       1,
       INT32_MAX,
       INT32_MAX,
       true,
       {edges_debug(1, 1, INT32_MAX, INT32_MAX),
        error(
            5,
            "Model 'M' top/bottom swath edges (4294967294) exceeds the available Swath Pin rows (3).")}},
  };
  for (const auto& c : cases) {
    // A new model for each case, because check_model overwrites missing edges.
    icm_model* m = model("M", 5, "MLM");
    m->tree_path = pin_map_element("P", 9);
    m->has_swath_parameters = 1;
    m->left_edge = c.left;
    m->right_edge = c.right;
    m->top_edge = c.top;
    m->bottom_edge = c.bottom;
    if (c.pins) {
      // One pin is enough to make the list count as present. Its size is taken from the row and
      // column numbers below and not from the length of the list.
      set_list<icm_swath_pin*>(m->swath_pins, {ctx.records().make<icm_swath_pin>()});
      m->swath_rows = 3;
      m->swath_columns = 5;
    }
    check_model(ctx, m);
    EXPECT_EQ(findings(), c.expected) << c.left << c.right << c.top << c.bottom;
    // After the check no edge is negative any more: the -1 of a missing edge has been replaced by
    // the assumed 0.
    EXPECT_GE(m->left_edge, 0);
    EXPECT_GE(m->bottom_edge, 0);
  }

  // A swath pin list stored empty is present: measured with 0 rows.
  icm_model* m = model("M", 5, "MLM");
  m->tree_path = pin_map_element("P", 9);
  m->has_swath_parameters = 1;
  // The flag alone marks the list as present. Without it, the expected finding would be the
  // missing keyword instead of the comparison 1 + 1 = 2 against 0 rows.
  m->has_swath_pins = 1;
  m->left_edge = m->right_edge = 0;
  m->top_edge = m->bottom_edge = 1;
  check_model(ctx, m);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          edges_debug(0, 0, 1, 1),
          error(5,
                "Model 'M' top/bottom swath edges (2) exceeds the available Swath Pin rows (0)."),
      }));
}

// Each defined map is compared with the defined map before it on the path. The maps differ in pin
// count, in order or in both, to show which finding comes out.
TEST_F(checks_model, PinMapConsistencyAlongThePath) {
  add_pin_map("A", 30, "Row_ordered", 10);
  add_pin_map("B", 31, "Column_ordered", 12);
  add_pin_map("C", 32, "Row_ordered", 12);
  add_pin_map("U", 33, "Unordered", 12);
  struct path_case {
    std::vector<const char*> maps;  // Model_pinmap elements on lines 10, 11, ...
    bool swathed;
    std::vector<finding> expected;
  };
  // A and B differ in order and in pin count (10 and 12), but only the order is reported. That
  // warning names the later map first, while the pin count error names the earlier one first. U
  // after C brings the swathing error before the order warning. U twice without swathing agrees
  // with itself, so only the Side is wanting.
  const path_case cases[] = {
      {{"A", "B"},
       false,
       {warning(
           11,
           "Model 'M' references Pin maps 'B' and 'A', which have an inconsistent pin order.")}},
      {{"A", "C"},
       false,
       {error(
           11,
           "Model 'M' references Pin Maps 'A' and 'C', which have an inconsistent number of pins.")}},
      // An undefined map leaves the last defined one current.
      {{"A", "X", "C"},
       false,
       {error(11, "Model 'M' references undefined Pin Map 'X'."),
        error(
            12,
            "Model 'M' references Pin Maps 'A' and 'C', which have an inconsistent number of pins.")}},
      {{"C", "U"},
       true,
       {error(11, "Model 'M' incorrectly uses swathing with Unordered Pin Map 'U'."),
        warning(
            11,
            "Model 'M' references Pin maps 'U' and 'C', which have an inconsistent pin order.")}},
      {{"U", "U"},
       false,
       {error(10, "Model M uses undistinguished Model_pinmap 'U'.  Specify a Side.")}},
  };
  for (const auto& c : cases) {
    icm_model* m = model("M", 5, "MLM");
    // Only the flag is set and no edges, as the pin map check needs to know just whether the model
    // is swathed.
    m->has_swath_parameters = c.swathed;
    std::vector<std::pair<const char*, const char*>> maps;
    for (const char* map : c.maps) maps.emplace_back(map, nullptr);
    m->tree_path = pin_map_chain(maps);
    check_pin_maps(m);
    EXPECT_EQ(findings(), c.expected) << c.maps.size() << c.maps.back();
  }
  // Each of the four maps is named in at least one case. Maps named in several cases still have
  // the value 1.
  for (const icm_pin_map* p : family->pin_maps) EXPECT_EQ(p->used, 1) << p->name;
}

TEST_F(checks_model, ForkMembersComeBeforeWhatFollowsTheFork) {
  add_pin_map("P1", 30, "Row_ordered", 4);
  add_pin_map("P2", 31, "Row_ordered", 6);
  add_pin_map("P3", 32, "Row_ordered", 6);
  icm_model* m = model("M", 5, "MLM");
  m->tree_path = chain({pin_map_element("P1", 10),
                        fork(11, {section_element("S", 12), pin_map_element("P2", 13)}),
                        fork(14, {}), pin_map_element("P3", 15)});
  check_pin_maps(m);
  EXPECT_EQ(
      findings(),
      std::vector<finding>{error(
          13,
          "Model 'M' references Pin Maps 'P1' and 'P2', which have an inconsistent number of pins.")});
}

// Elements that name the same map must differ in Side, where having no Side counts as a value of
// its own: one Left and one without would not clash.
TEST_F(checks_model, PinMapSides) {
  add_pin_map("A", 30, "Row_ordered", 4);
  struct sides_case {
    std::vector<const char*> sides;  // of Model_pinmap A elements on lines 10, 11, ...
    std::vector<finding> v11;
  };
  const std::string undistinguished =
      "Model M uses undistinguished Model_pinmap 'A'.  Specify a Side.";
  const sides_case cases[] = {
      {{"Left", "Right"}, {}},
      {{nullptr, nullptr}, {error(10, undistinguished)}},
      {{nullptr, nullptr, nullptr}, {error(10, undistinguished), error(11, undistinguished)}},
      {{"Left", nullptr, "Left", nullptr},
       {error(10, "Model M uses non-unique Model_pinmap 'A' Side 'Left'."),
        error(11, undistinguished)}},
  };
  for (const auto& c : cases) {
    for (icm_rules rules : {icm_rules::v1_1, icm_rules::v1_0}) {
      icm_model* m = model("M", 5, "MLM");
      std::vector<std::pair<const char*, const char*>> maps;
      for (const char* side : c.sides) maps.emplace_back("A", side);
      m->tree_path = pin_map_chain(maps);
      check_pin_maps(m, rules);
      // Under ICM 1.0 a map may be named any number of times.
      EXPECT_EQ(findings(), rules == icm_rules::v1_1 ? c.v11 : std::vector<finding>{})
          << c.sides.size();
    }
  }
}

// A connection is reported at the line of the N_section, an unconnected node at the line of the
// node map element. S2 names n2 twice and so gives two findings. Node n4 is in no map and is not
// mentioned, because the check starts from the maps' nodes.
TEST_F(checks_model, NodeMapsAndConnectivity) {
  family->node_maps.push_back(node_map("NM", 40, {"n1", "n2", "n3"}));
  icm_model* m = model("M", 5, "MLM");
  set_list<icm_nodal_element*>(
      m->nodal_path, {node_map_element("NM", 20), n_section("S1", 21, {"n1", "n2"}),
                      node_map_element("X", 22), n_section("S2", 23, {"n2", "n4", "n2"})});
  check_nodes(m);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          debug(21, "Node Map 'NM' node 'n1' is connected to N_section 'S1' in Model 'M'."),
          debug(21, "Node Map 'NM' node 'n2' is connected to N_section 'S1' in Model 'M'."),
          debug(23, "Node Map 'NM' node 'n2' is connected to N_section 'S2' in Model 'M'."),
          debug(23, "Node Map 'NM' node 'n2' is connected to N_section 'S2' in Model 'M'."),
          warning(20, "Node Map 'NM' node 'n3' is not connected to any N_section in Model 'M'."),
          error(22, "Model 'M' references undefined Node Map 'X'."),
      }));
  EXPECT_EQ(family->node_maps[0]->used, 1);
}

TEST_F(checks_model, NodeMapsAskingAboutManyNodes) {
  // A map of 40 nodes over 55 held nodes is looked up in the path's nodes
  // sorted by name; the small map before it is walked along the path, and
  // the small one after it uses the sorted nodes made by then.  All three
  // report each node's N_sections in path order, repeats included.
  std::vector<icm_node_entry*> many;
  // BIG starts with n2, which is connected, and n3, which is not. With the 38 names added below it
  // reaches 40 entries.
  for (const char* node : {"n2", "n3"}) {
    many.push_back(ctx.records().make<icm_node_entry>());
    many.back()->node_name = name(node);
  }
  std::vector<Name> s1_nodes = {name("n1"), name("n2")};
  // S1 gets n1, n2 and 50 further names, 52 in all, and S2 adds 3 to make 55. The first 38 further
  // names also go into BIG; the other 12 belong to no map and must not appear in the findings.
  for (int i = 0; i < 50; ++i) {
    s1_nodes.push_back(name(numbered("f", i)));
    if (i < 38) {
      many.push_back(ctx.records().make<icm_node_entry>());
      many.back()->node_name = s1_nodes.back();
    }
  }
  icm_node_map* big = node_map("BIG", 41, {});
  set_list(big->entries, many);
  family->node_maps = {node_map("NM", 40, {"n1", "n2", "n3"}), big,
                       node_map("NM2", 42, {"n4", "n1"})};
  // Created without nodes and filled from the vector, since n_section takes its nodes only as a
  // written-out list.
  icm_nodal_element* s1 = n_section("S1", 30, {});
  ctx.records().assign(s1->nodes, s1_nodes);
  icm_model* m = model("M", 5, "MLM");
  set_list<icm_nodal_element*>(
      m->nodal_path, {node_map_element("NM", 20), node_map_element("BIG", 22),
                      node_map_element("NM2", 24), s1, n_section("S2", 32, {"n2", "n4", "n2"})});
  check_nodes(m);
  auto on = [](int32_t line, const char* map, const std::string& node, const char* section) {
    std::string text = "Node Map '";
    text += map;
    text += "' node '";
    text += node;
    text += "' is connected to N_section '";
    text += section;
    text += "' in Model 'M'.";
    return debug(line, text);
  };
  // Grouped by map in path order, and within a map by its own entries. However the nodes are
  // looked up, this order must come out, so a sorted lookup must not show in the findings.
  std::vector<finding> expected = {
      on(30, "NM", "n1", "S1"),
      on(30, "NM", "n2", "S1"),
      on(32, "NM", "n2", "S2"),
      on(32, "NM", "n2", "S2"),
      warning(20, "Node Map 'NM' node 'n3' is not connected to any N_section in Model 'M'."),
      on(30, "BIG", "n2", "S1"),
      on(32, "BIG", "n2", "S2"),
      on(32, "BIG", "n2", "S2"),
      warning(22, "Node Map 'BIG' node 'n3' is not connected to any N_section in Model 'M'."),
  };
  for (int i = 0; i < 38; ++i) expected.push_back(on(30, "BIG", numbered("f", i), "S1"));
  expected.push_back(on(32, "NM2", "n4", "S2"));
  expected.push_back(on(30, "NM2", "n1", "S1"));
  EXPECT_EQ(findings(), expected);
}

TEST_F(checks_model, NodeMapSides) {
  family->node_maps.push_back(node_map("NM", 40, {"n9"}));
  const std::string unconnected =
      "Node Map 'NM' node 'n9' is not connected to any N_section in Model 'M'.";
  icm_model* m = model("M", 5, "MLM");
  // The repeated undefined map gets no Side finding.
  set_list<icm_nodal_element*>(
      m->nodal_path,
      {node_map_element("NM", 20), node_map_element("X", 21), node_map_element("NM", 22, "Left"),
       node_map_element("NM", 23), node_map_element("X", 24), node_map_element("NM", 25, "Left")});
  check_nodes(m);
  // The Side error comes just before the same element's connection warning. Pin maps differ in
  // this, as their Side errors follow the whole walk.
  EXPECT_EQ(findings(),
            (std::vector<finding>{
                error(20, "Model M uses undistinguished Model_nodemap 'NM'.  Specify a Side."),
                warning(20, unconnected),
                error(21, "Model 'M' references undefined Node Map 'X'."),
                error(22, "Model M uses non-unique Model_nodemap 'NM' Side 'Left'."),
                warning(22, unconnected),
                warning(23, unconnected),
                error(24, "Model 'M' references undefined Node Map 'X'."),
                warning(25, unconnected),
            }));
  // ICM 1.0 drops the two Side errors and keeps the other six findings in the same order.
  check_nodes(m, icm_rules::v1_0);
  EXPECT_EQ(findings(), (std::vector<finding>{
                            warning(20, unconnected),
                            error(21, "Model 'M' references undefined Node Map 'X'."),
                            warning(22, unconnected),
                            warning(23, unconnected),
                            error(24, "Model 'M' references undefined Node Map 'X'."),
                            warning(25, unconnected),
                        }));
}

}  // namespace
}  // namespace tessary
