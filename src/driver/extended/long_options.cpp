/*
 * Reads an argument list that mixes short groups, long options and input names into one
 * `extended_command_line`. The reader walks the list once, passing short groups to
 * `read_short_group` and handling long options itself. Whatever decides the outcome early returns
 * at once, with the settings read so far left in place. No file is touched here, so a bad option
 * is reported before any input is looked at.
 */
#include "driver/extended/long_options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "driver/command_line.hpp"

namespace tessary {

namespace {

// The letter is required: "--jobs" counts, while "--" and "--1" do not, and alone they leave the
// plain command line in charge.
bool is_long_option(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
         std::isalpha(static_cast<unsigned char>(arg[2]));
}

using outcome = extended_command_line::outcome;

void fail(extended_command_line& cl, std::string line) {
  cl.what = outcome::error;
  cl.error = std::move(line);
}

std::string invalid_value(const std::string& value, std::string_view option) {
  return "tessary: invalid value '" + value + "' for '--" + std::string(option) + "'";
}

std::optional<color_mode> color_named(std::string_view name) {
  if (name == "auto") return color_mode::automatic;
  if (name == "always") return color_mode::always;
  if (name == "never") return color_mode::never;
  return std::nullopt;
}

// A count of jobs: digits only, from 1.
std::optional<unsigned> jobs_value(const std::string& value) {
  unsigned jobs = 0;
  // `from_chars` takes no sign, space or prefix for an unsigned value, and the end check rejects a
  // tail: "4" gives 4, while "", "+4", "4x", "0" and a number too large for `unsigned` give
  // nothing.
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (ec != std::errc() || end != value.data() + value.size() || jobs == 0) return std::nullopt;
  return jobs;
}

// Reads one group of short options ("-vvs", "-f1.0"); false when the group
// decided the outcome.
bool read_short_group(const std::string& arg, extended_command_line& cl) {
  // The first three characters of the program version stand in for a bare -f.
  const std::string default_version = std::string(program_version).substr(0, 3);
  for (std::size_t i = 1; i < arg.size(); ++i) {
    switch (arg[i]) {
      case 'c':
        cl.what = outcome::banner;
        return false;
      case 'f':
        // The rest of the group is the version, so the group ends here: "-sf1.0v" sets `sorted`
        // and the version "1.0v", and its "v" is not read as an option.
        cl.forced_version = i + 1 < arg.size() ? arg.substr(i + 1) : default_version;
        return true;
      case 'h':
        cl.what = outcome::help;
        return false;
      case 'p':
        // A second -p adds nothing, because standard input can be read to its end only once.
        if (std::find(cl.inputs.begin(), cl.inputs.end(), std::nullopt) == cl.inputs.end())
          cl.inputs.emplace_back(std::nullopt);
        break;
      case 's':
        cl.sorted = true;
        break;
      case 'v':
        // Stops at 3: from the initial 1, "-v" gives 2, and "-vv" and "-vvvv" both give 3.
        if (cl.verbosity < 3) ++cl.verbosity;
        break;
      default:
        fail(cl, std::string("tessary: unknown option '-") + arg[i] + "'");
        return false;
    }
  }
  return true;
}

}  // namespace

bool uses_long_options(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), is_long_option);
}

extended_command_line read_extended_command_line(const std::vector<std::string>& args) {
  extended_command_line cl;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // A lone "-" is skipped; it does not name standard input, which only -p adds.
    if (arg == "-") continue;
    if (arg.size() < 2 || arg[0] != '-') {
      cl.inputs.emplace_back(arg);
      continue;
    }
    if (arg[1] != '-') {
      if (!read_short_group(arg, cl)) return cl;
      continue;
    }
    // Only the first '=' separates: "--report=a=b" has the value "a=b". "--format=" has an empty
    // value, which is not the same as having none.
    std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = arg.substr(equals + 1);

    if (name == "help" || name == "version" || name == "quiet" || name == "strict" ||
        name == "deep") {
      if (value) {
        fail(cl, "tessary: option '--" + name + "' takes no value");
        return cl;
      }
      if (name == "help") cl.what = outcome::help;
      if (name == "version") cl.what = outcome::version;
      // Only help and version have changed the outcome by now; the other three flags go on to be
      // set below.
      if (cl.what != outcome::check) return cl;
      (name == "quiet" ? cl.quiet : name == "strict" ? cl.strict : cl.deep) = true;
      continue;
    }
    // Unknown names are refused before a value is sought, so they never consume the argument after
    // them. The message shows the option without its value: "--foo=1" is reported as '--foo'.
    if (name != "format" && name != "color" && name != "jobs" && name != "report") {
      fail(cl, "tessary: unknown option '" + arg.substr(0, equals) + "'");
      return cl;
    }
    // Without '=', the next argument is the value whatever it looks like: "--jobs 4" gives 4, and
    // "--jobs --quiet" fails with '--quiet' as an invalid value.
    if (!value) {
      if (k + 1 == args.size()) {
        fail(cl, "tessary: option '--" + name + "' needs a value");
        return cl;
      }
      value = args[++k];
    }
    if (name == "format") {
      std::optional<output_format> format = output_format_named(*value);
      if (!format) {
        fail(cl, invalid_value(*value, name));
        return cl;
      }
      cl.format = *format;
    } else if (name == "report") {
      if (value->empty()) {
        fail(cl, invalid_value(*value, name));
        return cl;
      }
      cl.report = *value;
    } else if (name == "color") {
      std::optional<color_mode> color = color_named(*value);
      if (!color) {
        fail(cl, invalid_value(*value, name));
        return cl;
      }
      cl.color = *color;
    } else {
      std::optional<unsigned> jobs = jobs_value(*value);
      if (!jobs) {
        fail(cl, invalid_value(*value, name));
        return cl;
      }
      cl.jobs = *jobs;
    }
  }
  // Reached only when nothing above returned, so --help or -c needs no input.
  if (cl.inputs.empty()) fail(cl, "tessary: no input files");
  return cl;
}

// --lsp is listed here although the reader above does not know it: `run_program` takes it when it
// is the sole argument, and beside others it is an unknown option.
std::string extended_usage_text(const std::string& program_name) {
  std::string text = usage_text(program_name);
  text += "LONG OPTIONS (with any of them, several files and directories may be named):\n";
  text += "       --help                  Display this message and exit.\n";
  text += "       --version               Display the program version and exit.\n";
  text += "       --format=FORMAT         text (the default), gnu, json or sarif.\n";
  text += "       --color=WHEN            Colour the gnu form: auto (the default: on a\n";
  text += "                               terminal without NO_COLOR), always or never.\n";
  text += "       --jobs=N                Check N files at once (default: one per core).\n";
  text += "       --quiet                 No start line and no count lines.\n";
  text += "       --strict                A WARNING also makes the exit status 1.\n";
  text += "       --deep                  Also judge the data: values, the physics of the\n";
  text += "                               RLGC matrices, the Touchstone files named.\n";
  text += "       --report=PAGE.html      Also write the HTML report of the one file;\n";
  text += "       --report=DIR            of each file into DIR, with an index.html.\n";
  text += "       --lsp                   Alone: serve the language server on standard\n";
  text += "                               input and output.\n";
  text += "       <file or directory>...  The files to check; a directory adds every\n";
  text += "                               *.icm file below it, in sorted order.\n";
  text += "\n";
  return text;
}

}  // namespace tessary
