// Tessary's HTML report: one self-contained page that draws a checked file.
//
// `write_html_report` turns one load_result into a static HTML page: the summary
// and the findings (filterable by severity, sortable by line, linked to the
// source view), the source with each finding beside its line, each model's
// tree path, nodal path and pin maps, and each section's matrices as heat
// maps and plots over frequency (S-parameter sections from their Touchstone
// file, when it reads).  The page needs no network and no other file: its
// CSS, SVG and the little script it has are inline, and it stays readable
// with the script off.  The same input gives the same bytes, and the size is
// bounded whatever the input (large matrices are drawn in blocks, long
// frequency lists are sampled, long sources and lists are cut, each time
// saying so).  `write_html_index` writes the page that lists several.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tessary/model.hpp"

namespace tessary {

struct html_report_options {
  // The file as the page names it (the path given on the command line).
  std::string file_label;
  // Where the file's source is read from for the source view; none leaves
  // the view out.
  std::filesystem::path source_path;
  // The source's bytes instead of source_path, when the caller holds them.
  std::optional<std::string_view> source_bytes;
  // Where the Touchstone files the sections name are looked up; empty for
  // the working directory.
  std::filesystem::path model_directory;
  // The version rules the check used, as the summary says them.
  std::string version_rules = "ICM 1.1";
};

// Writes the page for one checked file.
void write_html_report(std::ostream& out, const load_result& result, const html_report_options& options);

// One line of the index: a written page and what its check counted.
struct html_index_entry {
  std::string page;  // the page's file name, relative to the index
  std::string file_label;
  int32_t errors = 0;
  int32_t warnings = 0;
  int32_t infos = 0;
  int exit_status = 0;
};

// Writes index.html's page: one row per entry, in the order given.
void write_html_index(std::ostream& out, std::span<const html_index_entry> entries);

}  // namespace tessary
