// The extended command line: the short options of the usage text mixed
// with GNU-style long options, and any number of files and directories.
//
// It is read only when some argument begins with "--" and a letter; every
// other argument list keeps the plain command line of command_line.hpp, so
// that each one gives the same output and status as it always has.  Unlike
// the plain reading, all arguments are read before any file is opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessary/output.hpp"

namespace tessary {

// Whether `args` (after the program name) are read the extended way.
bool uses_long_options(const std::vector<std::string>& args);

enum class color_mode { automatic, always, never };

struct extended_command_line {
  enum class outcome { check, help, version, banner, error };

  outcome what = outcome::check;
  std::string error;  // for outcome::error: the line for standard error

  // The short options.
  int verbosity = 1;
  bool sorted = false;
  std::optional<std::string> forced_version;

  // The long options.
  output_format format = output_format::text;
  color_mode color = color_mode::automatic;
  unsigned jobs = 0;  // 0: one per core
  bool quiet = false;
  bool strict = false;
  bool deep = false;  // the data checks (check_options::deep)
  // --report: the HTML page of the one input ("*.html", "*.htm") or the
  // directory that receives a page per input and an index.html.
  std::optional<std::string> report;

  // The inputs in argument order: file and directory names, and standard
  // input (-p, taken once) as an empty entry.
  std::vector<std::optional<std::string>> inputs;
};

// Reads the arguments after the program name, left to right: the first
// help, version, banner or error met decides the outcome.
extended_command_line read_extended_command_line(const std::vector<std::string>& args);

// The text of --help: the usage text, then the long options.
std::string extended_usage_text(const std::string& program_name);

}  // namespace tessary
