// The command line of `tessary`: options, usage, banner and the run summary.
//
//   tessary [-vschp] [-f[<ver>]] [<file name>]
//
// Options are read left to right, grouped and repeated; the input file is
// opened where its name stands, so an option after it still sees it opened.
// `run_command_line` runs one whole check and returns the exit status; the
// fatal stops leave it as `fatal_stop` exceptions for the program entry.
// Every write to standard output and standard error is checked: the first
// one that fails stops the run with status 2.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fatal.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

struct diagnostic;
class stdio_output;

inline constexpr const char* program_version = TESSARY_VERSION_STRING;

// What the options ask for.
struct command_line {
  enum class outcome { check, usage, usage_error, banner };

  outcome what = outcome::check;
  int verbosity = 1;
  bool sorted = false;
  bool pipe = false;
  std::optional<std::string> forced_version;  // the text of -f, as given
  std::optional<std::string> file_argument;  // as given
  // What the check is told of the input: the file argument after its last
  // separator and the directory up to and with it.  With -p the input is
  // standard input, so there is no name and the directory is empty, also for
  // a file named before the -p.
  std::optional<std::string> input_file_name;
  std::string model_directory;
  int open_errno = 0;  // set when the file could not be opened
};

// A write to standard output or standard error failed.
inline constexpr int exit_write_failure = 2;

// The stop for a failed write: "write error: <system text>", status 2.
fatal_stop write_error_stop(int error_number);

// Reads the arguments after the program name.  `open_input` is called with
// the file argument where it stands and returns 0 or the errno of a failure;
// a failure ends the reading.
command_line read_command_line(const std::vector<std::string>& args,
                               const std::function<int(const std::string&)>& open_input);

// The rules -f asks for, given the text of -f (none without -f): the default
// rules without it; the file's version for a bare -f and for -f1.1, the same
// text; the named version otherwise.
version_mode version_rules_of(const std::optional<std::string>& forced);

// Sets the version rules of `options` as the text of -f asks.
void set_version_rules(check_options& options, const std::optional<std::string>& forced);

// Splits a file argument at its last '/' or backslash, whichever comes later;
// the directory keeps that separator.
void split_file_argument(const std::string& argument, std::string& directory, std::string& name);

// 0 when `file` (just opened for reading) can be read as a model, else the
// errno that reading it would end with: EISDIR for a directory, which opens
// but cannot be read.
int unreadable_input_errno(std::FILE* file);

// The usage text for the given program name.
std::string usage_text(const std::string& program_name);

// The banner of -c.
std::string banner_text();

// The summary line: the ERRORS and WARNINGS counts, INFORMATIONAL from
// verbosity 2, DEBUG at 3.
std::string summary_line(int verbosity, int errors, int warnings, int infos, int debugs);

// Writes the line `d` prints as into `out`: made in place in the output's
// block, or on its own when it is longer than a block.
void write_diagnostic_line(stdio_output& out, const diagnostic& d);

// The whole program: options, one parse, the summary.  Returns the exit
// status.
int run_command_line(int argc, char** argv);

}  // namespace tessary
