// Hostile inputs whose output is too large for a whole-program case: each is
// generated here, run through check_buffer, and judged by its exit status,
// its counts and its first and last diagnostics.  None may crash, recurse as
// deep as the input is long, or take time out of proportion to its size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary {
namespace {

std::string read_example(const char* name) {
  std::ifstream in(std::filesystem::path(TESSARY_SOURCE_DIR) / "examples" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `text` with `insert` placed after the first occurrence of the line `after`.
std::string insert_after(const std::string& text, const std::string& after,
                         const std::string& insert) {
  std::size_t at = text.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  at += after.size();
  return text.substr(0, at) + insert + text.substr(at);
}

std::string repeat(const std::string& line, int count) {
  std::string out;
  out.reserve(line.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// The first and the last diagnostic delivered, and how many there were.
struct ends {
  check_diagnostic first, last;
  long count = 0;
};

check_result run(const std::string& model, const check_options& options, ends& seen) {
  return check_buffer(model, options, [&](const check_diagnostic& d) {
    if (seen.count++ == 0) seen.first = d;
    seen.last = d;
  });
}

check_options options_for(const char* file_name, int verbosity = 1) {
  check_options o;
  o.verbosity = verbosity;
  o.input_file_name = file_name;
  o.model_directory = std::string(TESSARY_SOURCE_DIR) + "/examples/";
  return o;
}

void expect_diagnostic(const check_diagnostic& d, Severity severity, int64_t line, int64_t column,
                       const std::string& text) {
  EXPECT_EQ(d.severity, severity) << d.text;
  EXPECT_EQ(d.line(), line) << d.text;
  EXPECT_EQ(d.column(), column) << d.text;
  EXPECT_EQ(d.text, text);
}

// A text string holds one run of text characters: the blank after the
// keyword and the letters form a single match, however long.  The line gets
// its length ERROR at its newline, and the check goes on: every diagnostic
// after it is one that the same file with a short [Source] line gets.
TEST(Hostile, LongestSingleMatch) {
  auto model = [](std::size_t letters) {
    return "[Begin Header]\n[Source] " + std::string(letters, 'a') + "\n[End]\n";
  };
  std::vector<check_diagnostic> short_line;
  check_result short_result =
      check_buffer(model(100), options_for("long.icm"),
                   [&](const check_diagnostic& d) { short_line.push_back(d); });
  ASSERT_FALSE(short_line.empty());
  for (std::size_t letters : {std::size_t{16381}, std::size_t{16382}, std::size_t{40000},
                              std::size_t{1} << 22}) {
    SCOPED_TRACE(letters);
    std::vector<check_diagnostic> seen;
    check_result result = check_buffer(model(letters), options_for("long.icm"),
                                       [&](const check_diagnostic& d) { seen.push_back(d); });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.fatal_message, "");
    ASSERT_EQ(seen.size(), short_line.size() + 1);
    // 9 characters of "[Source] " and the letters; the newline follows.
    const int64_t length = 9 + static_cast<int64_t>(letters);
    expect_diagnostic(seen.front(), Severity::Error, 2, length + 1,
                      "Line contains " + std::to_string(length) +
                          " characters.  The maximum is 120.");
    for (std::size_t i = 0; i < short_line.size(); ++i) {
      EXPECT_EQ(seen[i + 1].text, short_line[i].text);
      EXPECT_EQ(seen[i + 1].line(), short_line[i].line());
      EXPECT_EQ(seen[i + 1].column(), short_line[i].column());
    }
    EXPECT_EQ(result.errors, short_result.errors + 1);
  }
}

// Each Fork without its Endfork opens one more level; the parser's stacks
// stop at 10000 entries, inside the Fork lines, at the end of a Fork line.
TEST(Hostile, NestedForksOverflowTheParserStack) {
  const std::string base = read_example("connector_family.icm");
  const std::string anchor = "Section Mult=1 bx8_contact\n";
  const int32_t first_fork_line = 47;
  const int forks = 12000;
  ends seen;
  check_result result = run(insert_after(base, anchor, repeat("Fork\n", forks)),
                            options_for("connector_family.icm"), seen);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, 1);
  ASSERT_EQ(seen.count, 1);
  EXPECT_EQ(seen.last.text, "parser stack overflow");
  EXPECT_EQ(seen.last.column(), 5);
  EXPECT_GT(seen.last.line(), first_fork_line + 9000);
  EXPECT_LT(seen.last.line(), first_fork_line + 10000);
}

// A million Section lines in one tree path and a million names in one node
// list: the chains are built and walked without recursion and without
// walking them on every append.
TEST(Hostile, MillionSectionTreePath) {
  const std::string base = read_example("connector_family.icm");
  const std::string line = "Section Mult=1 bx8_contact\n";
  const int extra = 1000000;
  ends plain, long_path;
  check_result before = run(base, options_for("connector_family.icm", 2), plain);
  check_result after = run(insert_after(base, line, repeat(line, extra)),
                           options_for("connector_family.icm", 2), long_path);
  // The same clean result, with the lines after the path moved down.
  EXPECT_EQ(after.exit_status, 0);
  EXPECT_EQ(after.errors, 0);
  EXPECT_EQ(after.warnings, 0);
  EXPECT_EQ(after.infos, before.infos);
  expect_diagnostic(long_path.first, Severity::Info, 8, 1,
                    "[Begin Header] found, beginning IBIS ICM Model compilation.");
  expect_diagnostic(long_path.last, Severity::Info, plain.last.line() + extra, 1,
                    "[End] found, finishing IBIS ICM Model compilation.");
}

TEST(Hostile, MillionNameNodeList) {
  const std::string base = read_example("backplane_sections.icm");
  const std::string old_list = "N_section ( bp1 bp2 dc1 dc2 )";
  std::string names = "N_section ( bp1 bp2 dc1 dc2\n";
  const int extra = 1000000;
  for (int i = 0; i < extra; ++i) {
    names += 'x';
    names += std::to_string(i);
    names += i % 10 == 9 ? '\n' : ' ';
  }
  names += ")";
  std::string model = base;
  model.replace(model.find(old_list), old_list.size(), names);
  ends seen;
  check_result result = run(model, options_for("backplane_sections.icm"), seen);
  // The section has four ports: the count differs, and every extra name is
  // missing from its port list.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, 1 + extra);
  EXPECT_EQ(seen.count, 1 + extra);
  expect_diagnostic(
      seen.first, Severity::Error, 43, 1,
      "N_section 'hx4_sparam' node count (1000004) does not match Port_assignment Node count (4).");
  expect_diagnostic(
      seen.last, Severity::Error, 43, 1,
      "N_section 'hx4_sparam' Node 'x999999' is not present in the [S-parameter] Port_assignment.");
}

// The per-cell findings of a model whose swath pin list is `pins` (one
// "pin row column" line each), and the count of the unlisted cells.
std::vector<std::string> swath_cell_findings(const std::string& pins) {
  const std::string model =
      "[Begin Header]\n[ICM Ver] 1.1\n[End Header]\n[Begin ICM Family] f\n"
      "[Begin ICM Model] m\nICM_model_type MLM\n[Tree Path Description]\nModel_pinmap p\n"
      "[ICM Swath Pin Numbers]\n" +
      pins + "[End ICM Model]\n[End ICM Family]\n[End]\n";
  check_result result = check_buffer(model, options_for("swath.icm", 3));
  std::vector<std::string> found;
  for (const auto& d : result.diagnostics)
    if (d.text.starts_with("Swath pin entry (") || d.text.starts_with("The other "))
      found.push_back(d.text);
  return found;
}

// A swath pin at row 100000000 makes an array of ten billion cells: the
// occupied cells are reported and the missing ones counted, not listed.
TEST(Hostile, SwathArrayFarLargerThanItsEntries) {
  EXPECT_EQ(
      swath_cell_findings("A1 1 1\nA2 1 1\nA3 100000000 100\n"),
      (std::vector<std::string>{
          "Swath pin entry (1, 1) is duplicated.",
          "Swath pin entry (100000000, 100) is just right.",
          "The other 9999999998 swath pin entries of the array are missing; they are not listed.",
      }));
}

// A small array is still walked cell by cell, the missing cells included.
TEST(Hostile, SwathArrayListsItsMissingCells) {
  EXPECT_EQ(swath_cell_findings("A1 2 2\nA2 1 1\nA3 1 1\n"),
            (std::vector<std::string>{
                "Swath pin entry (1, 1) is duplicated.",
                "Swath pin entry (1, 2) is missing.",
                "Swath pin entry (2, 1) is missing.",
                "Swath pin entry (2, 2) is just right.",
            }));
}

// A file that exists but may not be read is reported like a missing one.
// Running as root, permissions do not stop the read, so the test is skipped.
TEST(Hostile, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  const auto path = std::filesystem::temp_directory_path() / "tessary_unreadable.icm";
  { std::ofstream(path) << "[Begin Header]\n"; }
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  check_result result = check_path(path.string(), check_options{});
  std::filesystem::remove(path);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.fatal_message, path.string() + ": Permission denied");
}

TEST(Hostile, DirectoryAsModelFile) {
  const std::string dir = std::string(TESSARY_SOURCE_DIR) + "/examples";
  check_result result = check_path(dir, check_options{});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.fatal_message, dir + ": Is a directory");
}

}  // namespace
}  // namespace tessary
