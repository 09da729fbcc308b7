// Writing report pages to disk for a list of inputs: the one piece the
// command line's --report option and the tessary_report program share.
//
// A target that ends in ".html" or ".htm" names the page of a single input;
// any other names a directory (made when missing) that receives one page per
// input, named after the input's file name ("a.icm" -> "a.icm.html", a
// repeated name gains "-2", "-3"), and an index.html listing them all.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tessary/model.hpp"

namespace tessary::report {

struct written_reports {
  // The largest exit status among the checks.
  int worst_status = 0;
  // False when a page could not be written or the target does not fit the
  // inputs; `errors` then holds why.
  bool written = true;
};

// Loads and checks each input with `options` (input_file_name and
// model_directory taken from each path) and writes its page.  Problems
// with the target go to `errors`, one line each.
written_reports write_reports(std::string_view target, std::span<const std::string> inputs,
                              const check_options& options, std::ostream& errors);

// Writes the page of one input that the caller has loaded already (the
// command line loads once, printing its diagnostics as it goes and keeping
// them for the page); false, saying why in `errors`, when it cannot be
// written.
bool write_page(const std::string& input, const load_result& result, const check_options& options,
                const std::filesystem::path& page, std::ostream& errors);

// How the summary names the version rules that `options` choose.
std::string version_rules_text(const check_options& options);

}  // namespace tessary::report
