// The end-of-file checks: nodal paths and the items nothing uses.
#include "checks_fixture.hpp"

namespace tessary {
namespace {

// Calls the nodal path step on its own, so a test sees its findings without the warnings for
// unused items that check_file adds. The last three tests run check_file itself.
class checks_file : public checks_file_test {
 protected:
  // The rules default to ICM 1.1; a test that compares both rule sets passes them explicitly.
  void check_path(icm_model* m, icm_rules rules = icm_rules::v1_1) {
    // New lookups on each call, built from the file as it stands then, so a test must add its
    // sections before it calls this.
    name_lookups lookups(ctx, file, file->family);
    check_nodal_path(ctx, lookups, m, rules);
  }
  // A model whose nodal path is a Model_nodemap at line 10 and the given
  // elements.
  icm_model* nodal_model(const char* type, std::vector<icm_nodal_element*> elements) {
    icm_model* m = model("M", 5, type);
    // The node map goes to the front of the list, so the caller's first element has index 1 and
    // the debug texts say N_section[1]. It also counts in the total: one N_section gives "a total
    // of 2".
    elements.insert(elements.begin(), node_map_element("NM", 10));
    set_list(m->nodal_path, elements);
    return m;
  }
  static finding examining(int total) {
    return debug(10,
                 "Examining Model 'M' Nodal Paths.  There are a total of " + std::to_string(total));
  }
};

// The lookups answer for the records' own (interned) names and for the same
// texts held elsewhere, mark what they find as used, and find nothing for
// other texts, also when the text is interned only by the question.
TEST_F(checks_file, LookupsTakeInternedNamesAndOtherCopies) {
  icm_section* first = add(rlgc_section("S", 40, "Distributed", 4));
  add(rlgc_section("T", 50, "Lumped", 4));
  // A second section named S. Lookups by that name must answer with the earlier one, so this
  // record's used mark has to stay 0.
  icm_section* again = add(rlgc_section("S", 60, "Lumped", 4));
  name_lookups lookups(ctx, file, file->family);
  // The string holds its own characters, so c_str() is a different pointer from the interned "T"
  // and the lookup can only succeed by comparing text.
  const std::string copy = "T";
  EXPECT_EQ(lookups.section(copy.c_str()), file->sections[1]);
  EXPECT_EQ(lookups.section(name("S")), first);
  EXPECT_EQ(lookups.section(std::string("S").c_str()), first);
  EXPECT_EQ(again->used, 0);
  EXPECT_EQ(first->used, 1);
  EXPECT_EQ(file->sections[1]->used, 1);
  // This must come before the next line, because name("U") interns the text. Asked in this order,
  // the two calls cover a name unknown to the context and one that is interned but names no
  // section.
  EXPECT_EQ(lookups.section(std::string("U").c_str()), nullptr);
  EXPECT_EQ(lookups.section(name("U")), nullptr);
  EXPECT_EQ(lookups.section(nullptr), nullptr);
}

// An RLGC section needs two nodes per row, so the 4 rows of S and SL ask for 8. The Len and Mult
// rules are tested afterwards with the right node count, to keep count errors out of those
// findings.
TEST_F(checks_file, RlgcNodeCounts) {
  add(rlgc_section("S", 40, "Distributed", 4));
  add(rlgc_section("SL", 50, "Lumped", 4));
  const std::vector<const char*> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};
  struct count_case {
    std::size_t nodes;
    std::vector<finding> errors;
  };
  // Six nodes are even but too few, so the required number is named. Seven are odd, which gives
  // the even-number error alone and no count error as well. Zero is even and is treated like six.
  const count_case cases[] = {
      {8, {}},
      {6,
       {error(11,
              "Model 'M' N_section 'S' requires 8 nodes because the RLGC Section has 4 rows.")}},
      {7,
       {error(
           11,
           "Model 'M' N_section 'S' must have an even number of nodes since it uses an RLGC Section")}},
      {0,
       {error(11,
              "Model 'M' N_section 'S' requires 8 nodes because the RLGC Section has 4 rows.")}},
  };
  for (const auto& c : cases) {
    // The element starts without nodes because n_section takes an initializer list, whose length
    // is fixed where it is written. The first c.nodes names are assigned below.
    icm_nodal_element* e = n_section("S", 11, {}, "Len", 0.5);
    std::vector<Name> nodes;
    for (std::size_t i = 0; i < c.nodes; ++i) nodes.push_back(name(eight[i]));
    ctx.records().assign(e->nodes, nodes);
    check_path(nodal_model("MLM", {e}));
    // The two debug findings come first in each case, also when the node count is wrong; the
    // case's own errors follow them.
    std::vector<finding> expected = {examining(2),
                                     debug(11, "Examining RLGC 'S', referencing N_section[1] has " +
                                                   std::to_string(c.nodes) + " nodes.")};
    expected.insert(expected.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(findings(), expected) << c.nodes;
  }

  // Len belongs with Distributed sections and Mult with Lumped ones. Both elements break this, and
  // the second is still examined after the first has failed.
  check_path(nodal_model(
      "MLM", {n_section("SL", 11, {"a", "b", "c", "d", "e", "f", "g", "h"}, "Len", 1.0),
              n_section("S", 12, {"a", "b", "c", "d", "e", "f", "g", "h"}, "Mult", 1.0)}));
  EXPECT_EQ(findings(),
            (std::vector<finding>{
                examining(3),
                debug(11, "Examining RLGC 'SL', referencing N_section[1] has 8 nodes."),
                error(11, "Model 'M' incorrectly uses 'Len=' with Lumped RLGC section 'SL'."),
                debug(12, "Examining RLGC 'S', referencing N_section[2] has 8 nodes."),
                error(12, "Model 'M' incorrectly uses 'Mult=' with Distributed RLGC section 'S'."),
            }));
}

// SP assigns its four ports to nodes a to d, while SN has no port assignment at all. The first
// part varies the length under both rule sets, the second part varies the nodes.
TEST_F(checks_file, SParameterNodesAndLengths) {
  add(s_parameter_section("SP", 40, {"a", "b", "c", "d"}));
  add(s_parameter_section("SN", 50, {}));
  const std::string mult_one = "Model 'M' must use 'Mult=1' with S-parameter N_section 'SP'.";
  const std::string no_len = "Model 'M' must not use 'Len=' with S-parameter N_section 'SP'.";
  struct length_case {
    const char* kind;
    double value;
    std::vector<std::string> v11, v10;
  };
  // Under ICM 1.1 the multiplier must be 1, so 2 and 3 are errors there and pass under ICM 1.0.
  // Len is refused by both rule sets, even with the value 1.
  const length_case cases[] = {
      {"Mult", 1.0, {}, {}},
      {"Mult", 2.0, {mult_one}, {}},
      {"Mult", 3.0, {mult_one}, {}},
      {"Len", 1.0, {no_len}, {no_len}},
  };
  for (const auto& c : cases) {
    for (icm_rules rules : {icm_rules::v1_1, icm_rules::v1_0}) {
      check_path(nodal_model("MLM", {n_section("SP", 11, {"a", "b", "c", "d"}, c.kind, c.value)}),
                 rules);
      std::vector<finding> expected = {
          examining(2),
          debug(11, "Examining S-parameter section 'SP', referencing N_section[1] has 4 nodes.")};
      for (const auto& text : rules == icm_rules::v1_1 ? c.v11 : c.v10)
        expected.push_back(error(11, text));
      EXPECT_EQ(findings(), expected) << c.kind << c.value;
    }
  }

  // SP has four nodes on both sides, so there is no count error, but the names are compared in
  // both directions: e is missing from the ports and d from the N_section. For SN the count error
  // (2 against 0) comes first and the nodes are still compared one by one.
  check_path(nodal_model(
      "MLM", {n_section("SP", 11, {"a", "b", "c", "e"}), n_section("SN", 12, {"x", "y"})}));
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          examining(3),
          debug(11, "Examining S-parameter section 'SP', referencing N_section[1] has 4 nodes."),
          error(11, "N_section 'SP' Node 'e' is not present in the [S-parameter] Port_assignment."),
          error(11, "Section 'SP' Port_assignment Node 'd' is not present in the N_section."),
          debug(12, "Examining S-parameter section 'SN', referencing N_section[2] has 2 nodes."),
          error(12, "N_section 'SN' node count (2) does not match Port_assignment Node count (0)."),
          error(12, "N_section 'SN' Node 'x' is not present in the [S-parameter] Port_assignment."),
          error(12, "N_section 'SN' Node 'y' is not present in the [S-parameter] Port_assignment."),
      }));
}

// S has 1 row and so takes 2 nodes, as many as SP has ports. With the node counts right, only
// model type, missing section and mixing findings appear.
TEST_F(checks_file, ModelTypesAndMixing) {
  add(rlgc_section("S", 40, "Lumped", 1));
  add(s_parameter_section("SP", 50, {"a", "b"}));
  // The unknown SX gets its error but no debug line, and it does not become the section that later
  // ones are compared with: the mixing error at SP names S, the last section found.
  check_path(
      nodal_model("S-parameter", {n_section("S", 11, {"a", "b"}), n_section("SX", 12, {"a", "b"}),
                                  n_section("SP", 13, {"a", "b"})}));
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          examining(4),
          error(
              11,
              "Model 'M' is of type 'S-parameter', but incorrectly references RLGC N_section 'S'."),
          debug(11, "Examining RLGC 'S', referencing N_section[1] has 2 nodes."),
          error(12, "Model 'M' references non-existant N_section 'SX'."),
          error(13, "Model 'M' sections 'S' and 'SP' mix RLGC and S-parameter data."),
          debug(13, "Examining S-parameter section 'SP', referencing N_section[3] has 2 nodes."),
      }));

  // In an SLM model the type error for an S-parameter section follows the debug line, whereas the
  // RLGC section in the S-parameter model above had its type error before it.
  check_path(nodal_model("SLM_general", {n_section("SP", 11, {"a", "b"})}));
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          examining(2),
          debug(11, "Examining S-parameter section 'SP', referencing N_section[1] has 2 nodes."),
          error(
              11,
              "Model 'M' is of type 'SLM_general', but incorrectly references S-parameter N_section 'SP'."),
      }));
}

// Findings for the models come first, in list order, then the unused items: pin maps, node maps
// and sections. Each kind has at least one used item, which must stay out of the warnings.
TEST_F(checks_file, EndOfFileOrder) {
  icm_family* family = file->family;
  family->has_model_list = 1;
  family->pin_maps = {pin_map("PA", 30, "Row_ordered", 2), pin_map("PB", 31, "Row_ordered", 2)};
  family->node_maps = {node_map("NA", 33, {"a"}), node_map("NB", 34, {"a"})};
  add(rlgc_section("S1", 40, "Lumped", 2));
  add(rlgc_section("S2", 50, "Lumped", 2));
  add(rlgc_section("S3", 60, "Lumped", 2));

  // Made without model(), so it has no type and no path. The expected list holds nothing for it.
  icm_model* placeholder = make<icm_model>(4);
  placeholder->name = name("U");
  icm_model* tree = model("T", 6, "MLM");
  // Tree paths mark what they name as used, which is why PB and S2 draw no warning. Mult suits the
  // Lumped S2, so the tree model adds no finding of its own.
  tree->tree_path = chain({pin_map_element("PB", 11), section_element("S2", 12, "Mult")});
  icm_model* nodal = model("N", 7, "MLM");
  set_list<icm_nodal_element*>(
      nodal->nodal_path,
      {node_map_element("NB", 13), n_section("S3", 14, {"a", "b", "c", "d"}, "Len")});
  icm_model* empty_nodal = model("Z", 8, "MLM");
  empty_nodal->has_nodal_path = 1;
  family->models = {placeholder, tree, nodal, empty_nodal};
  // Node maps are looked up at family time, not here.
  family->node_maps[1]->used = 1;

  check_file(ctx, file);
  EXPECT_EQ(findings(),
            (std::vector<finding>{
                debug(13, "Examining Model 'N' Nodal Paths.  There are a total of 2"),
                debug(14, "Examining RLGC 'S3', referencing N_section[1] has 4 nodes."),
                error(14, "Model 'N' incorrectly uses 'Len=' with Lumped RLGC section 'S3'."),
                {Severity::Debug, 0, 0, "Examining Model 'Z' Nodal Paths.  There are a total of 0"},
                warning(30, "Pin Map 'PA' was defined but not used."),
                warning(33, "Node Map 'NA' was defined but not used."),
                warning(40, "Section 'S1' was defined but not used."),
            }));
}

TEST_F(checks_file, WithoutFamilyEverySectionIsUnused) {
  file->family = nullptr;
  add(rlgc_section("S1", 40, "Lumped", 2));
  add(rlgc_section("S2", 50, "Lumped", 2));
  for (icm_rules rules : {icm_rules::v1_1, icm_rules::v1_0}) {
    check_file(ctx, file, rules);
    EXPECT_EQ(findings(), (std::vector<finding>{
                              error(1, "Missing ICM Family (due to previous errors?)"),
                              warning(40, "Section 'S1' was defined but not used."),
                              warning(50, "Section 'S2' was defined but not used."),
                          }));
  }
}

TEST_F(checks_file, Icm10TreePathsUseTheirOwnRules) {
  icm_section* s = add(rlgc_section("S", 40, "Lumped", 2));
  // The matrix is written as Full_matrix, and its only off-diagonal value is 0.0. ICM 1.1 is still
  // expected to call it non-diagonal, so the zero does not make it pass.
  s->capacitance =
      matrix("[Capacitance Matrix]", "Full_matrix", 45, {{1, 1, 1.0}, {1, 2, 0.0}, {2, 2, 1.0}});
  add(s_parameter_section("SP", 50, {"a", "b"}));
  file->family->has_model_list = 1;
  file->family->pin_maps = {pin_map("P", 30, "Row_ordered", 2)};
  icm_model* tree = model("T", 6, "SLM_general");
  tree->tree_path = chain({pin_map_element("P", 11), section_element("S", 12, "Mult")});
  icm_model* nodal = model("N", 7, "MLM");
  set_list<icm_nodal_element*>(nodal->nodal_path, {n_section("SP", 14, {"a", "b"}, "Mult", 3.0)});
  file->family->models = {tree, nodal};

  // The same file is checked under ICM 1.0 first and 1.1 next. Both runs use P, S and SP, so
  // neither ends with a warning for an unused item.
  check_file(ctx, file, icm_rules::v1_0);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          debug(14, "Examining Model 'N' Nodal Paths.  There are a total of 1"),
          debug(14, "Examining S-parameter section 'SP', referencing N_section[0] has 2 nodes."),
      }));
  check_file(ctx, file);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          info(45, "Section 'S' '[Capacitance Matrix]' is non-diagonal."),
          error(
              12,
              "'T' is an SLM_* model, but uses Section 'S' which has non 'Diagonal_matrix' data."),
          debug(14, "Examining Model 'N' Nodal Paths.  There are a total of 1"),
          debug(14, "Examining S-parameter section 'SP', referencing N_section[0] has 2 nodes."),
          error(14, "Model 'N' must use 'Mult=1' with S-parameter N_section 'SP'."),
      }));
}

}  // namespace
}  // namespace tessary
