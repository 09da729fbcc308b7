#include "report/report_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "tessary/model.hpp"
#include "tessary/report.hpp"

namespace tessary::report {

namespace {

bool names_a_page(std::string_view target) {
  return target.ends_with(".html") || target.ends_with(".htm");
}

// Checks `input` and writes its page to `page`; false when it cannot be written.
bool write_one(const std::string& input, const std::filesystem::path& page,
               const check_options& options, report_index_entry& entry, std::ostream& errors) {
  // A page lists the informational messages too: they are counted anyway.
  check_options page_check = options;
  page_check.verbosity = std::max(page_check.verbosity, 2);
  const load_result result = load_path(input, page_check);
  if (!write_page(input, result, options, page, errors)) return false;
  entry.file_label = input;
  entry.errors = result.check.errors;
  entry.warnings = result.check.warnings;
  entry.infos = result.check.infos;
  entry.exit_status = result.check.exit_status;
  return true;
}

}  // namespace

bool write_page(const std::string& input, const load_result& result, const check_options& options,
                const std::filesystem::path& page, std::ostream& errors) {
  const std::filesystem::path path(input);
  report_options page_options;
  page_options.file_label = input;
  if (result.check.input_read) page_options.source_path = path;
  page_options.model_directory = path.parent_path();
  page_options.version_rules = version_rules_text(options);
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  if (out) write_report(out, result, page_options);
  out.flush();
  if (!out) {
    errors << page.string() << ": cannot be written\n";
    return false;
  }
  return true;
}

std::string version_rules_text(const check_options& options) {
  if (!options.forced_version) return "ICM 1.1";
  if (options.forced_version->empty() || *options.forced_version == "1.1")
    return "the version the file names in [ICM Ver]";
  return std::string("ICM ").append(*options.forced_version);
}

written_reports write_reports(std::string_view target, std::span<const std::string> inputs,
                              const check_options& options, std::ostream& errors) {
  written_reports outcome;
  if (names_a_page(target)) {
    if (inputs.size() != 1) {
      errors << "--report=" << target << ": a page holds one input; name a directory for "
             << inputs.size() << " inputs\n";
      outcome.written = false;
      return outcome;
    }
    report_index_entry entry;
    outcome.written = write_one(inputs[0], std::filesystem::path(target), options, entry, errors);
    outcome.worst_status = entry.exit_status;
    return outcome;
  }
  const std::filesystem::path directory(target);
  std::error_code made;
  std::filesystem::create_directories(directory, made);
  if (made) {
    errors << directory.string() << ": " << made.message() << "\n";
    outcome.written = false;
    return outcome;
  }
  std::vector<report_index_entry> entries;
  std::map<std::string, int> used;
  for (const auto& input : inputs) {
    std::string name = std::filesystem::path(input).filename().string();
    if (name.empty() || name == "index") name = "input";
    const int seen = ++used[name];
    if (seen > 1) name.append("-").append(std::to_string(seen));
    name += ".html";
    report_index_entry entry;
    entry.page = name;
    if (!write_one(input, directory / name, options, entry, errors)) {
      outcome.written = false;
      return outcome;
    }
    outcome.worst_status = std::max(outcome.worst_status, entry.exit_status);
    entries.push_back(std::move(entry));
  }
  std::ofstream index(directory / "index.html", std::ios::binary | std::ios::trunc);
  if (index) write_report_index(index, entries);
  index.flush();
  if (!index) {
    errors << (directory / "index.html").string() << ": cannot be written\n";
    outcome.written = false;
  }
  return outcome;
}

}  // namespace tessary::report
