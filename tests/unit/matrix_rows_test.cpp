// The rows of a matrix as the grammar collects them: the row numbers taken
// (a range while they run on one by one, a set once one is out of order),
// and the records of rows and value lists used again by the next row and the
// next matrix, which must start empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../fuzz/fuzz_input.hpp"
#include "driver/run_check.hpp"
#include "grammar/icm_actions.hpp"

namespace tessary {
namespace {

TEST(MatrixRows, TakenRowsAnswerAsASetWould) {
  struct rows_case {
    std::vector<int32_t> taken;
    std::vector<std::pair<int32_t, bool>> asked;
  };
  const rows_case cases[] = {
      {{}, {{0, false}, {1, false}}},
      {{1, 2, 3}, {{0, false}, {1, true}, {3, true}, {4, false}}},
      {{5, 6}, {{4, false}, {5, true}, {6, true}, {7, false}}},
      {{2, 2}, {{2, true}, {3, false}}},  // taking one again does not extend the run
      {{1, 2, 4}, {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}}},
      {{3, 1, 2}, {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}}},
      {{1, 2, 4, 3}, {{3, true}, {5, false}}},
      {{INT32_MAX - 1, INT32_MAX}, {{INT32_MAX - 2, false}, {INT32_MAX - 1, true}, {INT32_MAX, true}}},
      {{INT32_MAX, 1}, {{1, true}, {2, false}, {INT32_MAX, true}}},
      {{-3, -2}, {{-3, true}, {-2, true}, {-1, false}}},
  };
  for (const rows_case& c : cases) {
    taken_rows rows;
    std::string taken;
    for (int32_t r : c.taken) {
      rows.insert(r);
      taken += std::to_string(r) + " ";
    }
    for (const auto& [row, expected] : c.asked)
      EXPECT_EQ(rows.contains(row), expected) << "taken " << taken << "asked " << row;
  }
}

// Two pins, an [Inductance Matrix] at two frequencies: the second
// frequency's rows repeat the first's numbers, one [Row] has no values and
// one comes twice.
std::string two_frequency_file() {
  std::string text =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] rows.icm\n[File Rev] 1\n[Date] today\n"
      "[Source] here\n[Notes] none\n[Disclaimer] none\n[Copyright] none\n[End Header]\n"
      "[Begin ICM Family] fam\n[Manufacturer] us\n[ICM Family Description] a family\n"
      "[ICM Model List]\nconn Mated 1.0\n[Begin ICM Model] conn\nICM_model_type MLM\n"
      "[Tree Path Description]\nModel_pinmap top\nSection Mult=1 body\nModel_pinmap bottom\n"
      "[End ICM Model]\n";
  for (const char* side : {"top", "bottom"})
    text += std::string("[ICM Pin Map] ") + side + "\nPin_order Unordered\nPin_list\n1 s1\n2 s2\n";
  text += "[End ICM Family]\n[Begin ICM Section] body\n[Derivation Method] Lumped\n";
  text += "[Inductance Matrix] Full_matrix\n[Frequency] 0\n[Row] 1\n1 2\n[Row] 2\n3\n";
  text += "[Frequency] 1000\n[Row] 1\n4 5\n[Row] 2\n[Row] 2\n6\n[Row] 1\n7 8\n";
  return text + "[End ICM Section]\n[End]\n";
}

int64_t line_of(const std::string& text, const std::string& line, int occurrence) {
  int64_t number = 1;
  std::size_t at = 0;
  for (;;) {
    if (text.compare(at, line.size() + 1, line + "\n") == 0 && --occurrence == 0) return number;
    at = text.find('\n', at);
    if (at == std::string::npos) return 0;
    ++at;
    ++number;
  }
}

TEST(MatrixRows, RowsAndListsUsedAgainStartEmpty) {
  const std::string text = two_frequency_file();
  memory_input input(text);
  check_options options;
  options.input_file_name = "rows.icm";
  model::document document;
  const check_result result = run_check(input, options, {}, &document);
  std::vector<std::pair<int64_t, std::string>> row_errors;
  for (const check_diagnostic& d : result.diagnostics)
    if (d.severity == Severity::Error && d.text.find("[Row]") != std::string::npos)
      row_errors.emplace_back(d.line(), d.text);
  // Row 1 of the second frequency is no duplicate of the first's; the
  // [Row] 2 without values is not taken, so the next [Row] 2 follows row 1.
  const std::vector<std::pair<int64_t, std::string>> expected = {
      {line_of(text, "[Row] 2", 2), "[Row] 2 has no values."},
      {line_of(text, "[Row] 1", 3), "Duplicate '[Row] 1'."},
  };
  EXPECT_EQ(row_errors, expected);

  ASSERT_EQ(document.sections.size(), 1u);
  const auto& chain = document.sections[0].inductance;
  ASSERT_EQ(chain.size(), 2u);
  auto entries_of = [](const model::matrix& m) {
    std::vector<std::tuple<int32_t, int32_t, double>> out;
    for (const model::matrix_entry& e : m.entries) out.emplace_back(e.row, e.column, e.value);
    return out;
  };
  using entries = std::vector<std::tuple<int32_t, int32_t, double>>;
  EXPECT_EQ(entries_of(chain[0]), (entries{{1, 1, 1.0}, {1, 2, 2.0}, {2, 2, 3.0}}));
  EXPECT_EQ(entries_of(chain[1]), (entries{{1, 1, 4.0}, {1, 2, 5.0}, {2, 2, 6.0}}));
}

}  // namespace
}  // namespace tessary
