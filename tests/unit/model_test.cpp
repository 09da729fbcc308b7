// The document model: each example loaded and compared with what its text
// says, worked out by hand from the file; small fixtures for what the
// examples do not show (no [Frequency] against [Frequency] 0, a file with
// ERRORs, a document kept after its run).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/run_check.hpp"
#include "support/fatal.hpp"
#include "tessary/model.hpp"

namespace tessary {
namespace {

using model::length_kind;
using model::nodal_element_kind;
using model::representation;
using model::tree_element_kind;

// The path starts from TESSARY_SOURCE_DIR, a macro the build has to define, so the tests find the
// examples whatever directory they are run from.
std::string example_path(const char* name) {
  return (std::filesystem::path(TESSARY_SOURCE_DIR) / "examples" / name).string();
}

// With honour_version left false the options keep their default version mode. Only the legacy
// riser test passes true, which switches the mode to honour_file.
load_result load_example(const char* name, bool honour_version = false) {
  check_options options;
  if (honour_version) options.version = version_mode::honour_file;
  return load_path(example_path(name), options);
}

// Columns count from 1 and the last one is inclusive: "A1     1    1" has 13 characters and is
// expected as columns 1 to 13. The four numbers are compared as one struct, so the message prints
// the actual span as line:column-line:column to show which part differs.
void expect_span(const source_span& s, int64_t first_line, int64_t first_column,
                 int64_t last_line, int64_t last_column) {
  EXPECT_EQ(s, (source_span{first_line, first_column, last_line, last_column}))
      << s.first_line << ":" << s.first_column << "-" << s.last_line << ":" << s.last_column;
}

// Checks the lines alone. Use it where the end column depends on details of the file that a test
// does not want to pin down.
void expect_lines(const source_span& s, int64_t first_line, int64_t last_line) {
  EXPECT_EQ(s.first_line, first_line);
  EXPECT_EQ(s.last_line, last_line);
}

// Compares a dense row-major matrix with the expected rows.
void expect_dense(const model::matrix& m, const std::vector<std::vector<double>>& rows) {
  // The expected rows must form a square, since n comes from their count and n values are read
  // from each. The two ASSERTs guard the indexing below. Because this is a helper, a failed ASSERT
  // leaves only this function and the calling test goes on.
  const std::size_t n = rows.size();
  ASSERT_EQ(m.dimension(), n);
  // The dense form is one vector, row after row, so cell (r, c) from zero is at r * n + c. For n =
  // 4, row 2 and column 3 in the file's counting is index 1 * 4 + 2 = 6.
  std::vector<double> dense = m.dense();
  ASSERT_EQ(dense.size(), n * n);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c)
      EXPECT_DOUBLE_EQ(dense[r * n + c], rows[r][c]) << "(" << r + 1 << ", " << c + 1 << ")";
}

// One stored value as the document gives it. Rows and columns count from 1 here, unlike the
// indices into the dense vector.
struct entry {
  int32_t row, column;
  double value;
};

// Compares the stored entries themselves, in order and without mirroring. This catches what the
// dense form hides, such as a zero that was written out or a value stored on the wrong side of the
// diagonal.
void expect_entries(const model::matrix& m, const std::vector<entry>& expected) {
  ASSERT_EQ(m.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.entries[i].row, expected[i].row) << i;
    EXPECT_EQ(m.entries[i].column, expected[i].column) << i;
    EXPECT_DOUBLE_EQ(m.entries[i].value, expected[i].value) << i;
  }
}

// ---- connector_family.icm: a tree path with Forks, swathing, banded matrices ----

TEST(DocumentModel, ConnectorFamilyHeaderFamilyAndModel) {
  // The reference taken from this result points into it, so the result has to stay in scope for
  // the whole test. The other tests that load a document follow the same pattern.
  load_result loaded = load_example("connector_family.icm");
  EXPECT_EQ(loaded.check.exit_status, 0);
  const model::document& doc = loaded.document;
  EXPECT_TRUE(doc.complete);

  // Header and family may be absent, so they are asserted before they are read through. An EXPECT
  // would let the test go on and dereference nothing.
  ASSERT_TRUE(doc.header);
  EXPECT_EQ(doc.header->icm_ver, "1.1");
  EXPECT_EQ(doc.header->file_name, "connector_family.icm");
  EXPECT_EQ(doc.header->file_rev, "1.2");
  EXPECT_EQ(doc.header->date, "14 March 2024");
  // A text block keeps the spacing after its keyword: "[Support]" ends in
  // column 9 and the address starts in column 25.
  EXPECT_EQ(doc.header->support, std::string(15, ' ') + "si-models@example.com");
  EXPECT_EQ(doc.header->redistribution, "Yes");
  // With "Yes" there is no separate text. The cable example, whose value is "Specific", shows the
  // case where the text is present.
  EXPECT_FALSE(doc.header->redistribution_text);
  expect_lines(doc.header->span, 8, 23);

  ASSERT_TRUE(doc.family);
  const model::family& f = *doc.family;
  EXPECT_EQ(f.name, "BX-8");
  EXPECT_EQ(f.manufacturer, "Example Interconnect Corp.");
  expect_lines(f.span, 25, 124);
  ASSERT_EQ(f.models.size(), 1u);
  const model::model_entry& m = f.models[0];
  EXPECT_TRUE(m.defined);
  EXPECT_EQ(m.name, "bx8_mated");
  EXPECT_EQ(m.mating, "Mated");
  // The file's scale suffixes are already applied in the model: a slew of 35p is held as 35e-12.
  // The matrix values below are in plain units in the same way.
  EXPECT_DOUBLE_EQ(m.slew, 35e-12);
  EXPECT_EQ(m.model_type, "MLM");
  // These three are optional parts that this model does not give. They must read as absent, not as
  // an empty string, a zero or an empty path.
  EXPECT_FALSE(m.sgr);
  EXPECT_FALSE(m.ref_impedance);
  EXPECT_FALSE(m.nodal_path);
  expect_lines(m.span, 35, 77);

  // The edges and the pin list of the swath are separate optional parts, so each is asserted on
  // its own before use.
  ASSERT_TRUE(m.swath);
  EXPECT_EQ(m.swath->left_edge, 1);
  EXPECT_EQ(m.swath->right_edge, 1);
  EXPECT_EQ(m.swath->top_edge, 0);
  EXPECT_EQ(m.swath->bottom_edge, 0);
  ASSERT_TRUE(m.swath_pins);
  ASSERT_EQ(m.swath_pins->size(), 16u);
  // "A1     1    1" on line 61, "B8     2    8" on line 76.  An entry's span
  // runs from its first word to its last.
  EXPECT_EQ((*m.swath_pins)[0].pin, "A1");
  expect_span((*m.swath_pins)[0].span, 61, 1, 61, 13);
  const model::swath_pin& last = m.swath_pins->back();
  EXPECT_EQ(last.pin, "B8");
  EXPECT_EQ(last.row, 2);
  EXPECT_EQ(last.column, 8);
  EXPECT_EQ(last.span.first_line, 76);

  ASSERT_EQ(f.pin_maps.size(), 2u);
  const model::pin_map& a = f.pin_maps[0];
  EXPECT_EQ(a.name, "bx8_board_a");
  EXPECT_EQ(a.pin_order, "Row_ordered");
  EXPECT_EQ(a.num_of_rows, 2);
  EXPECT_EQ(a.num_of_columns, 8);
  ASSERT_EQ(a.pins.size(), 16u);
  // "A2     A_SIG1" on line 87.
  EXPECT_EQ(a.pins[1].column1, "A2");
  EXPECT_EQ(a.pins[1].column2, "A_SIG1");
  expect_span(a.pins[1].span, 87, 1, 87, 13);
  // Index 15 is the last of the second map's pins. Reading it shows that the second map has its
  // own list and does not repeat the first map's.
  EXPECT_EQ(f.pin_maps[1].pins[15].column2, "B_GND8");
  EXPECT_TRUE(f.node_maps.empty());
}

TEST(DocumentModel, ConnectorFamilyTreePathWithForks) {
  load_result loaded = load_example("connector_family.icm");
  // at(0) throws when the list is empty, so an empty model list fails the test instead of reading
  // past the end.
  const model::model_entry& m = loaded.document.family->models.at(0);
  // Sections in file order: bx8_pad_a, bx8_stub, bx8_contact, bx8_pad_b.
  struct expected_element {
    // One row for each top-level element of the path. What stands inside a Fork is checked in the
    // loop, because both Forks of this file hold the same stub.
    tree_element_kind kind;
    const char* name;
    length_kind length;
    double value;
    std::size_t target;
    int64_t line;
  };
  // A target is an index whose list depends on the kind: a pin map's counts in the family's pin
  // maps, a section's in the document's sections. So bx8_contact, the third section, has 2, while
  // bx8_board_b, the second pin map, has 1. The targets of the Fork rows and the lengths and
  // values of the Fork and pin map rows are fillers that the loop does not compare.
  const std::vector<expected_element> expected = {
      {tree_element_kind::pin_map, "bx8_board_a", length_kind::mult, 0.0, 0, 41},
      {tree_element_kind::section, "bx8_pad_a", length_kind::mult, 1.0, 0, 42},
      {tree_element_kind::fork, "", length_kind::mult, 0.0, 0, 43},
      {tree_element_kind::section, "bx8_contact", length_kind::mult, 1.0, 2, 46},
      {tree_element_kind::fork, "", length_kind::mult, 0.0, 0, 47},
      {tree_element_kind::section, "bx8_pad_b", length_kind::mult, 1.0, 3, 50},
      {tree_element_kind::pin_map, "bx8_board_b", length_kind::mult, 0.0, 1, 51},
  };
  ASSERT_EQ(m.tree_path.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Adds the index to every failure in this pass, since the checks below do not print it
    // themselves.
    SCOPED_TRACE(i);
    const model::tree_element& e = m.tree_path[i];
    EXPECT_EQ(e.kind, expected[i].kind);
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.span.first_line, expected[i].line);
    EXPECT_EQ(e.span.first_column, 1);
    EXPECT_FALSE(e.side);
    if (e.kind == tree_element_kind::fork) {
      EXPECT_FALSE(e.target);
      EXPECT_EQ(e.span.last_line, expected[i].line + 2);  // Fork, its Section, Endfork
      ASSERT_EQ(e.members.size(), 1u);
      const model::tree_element& stub = e.members[0];
      EXPECT_EQ(stub.kind, tree_element_kind::section);
      EXPECT_EQ(stub.name, "bx8_stub");
      EXPECT_EQ(stub.length, length_kind::len);
      EXPECT_DOUBLE_EQ(stub.value, 0.0012);
      // The stub is the second section of the file, so its target is 1 in both Forks: using a
      // section twice gives two elements with the same index.
      EXPECT_EQ(stub.target, 1u);
      EXPECT_EQ(stub.span.first_line, expected[i].line + 1);
    } else {
      EXPECT_TRUE(e.members.empty());
      // An absent target is not equal to any number, so this also checks that the name was
      // resolved. A target of 0 is a real result, the first of its list.
      EXPECT_EQ(e.target, expected[i].target);
      if (e.kind == tree_element_kind::section) {
        EXPECT_EQ(e.length, expected[i].length);
        EXPECT_DOUBLE_EQ(e.value, expected[i].value);
      }
    }
  }
  // The model also lists the pin maps its path uses, with the same names, targets and spans as the
  // path elements. They can be read here without walking the path.
  ASSERT_EQ(m.pin_maps.size(), 2u);
  EXPECT_EQ(m.pin_maps[0].name, "bx8_board_a");
  EXPECT_EQ(m.pin_maps[0].target, 0u);
  EXPECT_EQ(m.pin_maps[0].span.first_line, 41);
  EXPECT_EQ(m.pin_maps[1].name, "bx8_board_b");
  EXPECT_EQ(m.pin_maps[1].target, 1u);
  EXPECT_TRUE(m.node_maps.empty());
}

TEST(DocumentModel, ConnectorFamilySectionsFullDiagonalAndBanded) {
  load_result loaded = load_example("connector_family.icm");
  const auto& sections = loaded.document.sections;
  ASSERT_EQ(sections.size(), 4u);
  const model::section& pad = sections[0];
  EXPECT_EQ(pad.name, "bx8_pad_a");
  EXPECT_EQ(pad.derivation_method, "Lumped");
  EXPECT_EQ(pad.rows, 4);
  EXPECT_EQ(pad.columns, 4);
  // The newline of [End ICM Section] takes the blank line after it.
  expect_lines(pad.span, 129, 155);
  EXPECT_FALSE(pad.s_parameter);
  EXPECT_TRUE(pad.conductance.empty());

  // Diagonal, without [Frequency]: one entry per value line.
  ASSERT_EQ(pad.resistance.size(), 1u);
  const model::matrix& r = pad.resistance[0];
  EXPECT_EQ(r.form, representation::diagonal);
  EXPECT_FALSE(r.frequency);
  // The n-th value line gives the entry (n, n). The positions are stored with the value, so a
  // reader of the entries needs no special case for the diagonal form.
  expect_entries(r, {{1, 1, 0.012}, {2, 2, 0.012}, {3, 3, 0.012}, {4, 4, 0.012}});
  ASSERT_EQ(r.row_lines.size(), 4u);
  // The leading blank is outside the span: the value fills columns 2 to 6 of its line.
  expect_span(r.row_lines[0].span, 132, 2, 132, 6);  // " 0.012"
  EXPECT_EQ(r.row_lines[3].row, 4);
  // A row line refers to its values by a first index and a count into the entries. In a diagonal
  // matrix each row has one value, so row 4 starts at index 3.
  EXPECT_EQ(r.row_lines[3].first_entry, 3u);
  EXPECT_EQ(r.row_lines[3].entry_count, 1u);
  expect_dense(r, {{0.012, 0, 0, 0}, {0, 0.012, 0, 0}, {0, 0, 0.012, 0}, {0, 0, 0, 0.012}});

  // Full: the upper triangle as given, mirrored below the diagonal.
  ASSERT_EQ(pad.inductance.size(), 1u);
  const model::matrix& l = pad.inductance[0];
  EXPECT_EQ(l.form, representation::full);
  EXPECT_FALSE(l.frequency);
  EXPECT_EQ(l.rows, 4);
  EXPECT_EQ(l.columns, 4);
  // Only the values on and above the diagonal are stored: 4 + 3 + 2 + 1 = 10 for four rows. The
  // other six cells come from mirroring when the dense form is made.
  EXPECT_EQ(l.entries.size(), 10u);
  // From "[Inductance Matrix]     Full_matrix" to " 0.35n" on line 144.
  EXPECT_EQ(l.span.first_line, 136);
  EXPECT_EQ(l.span.last_line, 144);
  EXPECT_EQ(l.span.last_column, 6);
  expect_dense(l, {{0.35e-9, 0.08e-9, 0.02e-9, 0.01e-9},
                   {0.08e-9, 0.35e-9, 0.08e-9, 0.02e-9},
                   {0.02e-9, 0.08e-9, 0.35e-9, 0.08e-9},
                   {0.01e-9, 0.02e-9, 0.08e-9, 0.35e-9}});
  // [Row] 1 on line 137, its values on line 138 up to "0.01n" in columns 23-27.
  struct row_line {
    // What one [Row] should hold: its number, the slice of entries it owns and the line of its
    // keyword. The values stand on the line after it.
    int32_t row;
    std::size_t first, count;
    int64_t line;
  };
  // Each first index is the sum of the counts before it: 0, then 4, then 4 + 3 = 7, then 7 + 2 =
  // 9. The slices neither overlap nor leave a gap, and the last one ends at entry 10.
  const std::vector<row_line> rows = {{1, 0, 4, 137}, {2, 4, 3, 139}, {3, 7, 2, 141},
                                      {4, 9, 1, 143}};
  ASSERT_EQ(l.row_lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.row_lines[i].row, rows[i].row);
    EXPECT_EQ(l.row_lines[i].first_entry, rows[i].first);
    EXPECT_EQ(l.row_lines[i].entry_count, rows[i].count);
    expect_lines(l.row_lines[i].span, rows[i].line, rows[i].line + 1);
  }
  expect_span(l.row_lines[0].span, 137, 1, 138, 27);
  expect_span(l.row_lines[3].span, 143, 1, 144, 6);  // " 0.35n"

  // Banded with bandwidth 1: the tridiagonal form.
  const model::section& stub = sections[1];
  EXPECT_EQ(stub.name, "bx8_stub");
  EXPECT_EQ(stub.derivation_method, "Distributed");
  EXPECT_TRUE(stub.resistance.empty());
  ASSERT_EQ(stub.inductance.size(), 1u);
  const model::matrix& b = stub.inductance[0];
  EXPECT_EQ(b.form, representation::banded);
  EXPECT_EQ(b.bandwidth, 1);
  // A row gives its diagonal value and as many after it as the bandwidth allows, cut at the last
  // column. With bandwidth 1 and four rows that is 2 + 2 + 2 + 1 = 7 entries.
  expect_entries(b, {{1, 1, 410e-9}, {1, 2, 52e-9}, {2, 2, 410e-9}, {2, 3, 52e-9},
                     {3, 3, 410e-9}, {3, 4, 52e-9}, {4, 4, 410e-9}});
  // The cells outside the band have no entry and must come out as zero.
  expect_dense(b, {{410e-9, 52e-9, 0, 0},
                   {52e-9, 410e-9, 52e-9, 0},
                   {0, 52e-9, 410e-9, 52e-9},
                   {0, 0, 52e-9, 410e-9}});
  ASSERT_EQ(stub.capacitance.size(), 1u);
  // Mirroring copies the sign too: the negative values beside the diagonal appear as negative on
  // both sides.
  expect_dense(stub.capacitance[0], {{95e-12, -9e-12, 0, 0},
                                     {-9e-12, 95e-12, -9e-12, 0},
                                     {0, -9e-12, 95e-12, -9e-12},
                                     {0, 0, -9e-12, 95e-12}});
}

// ---- backplane_sections.icm: frequency chains, sparse matrices, S-parameters ----

TEST(DocumentModel, BackplaneMatricesInFrequencyOrder) {
  load_result loaded = load_example("backplane_sections.icm");
  EXPECT_EQ(loaded.check.exit_status, 0);
  const model::document& doc = loaded.document;
  EXPECT_TRUE(doc.complete);
  ASSERT_EQ(doc.sections.size(), 3u);
  const model::section& launch = doc.sections[0];
  EXPECT_EQ(launch.name, "hx4_launch");

  // One kind of matrix in one section, with the form and the frequencies its chain should have.
  // The pointer refers into the loaded document and owns nothing.
  struct chain {
    const std::vector<model::matrix>* matrices;
    representation form;
    std::vector<double> frequencies;
  };
  // A chain is a vector with one matrix per [Frequency], lowest first here. The chains of one
  // section may differ in form: the launch section has banded, full and sparse ones side by side.
  const std::vector<chain> chains = {
      {&launch.resistance, representation::banded, {100e6, 1e9, 10e9}},
      {&launch.inductance, representation::full, {100e6, 1e9, 10e9}},
      {&launch.capacitance, representation::full, {100e6, 1e9, 10e9}},
      {&launch.conductance, representation::sparse, {100e6, 1e9, 10e9}},
      {&doc.sections[1].resistance, representation::diagonal, {1e9, 10e9}},
      {&doc.sections[1].inductance, representation::full, {1e9, 10e9}},
  };
  for (std::size_t i = 0; i < chains.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& matrices = *chains[i].matrices;
    // The sizes are asserted first, because the inner loop uses its index for both the matrices
    // and the expected frequencies.
    ASSERT_EQ(matrices.size(), chains[i].frequencies.size());
    for (std::size_t k = 0; k < matrices.size(); ++k) {
      EXPECT_EQ(matrices[k].form, chains[i].form);
      // Asserted before the value is read, since a matrix given without [Frequency] has none.
      ASSERT_TRUE(matrices[k].frequency);
      EXPECT_DOUBLE_EQ(*matrices[k].frequency, chains[i].frequencies[k]);
      EXPECT_EQ(matrices[k].dimension(), 4u);
    }
  }

  // Each matrix of a chain runs from its [Frequency] line to its last value:
  // the last rows " 3.1" and " 9.8" end in column 4.
  expect_span(launch.resistance[0].span, 79, 1, 87, 4);
  expect_span(launch.resistance[1].span, 88, 1, 96, 4);
  // A diagonal matrix has no [Row] lines, so a frequency takes one line and its four values four
  // more: 208 to 212.
  expect_span(doc.sections[1].resistance[0].span, 208, 1, 212, 6);  // " 0.022"

  // Banded resistance at 1 GHz: 9.8 on the diagonal, 1.3 beside it.
  const model::matrix& r1g = launch.resistance[1];
  // The form and bandwidth are repeated in each matrix of the chain, so one can be read without
  // looking back at the first.
  EXPECT_EQ(r1g.bandwidth, 1);
  expect_dense(r1g, {{9.8, 1.3, 0, 0}, {1.3, 9.8, 1.3, 0}, {0, 1.3, 9.8, 1.3}, {0, 0, 1.3, 9.8}});
  // Its [Row] 1 is line 89, its values "9.8  1.3" on line 90.
  ASSERT_EQ(r1g.row_lines.size(), 4u);
  expect_span(r1g.row_lines[0].span, 89, 1, 90, 9);

  // Full inductance at 10 GHz.
  expect_dense(launch.inductance[2], {{376e-9, 59e-9, 11e-9, 3e-9},
                                      {59e-9, 376e-9, 59e-9, 11e-9},
                                      {11e-9, 59e-9, 376e-9, 59e-9},
                                      {3e-9, 11e-9, 59e-9, 376e-9}});

  // Sparse conductance at 100 MHz: (column, value) pairs per row.
  const model::matrix& g = launch.conductance[0];
  // The sparse rows list only the columns from the diagonal on, so the entries have the same shape
  // as those of the banded form with bandwidth 1.
  expect_entries(g, {{1, 1, 0.7e-3}, {1, 2, -0.1e-3}, {2, 2, 0.7e-3}, {2, 3, -0.1e-3},
                     {3, 3, 0.7e-3}, {3, 4, -0.1e-3}, {4, 4, 0.7e-3}});
  expect_dense(g, {{0.7e-3, -0.1e-3, 0, 0},
                   {-0.1e-3, 0.7e-3, -0.1e-3, 0},
                   {0, -0.1e-3, 0.7e-3, -0.1e-3},
                   {0, 0, -0.1e-3, 0.7e-3}});
  // [Row] 1 on line 165 with two value lines; " 2  -0.1m" ends in column 9.
  ASSERT_EQ(g.row_lines.size(), 4u);
  expect_span(g.row_lines[0].span, 165, 1, 167, 9);
  EXPECT_EQ(g.row_lines[0].entry_count, 2u);
  // The first three rows have two entries each, so the single entry of row 4 is at index 6.
  EXPECT_EQ(g.row_lines[3].first_entry, 6u);

  // Diagonal resistance of the body at 10 GHz.
  expect_entries(doc.sections[1].resistance[1],
                 {{1, 1, 0.066}, {2, 2, 0.066}, {3, 3, 0.069}, {4, 4, 0.069}});
  EXPECT_EQ(doc.sections[1].derivation_method, "Lumped");
}

TEST(DocumentModel, BackplaneSParameterSectionAndNodalPath) {
  load_result loaded = load_example("backplane_sections.icm");
  const model::document& doc = loaded.document;
  ASSERT_EQ(doc.sections.size(), 3u);
  const model::section& sp = doc.sections[2];
  EXPECT_EQ(sp.name, "hx4_sparam");
  // A section described by S-parameters has no matrices of its own. Its four chains are empty
  // vectors, not absent ones.
  EXPECT_TRUE(sp.resistance.empty() && sp.inductance.empty() && sp.capacitance.empty() &&
              sp.conductance.empty());
  ASSERT_TRUE(sp.s_parameter);
  EXPECT_EQ(sp.s_parameter->file_name, "hx4_mated.s4p");
  ASSERT_TRUE(sp.s_parameter->ports);
  const auto& ports = *sp.s_parameter->ports;
  ASSERT_EQ(ports.size(), 4u);
  const char* nodes[] = {"bp1", "bp2", "dc1", "dc2"};
  for (std::size_t i = 0; i < 4; ++i) {
    // The port is kept as the text in the file, so the expected value is a string as well.
    EXPECT_EQ(ports[i].port, std::to_string(i + 1));
    EXPECT_EQ(ports[i].node_name, nodes[i]);
  }
  expect_span(ports[0].span, 247, 1, 247, 7);  // "1   bp1"
  EXPECT_FALSE(doc.sections[0].s_parameter);

  ASSERT_TRUE(doc.header);
  EXPECT_EQ(doc.header->redistribution, "No");
  EXPECT_FALSE(doc.header->copyright);
  const model::family& f = *doc.family;
  EXPECT_EQ(f.name, "HX-4");
  ASSERT_EQ(f.models.size(), 2u);

  // The RLGC model: a tree path through the same launch section twice.
  const model::model_entry& rlgc = f.models[0];
  EXPECT_EQ(rlgc.name, "hx4_rlgc");
  // "hx4_rlgc        Mated    25p" on line 24; the definition on lines 28-36.
  expect_span(rlgc.list_span, 24, 1, 24, 28);
  expect_lines(rlgc.span, 28, 36);
  EXPECT_EQ(f.models[1].list_span.first_line, 25);
  EXPECT_FALSE(rlgc.nodal_path);
  ASSERT_EQ(rlgc.tree_path.size(), 5u);
  // Len and Mult are both held in one number, and the length kind says which it is. Here 0.004 is
  // a length; a value of 1 with mult is a count.
  EXPECT_EQ(rlgc.tree_path[1].length, length_kind::len);
  EXPECT_DOUBLE_EQ(rlgc.tree_path[1].value, 0.004);
  // Elements 1 and 3 both name hx4_launch and get the index of the one section record. A change to
  // that section therefore shows in both places of the path.
  EXPECT_EQ(rlgc.tree_path[1].target, 0u);
  EXPECT_EQ(rlgc.tree_path[2].target, 1u);
  EXPECT_EQ(rlgc.tree_path[3].target, 0u);
  ASSERT_EQ(rlgc.pin_maps.size(), 2u);
  EXPECT_EQ(rlgc.pin_maps[1].name, "hx4_daughter");
  EXPECT_EQ(rlgc.pin_maps[1].target, 1u);

  // The measured model: a nodal path through the S-parameter section.
  const model::model_entry& measured = f.models[1];
  EXPECT_EQ(measured.model_type, "S-parameter");
  EXPECT_TRUE(measured.tree_path.empty());
  ASSERT_TRUE(measured.nodal_path);
  // The path holds a node map, the section and another node map, so index 1 is the section.
  ASSERT_EQ(measured.nodal_path->size(), 3u);
  const model::nodal_element& n = (*measured.nodal_path)[1];
  EXPECT_EQ(n.kind, nodal_element_kind::section);
  EXPECT_EQ(n.name, "hx4_sparam");
  // The nodes keep the order in which they are written, which here is also the order of the
  // section's ports 1 to 4.
  EXPECT_EQ(n.nodes, (std::vector<std::string>{"bp1", "bp2", "dc1", "dc2"}));
  EXPECT_EQ(n.length, length_kind::mult);
  EXPECT_DOUBLE_EQ(n.value, 1.0);
  // Sections count over the whole document, not per model: hx4_sparam is the third one, after the
  // two that the RLGC model uses.
  EXPECT_EQ(n.target, 2u);
  ASSERT_EQ(measured.node_maps.size(), 2u);
  EXPECT_EQ(measured.node_maps[0].name, "hx4_backplane_nodes");
  EXPECT_EQ(measured.node_maps[1].target, 1u);

  ASSERT_EQ(f.node_maps.size(), 2u);
  const model::node_map& nm = f.node_maps[0];
  // Entry text is split into three columns here, where a pin map entry has two. The node name is
  // the middle one and ties the entry to the nodes in the path.
  ASSERT_EQ(nm.entries.size(), 2u);
  EXPECT_EQ(nm.entries[0].column1, "A1");
  EXPECT_EQ(nm.entries[0].node_name, "bp1");
  EXPECT_EQ(nm.entries[0].column3, "BP_SIG1");
  expect_span(nm.entries[0].span, 64, 1, 64, 18);  // "A1   bp1   BP_SIG1"
}

// ---- cable_assembly.icm: a nodal path with Sides ----

TEST(DocumentModel, CableAssemblyNodalPath) {
  load_result loaded = load_example("cable_assembly.icm");
  EXPECT_EQ(loaded.check.exit_status, 0);
  const model::document& doc = loaded.document;
  EXPECT_TRUE(doc.complete);
  EXPECT_EQ(doc.header->redistribution, "Specific");
  // "Specific" comes with a text, so here the optional part is present, unlike in the connector
  // example.
  EXPECT_TRUE(doc.header->redistribution_text);
  const model::model_entry& m = doc.family->models.at(0);
  EXPECT_EQ(m.name, "tw2_half_meter");
  EXPECT_TRUE(m.tree_path.empty());
  EXPECT_TRUE(m.pin_maps.empty());
  ASSERT_TRUE(m.nodal_path);

  // Sections in file order: paddle_card, twinax.
  struct expected_element {
    // Expected element of the nodal path. A null side stands for an element without a Side, and
    // the nodes are empty for node maps.
    nodal_element_kind kind;
    const char* name;
    const char* side;
    std::vector<std::string> nodes;
    length_kind length;
    double value;
    std::size_t target;
    int64_t first_line, last_line;
  };
  // The same node map serves both ends and only the side tells them apart, so both have target 0.
  // The paddle card is also used twice, with different nodes. A node map ends with its Side line,
  // which is why it covers two lines, and the second paddle card entry runs over two lines as
  // well.
  const std::vector<expected_element> expected = {
      {nodal_element_kind::node_map, "tw2_end", "A", {}, length_kind::mult, 0, 0, 35, 36},
      {nodal_element_kind::section, "paddle_card", nullptr, {"a_p", "a_n", "c1_p", "c1_n"},
       length_kind::mult, 1, 0, 37, 37},
      {nodal_element_kind::section, "twinax", nullptr, {"c1_p", "c1_n", "c2_p", "c2_n"},
       length_kind::len, 0.5, 1, 38, 38},
      {nodal_element_kind::section, "paddle_card", nullptr, {"c2_p", "c2_n", "b_p", "b_n"},
       length_kind::mult, 1, 0, 39, 40},
      {nodal_element_kind::node_map, "tw2_end", "B", {}, length_kind::mult, 0, 0, 41, 42},
  };
  const auto& path = *m.nodal_path;
  ASSERT_EQ(path.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(path[i].kind, expected[i].kind);
    EXPECT_EQ(path[i].name, expected[i].name);
    // A null pointer must not reach the string comparison, so the absent side takes its own
    // branch.
    if (expected[i].side)
      EXPECT_EQ(path[i].side, expected[i].side);
    else
      EXPECT_FALSE(path[i].side);
    EXPECT_EQ(path[i].nodes, expected[i].nodes);
    EXPECT_EQ(path[i].target, expected[i].target);
    expect_lines(path[i].span, expected[i].first_line, expected[i].last_line);
    // Node maps carry no length, so the table's mult and 0 in their rows are not compared.
    if (path[i].kind == nodal_element_kind::section) {
      EXPECT_EQ(path[i].length, expected[i].length);
      EXPECT_DOUBLE_EQ(path[i].value, expected[i].value);
    }
  }
  ASSERT_EQ(m.node_maps.size(), 2u);
  EXPECT_EQ(m.node_maps[0].side, "A");
  EXPECT_EQ(m.node_maps[1].side, "B");
  EXPECT_EQ(m.node_maps[1].span.first_line, 41);

  ASSERT_EQ(doc.sections.size(), 2u);
  expect_dense(doc.sections[0].inductance.at(0), {{2.1e-9, 0.9e-9}, {0.9e-9, 2.1e-9}});
  const model::section& twinax = doc.sections[1];
  EXPECT_EQ(twinax.derivation_method, "Distributed");
  ASSERT_EQ(twinax.conductance.size(), 1u);
  // The zeros beside the diagonal are expected in both cells of the pair, as for any other value.
  expect_dense(twinax.conductance[0], {{0.9e-3, 0}, {0, 0.9e-3}});
  expect_dense(twinax.capacitance.at(0), {{70e-12, -18e-12}, {-18e-12, 70e-12}});
}

// ---- legacy_riser.icm: an ICM 1.0 file, every matrix without [Frequency] ----

TEST(DocumentModel, LegacyRiserUnderItsOwnVersion) {
  // This file is loaded under its own version, not under the default mode, and has to pass with
  // status 0 that way.
  load_result loaded = load_example("legacy_riser.icm", true);
  EXPECT_EQ(loaded.check.exit_status, 0);
  const model::document& doc = loaded.document;
  EXPECT_TRUE(doc.complete);
  EXPECT_EQ(doc.header->icm_ver, "1.0");
  const model::family& f = *doc.family;
  ASSERT_EQ(f.models.size(), 2u);
  const model::model_entry& single = f.models[0];
  EXPECT_EQ(single.model_type, "SLM_general");
  EXPECT_EQ(single.sgr, "1:1");
  // Comparing with a number also checks that the impedance is present. The connector model above
  // leaves it absent.
  EXPECT_EQ(single.ref_impedance, 50.0);
  ASSERT_EQ(single.pin_maps.size(), 2u);
  // Both ends of this model use the first pin map, so both uses resolve to index 0 instead of
  // getting a copy each.
  EXPECT_EQ(single.pin_maps[0].target, 0u);
  EXPECT_EQ(single.pin_maps[1].target, 0u);
  EXPECT_EQ(single.tree_path.at(1).target, 0u);
  const model::model_entry& pairs = f.models[1];
  ASSERT_TRUE(pairs.nodal_path);
  EXPECT_EQ(pairs.nodal_path->at(1).target, 1u);
  EXPECT_EQ(pairs.nodal_path->at(1).nodes, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
  EXPECT_FALSE(pairs.nodal_path->at(0).side);

  ASSERT_EQ(doc.sections.size(), 2u);
  for (const model::section& s : doc.sections)
    for (const auto* chain : {&s.resistance, &s.inductance, &s.capacitance, &s.conductance})
      for (const model::matrix& m : *chain) EXPECT_FALSE(m.frequency) << s.name;

  const model::section& riser = doc.sections[0];
  // The dense form cannot tell a zero written in the file from one filled in. The entry count
  // after it makes that difference.
  expect_dense(riser.inductance.at(0), {{1.8e-9, 0, 0, 0},
                                        {0, 1.8e-9, 0, 0},
                                        {0, 0, 1.8e-9, 0},
                                        {0, 0, 0, 1.8e-9}});
  EXPECT_EQ(riser.inductance[0].entries.size(), 10u);  // the zeros are given
  EXPECT_EQ(riser.capacitance.at(0).form, representation::diagonal);
  const model::section& pair = doc.sections[1];
  EXPECT_EQ(pair.inductance.at(0).form, representation::banded);
  // In a matrix of two rows a bandwidth of 1 already covers every cell, so the result has no
  // zeros.
  expect_dense(pair.inductance[0], {{2.0e-9, 0.6e-9}, {0.6e-9, 2.0e-9}});
  EXPECT_EQ(pair.capacitance.at(0).form, representation::sparse);
  expect_dense(pair.capacitance[0], {{0.55e-12, -0.12e-12}, {-0.12e-12, 0.55e-12}});
  expect_span(pair.capacitance[0].row_lines[0].span, 99, 1, 101, 10);  // " 2  -0.12p"
}

// ---- fixtures ----

std::string small_file(const std::string& section_body) {
  return "[Begin Header]\n"
         "[ICM Ver] 1.1\n"
         "[File Name] small.icm\n"
         "[File Rev] 1\n"
         "[Date] today\n"
         "[Source] here\n"
         "[Redistribution] Yes\n"
         "[End Header]\n"
         "[Begin ICM Family] F\n"
         "[Manufacturer] M\n"
         "[ICM Family Description] D\n"
         "[ICM Model List]\n"
         "m Mated 1p\n"
         "[Begin ICM Model] m\n"
         "ICM_model_type MLM\n"
         "[Tree Path Description]\n"
         "Model_pinmap p\n"
         "Side A\n"
         "Section Mult=1 s\n"
         "Model_pinmap p\n"
         "Side B\n"
         "[End ICM Model]\n"
         "[ICM Pin Map] p\n"
         "Pin_order Unordered\n"
         "Pin_list\n"
         "1 A\n"
         "2 B\n"
         "[End ICM Family]\n"
         "[Begin ICM Section] s\n" +
         section_body + "[End ICM Section]\n[End]\n";
}

// A buffer has no path to take a name from, so the options supply one. It matches the [File Name]
// line of small_file.
check_options buffer_options() {
  check_options options;
  options.input_file_name = "small.icm";
  return options;
}

TEST(DocumentModel, FrequencyGivenAsZeroIsNotAbsent) {
  // The two texts differ only in the [Frequency] line, so a difference between the results can
  // only come from it.
  const std::string with_zero = small_file(
      "[Derivation Method] Lumped\n"
      "[Inductance Matrix] Full_matrix\n"
      "[Frequency] 0\n"
      "[Row] 1\n"
      "1n 2n\n"
      "[Row] 2\n"
      "3n\n");
  const std::string without = small_file(
      "[Derivation Method] Lumped\n"
      "[Inductance Matrix] Full_matrix\n"
      "[Row] 1\n"
      "1n 2n\n"
      "[Row] 2\n"
      "3n\n");
  load_result a = load_buffer(with_zero, buffer_options());
  load_result b = load_buffer(without, buffer_options());
  // Asserted, because the checks below need both matrices to have been accepted.
  ASSERT_EQ(a.check.errors, 0);
  ASSERT_EQ(b.check.errors, 0);
  const model::matrix& ma = a.document.sections.at(0).inductance.at(0);
  const model::matrix& mb = b.document.sections.at(0).inductance.at(0);
  // Presence is tested apart from the value. Code that treated 0.0 as "no frequency" would make
  // the two files look the same.
  ASSERT_TRUE(ma.frequency);
  EXPECT_EQ(*ma.frequency, 0.0);
  EXPECT_FALSE(mb.frequency);
  expect_dense(mb, {{1e-9, 2e-9}, {2e-9, 3e-9}});
  // The same path resolves in both.
  EXPECT_EQ(b.document.family->models.at(0).tree_path.at(1).target, 0u);
}

// The lists of lines of one kind are read one after another: each record
// keeps its own lines, a longer list before a shorter one included, and the
// second nodal path starts with its own first element.
TEST(DocumentModel, ListsOfOneKindKeepTheirOwnLines) {
  // Each kind has lists of different lengths, the longer one first: three pins then one, three
  // node map entries then one, four path elements then two. A reader that lost its place between
  // lists would give the later record lines of the earlier one.
  const std::string text =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] lists.icm\n[File Rev] 1\n"
      "[Date] today\n[Source] here\n[Redistribution] Yes\n[End Header]\n"
      "[Begin ICM Family] F\n[Manufacturer] M\n[ICM Family Description] D\n"
      "[ICM Model List]\na Mated 1p\nb Mated 1p\n"
      "[Begin ICM Model] a\nICM_model_type MLM\n[Nodal Path Description]\n"
      "Model_nodemap na\nN_section ( x y ) Mult=1 s\nN_section ( y z ) Len=2 s\n"
      "Model_nodemap nb\n[End ICM Model]\n"
      "[Begin ICM Model] b\nICM_model_type MLM\n[Nodal Path Description]\n"
      "Model_nodemap nb\nN_section ( q r ) Mult=3 s\n[End ICM Model]\n"
      "[ICM Pin Map] p1\nPin_order Unordered\nPin_list\n1 A\n2 B\n3 C\n"
      "[ICM Pin Map] p2\nPin_order Unordered\nPin_list\n9 Z\n"
      "[ICM Node Map] na\n1 x A\n2 y A\n3 z A\n"
      "[ICM Node Map] nb\n7 q B\n"
      "[End ICM Family]\n"
      "[Begin ICM Section] s\n[Derivation Method] Lumped\n"
      "[Resistance Matrix] Diagonal_matrix\n1\n[End ICM Section]\n[End]\n";
  // Only the lists are checked here; the test makes no claim about the errors of this run.
  load_result loaded = load_buffer(text, buffer_options());
  ASSERT_TRUE(loaded.document.family);
  const model::family& f = *loaded.document.family;
  ASSERT_EQ(f.pin_maps.size(), 2u);
  ASSERT_EQ(f.pin_maps[0].pins.size(), 3u);
  EXPECT_EQ(f.pin_maps[0].pins[2].column1, "3");
  EXPECT_EQ(f.pin_maps[0].pins[2].column2, "C");
  // The size matters as much as the content: the second list must neither keep pins of the first
  // nor run past its single line.
  ASSERT_EQ(f.pin_maps[1].pins.size(), 1u);
  EXPECT_EQ(f.pin_maps[1].pins[0].column1, "9");
  EXPECT_EQ(f.pin_maps[1].pins[0].column2, "Z");
  ASSERT_EQ(f.node_maps.size(), 2u);
  ASSERT_EQ(f.node_maps[0].entries.size(), 3u);
  EXPECT_EQ(f.node_maps[0].entries[2].node_name, "z");
  ASSERT_EQ(f.node_maps[1].entries.size(), 1u);
  EXPECT_EQ(f.node_maps[1].entries[0].column1, "7");
  EXPECT_EQ(f.node_maps[1].entries[0].node_name, "q");
  EXPECT_EQ(f.node_maps[1].entries[0].column3, "B");

  ASSERT_EQ(f.models.size(), 2u);
  ASSERT_TRUE(f.models[0].nodal_path);
  ASSERT_TRUE(f.models[1].nodal_path);
  // The paths share the section s and the node map nb, so names alone do not prove which model an
  // element belongs to. The lengths (1, 2 and 3) and the nodes do.
  const std::vector<model::nodal_element>& first = *f.models[0].nodal_path;
  const std::vector<model::nodal_element>& second = *f.models[1].nodal_path;
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[2].length, length_kind::len);
  EXPECT_EQ(first[2].value, 2.0);
  EXPECT_EQ(first[2].nodes, (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(first[3].name, "nb");
  ASSERT_EQ(second.size(), 2u);
  // The last element of the first path is also named nb. The size of 2 and the section after it
  // show that this one is the second model's own.
  EXPECT_EQ(second[0].kind, nodal_element_kind::node_map);
  EXPECT_EQ(second[0].name, "nb");
  EXPECT_EQ(second[1].length, length_kind::mult);
  EXPECT_EQ(second[1].value, 3.0);
  EXPECT_EQ(second[1].nodes, (std::vector<std::string>{"q", "r"}));
}

TEST(DocumentModel, FileWithErrorsGivesIncompleteDocument) {
  // [Row] 0 is an ERROR (row 1 assumed); the pin map "q" names nothing.
  std::string text = small_file(
      "[Derivation Method] Lumped\n"
      "[Capacitance Matrix] Sparse_matrix\n"
      "[Row] 0\n"
      "1 5p\n"
      "2 -1p\n"
      "[Row] 2\n"
      "2 5p\n");
  // Searching with the "Side B" line after it picks the second of two equal path lines. Only the
  // 14 characters of "Model_pinmap p" are replaced, so the Side and the line count stay as they
  // were.
  text.replace(text.find("Model_pinmap p\nSide B"), 14, "Model_pinmap q");
  // A listed model that is never defined.
  text.replace(text.find("m Mated 1p\n"), 11, "m Mated 1p\nn Unmated_side_A 2p\n");
  load_result loaded = load_buffer(text, buffer_options());
  // The exact number of errors is left open, so further messages do not break the test. The exit
  // status is fixed at 1.
  EXPECT_GE(loaded.check.errors, 1);
  EXPECT_EQ(loaded.check.exit_status, 1);
  const model::document& doc = loaded.document;
  EXPECT_FALSE(doc.complete);
  ASSERT_TRUE(doc.header);
  EXPECT_EQ(doc.header->file_name, "small.icm");
  ASSERT_TRUE(doc.family);
  ASSERT_EQ(doc.family->models.size(), 2u);
  const model::model_entry& listed = doc.family->models[1];
  // An entry of the model list exists without a definition. It keeps what its line says, name,
  // mating and slew, and everything that a definition would add stays absent or empty.
  EXPECT_FALSE(listed.defined);
  EXPECT_EQ(listed.name, "n");
  EXPECT_EQ(listed.mating, "Unmated_side_A");
  EXPECT_DOUBLE_EQ(listed.slew, 2e-12);
  EXPECT_FALSE(listed.model_type);
  EXPECT_TRUE(listed.tree_path.empty());
  expect_span(listed.list_span, 14, 1, 14, 19);
  const model::model_entry& m = doc.family->models.at(0);
  // The message is searched for in the whole list, so its place among the other diagnostics does
  // not matter, but its wording does.
  bool row_reported = false;
  for (const check_diagnostic& d : loaded.check.diagnostics)
    row_reported |= d.text == "[Row] number '0' must be greater than '0'.";
  EXPECT_TRUE(row_reported);
  ASSERT_EQ(m.pin_maps.size(), 2u);
  EXPECT_EQ(m.pin_maps[0].target, 0u);
  EXPECT_EQ(m.pin_maps[0].side, "A");
  EXPECT_EQ(m.pin_maps[1].name, "q");
  EXPECT_EQ(m.pin_maps[1].side, "B");
  // A name that matches nothing still leaves its entry, with name, side and position. Only the
  // target is absent, so readers must test it before they use it as an index.
  EXPECT_FALSE(m.pin_maps[1].target);
  ASSERT_EQ(doc.sections.size(), 1u);
  const model::matrix& c = doc.sections[0].capacitance.at(0);
  // The row reported as an error still contributes its values, as row 1: 5p on the diagonal and
  // -1p beside it, mirrored into row 2.
  expect_dense(c, {{5e-12, -1e-12}, {-1e-12, 5e-12}});
  EXPECT_EQ(c.row_lines.at(0).row, 1);

  // Loading reports what checking reports.
  check_result checked = check_buffer(text, buffer_options());
  // Checking and loading must not drift apart: building the document may neither add a diagnostic
  // nor lose one, and order, spans and codes have to match as well.
  EXPECT_EQ(checked.errors, loaded.check.errors);
  EXPECT_EQ(checked.warnings, loaded.check.warnings);
  ASSERT_EQ(checked.diagnostics.size(), loaded.check.diagnostics.size());
  for (std::size_t i = 0; i < checked.diagnostics.size(); ++i) {
    EXPECT_EQ(checked.diagnostics[i].text, loaded.check.diagnostics[i].text);
    EXPECT_EQ(checked.diagnostics[i].span, loaded.check.diagnostics[i].span);
    EXPECT_EQ(checked.diagnostics[i].code, loaded.check.diagnostics[i].code);
  }
}

// The bytes of `text` up to `cut`, then a read failure.
class failing_input final : public input_stream {
 public:
  // The argument cut is a number of bytes. Only a view is kept, so the text passed in must live as
  // long as this input does.
  failing_input(std::string_view text, std::size_t cut) : rest_(text.substr(0, cut)) {}
  // Hands out the remaining bytes in pieces of at most size. With 10 bytes left and a size of 4,
  // the calls return 4, 4, 2 and then 0, and only that last call sets the failure.
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, rest_.size());
    rest_.copy(buffer, n);
    rest_.remove_prefix(n);
    // Set after the last byte was delivered, not together with it, so the caller gets everything
    // before the cut first.
    failed_ = n == 0;
    return n;
  }
  // A read of 0 bytes alone looks like the end of the input. This is what tells the caller that it
  // was a failure.
  bool error() const override { return failed_; }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

TEST(DocumentModel, FatalStopKeepsWhatWasBuilt) {
  // The input fails inside the section: the header and the family are
  // attached, the section is not.
  const std::string text = small_file(
      "[Derivation Method] Lumped\n"
      "[Inductance Matrix] Full_matrix\n"
      "[Row] 1\n"
      "1n 2n\n");
  // The cut falls just before the first row, so the section and its matrix have been opened but
  // neither is finished.
  failing_input input(text, text.find("[Row] 1"));
  model::document doc;
  // Preset to true, so that the false expected below must have been written by the run and is not
  // just the initial value.
  doc.complete = true;
  // The run ends in an exception and returns no result. The document is passed by pointer so that
  // what was attached before the stop remains readable.
  EXPECT_THROW(run_check(input, buffer_options(), {}, &doc), fatal_stop);
  EXPECT_FALSE(doc.complete);
  ASSERT_TRUE(doc.header);
  EXPECT_EQ(doc.header->date, "today");
  ASSERT_TRUE(doc.family);
  // The family was closed before the cut, so its lists are whole: both pins are there.
  EXPECT_EQ(doc.family->pin_maps.at(0).pins.size(), 2u);
  EXPECT_TRUE(doc.sections.empty());
  // The path names a section that was never attached.
  EXPECT_EQ(doc.family->models.at(0).tree_path.at(1).name, "s");
  // The path keeps the name it read, but there is no section record to point to, so the target
  // stays absent.
  EXPECT_FALSE(doc.family->models.at(0).tree_path.at(1).target);
}

TEST(DocumentModel, NothingBuiltAndNothingRead) {
  // A comment alone is input that was read but holds no document. It gives status 1 and an
  // incomplete document with nothing in it.
  load_result empty = load_buffer("| only a comment\n", buffer_options());
  EXPECT_EQ(empty.check.exit_status, 1);
  EXPECT_FALSE(empty.document.complete);
  EXPECT_FALSE(empty.document.header);
  EXPECT_FALSE(empty.document.family);
  EXPECT_TRUE(empty.document.sections.empty());

  // A file that cannot be opened is reported through input_read, not by an exception, and the
  // document is returned empty.
  load_result missing = load_path(example_path("no_such_file.icm"), check_options{});
  EXPECT_FALSE(missing.check.input_read);
  EXPECT_FALSE(missing.document.complete);
  EXPECT_FALSE(missing.document.family);
}

TEST(DocumentModel, LoadingReportsWhatCheckingReports) {
  for (const char* name : {"connector_family.icm", "backplane_sections.icm", "cable_assembly.icm",
                           "legacy_riser.icm"}) {
    SCOPED_TRACE(name);
    check_options options;
    // The higher verbosity brings info and debug messages into the comparison as well as warnings
    // and errors.
    options.verbosity = 3;
    check_result checked = check_path(example_path(name), options);
    load_result loaded = load_path(example_path(name), options);
    // The two results are compared with each other only. No fixed status is expected, which lets
    // the legacy file take part under the default version mode too.
    EXPECT_EQ(checked.exit_status, loaded.check.exit_status);
    EXPECT_EQ(checked.infos, loaded.check.infos);
    EXPECT_EQ(checked.debugs, loaded.check.debugs);
    // Equal sizes are asserted first, since the loop indexes both lists.
    ASSERT_EQ(checked.diagnostics.size(), loaded.check.diagnostics.size());
    for (std::size_t i = 0; i < checked.diagnostics.size(); ++i) {
      EXPECT_EQ(checked.diagnostics[i].text, loaded.check.diagnostics[i].text) << i;
      EXPECT_EQ(checked.diagnostics[i].span, loaded.check.diagnostics[i].span) << i;
      EXPECT_EQ(checked.diagnostics[i].code, loaded.check.diagnostics[i].code) << i;
    }
  }
}

model::document load_and_drop_the_run() {
  // The result, with its diagnostics, is destroyed on return. Only the document leaves the
  // function, moved out because a member of a local object would otherwise be copied.
  load_result loaded = load_example("cable_assembly.icm");
  return std::move(loaded.document);
}

TEST(DocumentModel, OutlivesItsRun) {
  // From here on nothing of the run that built the document is alive. A name or list that still
  // referred to the run's storage would now dangle.
  model::document kept = load_and_drop_the_run();
  // Other runs in between make and free their own records and names.
  for (int i = 0; i < 3; ++i) load_example("connector_family.icm");
  // The copy has to own everything too. The original is emptied on the next line, so anything the
  // copy merely shared with it by pointer or view would be gone when it is read below.
  model::document copy = kept;
  kept = model::document{};
  ASSERT_TRUE(copy.family);
  // These reads go to the depths of the document, an entry's text, a node name and matrix values,
  // because a top-level field could survive where nested ones do not.
  EXPECT_EQ(copy.family->node_maps.at(0).entries.at(3).column3, "TX_N");
  EXPECT_EQ(copy.family->models.at(0).nodal_path->at(2).nodes.at(3), "c2_n");
  expect_dense(copy.sections.at(1).inductance.at(0), {{330e-9, 95e-9}, {95e-9, 330e-9}});
}

// The connector example with `insert` after its bx8_contact path line.
std::string connector_with(const std::string& insert) {
  // Opened as binary so that line ends arrive unchanged, because the anchor below includes the
  // newline.
  std::ifstream in(example_path("connector_family.icm"), std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string anchor = "Section Mult=1 bx8_contact\n";
  return text.insert(text.find(anchor) + anchor.size(), insert);
}

TEST(DocumentModel, LongAndDeepTreePaths) {
  check_options options;
  options.input_file_name = "connector_family.icm";
  // The buffer has no directory of its own, so the examples directory is given explicitly.
  options.model_directory = (std::filesystem::path(TESSARY_SOURCE_DIR) / "examples/").string();

  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "Section Len=0.5 bx8_stub\n";
  load_result long_path = load_buffer(connector_with(lines), options);
  EXPECT_EQ(long_path.check.errors, 0);
  const auto& path = long_path.document.family->models.at(0).tree_path;
  // The seven original elements stay at the top level, four before the inserted lines and three
  // after.
  ASSERT_EQ(path.size(), 7u + 100000u);
  EXPECT_EQ(path[4].name, "bx8_stub");
  EXPECT_EQ(path[4].target, 1u);
  EXPECT_EQ(path[4].span.first_line, 47);
  // The inserted sections take indices 4 to 4 + 99999 = 100003, and the line number grows with the
  // index. The second original Fork comes right after them, at 100004.
  EXPECT_EQ(path[100003].span.first_line, 47 + 99999);
  EXPECT_EQ(path[100004].kind, tree_element_kind::fork);

  // Forks nested 2000 deep around one section: each level holds the next.
  const int depth = 2000;
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "Fork\n";
  nested += "Section Len=0.5 bx8_stub\n";
  for (int i = 0; i < depth; ++i) nested += "Endfork\n";
  load_result deep = load_buffer(connector_with(nested), options);
  const auto& deep_path = deep.document.family->models.at(0).tree_path;
  // The whole nest is one element of the top level, so the path grows from seven elements to
  // eight.
  ASSERT_EQ(deep_path.size(), 8u);
  const model::tree_element* e = &deep_path[4];
  int levels = 0;
  // Follows the single child down with a pointer, so the test itself needs no recursion however
  // deep the nest is.
  while (e->kind == tree_element_kind::fork) {
    ASSERT_EQ(e->members.size(), 1u);
    EXPECT_EQ(e->span.first_line, 47 + levels);
    // Each level starts one line later and ends one line earlier. The outermost Fork covers 47 to
    // 4047 and the innermost, level 1999, covers 2046 to 2048, with the Section on 2047.
    EXPECT_EQ(e->span.last_line, 47 + 2 * depth - levels);
    e = &e->members[0];
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(e->name, "bx8_stub");
  // Copies the nested elements as well, so copying and later destroying a document must also cope
  // with 2000 levels.
  model::document copy = deep.document;
  EXPECT_EQ(copy.family->models.at(0).tree_path.size(), 8u);
}

TEST(DocumentModel, DenseFormRejectsShortOutput) {
  model::matrix m;
  m.rows = m.columns = 2;
  m.entries = {{1, 1, 1.0}, {1, 2, 2.0}, {2, 2, 3.0}};
  // Three cells are too few for 2 * 2. The call has to refuse them with an exception instead of
  // writing past the end.
  std::vector<double> out(3);
  EXPECT_THROW(m.fill_dense(out), std::invalid_argument);
  // Filled with 9.0, so a cell that fill_dense did not write would show up in the comparison.
  out.assign(4, 9.0);
  m.fill_dense(out);
  // The second 2.0 is cell (2, 1), which has no entry of its own and is the mirror of (1, 2).
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0, 2.0, 3.0}));
  // A default matrix has no rows, and its dense form is an empty vector, not an error.
  EXPECT_TRUE(model::matrix{}.dense().empty());
}

}  // namespace
}  // namespace tessary
