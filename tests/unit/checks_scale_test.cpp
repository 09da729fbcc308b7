// Large families and paths: every check stays linear in the records, so
// these run in milliseconds; a step that rescans per element would take
// minutes here.
#include "checks_fixture.hpp"
#include "numbered.hpp"

namespace tessary {
namespace {

constexpr int n = 50000;

using checks_scale = checks_file_test;

TEST_F(checks_scale, ManyPinMapReferencesAndSides) {
  icm_family* family = file->family;
  family->has_model_list = 1;
  family->manufacturer = name("Maker");
  family->description = name("Cables");
  for (int i = 0; i < n; ++i)
    family->pin_maps.push_back(pin_map(numbered("P", i).c_str(), 100 + i, "Row_ordered", 1));
  icm_model* m = model("M", 5, "MLM");
  // Every map twice: each first use is repeated later without a Side.
  std::vector<icm_path_element*> elements;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < n; ++i) elements.push_back(pin_map_element(numbered("P", i).c_str(), 10));
  // Starting at 1 keeps elements[i - 1] in range. The result is one chain of 2 * n = 100000
  // elements: P0 to P49999, then the same names again.
  for (std::size_t i = 1; i < elements.size(); ++i) elements[i - 1]->next = elements[i];
  m->tree_path = elements.front();
  family->models = {m};

  check_family(ctx, family);
  std::vector<finding> found = findings();
  // Two uses of a map without a Side give one finding, not two, so 100000 elements yield 50000
  // findings.
  ASSERT_EQ(found.size(), std::size_t{n});
  EXPECT_EQ(found.front(),
            error(10, "Model M uses undistinguished Model_pinmap 'P0'.  Specify a Side."));
  EXPECT_EQ(found.back(), error(10, "Model M uses undistinguished Model_pinmap 'P" +
                                        std::to_string(n - 1) + "'.  Specify a Side."));
}

TEST_F(checks_scale, ManyNodesAndPorts) {
  icm_family* family = file->family;
  icm_node_map* map = node_map("NM", 40, {});
  icm_section* sp = add(s_parameter_section("SP", 50, {}));
  icm_nodal_element* big = n_section("SP", 21, {});
  std::vector<Name> big_nodes;
  std::vector<icm_port_entry*> ports;
  std::vector<icm_node_entry*> entries;
  for (int i = 0; i < n; ++i) {
    // The same Name goes into the map entry, the port and the N_section node, so the three lists
    // hold the same nodes in the same order and each node of the map has a partner to be reported
    // with.
    Name node = name(numbered("n", i));
    auto* entry = ctx.records().make<icm_node_entry>();
    entry->node_name = node;
    entries.push_back(entry);
    auto* port = ctx.records().make<icm_port_entry>();
    port->node_name = node;
    ports.push_back(port);
    big_nodes.push_back(node);
  }
  set_list(sp->ports, ports);
  set_list(map->entries, entries);
  ctx.records().assign(big->nodes, big_nodes);
  family->node_maps = {map};
  icm_model* m = model("M", 5, "MLM");
  set_list<icm_nodal_element*>(m->nodal_path, {node_map_element("NM", 20), big});

  // The lookups are built once the section and the node map are in place, and both checks below
  // work from this one object.
  name_lookups lookups(ctx, file, family);
  check_node_maps(ctx, lookups, m);
  // Asking for the findings also empties them: the later call expects just the two messages of
  // check_nodal_path and none of the 50000 from here.
  std::vector<finding> found = findings();
  ASSERT_EQ(found.size(), std::size_t{n});
  EXPECT_EQ(found.back(), debug(21, "Node Map 'NM' node 'n" + std::to_string(n - 1) +
                                        "' is connected to N_section 'SP' in Model 'M'."));

  check_nodal_path(ctx, lookups, m);
  EXPECT_EQ(findings(),
            (std::vector<finding>{
                debug(20, "Examining Model 'M' Nodal Paths.  There are a total of 2"),
                debug(21, "Examining S-parameter section 'SP', referencing N_section[1] has " +
                              std::to_string(n) + " nodes."),
            }));
}

TEST_F(checks_scale, ManySectionsAndLeadingPinMaps) {
  file->family->has_model_list = 1;
  // The sections share one size and one method, so neighbours in the path cannot disagree and no
  // dimension findings mix with the expected one.
  for (int i = 0; i < n; ++i)
    add(rlgc_section(numbered("S", i).c_str(), 1000 + i, "Distributed", 1));
  icm_model* m = model("M", 5, "MLM");
  // Pin maps before a first top-level Section that does not exist, then
  // every section once.
  std::vector<icm_path_element*> elements;
  for (int i = 0; i < n; ++i) elements.push_back(pin_map_element("PX", 10));
  elements.push_back(section_element("SX", 11));
  for (int i = 0; i < n; ++i) elements.push_back(section_element(numbered("S", i).c_str(), 12));
  for (std::size_t i = 1; i < elements.size(); ++i) elements[i - 1]->next = elements[i];
  m->tree_path = elements.front();
  file->family->models = {m};

  check_file(ctx, file);
  // The path has 50000 + 1 + 50000 elements, yet SX alone is reported. The undefined map PX gives
  // no finding here, even though it leads the path 50000 times.
  EXPECT_EQ(findings(),
            std::vector<finding>{error(11, "Model 'M' references non-existant Section 'SX'.")});
}

}  // namespace
}  // namespace tessary
