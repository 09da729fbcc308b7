// The findings of a library check as the program prints them: one line
// "SEVERITY (Line l/Col c) text" per finding, without its newline, in order.
#pragma once

#include <string>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary {

inline std::vector<std::string> printed(const check_result& r) {
  std::vector<std::string> lines;
  for (const auto& d : r.diagnostics)
    lines.push_back(std::string(severity_text(d.severity)) + " (Line " + std::to_string(d.line()) +
                    "/Col " + std::to_string(d.column()) + ") " + d.text);
  return lines;
}

}  // namespace tessary
