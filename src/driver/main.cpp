// The `tessary` program entry: runs the command line and turns the fatal
// stops into their exit statuses.
#include <cstdio>
#include <cstdlib>
#include <new>

#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/extended/run_extended.hpp"
#include "driver/extended/long_options.hpp"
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
    stop_with(tessary::out_of_memory_stop());
  }
}
