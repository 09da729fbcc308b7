// The forced version given as the empty text, which only the library call
// can pass: an [ICM Ver] other than 1.1 is announced and honoured.  The
// inputs are those of the whole-program version cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary {
namespace {

std::string version_case(const std::string& name) {
  std::ifstream in(std::string(TESSARY_SOURCE_DIR) + "/tests/cases/version/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A printed line "SEVERITY (Line l/Col c) text" without its newline.
std::vector<std::string> printed(const check_result& r) {
  std::vector<std::string> lines;
  for (const auto& d : r.diagnostics)
    lines.push_back(std::string(severity_text(d.severity)) + " (Line " + std::to_string(d.line()) +
                    "/Col " + std::to_string(d.column()) + ") " + d.text);
  return lines;
}

const std::string begin_header =
    "INFO (Line 1/Col 1) [Begin Header] found, beginning IBIS ICM Model compilation.";
const std::string end_found =
    "INFO (Line 33/Col 1) [End] found, finishing IBIS ICM Model compilation.";
// What the ICM 1.1 rules report for the rest of the input.
const std::vector<std::string> icm11_rest = {
    "INFO (Line 30/Col 21) [Frequency] unspecified.  Defaulting to '[Frequency] 0.0'",
    "ERROR (Line 28/Col 1) The [End ICM Section] keyword stands alone as of v1.1.  Please remove the argument 's1'.",
    end_found};

TEST(VersionChoice, EmptyForcedVersionHonoursTheFile) {
  struct version_cell {
    const char* file;
    std::vector<std::string> expected;
    int32_t errors;
    int32_t warnings;
  };
  std::vector<version_cell> cells;
  {
    std::vector<std::string> e = {begin_header};
    e.insert(e.end(), icm11_rest.begin(), icm11_rest.end());
    cells.push_back({"says_1_1.icm", e, 1, 0});
  }
  cells.push_back(
      {"says_1_0.icm",
       {begin_header,
        "INFO (Line 2/Col 11) This is an '[ICM Ver] 1.0' file; the parser has been requested to honor this keyword.",
        "INFO (Line 3/Col 1) Reinitializing lexical analyzer for '[ICM Ver] 1.0' parse",
        begin_header, end_found},
       0,
       0});
  {
    // Unrecognised: read as 1.1, which needs no message in this mode.
    std::vector<std::string> e = {
        begin_header, "ERROR (Line 2/Col 11) Unrecognized version '[ICM Ver] 1.2'.",
        "WARNING (Line 2/Col 11) Attempting to continue as if '[ICM Ver] 1.1' was read."};
    e.insert(e.end(), icm11_rest.begin(), icm11_rest.end());
    cells.push_back({"says_1_2.icm", e, 2, 1});
  }
  for (const auto& cell : cells) {
    check_options options;
    options.verbosity = 2;
    options.version = version_mode::honour_file_announced;
    options.input_file_name = cell.file;
    const std::string bytes = version_case(cell.file);
    ASSERT_FALSE(bytes.empty()) << cell.file;
    check_result r = check_buffer(bytes, options);
    EXPECT_EQ(printed(r), cell.expected) << cell.file;
    EXPECT_EQ(r.errors, cell.errors) << cell.file;
    EXPECT_EQ(r.warnings, cell.warnings) << cell.file;
    EXPECT_EQ(r.exit_status, cell.errors ? 1 : 0) << cell.file;
  }
}

}  // namespace
}  // namespace tessary
