// The `tessary` program as a function, for the program entry and for the
// Python package's `python -m tessary`, so that the two cannot differ.
//
// `run_program` reads the arguments the way the program does (the language
// server for a lone --lsp, the extended command line when some argument is a
// long option, the plain one otherwise), writes to the process's standard output and standard error and
// returns the exit status; the fatal stops and faults leave it as
// exceptions.  `stop_of_current_exception`, called inside a catch block,
// says what the program prints and returns for the exception being handled,
// without allocating, so that it works when memory has run out.
#pragma once

namespace tessary {

int run_program(int argc, char** argv);

// The one line for standard error (`line` then `more`) and the status that
// end a run stopped by an exception.  The texts live as long as the
// exception being handled.
struct program_stop {
  int status = 0;
  const char* line = "";
  const char* more = "";
};

program_stop stop_of_current_exception() noexcept;

// Writes the stop's line on standard error after flushing standard output.
// A failure to write it changes nothing: the status says it all.
void write_stop_line(const program_stop& stop) noexcept;

}  // namespace tessary
