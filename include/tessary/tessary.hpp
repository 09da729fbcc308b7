// Tessary: check IBIS ICM interconnect model files from inside a program.
//
// One call checks one model, given as bytes in memory or as a file, with the
// options of the `tessary` command line, and returns what the command line
// would print: the counts by severity, the exit status, and the diagnostics in
// the order the command line prints them.  Each call has its own run state,
// so calls may be repeated and may run on several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessary/export.hpp"
#include "tessary/severity.hpp"
#include "tessary/version.hpp"
#include "tessary/version_mode.hpp"

namespace tessary {

struct check_options {
  // 1 prints warnings and errors, 2 adds informational messages, 3 adds
  // debug traces.  Every report is counted whatever the verbosity.
  int verbosity = 1;
  // Deliver the diagnostics ordered by line, column, severity and text
  // (equal reports merged in place), instead of as they are found.
  bool sorted = false;
  // Which rules read the file (see version_mode.hpp); for
  // version_mode::force, forced_version_text names the version ("1.0").
  version_mode version = version_mode::default_rules;
  std::string forced_version_text;
  // The input's file name, without directory; none for standard input.  The
  // [File Name] keyword is compared with it.
  std::optional<std::string> input_file_name;
  // Where files named by the model are looked up, with or without its
  // trailing separator ("models/" or "models"); empty for the working
  // directory.
  std::filesystem::path model_directory;
  // Also judge the data: values that are not finite, the physics of the
  // RLGC matrices, and the Touchstone files the S-parameter sections name
  // (their syntax, their ports against the Port_assignment, passivity and
  // reciprocity).  Off, a check reports exactly what it always has.
  bool deep = false;
};

// A stretch of the input: first and last line and column, 1-based and
// inclusive, columns counted in bytes (every byte of an ICM file is one
// column).  All zeros for a diagnostic that names no place.
struct source_span {
  int64_t first_line = 0;
  int64_t first_column = 0;
  int64_t last_line = 0;
  int64_t last_column = 0;

  friend bool operator==(const source_span&, const source_span&) = default;
};

// A second place a diagnostic names, in a file the model names (the line of
// a Touchstone file): the file as it is opened (the model directory and the
// name the model gives), and the place in it.  A zero line names the file as
// a whole, zero columns the whole line.
struct related_location {
  std::string path;
  source_span span;

  friend bool operator==(const related_location&, const related_location&) = default;
};

// One printed diagnostic.
struct check_diagnostic {
  Severity severity = Severity::Unused;
  source_span span;
  // The stable code of the kind of message ("ICM2104"); empty where the kind
  // has none.
  std::string code;
  std::string text;
  // Set only by the data checks (check_options::deep) of a referenced file.
  std::optional<related_location> related;

  int64_t line() const { return span.first_line; }
  int64_t column() const { return span.first_column; }
};

struct check_result {
  int32_t errors = 0;
  int32_t warnings = 0;
  int32_t infos = 0;
  int32_t debugs = 0;
  // 0 without errors, 1 with errors, 2 when the scanner could not go on,
  // 3 when memory ran out ("fatal system error: ...") or the checker met a
  // fault of its own ("internal error: ...").
  int exit_status = 0;
  // For status 2 and 3: the one line the command line prints on standard
  // error (without its newline).
  std::string fatal_message;
  // False when the input could not be opened or read at all; the status is
  // then 1 and fatal_message says why.
  bool input_read = true;
  // What the verbosity lets through, in printing order.  Left empty when a
  // diagnostic callback was given.
  std::vector<check_diagnostic> diagnostics;
};

// Called with each diagnostic as it is printed, instead of collecting it.
// An exception thrown by the callback ends the check and leaves the call
// unchanged, as the very object thrown; no other exception leaves a check
// call, whatever goes wrong inside it (see check_result::exit_status).
using diagnostic_callback = std::function<void(const check_diagnostic&)>;

// Checks the bytes of one model file.
TESSARY_EXPORT check_result check_buffer(std::string_view bytes, const check_options& options,
                                         const diagnostic_callback& on_diagnostic = {});

// Checks the file at `path`.  input_file_name and model_directory are taken
// from the path when the options leave them unset and empty.  A file that
// cannot be opened gives status 1 and, in fatal_message, the line
// "<path>: <reason>".
TESSARY_EXPORT check_result check_path(const std::filesystem::path& path,
                                       const check_options& options,
                                       const diagnostic_callback& on_diagnostic = {});

// The text of a severity as diagnostics print it ("ERROR", ...).
TESSARY_EXPORT const char* severity_text(Severity severity);

}  // namespace tessary
