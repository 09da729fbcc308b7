// Tessary's output forms: the results of checking one or more inputs, written
// as the program writes them.
//
// Each form is one writer over the same data, a list of `checked_input`:
//   text   the checker's own lines (a start line and a count line on `out`,
//          the diagnostics on `err`); with several inputs each diagnostic
//          and count line names its file, and a totals line ends the run;
//   gnu    "FILE:LINE:COLUMN: error: MESSAGE [CODE]" on `err`, the form
//          that compilers print and editors read;
//   json   one JSON document on `out`;
//   sarif  one SARIF 2.1.0 log on `out`.
// The JSON and SARIF documents are valid UTF-8 whatever bytes the messages
// quote (an invalid byte becomes U+FFFD); columns still count bytes.
//
// `report_writer` takes the inputs one at a time, so that a program can
// write each input's output as soon as it is checked; `write_report` and the
// four `write_*` functions write a whole list at once.  The `tessary`
// program writes through the same writers.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary {

enum class output_format { text, gnu, json, sarif };

// The format's name on the command line ("text", "gnu", "json", "sarif"),
// and back; none for an unknown name.
const char* output_format_name(output_format format);
std::optional<output_format> output_format_named(std::string_view name);

// One checked input.
struct checked_input {
  // The name the output gives the input: the path as named by the user, or
  // "<stdin>" for standard input.
  std::string path;
  bool from_stdin = false;
  check_result result;
};

struct report_options {
  // As in check_options: which counts the text form's count lines show.
  int verbosity = 1;
  // Text form: no start line, no count lines and no totals line.
  bool quiet = false;
  // A WARNING also makes an input's status 1.
  bool strict = false;
  // Gnu form: colour the locations and severities as compilers do.
  bool color = false;
};

// The status of one input: its result's status, raised to 1 by a WARNING
// when strict.
int input_status(const check_result& result, bool strict);

// The status of a whole run: the highest over its inputs; 0 for none.
int run_status(const std::vector<checked_input>& inputs, bool strict);

// The name of the program and its version, as the documents give them.
inline constexpr const char* tool_name = "tessary";
inline constexpr const char* tool_version = "1.1.1";

class report_writer {
 public:
  virtual ~report_writer() = default;
  // Called once before the first input.  `input_count` is the number of
  // inputs that will follow (the text form names files when it is above 1).
  virtual void start(std::size_t input_count) = 0;
  // Writes, or takes in, one input; the streams are flushed after it.
  virtual void add(const checked_input& input) = 0;
  // Ends the output; `status` is the run's exit status.
  virtual void finish(int status) = 0;
};

// A writer of `format` onto `out` (standard output) and `err` (standard
// error).  The streams must outlive the writer.
std::unique_ptr<report_writer> make_report_writer(output_format format,
                                                  const report_options& options,
                                                  std::ostream& out, std::ostream& err);

// The whole list in one form; each returns the run's status.
int write_report(output_format format, const std::vector<checked_input>& inputs,
                 const report_options& options, std::ostream& out, std::ostream& err);
int write_text(const std::vector<checked_input>& inputs, const report_options& options,
               std::ostream& out, std::ostream& err);
int write_gnu(const std::vector<checked_input>& inputs, const report_options& options,
              std::ostream& err);
int write_json(const std::vector<checked_input>& inputs, const report_options& options,
               std::ostream& out);
int write_sarif(const std::vector<checked_input>& inputs, const report_options& options,
                std::ostream& out);

}  // namespace tessary
