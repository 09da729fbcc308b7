/*
 * Picks one of three ways to run from the arguments, and turns an exception that escapes a run
 * into a closing line and status. Its caller is expected to catch, ask for the stop, then write
 * it.
 */
#include "driver/extended/program.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/extended/long_options.hpp"
#include "driver/extended/run_extended.hpp"
#include "lsp/standard_streams.hpp"
#include "support/fatal.hpp"

namespace tessary {

int run_program(int argc, char** argv) {
  // Long options select the extended command line; every other argument
  // list is read as the usage text describes.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Tested first, since "--lsp" also counts as a long option and would be refused as unknown
  // there.
  if (args.size() == 1 && args[0] == "--lsp") return lsp::serve_standard_streams();
  if (uses_long_options(args)) {
    std::string directory, name;
    split_file_argument(argc > 0 ? argv[0] : "", directory, name);
    return run_extended_command_line(name, args);
  }
  return run_command_line(argc, argv);
}

// Needs an exception being handled: a bare `throw` without one terminates the program.
program_stop stop_of_current_exception() noexcept {
  try {
    throw;
  } catch (const fatal_stop& stop) {
    return {stop.status(), stop.line(), ""};
  } catch (const std::bad_alloc&) {
    return {exit_out_of_memory, fatal_system_error_prefix, std::strerror(ENOMEM)};
  } catch (const std::exception& fault) {
    return {exit_internal_fault, internal_error_prefix, fault.what()};
  } catch (...) {
    return {exit_internal_fault, internal_error_prefix, unknown_fault_text};
  }
}

void write_stop_line(const program_stop& stop) noexcept {
  std::fflush(stdout);
  std::fputs(stop.line, stderr);
  std::fputs(stop.more, stderr);
  std::fputc('\n', stderr);
  // Needed because the extended run makes standard error fully buffered.
  std::fflush(stderr);
}

}  // namespace tessary
