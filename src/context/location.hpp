// Source positions and severities, shared by every stage.
#pragma once

#include <cstdint>

#include "tessary/severity.hpp"

namespace tessary {

// A span of the input: first and last line and column, 1-based.  A diagnostic
// prints the first line and column.
struct location {
  int32_t first_line = 0;
  int32_t first_column = 0;
  int32_t last_line = 0;
  int32_t last_column = 0;

  friend bool operator==(const location&, const location&) = default;
};

inline constexpr int severity_count = 5;

// The printed names, indexed by severity.
inline constexpr const char* severity_names[severity_count] = {"UNUSED", "INFO", "WARNING", "ERROR",
                                                               "DEBUG"};

inline const char* severity_name(Severity s) {
  return severity_names[static_cast<int>(s)];
}

}  // namespace tessary
