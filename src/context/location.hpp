// Source positions and severities, shared by every stage.
#pragma once

#include <cstdint>

#include "tessary/severity.hpp"

namespace tessary {

// A span of the input: first and last line and column, 1-based.  A diagnostic
// prints the first line and column.  The counts are 64-bit: no input is long
// enough to overflow them.
struct location {
  int64_t first_line = 0;
  int64_t first_column = 0;
  int64_t last_line = 0;
  int64_t last_column = 0;

  friend bool operator==(const location&, const location&) = default;
};

// Reports print a line, a column or a line's length with "%ld".
static_assert(sizeof(long) == sizeof(int64_t), "a long holds a line or column number");

inline constexpr int severity_count = 5;

// The printed names, indexed by severity.
inline constexpr const char* severity_names[severity_count] = {"UNUSED", "INFO", "WARNING", "ERROR",
                                                               "DEBUG"};

inline const char* severity_name(Severity s) {
  return severity_names[static_cast<int>(s)];
}

}  // namespace tessary
