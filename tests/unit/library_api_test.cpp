// The public API as a program that embeds the checker sees it: the version,
// the severity order, the version rules, and where named files are looked
// up, with the model directory given in its several forms.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> printed(const check_result& r) {
  std::vector<std::string> lines;
  for (const auto& d : r.diagnostics)
    lines.push_back(std::string(severity_text(d.severity)) + " (Line " + std::to_string(d.line()) +
                    "/Col " + std::to_string(d.column()) + ") " + d.text);
  return lines;
}

const std::filesystem::path source_dir = TESSARY_SOURCE_DIR;

TEST(LibraryApi, VersionOfTheHeadersAndOfTheLibrary) {
  const std::string from_macros = std::to_string(TESSARY_VERSION_MAJOR) + "." +
                                  std::to_string(TESSARY_VERSION_MINOR) + "." +
                                  std::to_string(TESSARY_VERSION_PATCH);
  EXPECT_EQ(from_macros, TESSARY_VERSION_STRING);
  EXPECT_STREQ(version(), TESSARY_VERSION_STRING);
  // The start line of the program names the same release.
  EXPECT_STREQ(version(), "1.1.1");
}

TEST(LibraryApi, SeverityRankOrdersByImportance) {
  // The codes are Info 1, Warning 2, Error 3, Debug 4: a filter on the code
  // would let DEBUG through above ERROR.
  const Severity ascending[] = {Severity::Debug, Severity::Info, Severity::Warning,
                                Severity::Error};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(severity_rank(ascending[i]), i) << i;
  EXPECT_LT(severity_rank(Severity::Unused), severity_rank(Severity::Debug));
  EXPECT_EQ(severity_rank(static_cast<Severity>(17)), -1);
  static_assert(severity_rank(Severity::Warning) < severity_rank(Severity::Error));
  // The printed names stay as they were.
  EXPECT_STREQ(severity_text(Severity::Debug), "DEBUG");
  EXPECT_STREQ(severity_text(Severity::Error), "ERROR");
}

// The version rules on the version cases' files saying 1.1 and 1.0 (alike
// but for that line and their [File Name]): the version messages at the
// [ICM Ver] text, then what the rules that took over report.
TEST(LibraryApi, VersionRulesOnTheFilesVersion) {
  const std::string begin =
      "INFO (Line 1/Col 1) [Begin Header] found, beginning IBIS ICM Model compilation.";
  const std::string end = "INFO (Line 33/Col 1) [End] found, finishing IBIS ICM Model compilation.";
  // The ICM 1.0 rules restart the scanner on the header and accept the rest.
  const std::vector<std::string> by_icm10 = {
      "INFO (Line 3/Col 1) Reinitializing lexical analyzer for '[ICM Ver] 1.0' parse", begin, end};
  // The ICM 1.1 rules refuse the argument of [End ICM Section].
  const std::vector<std::string> by_icm11 = {
      "INFO (Line 30/Col 21) [Frequency] unspecified.  Defaulting to '[Frequency] 0.0'",
      "ERROR (Line 28/Col 1) The [End ICM Section] keyword stands alone as of v1.1.  Please remove "
      "the argument 's1'.",
      end};
  struct rules_case {
    version_mode mode;
    const char* forced;
    const char* file;
    std::vector<std::string> version_lines;
    bool icm10;
  };
  const rules_case cases[] = {
      {version_mode::default_rules, "", "says_1_1.icm", {}, false},
      {version_mode::default_rules,
       "",
       "says_1_0.icm",
       {"INFO (Line 2/Col 11) '[ICM Ver] 1.0' disregarded; the parser default is to always parse "
        "using ICM v'1.1' rules."},
       false},
      {version_mode::honour_file, "", "says_1_1.icm", {}, false},
      {version_mode::honour_file, "", "says_1_0.icm", {}, true},
      {version_mode::honour_file_announced, "", "says_1_1.icm", {}, false},
      {version_mode::honour_file_announced,
       "",
       "says_1_0.icm",
       {"INFO (Line 2/Col 11) This is an '[ICM Ver] 1.0' file; the parser has been requested to "
        "honor this keyword."},
       true},
      // The text is read only when the mode is force.
      {version_mode::honour_file, "1.1", "says_1_0.icm", {}, true},
      {version_mode::default_rules, "1.0", "says_1_1.icm", {}, false},
      {version_mode::force,
       "1.0",
       "says_1_1.icm",
       {"INFO (Line 2/Col 11) '[ICM Ver] 1.1' disregarded; the parser has been compelled to parse "
        "using ICM v'1.0' rules."},
       true},
      // Forcing 1.1 reads a 1.0 file by the 1.1 rules and says so as for any
      // forced version; the command line's -f1.1 honours the file instead.
      {version_mode::force,
       "1.1",
       "says_1_0.icm",
       {"INFO (Line 2/Col 11) '[ICM Ver] 1.0' disregarded; the parser has been compelled to parse "
        "using ICM v'1.1' rules."},
       false},
  };
  for (const auto& c : cases) {
    check_options options;
    options.verbosity = 2;
    options.version = c.mode;
    options.forced_version_text = c.forced;
    options.input_file_name = c.file;
    const std::string bytes = read_file(source_dir / "tests" / "cases" / "version" / c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    std::vector<std::string> expected = {begin};
    expected.insert(expected.end(), c.version_lines.begin(), c.version_lines.end());
    const auto& rest = c.icm10 ? by_icm10 : by_icm11;
    expected.insert(expected.end(), rest.begin(), rest.end());
    check_result r = check_buffer(bytes, options);
    EXPECT_EQ(printed(r), expected) << c.file << " forced '" << c.forced << "'";
    EXPECT_EQ(r.errors, c.icm10 ? 0 : 1) << c.file << " forced '" << c.forced << "'";
  }
}

// backplane_sections.icm names hx4_mated.s4p, which lies beside it.
TEST(LibraryApi, ModelDirectoryWithOrWithoutItsSeparator) {
  const std::string bytes = read_file(source_dir / "examples" / "backplane_sections.icm");
  ASSERT_FALSE(bytes.empty());
  const std::filesystem::path examples = source_dir / "examples";
  const std::filesystem::path directories[] = {
      examples,                 // no trailing separator
      examples.string() + "/",  // with it
      std::filesystem::path(examples.string() + "/"),
  };
  for (const auto& directory : directories) {
    check_options options;
    options.input_file_name = "backplane_sections.icm";
    options.model_directory = directory;
    check_result r = check_buffer(bytes, options);
    EXPECT_EQ(printed(r), std::vector<std::string>{}) << directory;
    EXPECT_EQ(r.errors, 0) << directory;
  }
  // A directory without the file: the message names it as it was joined.
  check_options options;
  options.input_file_name = "backplane_sections.icm";
  options.model_directory = source_dir / "docs";
  check_result r = check_buffer(bytes, options);
  EXPECT_EQ(printed(r),
            std::vector<std::string>{"ERROR (Line 245/Col 25) File 'hx4_mated.s4p' does not exist "
                                     "within directory '" +
                                     (source_dir / "docs").string() + "/'."});
}

TEST(LibraryApi, CheckPathTakesAFilesystemPath) {
  // The directory and name come from the path, the directory with its
  // separator, so the named file is found beside the model.
  const std::filesystem::path model = source_dir / "examples" / "backplane_sections.icm";
  check_result r = check_path(model, check_options{});
  EXPECT_TRUE(r.input_read);
  EXPECT_EQ(printed(r), std::vector<std::string>{});
  EXPECT_EQ(r.exit_status, 0);

  // A path that names nothing: the reason names the path as given.
  const std::filesystem::path missing = source_dir / "examples" / "no such model.icm";
  r = check_path(missing, check_options{});
  EXPECT_FALSE(r.input_read);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.fatal_message, missing.string() + ": " + std::strerror(ENOENT));
}

}  // namespace
}  // namespace tessary
