// The `tessary` program entry: runs the command line and turns the fatal
// stops into their exit statuses.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/command_line.hpp"
#include "support/fatal.hpp"

namespace {

// One line on standard error, then the stop's status, without the summary.
[[noreturn]] void stop_with(const tessary::fatal_stop& stop) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", stop.line());
  std::fflush(stderr);
  std::_Exit(stop.status());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return tessary::run_command_line(argc, argv);
  } catch (const tessary::fatal_stop& stop) {
    stop_with(stop);
  } catch (const std::bad_alloc&) {
    stop_with(tessary::out_of_memory_stop());
  }
}
