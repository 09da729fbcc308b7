// The fatal stops of a run.
//
// A fatal condition (exhausted memory, a scanner failure) ends the whole run.
// It travels as a `fatal_stop` exception that only the program entry catches:
// the entry writes the carried line to standard error and exits with the
// carried status, without the run summary.  A fault of the program itself
// travels as an `internal_fault`.
#pragma once

#include <stdexcept>
#include <string>

namespace tessary {

inline constexpr int exit_scanner_failure = 2;
inline constexpr int exit_out_of_memory = 3;
// A fault of the checker itself (an exception it did not expect): the line
// "internal error: <what the exception says>", status 3.
inline constexpr int exit_internal_fault = 3;
inline constexpr char internal_error_prefix[] = "internal error: ";
inline constexpr char unknown_fault_text[] = "unknown exception";

class fatal_stop : public std::runtime_error {
 public:
  fatal_stop(int status, std::string line) : std::runtime_error(std::move(line)), status_(status) {}

  // The exit status of the process.
  int status() const { return status_; }
  // The line for standard error, without its newline.
  const char* line() const { return what(); }

 private:
  int status_;
};

// A state that the program's own logic rules out, met all the same: a fault
// of the program, never of its input.  Nothing in the core catches it; the
// library boundary reports it as an internal error.
class internal_fault : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The stop for exhausted memory: "fatal system error: <system text>",
// status 3.
inline constexpr char fatal_system_error_prefix[] = "fatal system error: ";
fatal_stop out_of_memory_stop();

// Memory ran out: throws out_of_memory_stop().
[[noreturn]] void fatal_system_error();

// The scanner cannot go on: the given line, status 2.
[[noreturn]] void fatal_scanner_error(std::string line);

}  // namespace tessary
