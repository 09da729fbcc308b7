/*
 * Turns a target and a list of inputs into report pages on disk. The plan comes first and fixes
 * one path per input, in input order; each input is then loaded, checked and written to the path
 * at its own position, and its counts become a line of the index. The index comes last, because it
 * needs the results of all the inputs. The first failure ends the run with a message in the error
 * stream, and pages already written stay where they are.
 */
#include "report/report_files.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

namespace tessary::report {

namespace {

// The comparison is case sensitive, so "out.HTML" counts as a directory name.
bool names_a_page(std::string_view target) {
  return target.ends_with(".html") || target.ends_with(".htm");
}

// Flushing first pushes out buffered bytes, so that a full disk shows up here and not unseen in
// the destructor. A stream that never opened is already in a failed state and takes the same way
// out.
bool written_or_said(std::ofstream& out, const std::filesystem::path& path, std::ostream& errors) {
  out.flush();
  if (out) return true;
  errors << path.string() << ": cannot be written\n";
  return false;
}

}  // namespace

report_plan plan_reports(std::string_view target, std::span<const std::string> inputs) {
  report_plan plan;
  if (names_a_page(target)) {
    // No input at all is refused here as well as several.
    if (inputs.size() != 1) {
      plan.error = std::string("--report=")
                       .append(target)
                       .append(": a page holds one input; name a directory for ");
      plan.error.append(std::to_string(inputs.size())).append(" inputs");
      return plan;
    }
    // The index stays unset, which is how write_reports knows to write none.
    plan.pages.emplace_back(target);
    return plan;
  }
  const std::filesystem::path directory(target);
  std::error_code made;
  // A directory that already exists is not an error and leaves the code clear.
  std::filesystem::create_directories(directory, made);
  if (made) {
    plan.error = directory.string().append(": ").append(made.message());
    return plan;
  }
  std::map<std::string, int> used;
  for (const auto& input : inputs) {
    std::string name = std::filesystem::path(input).filename().string();
    // A path ending in a slash has no file name, and a page called index.html would be overwritten
    // by the index. The inputs "index" and "dir/" thus give input.html and input-2.html.
    if (name.empty() || name == "index") name = "input";
    // Counting happens after the renaming, so substituted names are numbered as well: a/x.icm and
    // b/x.icm give x.icm.html and x.icm-2.html.
    const int seen = ++used[name];
    if (seen > 1) name.append("-").append(std::to_string(seen));
    plan.pages.push_back(directory / name.append(".html"));
  }
  plan.index = directory / "index.html";
  return plan;
}

bool write_page(const std::string& input, const load_result& result, const check_options& options,
                const std::filesystem::path& page, std::ostream& errors,
                std::optional<std::string_view> source) {
  const std::filesystem::path path(input);
  html_report_options page_options;
  page_options.file_label = input;
  // Bytes in hand win over the path; the path is passed on only when the check did read the input.
  if (source)
    page_options.source_bytes = source;
  else if (result.check.input_read)
    page_options.source_path = path;
  page_options.model_directory = path.parent_path();
  page_options.version_rules = version_rules_text(options);
  // Binary mode keeps line ends as written on every platform.
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  if (out) write_html_report(out, result, page_options);
  return written_or_said(out, page, errors);
}

html_index_entry index_entry(const std::string& input, const std::filesystem::path& page,
                             const check_result& result) {
  html_index_entry entry;
  // The file name alone is enough, as the index lies in the same directory as the pages.
  entry.page = page.filename().string();
  entry.file_label = input;
  entry.errors = result.errors;
  entry.warnings = result.warnings;
  entry.infos = result.infos;
  entry.exit_status = result.exit_status;
  return entry;
}

bool write_index(const std::filesystem::path& index, std::span<const html_index_entry> entries,
                 std::ostream& errors) {
  std::ofstream out(index, std::ios::binary | std::ios::trunc);
  if (out) write_html_index(out, entries);
  return written_or_said(out, index, errors);
}

std::string version_rules_text(const check_options& options) {
  switch (options.version) {
    case version_mode::default_rules:
      // Leaves the switch for the shared return below, which names the default rules.
      break;
    case version_mode::honour_file:
    case version_mode::honour_file_announced:
      return "the version the file names in [ICM Ver]";
    case version_mode::force:
      return std::string("ICM ").append(options.forced_version_text);
  }
  return "ICM 1.1";
}

written_reports write_reports(std::string_view target, std::span<const std::string> inputs,
                              const check_options& options, std::ostream& errors) {
  written_reports outcome;
  const report_plan plan = plan_reports(target, inputs);
  if (!plan.error.empty()) {
    errors << plan.error << "\n";
    outcome.written = false;
    return outcome;
  }
  // A page lists the informational messages too: they are counted anyway.
  check_options page_check = options;
  // Raises a lower verbosity to 2 and leaves a higher one alone.
  page_check.verbosity = std::max(page_check.verbosity, 2);
  std::vector<html_index_entry> entries;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const load_result result = load_path(inputs[i], page_check);
    if (!write_page(inputs[i], result, options, plan.pages[i], errors)) {
      outcome.written = false;
      // Stops at the first page that fails: later inputs are not loaded, no index is written, and
      // worst_status covers only the inputs before this one.
      return outcome;
    }
    outcome.worst_status = std::max(outcome.worst_status, result.check.exit_status);
    entries.push_back(index_entry(inputs[i], plan.pages[i], result.check));
  }
  if (plan.index && !write_index(*plan.index, entries, errors)) outcome.written = false;
  return outcome;
}

}  // namespace tessary::report
