/*
 * Turns checked inputs into a report in one of four forms and works out the exit status that goes
 * with it. The write_ functions for each form all go through write_report, which picks a writer,
 * feeds it start, one add per input and finish, in that order, and returns the status. Nothing is
 * kept between calls; the caller owns the streams, which must outlive the writer.
 */
#include <algorithm>
#include <ostream>

#include "output/writers.hpp"

namespace tessary {

namespace {

// Indexed by the numeric value of output_format, and searched to get back to it, so the order here
// must match the enumerators.
constexpr const char* format_names[] = {"text", "gnu", "json", "sarif"};

}  // namespace

const char* output_format_name(output_format format) {
  return format_names[static_cast<int>(format)];
}

// The match is exact, case included; an unknown name gives nullopt.
std::optional<output_format> output_format_named(std::string_view name) {
  for (int i = 0; i < 4; ++i)
    if (name == format_names[i]) return static_cast<output_format>(i);
  return std::nullopt;
}

int input_status(const check_result& result, bool strict) {
  // Strict only raises a zero status: 0 with two warnings becomes 1, while a status already
  // nonzero is kept.
  if (strict && result.exit_status == 0 && result.warnings > 0) return 1;
  return result.exit_status;
}

int run_status(const std::vector<checked_input>& inputs, bool strict) {
  // The highest input status wins, so 0, 2, 1 gives 2; an empty list gives 0.
  int status = 0;
  for (const checked_input& input : inputs)
    status = std::max(status, input_status(input.result, strict));
  return status;
}

std::unique_ptr<report_writer> make_report_writer(output_format format,
                                                  const report_options& options,
                                                  std::ostream& out, std::ostream& err) {
  switch (format) {
    case output_format::json:
      return output::make_json_writer(options, out);
    case output_format::sarif:
      return output::make_sarif_writer(options, out);
    case output_format::text:
    case output_format::gnu:
      break;
  }
  return output::make_line_writer(format, options, out, err);
}

int write_report(output_format format, const std::vector<checked_input>& inputs,
                 const report_options& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<report_writer> writer = make_report_writer(format, options, out, err);
  writer->start(inputs.size());
  for (const checked_input& input : inputs) writer->add(input);
  int status = run_status(inputs, options.strict);
  writer->finish(status);
  return status;
}

int write_text(const std::vector<checked_input>& inputs, const report_options& options,
               std::ostream& out, std::ostream& err) {
  return write_report(output_format::text, inputs, options, out, err);
}

int write_gnu(const std::vector<checked_input>& inputs, const report_options& options,
              std::ostream& err) {
  // The gnu writer takes only err, so err merely fills the place of out here.
  return write_report(output_format::gnu, inputs, options, err, err);
}

int write_json(const std::vector<checked_input>& inputs, const report_options& options,
               std::ostream& out) {
  return write_report(output_format::json, inputs, options, out, out);
}

int write_sarif(const std::vector<checked_input>& inputs, const report_options& options,
                std::ostream& out) {
  return write_report(output_format::sarif, inputs, options, out, out);
}

namespace output {

std::unique_ptr<line_writer> make_line_writer(output_format format, const report_options& options,
                                              std::ostream& out, std::ostream& err) {
  if (format == output_format::text) return make_text_writer(options, out, err);
  if (format == output_format::gnu) return make_gnu_writer(options, err);
  // The document forms have no line writer, so callers asking for one get null.
  return nullptr;
}

const char* severity_word(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Info:
      // Info prints as "note", as compilers do; the json writer turns it back into "info".
      return "note";
    case Severity::Debug:
      return "debug";
    case Severity::Unused:
      break;
  }
  return "none";
}

}  // namespace output

}  // namespace tessary
