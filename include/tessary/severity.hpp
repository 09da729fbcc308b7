// The severities of Tessary's diagnostics.
//
// The enumerators keep the codes the diagnostics have always carried, which
// are not in the order of importance; severity_rank gives that order, for a
// filter that keeps "WARNING and above".
#pragma once

#include <cstdint>

namespace tessary {

enum class Severity : int32_t { Unused = 0, Info = 1, Warning = 2, Error = 3, Debug = 4 };

// DEBUG 0 < INFO 1 < WARNING 2 < ERROR 3; -1 for Unused and for any value
// outside the enumeration.
constexpr int severity_rank(Severity severity) {
  switch (severity) {
    case Severity::Debug:
      return 0;
    case Severity::Info:
      return 1;
    case Severity::Warning:
      return 2;
    case Severity::Error:
      return 3;
    case Severity::Unused:
      break;
  }
  return -1;
}

}  // namespace tessary
