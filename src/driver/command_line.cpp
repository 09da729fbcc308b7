#include "driver/command_line.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>

#include <sys/stat.h>

#include "context/diagnostics.hpp"
#include "context/input_stream.hpp"
#include "driver/run_check.hpp"
#include "driver/stdio_stream.hpp"

namespace tessary {

namespace {

// The program's own name: its first argument after the last separator.
std::string program_name_of(const char* argument0) {
  std::string directory, name;
  split_file_argument(argument0 ? argument0 : "", directory, name);
  return name;
}

// Writes all of `text` to `stream`; a failed write stops the run.
void put(std::FILE* stream, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
    throw write_error_stop(errno ? errno : EIO);
}

void flush(std::FILE* stream) {
  if (std::fflush(stream) != 0) throw write_error_stop(errno ? errno : EIO);
}

// "1.1.1" cut at its last '.'.
std::string default_parse_version() {
  std::string v = program_version;
  return v.substr(0, v.find_last_of('.'));
}

// What a bare -f passes: the first three characters of the program version.
std::string bare_f_version() {
  return std::string(program_version).substr(0, 3);
}

}  // namespace

void split_file_argument(const std::string& argument, std::string& directory, std::string& name) {
  std::size_t cut = argument.find_last_of("/\\");
  if (cut == std::string::npos) {
    directory.clear();
    name = argument;
  } else {
    directory = argument.substr(0, cut + 1);
    name = argument.substr(cut + 1);
  }
}

version_mode version_rules_of(const std::optional<std::string>& forced) {
  if (!forced) return version_mode::default_rules;
  if (*forced == bare_f_version()) return version_mode::honour_file;
  return version_mode::force;
}

void set_version_rules(check_options& options, const std::optional<std::string>& forced) {
  options.version = version_rules_of(forced);
  options.forced_version_text = options.version == version_mode::force ? *forced : std::string();
}

fatal_stop write_error_stop(int error_number) {
  return fatal_stop(exit_write_failure, std::string("write error: ") + std::strerror(error_number));
}

int unreadable_input_errno(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  return 0;
}

command_line read_command_line(const std::vector<std::string>& args,
                               const std::function<int(const std::string&)>& open_input) {
  command_line cl;
  const std::string default_version = bare_f_version();
  if (args.empty()) {
    cl.what = command_line::outcome::usage_error;
    return cl;
  }
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] == '-') {
      for (std::size_t i = 1; i < arg.size(); ++i) {
        switch (arg[i]) {
          case 'c':
            cl.what = command_line::outcome::banner;
            return cl;
          case 'f':
            cl.forced_version = i + 1 < arg.size() ? arg.substr(i + 1) : default_version;
            i = arg.size();
            break;
          case 'h':
            cl.what = command_line::outcome::usage;
            return cl;
          case 'p':
            cl.pipe = true;
            break;
          case 's':
            cl.sorted = true;
            break;
          case 'v':
            if (cl.verbosity < 3) ++cl.verbosity;
            break;
          default:
            cl.what = command_line::outcome::usage_error;
            return cl;
        }
      }
      continue;
    }
    if (cl.file_argument || cl.pipe) {
      cl.what = command_line::outcome::usage_error;
      return cl;
    }
    if (int e = open_input(arg)) {
      cl.file_argument = arg;
      cl.open_errno = e;
      return cl;
    }
    cl.file_argument = arg;
    std::string name;
    split_file_argument(arg, cl.model_directory, name);
    cl.input_file_name = std::move(name);
  }
  if (!cl.pipe && !cl.file_argument) cl.what = command_line::outcome::usage_error;
  // Piped, the input has no name and no directory of its own, even when a
  // file named before the -p is what standard input reads.
  if (cl.pipe) {
    cl.input_file_name.reset();
    cl.model_directory.clear();
  }
  return cl;
}

std::string usage_text(const std::string& program_name) {
  std::string text = "\n";
  text += "IBIS ICM Version ";
  text += program_version;
  text += " parser.\n";
  text += "\n";
  text += "USAGE: " + program_name + " [-vschp] [-f[<ver>]] [<file name>]\n";
  text += "       -v --> (verbose, once)  Report additional informational messages.\n";
  text += "       -v --> (verbose, twice) Report debug messages (caution: voluminous).\n";
  text += "       -s --> (sort)           Sort diagnostic messages by line number. \n";
  text += "       -c --> (copyright)      Display program copyright and exit.\n";
  text += "       -h --> (help)           Display this message and exit.\n";
  text += "       -p --> (pipe)           Read stdin pipeline instead of file.\n";
  text += "       -f --> (force version)  If -f<ver>, parse as version '<ver>'.\n";
  text += "                               If -f, honor the file's [ICM Ver] keyword.\n";
  text += "                               If omitted, always parse as version '" +
          default_parse_version() + "'. \n";
  text += "       <file name>             The input IBIS ICM Model file.\n";
  text += "\n";
  return text;
}

std::string banner_text() {
  std::string text = "\nTessary, version ";
  text += program_version;
  text += ": a checker for IBIS ICM interconnect model files.\n";
  text += "Copyright (c) 2026 the Tessary developers. Distributed without warranty.\n\n";
  return text;
}

std::string summary_line(int verbosity, int errors, int warnings, int infos, int debugs) {
  std::string line = "Finished. ERRORS: " + std::to_string(errors);
  if (verbosity >= 1) line += " WARNINGS: " + std::to_string(warnings);
  if (verbosity >= 2) line += " INFORMATIONAL: " + std::to_string(infos);
  if (verbosity >= 3) line += " DEBUG: " + std::to_string(debugs);
  line += '\n';
  return line;
}

void write_diagnostic_line(stdio_output& out, const diagnostic& d) {
  const std::string_view text = printed_text(d);
  if (char* room = out.room(diagnostic_line_room(text.size()))) {
    char* end = put_diagnostic_line(room, d.severity, d.loc.first_line, d.loc.first_column, text);
    out.commit(static_cast<std::size_t>(end - room));
  } else {
    out.write(diagnostic_line(d));
  }
}

int run_command_line(int argc, char** argv) {
  const std::string program_name = program_name_of(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  auto reopen_stdin = [](const std::string& path) -> int {
    if (std::freopen(path.c_str(), "r", stdin)) return unreadable_input_errno(stdin);
    return errno ? errno : ENOENT;
  };
  command_line cl = read_command_line(args, reopen_stdin);

  switch (cl.what) {
    case command_line::outcome::usage:
    case command_line::outcome::usage_error:
      put(stdout, usage_text(program_name));
      flush(stdout);
      return cl.what == command_line::outcome::usage ? 0 : 1;
    case command_line::outcome::banner:
      put(stdout, banner_text());
      flush(stdout);
      return 0;
    case command_line::outcome::check:
      break;
  }
  if (cl.open_errno) {
    put(stderr, *cl.file_argument + ": " + std::strerror(cl.open_errno) + "\n");
    flush(stderr);
    return 1;
  }

  // Standard output gets a few lines, each written out at once, and the
  // input is read in blocks of its own: neither needs a buffer of the C
  // library's (nor the calls that size one).
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  put(stdout, std::string("Tessary, version ") + program_version + "\n");
  flush(stdout);

  check_options options;
  options.verbosity = cl.verbosity;
  options.sorted = cl.sorted;
  set_version_rules(options, cl.forced_version);
  options.input_file_name = cl.input_file_name;
  options.model_directory = cl.model_directory;
  file_input input(stdin);
  // The diagnostics go out in blocks instead of one write per line, each
  // block in one write onto the unbuffered standard error; the block is
  // written out before the count line and before a fatal stop's own line,
  // so the order of the output stays the same.
  stdio_output diagnostics(stderr);
  // The findings' lines are written into the block in place.  A failed
  // write leaves the check as the output's own exception, which the check
  // hands back unchanged.
  std::exception_ptr thrown;
  diagnostics.note_failures_in(thrown);
  check_result result = check_input_lines(input, options, diagnostics, thrown);
  diagnostics.flush();
  if (!result.fatal_message.empty()) throw fatal_stop(result.exit_status, result.fatal_message);

  put(stdout,
      summary_line(cl.verbosity, result.errors, result.warnings, result.infos, result.debugs));
  flush(stdout);

  if (cl.file_argument && std::fclose(stdin) != 0) {
    std::string directory, name;
    split_file_argument(*cl.file_argument, directory, name);
    put(stderr, name + ": " + std::strerror(errno) + "\n");
    flush(stderr);
  }
  return result.exit_status;
}

}  // namespace tessary
