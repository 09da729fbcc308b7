#include "driver/extended/run_extended.hpp"

#include <algorithm>
#include <atomic>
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
#include "output/writers.hpp"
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

// Diagnostics counted by severity as they are handed over: the counts of a
// check that stopped, which leaves none of its own.
struct delivered_counts {
  int32_t by_severity[severity_count] = {};

  void add(Severity severity) { ++by_severity[static_cast<int>(severity)]; }
  void put_into(check_result& result) const {
    result.errors = by_severity[static_cast<int>(Severity::Error)];
    result.warnings = by_severity[static_cast<int>(Severity::Warning)];
    result.infos = by_severity[static_cast<int>(Severity::Info)];
    result.debugs = by_severity[static_cast<int>(Severity::Debug)];
  }
};

// The check of an input that can be checked, without its page: each
// printed diagnostic goes to `take` as the check makes it.
check_result check_reported(const input_entry& entry, const check_options& options,
                            const driver_sink::emitter& take) {
  delivered_counts counts;
  auto counted = [&](const diagnostic& d) {
    counts.add(d.severity);
    take(d);
  };
  check_result result;
  if (entry.from_stdin) {
    file_input input(stdin);
    result = check_input_reported(input, options, counted);
  } else {
    result = check_path_reported(entry.path, options, counted);
  }
  if (output::check_stopped(result)) counts.put_into(result);
  return result;
}

// The input's name and, for one that cannot be checked at all, its result.
checked_input named_input(const input_entry& entry) {
  checked_input checked;
  checked.path = entry.path;
  checked.from_stdin = entry.from_stdin;
  if (!entry.failure.empty()) {
    checked.result.exit_status = 1;
    checked.result.input_read = false;
    checked.result.fatal_message = entry.failure;
  }
  return checked;
}

// The size from which the input whose turn it is writes out its lines.
constexpr std::size_t written_block = 1 << 16;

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
  checked_input checked = named_input(entry);
  if (!entry.failure.empty()) return checked;
  std::vector<check_diagnostic> delivered;
  if (!page) {
    diagnostic_converter convert(with_codes);
    checked.result =
        check_reported(entry, options, [&](const diagnostic& d) { delivered.push_back(convert(d)); });
    checked.result.diagnostics = std::move(delivered);
    return checked;
  }
  auto collect = [&](const check_diagnostic& d) { delivered.push_back(d); };
  load_result loaded;
  std::string bytes;  // standard input, kept for the page's source view
  if (entry.from_stdin) {
    bytes = read_standard_input();
    loaded = load_buffer(bytes, options, collect);
  } else {
    loaded = load_path(entry.path, options, collect);
  }
  loaded.check.diagnostics = std::move(delivered);
  if (output::check_stopped(loaded.check)) {
    delivered_counts counts;
    for (const check_diagnostic& d : loaded.check.diagnostics) counts.add(d.severity);
    counts.put_into(loaded.check);
  }
  std::ostringstream errors;
  const std::optional<std::string_view> source =
      entry.from_stdin ? std::optional<std::string_view>(bytes) : std::nullopt;
  if (!report::write_page(entry.path, loaded, options, *page, errors, source) && page_error)
    *page_error = errors.str();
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

  // The text and gnu forms are written as the checks go: the input whose
  // turn it is writes its lines at once, in blocks, and an input checked
  // ahead of its turn keeps them as bytes until then.  A page needs the
  // diagnostics themselves.
  std::unique_ptr<report_writer> writer;
  output::line_writer* lines = nullptr;
  if (!cl.report)
    if (std::unique_ptr<output::line_writer> made =
            output::make_line_writer(cl.format, report, out, err)) {
      lines = made.get();
      writer = std::move(made);
    }
  if (!writer) writer = make_report_writer(cl.format, report, out, err);
  // The text form shows no codes: none is looked up for it.
  const bool with_codes = cl.format != output_format::text;
  std::vector<std::string> pending(lines ? inputs.size() : 0);
  std::atomic<std::size_t> turn{0};  // the input whose output goes out next

  auto check_written = [&](std::size_t i) {
    const input_entry& entry = inputs[i];
    checked_input checked = named_input(entry);
    if (!entry.failure.empty()) return checked;
    diagnostic_converter convert(with_codes);
    std::string& bytes = pending[i];
    checked.result = check_reported(entry, options, [&](const diagnostic& d) {
      lines->append_lines(bytes, entry.path,
                          {d.severity, d.loc.first_line, d.loc.first_column, d.text, convert.code(d)});
      if (bytes.size() >= written_block && turn.load(std::memory_order_acquire) == i) {
        lines->write_lines(bytes);
        bytes.clear();
      }
    });
    return checked;
  };

  unsigned jobs = cl.jobs ? cl.jobs : std::max(1u, std::thread::hardware_concurrency());
  int status = 0;
  std::size_t delivered = 0;
  writer->start(inputs.size());
  check_in_order(
      inputs.size(), jobs,
      [&](std::size_t i) {
        if (lines) return check_written(i);
        if (!cl.report) return check_input_entry(inputs[i], options, nullptr, nullptr, with_codes);
        return check_input_entry(inputs[i], options, &plan.pages[i], &page_errors[i]);
      },
      [&](checked_input&& input) {
        status = std::max(status, input_status(input.result, cl.strict));
        if (cl.report)
          index.push_back(report::index_entry(input.path, plan.pages[delivered], input.result));
        if (lines && !pending[delivered].empty()) {
          lines->write_lines(pending[delivered]);
          pending[delivered] = std::string();
        }
        writer->add(input);
        ++delivered;
        turn.store(delivered, std::memory_order_release);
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
