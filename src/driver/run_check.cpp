#include "driver/run_check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"
#include "driver/command_line.hpp"
#include "grammar/icm_parse.hpp"
#include "support/fatal.hpp"

namespace tessary {

std::string directory_with_separator(const std::filesystem::path& directory) {
  std::string text = directory.string();
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
  return text;
}

check_result run_check(input_stream& input, const check_options& options,
                       const diagnostic_callback& on_diagnostic) {
  check_result result;
  auto deliver = [&](const diagnostic& d) {
    check_diagnostic out;
    out.severity = d.severity;
    out.span = {d.loc.first_line, d.loc.first_column, d.loc.last_line, d.loc.last_column};
    out.text = d.text;
    if (on_diagnostic)
      on_diagnostic(out);
    else
      result.diagnostics.push_back(std::move(out));
  };
  int verbosity = options.verbosity < 1 ? 1 : (options.verbosity > 3 ? 3 : options.verbosity);
  driver_sink sink(verbosity, options.sorted, deliver);
  const std::string directory = directory_with_separator(options.model_directory);
  {
    parse_context ctx;
    icm_file* tree = nullptr;
    icm_parse(ctx, &tree, &input, {options.version, options.forced_version.c_str()},
              directory.c_str(),
              options.input_file_name ? options.input_file_name->c_str() : nullptr, &sink);
    sink.flush_sorted();
  }
  result.errors = sink.count(Severity::Error);
  result.warnings = sink.count(Severity::Warning);
  result.infos = sink.count(Severity::Info);
  result.debugs = sink.count(Severity::Debug);
  result.exit_status = result.errors != 0 ? 1 : 0;
  return result;
}

namespace {

check_result stopped(const fatal_stop& stop) {
  check_result r;
  r.exit_status = stop.status();
  r.fatal_message = stop.line();
  return r;
}

// The library boundary: a fatal stop becomes a status and its line.
template <class Run>
check_result guarded(Run&& run) {
  try {
    return run();
  } catch (const fatal_stop& stop) {
    return stopped(stop);
  } catch (const std::bad_alloc&) {
    return stopped(out_of_memory_stop());
  }
}

}  // namespace

check_result check_buffer(std::string_view bytes, const check_options& options,
                          const diagnostic_callback& on_diagnostic) {
  return guarded([&] {
    memory_input input(bytes);
    return run_check(input, options, on_diagnostic);
  });
}

check_result check_path(const std::filesystem::path& path, const check_options& options,
                        const diagnostic_callback& on_diagnostic) {
  const std::string& text = path.native();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(text.c_str(), "r"), std::fclose);
  int open_errno = file ? unreadable_input_errno(file.get()) : errno;
  if (open_errno) {
    check_result r;
    r.exit_status = 1;
    r.input_read = false;
    r.fatal_message = text + ": " + std::strerror(open_errno);
    return r;
  }
  check_options resolved = options;
  if (!resolved.input_file_name && resolved.model_directory.empty()) {
    std::string directory, name;
    split_file_argument(text, directory, name);
    resolved.input_file_name = name;
    resolved.model_directory = directory;
  }
  return guarded([&] {
    file_input input(file.get());
    return run_check(input, resolved, on_diagnostic);
  });
}

const char* severity_text(Severity severity) {
  return severity_name(severity);
}

const char* version() {
  return TESSARY_VERSION_STRING;
}

}  // namespace tessary
