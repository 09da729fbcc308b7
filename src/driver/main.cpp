// The `tessary` program entry: runs the command line and turns the fatal
// stops into their exit statuses.
//
// Exhausted memory must end in its fatal line even when the heap is full from
// the start, before the C++ runtime could set aside its own room for throwing
// exceptions: a little memory is held back here and given up by the first
// allocation that fails, so that the exception it throws can be made.
//
// A finished run leaves through `finish`: the output streams are flushed and
// the process ends at once, without taking apart the tables that were built
// for the parse (their memory goes with the process).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/extended/program.hpp"
#include "support/fatal.hpp"

namespace {

// One line on standard error, then the stop's status, without the summary.
[[noreturn]] void stop_with(const tessary::program_stop& stop) {
  tessary::write_stop_line(stop);
  std::_Exit(stop.status);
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
  stop_with({tessary::exit_out_of_memory, tessary::fatal_system_error_prefix, std::strerror(ENOMEM)});
}

// Ends the run with `status`.  A build with the address sanitizer returns
// from main instead, so that its leak check at exit still runs.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_LEAK_CHECK_AT_EXIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_LEAK_CHECK_AT_EXIT 1
#endif
int finish(int status) {
#if defined(TESSARY_LEAK_CHECK_AT_EXIT)
  return status;
#else
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  reserve = std::malloc(reserve_size);
  if (!reserve) stop_for_memory();
  std::set_new_handler(give_up_reserve);
  try {
    return finish(tessary::run_program(argc, argv));
  } catch (...) {
    stop_with(tessary::stop_of_current_exception());
  }
}
