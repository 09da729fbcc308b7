#include "driver/extended/run_extended.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "context/input_stream.hpp"
#include "driver/command_line.hpp"
#include "driver/extended/check_in_order.hpp"
#include "driver/extended/long_options.hpp"
#include "driver/run_check.hpp"
#include "driver/stdio_stream.hpp"
#include "report/report_files.hpp"
#include "support/fatal.hpp"
#include "tessary/model.hpp"

namespace tessary {

namespace {

// All of standard input.
std::string read_standard_input() {
  std::string bytes;
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.append(block, n);
  return bytes;
}

void count_delivered(check_result& result) {
  result.errors = result.warnings = result.infos = result.debugs = 0;
  for (const check_diagnostic& d : result.diagnostics) {
    if (d.severity == Severity::Error) ++result.errors;
    if (d.severity == Severity::Warning) ++result.warnings;
    if (d.severity == Severity::Info) ++result.infos;
    if (d.severity == Severity::Debug) ++result.debugs;
  }
}

bool colour_wanted(color_mode mode) {
  if (mode != color_mode::automatic) return mode == color_mode::always;
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  if (no_color && *no_color) return false;
  if (term && std::string(term) == "dumb") return false;
  return isatty(fileno(stderr)) != 0;
}

}  // namespace

checked_input check_input_entry(const input_entry& entry, const check_options& options,
                                const std::filesystem::path* page, std::string* page_error,
                                bool with_codes) {
  checked_input checked;
  checked.path = entry.path;
  checked.from_stdin = entry.from_stdin;
  if (!entry.failure.empty()) {
    checked.result.exit_status = 1;
    checked.result.input_read = false;
    checked.result.fatal_message = entry.failure;
    return checked;
  }
  std::vector<check_diagnostic> delivered;
  diagnostic_converter convert(with_codes || page);
  auto take = [&](const diagnostic& d) { delivered.push_back(convert(d)); };
  auto collect = [&](const check_diagnostic& d) { delivered.push_back(d); };
  load_result loaded;
  std::string bytes;  // standard input, kept for the page's source view
  if (page && entry.from_stdin) {
    bytes = read_standard_input();
    loaded = load_buffer(bytes, options, collect);
  } else if (page) {
    loaded = load_path(entry.path, options, collect);
  } else if (entry.from_stdin) {
    file_input input(stdin);
    loaded.check = check_input_reported(input, options, take);
  } else {
    loaded.check = check_path_reported(entry.path, options, take);
  }
  loaded.check.diagnostics = std::move(delivered);
  if (loaded.check.input_read && loaded.check.exit_status >= 2) count_delivered(loaded.check);
  if (page) {
    std::ostringstream errors;
    const std::optional<std::string_view> source =
        entry.from_stdin ? std::optional<std::string_view>(bytes) : std::nullopt;
    if (!report::write_page(entry.path, loaded, options, *page, errors, source) && page_error)
      *page_error = errors.str();
  }
  checked.result = std::move(loaded.check);
  return checked;
}

int run_extended_command_line(const std::string& program_name,
                              const std::vector<std::string>& args) {
  extended_command_line cl = read_extended_command_line(args);
  // The diagnostics go out in blocks; each writer flushes after each input.
  std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
  stdio_stream out(stdout), err(stderr);
  switch (cl.what) {
    case extended_command_line::outcome::help:
      out << extended_usage_text(program_name) << std::flush;
      return 0;
    case extended_command_line::outcome::version:
      out << tool_name << ' ' << tool_version << '\n' << std::flush;
      return 0;
    case extended_command_line::outcome::banner:
      out << banner_text() << std::flush;
      return 0;
    case extended_command_line::outcome::error:
      err << cl.error << '\n' << std::flush;
      return 1;
    case extended_command_line::outcome::check:
      break;
  }

  const std::vector<input_entry> inputs = list_inputs(cl.inputs);
  check_options options;
  options.verbosity = cl.verbosity;
  options.sorted = cl.sorted;
  set_version_rules(options, cl.forced_version);
  options.deep = cl.deep;

  report_options report;
  report.verbosity = cl.verbosity;
  report.quiet = cl.quiet;
  report.strict = cl.strict;
  report.color = cl.format == output_format::gnu && colour_wanted(cl.color);

  // --report: where each input's page goes.
  report::report_plan plan;
  if (cl.report) {
    std::vector<std::string> labels;
    for (const auto& entry : inputs) labels.push_back(entry.path);
    plan = report::plan_reports(*cl.report, labels);
    if (!plan.error.empty()) {
      err << "tessary: " << plan.error << '\n' << std::flush;
      return 1;
    }
  }
  std::vector<std::string> page_errors(inputs.size());
  std::vector<html_index_entry> index;

  std::unique_ptr<report_writer> writer = make_report_writer(cl.format, report, out, err);
  // The text form shows no codes: none is looked up for it.
  const bool with_codes = cl.format != output_format::text;

  unsigned jobs = cl.jobs ? cl.jobs : std::max(1u, std::thread::hardware_concurrency());
  int status = 0;
  std::size_t delivered = 0;
  writer->start(inputs.size());
  check_in_order(
      inputs.size(), jobs,
      [&](std::size_t i) {
        if (!cl.report) return check_input_entry(inputs[i], options, nullptr, nullptr, with_codes);
        return check_input_entry(inputs[i], options, &plan.pages[i], &page_errors[i]);
      },
      [&](checked_input&& input) {
        status = std::max(status, input_status(input.result, cl.strict));
        if (cl.report)
          index.push_back(report::index_entry(input.path, plan.pages[delivered], input.result));
        ++delivered;
        writer->add(input);
      });
  writer->finish(status);
  if (cl.report) {
    std::ostringstream index_error;
    if (plan.index) report::write_index(*plan.index, index, index_error);
    page_errors.push_back(index_error.str());
    for (const std::string& line : page_errors) {
      if (line.empty()) continue;
      err << "tessary: " << line;
      status = std::max(status, 1);
    }
  }
  out.flush();
  err.flush();
  return status;
}

}  // namespace tessary
