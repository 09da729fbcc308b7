// The `tessary` program entry: runs the command line and turns the fatal
// stops into their exit statuses.
//
// Exhausted memory must end in its fatal line even when the heap is full from
// the start, before the C++ runtime could set aside its own room for throwing
// exceptions: a little memory is held back here and given up by the first
// allocation that fails, so that the exception it throws can be made.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/extended/run_extended.hpp"
#include "driver/extended/long_options.hpp"
#include "support/fatal.hpp"

namespace {

// One line on standard error, then the stop's status, without the summary.
// A failure to write the line changes nothing: the status says it all.
[[noreturn]] void stop_with(int status, const char* line, const char* more = "") {
  std::fflush(stdout);
  std::fputs(line, stderr);
  std::fputs(more, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(status);
}

[[noreturn]] void stop_with(const tessary::fatal_stop& stop) {
  stop_with(stop.status(), stop.line());
}

// The memory held back for throwing std::bad_alloc, given up once.  The one
// piece of process state of the program: a new-handler has no other place
// to find it.
constexpr std::size_t reserve_size = 64 * 1024;
void* reserve = nullptr;

void give_up_reserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

// The out-of-memory stop, written without allocating.
[[noreturn]] void stop_for_memory() {
  stop_with(tessary::exit_out_of_memory, tessary::fatal_system_error_prefix, std::strerror(ENOMEM));
}

}  // namespace

int main(int argc, char** argv) {
  reserve = std::malloc(reserve_size);
  if (!reserve) stop_for_memory();
  std::set_new_handler(give_up_reserve);
  try {
    // Long options select the extended command line; every other argument
    // list is read as the usage text describes.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (tessary::uses_long_options(args)) {
      std::string directory, name;
      tessary::split_file_argument(argc > 0 ? argv[0] : "", directory, name);
      return tessary::run_extended_command_line(name, args);
    }
    return tessary::run_command_line(argc, argv);
  } catch (const tessary::fatal_stop& stop) {
    stop_with(stop);
  } catch (const std::bad_alloc&) {
    stop_for_memory();
  } catch (const std::exception& fault) {
    stop_with(tessary::exit_internal_fault, tessary::internal_error_prefix, fault.what());
  } catch (...) {
    stop_with(tessary::exit_internal_fault, tessary::internal_error_prefix,
              tessary::unknown_fault_text);
  }
}
