// Writing report pages to disk for a list of inputs: the pieces the
// command line's --report option and the tessary_report program share.
//
// A target that ends in ".html" or ".htm" names the page of a single input;
// any other names a directory (made when missing) that receives one page per
// input, named after the input's file name ("a.icm" -> "a.icm.html", a
// repeated name gains "-2", "-3"), and an index.html listing them all.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessary/model.hpp"
#include "tessary/report.hpp"

namespace tessary::report {

// Where the pages of a run go.
struct report_plan {
  std::vector<std::filesystem::path> pages;    // one per input, in input order
  std::optional<std::filesystem::path> index;  // for a directory
  std::string error;                           // set when the target does not fit the inputs
};

// The pages and index for `target` and `inputs` (labels as given); makes
// the directory.
report_plan plan_reports(std::string_view target, std::span<const std::string> inputs);

// Writes the page of one input that the caller has loaded (the command line
// loads once, printing its diagnostics as it goes and keeping them for the
// page).  `source` holds the input's bytes when it cannot be read again
// (standard input).  False, saying why in `errors`, when it cannot be
// written.
bool write_page(const std::string& input, const load_result& result, const check_options& options,
                const std::filesystem::path& page, std::ostream& errors,
                std::optional<std::string_view> source = std::nullopt);

// The index's line for a page.
html_index_entry index_entry(const std::string& input, const std::filesystem::path& page,
                             const check_result& result);

// Writes the index page; false, saying why in `errors`, when it cannot.
bool write_index(const std::filesystem::path& index, std::span<const html_index_entry> entries,
                 std::ostream& errors);

struct written_reports {
  // The largest exit status among the checks.
  int worst_status = 0;
  // False when a page could not be written or the target does not fit the
  // inputs; `errors` then holds why.
  bool written = true;
};

// Loads and checks each input with `options` (input_file_name and
// model_directory taken from each path; at least verbosity 2, so that the
// page lists the informational messages) and writes its page and, for a
// directory, the index.
written_reports write_reports(std::string_view target, std::span<const std::string> inputs,
                              const check_options& options, std::ostream& errors);

// How the summary names the version rules that `options` choose.
std::string version_rules_text(const check_options& options);

}  // namespace tessary::report
