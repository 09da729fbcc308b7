// The table of message codes: every report site of the sources has its
// entry, the entries are well formed, every diagnostic of the case files and
// examples receives a code, and each documented example produces its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "example_check.hpp"
#include "output/codes.hpp"
#include "report_sites.hpp"
#include "tessary/tessary.hpp"

namespace tessary {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(TESSARY_SOURCE_DIR);

// The severity as the sources spell it ("Error"): the printed word with
// only its first letter in capitals.
std::string severity_word(Severity s) {
  std::string word = severity_text(s);
  for (std::size_t i = 1; i < word.size(); ++i)
    word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  return word;
}

// The entries matching a report of `format` (any severity when `severity` is
// empty, for a site that passes its severity on from its caller).
std::vector<const message_kind*> entries_for(const std::string& severity, code_match match,
                                             const std::string& format) {
  std::vector<const message_kind*> found;
  for (const message_kind& k : message_kinds()) {
    if (k.match != match || (!severity.empty() && severity_word(k.severity) != severity)) continue;
    if (k.format == format) found.push_back(&k);
  }
  return found;
}

const message_kind* entry_for_text(const std::string& severity, const std::string& text) {
  Severity s = Severity::Unused;
  for (Severity c : {Severity::Error, Severity::Warning, Severity::Info, Severity::Debug})
    if (severity_word(c) == severity) s = c;
  return find_message_kind(s, "%s", text);
}

// Where the texts of a report come from when the site does not write them:
// the formats a site passes on from its caller, and the texts of the bare
// "%s" reports, by the expression the site prints.  A new site of either kind
// needs a line here, so that its texts are checked against the table too.
std::vector<std::string> texts_of(const std::vector<test::source_file>& files,
                                  const test::report_site& site, const std::string& e) {
  if (e == "continuing") return test::texts_passed_to(files, "report_unsupported_version", 4);
  if (e == "text") {
    // The engine's messages, and the syntax error its message function
    // composes from a fixed beginning.
    std::vector<std::string> texts = test::texts_passed_to(files, "reports_.error", 1);
    for (const test::source_file& f : files)
      if (f.code.find("std::string syntax_error_message(") != std::string::npos)
        for (std::string& t : test::texts_assigned_to({f}, "text")) texts.push_back(std::move(t));
    return texts;
  }
  if (e == "pending_line_error_") return test::texts_assigned_to(files, "pending_line_error_");
  if (e == "a.assuming") return test::texts_listed_in(files, "assumptions", 2);
  if (e == "a.explanation") return test::texts_listed_in(files, "assumptions", 3);
  if (e == "h.trace") return test::texts_listed_in(files, "hint_actions", 3);
  ADD_FAILURE() << site.where << ": a report of '" << e
                << "', whose texts this test does not know where to find";
  return {};
}

TEST(MessageCodes, EveryReportSiteOfTheSourcesHasItsEntry) {
  const std::vector<test::source_file> files = test::read_sources(source_root / "src");
  const std::vector<test::report_site> sites = test::report_sites(files);
  // The sources report from a few hundred places; far fewer means the scan
  // lost its way.
  ASSERT_GT(sites.size(), 200u);

  std::set<const message_kind*> used;
  for (const test::report_site& site : sites) {
    const bool constant_severity = site.severity == "Error" || site.severity == "Warning" ||
                                   site.severity == "Info" || site.severity == "Debug";
    const std::string severity = constant_severity ? site.severity : "";
    // icm_report itself passes its format on, to icm_vreport.
    if (site.format_expression == "format") continue;
    std::vector<std::string> formats;
    if (site.format)
      formats.push_back(*site.format);
    else
      formats = texts_of(files, site, site.format_expression);
    EXPECT_FALSE(formats.empty()) << site.where << ": no formats found";
    for (const std::string& format : formats) {
      if (format == "%s") continue;
      auto found = entries_for(severity, code_match::format, format);
      EXPECT_FALSE(found.empty()) << site.where << ": no entry for " << site.severity << " \""
                                  << format << "\"";
      used.insert(found.begin(), found.end());
    }
    if (site.format != "%s") continue;
    ASSERT_TRUE(constant_severity) << site.where;
    const std::vector<std::string> texts = texts_of(files, site, site.text_expression);
    EXPECT_FALSE(texts.empty()) << site.where << ": no texts found for " << site.text_expression;
    for (const std::string& text : texts) {
      const message_kind* k = entry_for_text(site.severity, text);
      EXPECT_NE(k, nullptr) << site.where << ": no entry for " << site.severity << " text \""
                            << text << "\"";
      if (k) used.insert(k);
    }
  }
  // And no entry is left over from a message that is gone or was mistyped.
  for (const message_kind& k : message_kinds())
    EXPECT_TRUE(used.count(&k)) << k.code << " \"" << k.format << "\" matches no report site";
}

TEST(MessageCodes, CodesAndFormatsAreUniqueAndWellFormed) {
  std::set<std::string_view> codes;
  std::set<std::tuple<Severity, code_match, std::string_view>> formats;
  std::string_view previous;
  for (const message_kind& k : message_kinds()) {
    EXPECT_TRUE(codes.insert(k.code).second) << "code " << k.code << " used twice";
    EXPECT_TRUE(formats.insert({k.severity, k.match, k.format}).second)
        << k.code << ": its format is another entry's";
    ASSERT_EQ(k.code.size(), 7u) << k.code;
    EXPECT_EQ(k.code.substr(0, 3), "ICM") << k.code;
    EXPECT_TRUE(std::all_of(k.code.begin() + 3, k.code.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c));
    })) << k.code;
    EXPECT_LT(previous, k.code) << "the table is not in the order of the codes at " << k.code;
    previous = k.code;
    // DEBUG traces, and only they, take the trace range.
    EXPECT_EQ(k.severity == Severity::Debug, k.code[3] == '9') << k.code;
    EXPECT_TRUE(k.match == code_match::format || k.format.find('%') == std::string_view::npos)
        << k.code << ": a text entry is matched literally";
  }
}

// ERRORs and WARNINGs for which no example file producing them has been
// found: the grammar seems never to give the checks the input they guard
// against.  Each is a gap to close, by an example or by removing the check.
constexpr std::string_view without_example[] = {"ICM2606", "ICM2707"};

TEST(MessageCodes, ErrorsAndWarningsAreExplainedWithAnExample) {
  for (const message_kind& k : message_kinds()) {
    const bool documented = k.severity == Severity::Error || k.severity == Severity::Warning;
    if (!documented) {
      EXPECT_TRUE(k.explanation.empty() && k.example.empty()) << k.code;
      continue;
    }
    EXPECT_FALSE(k.explanation.empty()) << k.code << " has no explanation";
    const bool gap = std::find(std::begin(without_example), std::end(without_example), k.code) !=
                     std::end(without_example);
    if (k.internal_fault || gap)
      EXPECT_TRUE(k.example.empty()) << k.code;
    else
      EXPECT_FALSE(k.example.empty()) << k.code << " has no example";
  }
}

// The lookup as the library does it, by severity with the format, or with
// the text for a bare "%s".
TEST(MessageCodes, LookupBySeverityFormatAndText) {
  struct lookup_case {
    Severity severity;
    const char* format;
    const char* text;
    std::string_view code;
  };
  const lookup_case cases[] = {
      {Severity::Error, "Unknown keyword '%s'.", "Unknown keyword '[Foo]'.", "ICM1101"},
      // The same format at another severity is another kind, or none.
      {Severity::Warning, "Unknown keyword '%s'.", "", ""},
      // A missing S-parameter file is an error, a missing image a warning.
      {Severity::Error, "File '%s' does not exist in the current working directory.", "",
       "ICM2737"},
      {Severity::Warning, "File '%s' does not exist in the current working directory.", "",
       "ICM2413"},
      // A bare "%s" is known by its text: whole, or by its beginning.
      {Severity::Error, "%s", "Orphaned line.", "ICM1004"},
      {Severity::Error, "%s", "Orphaned line. ", ""},
      {Severity::Error, "%s", "syntax error, unexpected NEWLINE, expecting WORD", "ICM2001"},
      {Severity::Error, "%s", "syntax error", ""},
      {Severity::Debug, "%s", "Assuming WORD is ''.", "ICM9204"},
      {Severity::Debug, "%s", "lex state: WORD", "ICM9007"},
      // The text is read for a bare "%s" only.
      {Severity::Error, "%s.", "Orphaned line.", ""},
      {Severity::Error, "no such message", "", ""},
  };
  for (const lookup_case& c : cases)
    EXPECT_EQ(message_code(c.severity, c.format, c.text), c.code)
        << severity_word(c.severity) << " \"" << c.format << "\" \"" << c.text << "\"";
}

// A file with one finding of each stage: the scanner (a TAB, an unknown
// keyword), the grammar (a duplicate keyword) and the checks (a missing
// keyword, an unused section).
TEST(MessageCodes, TheLibrarysDiagnosticsCarryTheirCodes) {
  const std::string file =
      "[Begin Header]\n"
      "[ICM Ver] 1.1\n"
      "[File Rev]\t1\n"
      "[Redistribution] Yes\n"
      "[Bogus]\n"
      "[End Header]\n"
      "[Begin ICM Family] f\n"
      "[Manufacturer] m\n"
      "[Manufacturer] n\n"
      "[ICM Family Description] d\n"
      "[ICM Model List]\n"
      "a Mated 1p\n"
      "[End ICM Family]\n"
      "[End]\n";
  check_options options;
  options.input_file_name = "x.icm";
  const check_result r = check_buffer(file, options);
  std::vector<std::pair<std::string, std::string>> got;
  for (const check_diagnostic& d : r.diagnostics) got.emplace_back(d.code, d.text);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ICM1002", "One or more TAB characters were found. The use of TABs is discouraged."},
      {"ICM1101", "Unknown keyword '[Bogus]'."},
      {"ICM3002", "Required keyword [File Name] is missing."},
      {"ICM2405", "Duplicate [Manufacturer] Keyword."},
      {"ICM3009", "Model 'a' was not defined by a [Begin ICM Model] keyword."},
  };
  EXPECT_EQ(got, expected);
}

// Every diagnostic of every case file and example, with every trace shown,
// under the 1.1 rules and under the file's own version (with the data
// checks), has a code of its own severity.
TEST(MessageCodes, EveryDiagnosticOfTheCaseFilesHasACode) {
  std::vector<fs::path> inputs;
  for (const char* dir : {"tests/cases", "examples", "docs/examples"}) {
    if (!fs::exists(source_root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(source_root / dir))
      if (entry.path().extension() == ".icm") inputs.push_back(entry.path());
  }
  ASSERT_GT(inputs.size(), 50u);
  std::size_t seen = 0;
  for (const fs::path& input : inputs) {
    for (bool own_version : {false, true}) {
      check_options options;
      options.verbosity = 3;
      if (own_version) options.version = version_mode::honour_file;
      options.deep = own_version;
      const check_result r = check_path(input.string(), options);
      for (const check_diagnostic& d : r.diagnostics) {
        ++seen;
        const message_kind* k = nullptr;
        for (const message_kind& c : message_kinds())
          if (c.code == d.code) k = &c;
        ASSERT_NE(k, nullptr) << input << ": no code for " << severity_word(d.severity) << " \""
                              << d.text << "\"";
        EXPECT_EQ(k->severity, d.severity) << input << ": " << d.code;
      }
    }
  }
  EXPECT_GT(seen, 1000u);
}

// Each example of the documentation produces its code.
class DocumentedExample : public testing::TestWithParam<const message_kind*> {};

TEST_P(DocumentedExample, ProducesItsCode) {
  const message_kind& k = *GetParam();
  const fs::path dir = source_root / "docs/examples";
  ASSERT_TRUE(fs::exists(dir / k.example)) << k.example;
  const check_result r = check_example(k, dir);
  ASSERT_TRUE(r.input_read) << r.fatal_message;
  std::vector<std::string> codes;
  for (const check_diagnostic& d : r.diagnostics) codes.push_back(d.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), k.code), codes.end())
      << k.example << " does not produce " << k.code;
}

std::vector<const message_kind*> documented_examples() {
  std::vector<const message_kind*> with;
  for (const message_kind& k : message_kinds())
    if (!k.example.empty()) with.push_back(&k);
  return with;
}

INSTANTIATE_TEST_SUITE_P(Examples, DocumentedExample, testing::ValuesIn(documented_examples()),
                         [](const testing::TestParamInfo<const message_kind*>& info) {
                           return std::string(info.param->code);
                         });

}  // namespace
}  // namespace tessary
