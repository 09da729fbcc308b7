/*
 * Runs one check of an input and turns its outcome into a check_result. The check_ and load_
 * entries go through guarded or guarded_noted, which turn the check's own exceptions into a status
 * and message but let a callback's exception out. Inside that boundary a driver_sink is made and
 * run_with_sink parses, does the deep data check if asked, builds the document and reads the
 * sink's counts. Path entries first open the file in open_and_run. The run_check pair has no
 * boundary of its own, so its callers must expect exceptions.
 */
#include "driver/run_check.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"
#include "data/data_checks.hpp"
#include "driver/command_line.hpp"
#include "grammar/icm_parse.hpp"
#include "model/build_document.hpp"
#include "output/codes.hpp"
#include "support/fatal.hpp"

namespace tessary {

std::string directory_with_separator(const std::filesystem::path& directory) {
  std::string text = directory.string();
  // A '/' added to an empty directory would name the root. "models" becomes "models/", while
  // "models/" is kept as it is.
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
  return text;
}

// The format "%s" says nothing about the kind, so its code is looked up from the text each time
// and not remembered. Other formats use a table of 64 slots in which a newcomer replaces the
// slot's holder. `code` has already ruled out a null format, so an unused slot cannot match.
std::string_view diagnostic_converter::code_of(const diagnostic& d) {
  if (std::string_view(d.format) == "%s") return message_code(d.severity, d.format, d.text);
  auto address = reinterpret_cast<std::uintptr_t>(d.format);
  // With equal severities, formats at 0x1000 and 0x1200 shift to 512 and 576, which fall into the
  // same slot. Comparing both fields below makes such a clash cost a new lookup instead of giving
  // a wrong code.
  known_code& k = known_[(address >> 3 ^ static_cast<std::uintptr_t>(d.severity)) % known_.size()];
  if (k.format != d.format || k.severity != d.severity)
    k = {d.format, d.severity, message_code(d.severity, d.format, d.text)};
  return k.code;
}

check_diagnostic diagnostic_converter::operator()(const diagnostic& d) {
  check_diagnostic out;
  out.severity = d.severity;
  out.span = {d.loc.first_line, d.loc.first_column, d.loc.last_line, d.loc.last_column};
  out.code = code(d);
  out.text = d.text;
  if (d.related) {
    const location& r = d.related->loc;
    out.related = related_location{
        d.related->path, {r.first_line, r.first_column, r.last_line, r.last_column}};
  }
  return out;
}

check_result run_check(input_stream& input, const check_options& options,
                       const diagnostic_callback& on_diagnostic, model::document* document,
                       scan_options shortcuts) {
  diagnostic_converter convert(true);
  std::vector<check_diagnostic> collected;
  auto deliver = [&](const diagnostic& d) {
    if (on_diagnostic)
      on_diagnostic(convert(d));
    else
      collected.push_back(convert(d));
  };
  check_result result = run_check_reported(input, options, deliver, document, shortcuts);
  // Empty when a callback took the diagnostics. An exception from the run skips this line, so
  // diagnostics collected before a fatal stop are dropped.
  result.diagnostics = std::move(collected);
  return result;
}

namespace {

// The verbosity the sink prints at: 1 to 3.
int printed_verbosity(const check_options& options) {
  // Values out of range are clamped: 0 gives 1 and 7 gives 3.
  return options.verbosity < 1 ? 1 : (options.verbosity > 3 ? 3 : options.verbosity);
}

// The counts in the result are the sink's totals, so each run needs a new sink.
check_result run_with_sink(driver_sink& sink, input_stream& input, const check_options& options,
                           model::document* document, scan_options shortcuts) {
  check_result result;
  const std::string directory = directory_with_separator(options.model_directory);
  {
    parse_context ctx;
    // Must be set before the parse, since the document is built from the context's records
    // afterwards.
    ctx.retain_records = document != nullptr;
    icm_file* tree = nullptr;
    try {
      icm_parse(ctx, &tree, &input, {options.version, options.forced_version_text.c_str()},
                directory.c_str(),
                options.input_file_name ? options.input_file_name->c_str() : nullptr, &sink,
                shortcuts);
    } catch (const std::bad_alloc&) {
      // Building a document would ask for more memory just when it has run out.
      throw;
    } catch (...) {
      // A stop or a fault: what was built, before the exception goes on.
      if (document) *document = build_document(ctx.built, false);
      throw;
    }
    // Without a finished tree the deep check works on what was built so far, and is skipped when
    // there is nothing at all.
    if (options.deep)
      if (const icm_file* checked = tree ? tree : ctx.built) check_data(ctx, *checked);
    // Waits for the deep check, the last step that may still add findings to be sorted.
    sink.flush_sorted();
    // Built while ctx is alive, because the records belong to it. The flag is true only when the
    // parse handed back a tree.
    if (document) *document = build_document(tree ? tree : ctx.built, tree != nullptr);
  }
  result.errors = sink.count(Severity::Error);
  result.warnings = sink.count(Severity::Warning);
  result.infos = sink.count(Severity::Info);
  result.debugs = sink.count(Severity::Debug);
  // Only errors count here: no errors and five warnings still give 0.
  result.exit_status = result.errors != 0 ? 1 : 0;
  return result;
}

}  // namespace

check_result run_check_reported(input_stream& input, const check_options& options,
                                const driver_sink::emitter& deliver, model::document* document,
                                scan_options shortcuts) {
  driver_sink sink(printed_verbosity(options), options.sorted, deliver);
  return run_with_sink(sink, input, options, document, shortcuts);
}

namespace {

// Starts from a new result, so counts made before the stop do not reach the caller.
check_result stopped(const fatal_stop& stop) {
  check_result r;
  r.exit_status = stop.status();
  r.fatal_message = stop.line();
  return r;
}

// What an exception of the check's own makes of the run: a fatal stop keeps
// its status and line, exhausted memory is the out-of-memory stop, anything
// else is an internal fault.
check_result stopped_by(const std::exception_ptr& thrown) {
  // The order of the handlers matters: std::bad_alloc is a std::exception, and after the general
  // handler it would be reported as an internal fault.
  try {
    std::rethrow_exception(thrown);
  } catch (const fatal_stop& stop) {
    return stopped(stop);
  } catch (const std::bad_alloc&) {
    return stopped(out_of_memory_stop());
  } catch (const std::exception& fault) {
    return stopped(
        fatal_stop(exit_internal_fault, std::string(internal_error_prefix) + fault.what()));
  } catch (...) {
    return stopped(
        fatal_stop(exit_internal_fault, std::string(internal_error_prefix) + unknown_fault_text));
  }
}

// The library boundary.  Every exception of the check's own becomes a
// status and its line.  What the caller's callback throws is noted on its
// way out of the callback and thrown again, unchanged, past the boundary.
// `run()`, whose callback notes what it throws in `from_callback`.
template <class Run>
check_result guarded_noted(const std::exception_ptr& from_callback, Run&& run) {
  try {
    // `run` fills `from_callback` through the caller's variable, so it can be tested only after
    // this call.
    check_result result = run();
    // Also when the check swallowed it on the way.
    if (from_callback) std::rethrow_exception(from_callback);
    return result;
  } catch (...) {
    // The callback's exception wins even if the check replaced it with another one on the way. The
    // rethrow above also lands here and leaves from this line.
    if (from_callback) std::rethrow_exception(from_callback);
    return stopped_by(std::current_exception());
  }
}

// An empty callback must stay empty in `noted`, because run_check then collects the diagnostics
// into the result. The wrapper's parameter is generic since one kind of callback takes the public
// check_diagnostic and the other the core's diagnostic.
template <class Callback, class Run>
check_result guarded(const Callback& on_diagnostic, Run&& run) {
  std::exception_ptr from_callback;
  Callback noted;
  return guarded_noted(from_callback, [&] {
    if (on_diagnostic)
      noted = [&](const auto& d) {
        try {
          on_diagnostic(d);
        } catch (...) {
          from_callback = std::current_exception();
          throw;
        }
      };
    return run(noted);
  });
}

}  // namespace

check_result check_input(input_stream& input, const check_options& options,
                         const diagnostic_callback& on_diagnostic, scan_options shortcuts) {
  return guarded(on_diagnostic, [&](const diagnostic_callback& noted) {
    return run_check(input, options, noted, nullptr, shortcuts);
  });
}

check_result check_input_reported(input_stream& input, const check_options& options,
                                  const driver_sink::emitter& receive, scan_options shortcuts) {
  return guarded(receive, [&](const driver_sink::emitter& noted) {
    return run_check_reported(input, options, noted, nullptr, shortcuts);
  });
}

// `thrown` must be empty on entry: an exception left in it would be thrown again even after a run
// that went well.
check_result check_input_noted(input_stream& input, const check_options& options,
                               const driver_sink::emitter& receive, std::exception_ptr& thrown,
                               scan_options shortcuts) {
  return guarded_noted(thrown, [&] {
    return run_check_reported(input, options, receive, nullptr, shortcuts);
  });
}

check_result check_input_lines(input_stream& input, const check_options& options,
                               line_block& lines, std::exception_ptr& thrown,
                               scan_options shortcuts) {
  return guarded_noted(thrown, [&] {
    // Made inside the guarded call, so that a failure to set up the sink also ends as a status.
    driver_sink sink(printed_verbosity(options), options.sorted, lines);
    return run_with_sink(sink, input, options, nullptr, shortcuts);
  });
}

check_result check_buffer(std::string_view bytes, const check_options& options,
                          const diagnostic_callback& on_diagnostic) {
  // Unlike the path entries, this one derives no file name or model directory; the options are
  // used as given.
  memory_input input(bytes);
  return check_input(input, options, on_diagnostic);
}

namespace {

// Opens `path` and runs `run(input, options)` on it, with input_file_name and
// model_directory taken from the path when the options leave them unset and
// empty; a file that cannot be opened gives status 1 and its reason.
template <class Run>
check_result open_and_run(const std::string& path, const check_options& options, Run&& run) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
  // Kept in a variable because building the message below may change errno. A file that opens can
  // still be refused here.
  int open_errno = file ? unreadable_input_errno(file.get()) : errno;
  if (open_errno) {
    check_result r;
    r.exit_status = 1;
    // Tells this status 1 apart from that of a check that found errors.
    r.input_read = false;
    r.fatal_message = path + ": " + std::strerror(open_errno);
    return r;
  }
  check_options resolved = options;
  // Both must be unset: a caller who gives only the file name keeps an empty model directory.
  if (!resolved.input_file_name && resolved.model_directory.empty()) {
    std::string directory, name;
    split_file_argument(path, directory, name);
    resolved.input_file_name = name;
    resolved.model_directory = directory;
  }
  // Borrows the FILE, which `file` closes on every way out, exceptions included.
  file_input input(file.get());
  return run(input, resolved);
}

}  // namespace

check_result check_path(const std::filesystem::path& path, const check_options& options,
                        const diagnostic_callback& on_diagnostic) {
  // Opening happens inside the boundary too; a file that cannot be opened comes back as an
  // ordinary result, not as an exception.
  return guarded(on_diagnostic, [&](const diagnostic_callback& noted) {
    return open_and_run(path.native(), options, [&](input_stream& input, const check_options& resolved) {
      return run_check(input, resolved, noted);
    });
  });
}

check_result check_path_reported(const std::string& path, const check_options& options,
                                 const driver_sink::emitter& receive) {
  return guarded(receive, [&](const driver_sink::emitter& noted) {
    return open_and_run(path, options, [&](input_stream& input, const check_options& resolved) {
      return run_check_reported(input, resolved, noted);
    });
  });
}

load_result load_buffer(std::string_view bytes, const check_options& options,
                        const diagnostic_callback& on_diagnostic) {
  load_result loaded;
  loaded.check = guarded(on_diagnostic, [&](const diagnostic_callback& noted) {
    memory_input input(bytes);
    // The document is filled in place, so after a fatal stop other than exhausted memory the
    // caller gets the failed status together with the partial document.
    return run_check(input, options, noted, &loaded.document);
  });
  return loaded;
}

load_result load_path(const std::filesystem::path& path, const check_options& options,
                      const diagnostic_callback& on_diagnostic) {
  load_result loaded;
  loaded.check = guarded(on_diagnostic, [&](const diagnostic_callback& noted) {
    return open_and_run(path.native(), options,
                        [&](input_stream& input, const check_options& resolved) {
                          // Not reached when the file cannot be opened, which leaves the document
                          // as it was constructed.
                          return run_check(input, resolved, noted, &loaded.document);
                        });
  });
  return loaded;
}

const char* severity_text(Severity severity) {
  return severity_name(severity);
}

const char* version() {
  return TESSARY_VERSION_STRING;
}

}  // namespace tessary
