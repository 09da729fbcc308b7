#include "support/fatal.hpp"

#include <cerrno>
#include <cstring>

namespace tessary {

fatal_stop out_of_memory_stop() {
  // The standard error-report form: the text, ": ", the system's text for the
  // failure.  Memory is the only failure that leads here.
  return fatal_stop(exit_out_of_memory,
                    std::string(fatal_system_error_prefix) + std::strerror(ENOMEM));
}

void fatal_system_error() { throw out_of_memory_stop(); }

void fatal_scanner_error(std::string line) { throw fatal_stop(exit_scanner_failure, std::move(line)); }

}  // namespace tessary
