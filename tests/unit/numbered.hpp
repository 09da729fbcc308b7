// Test names with a number after a prefix: "P0", "P1", ...  Built by
// appending, which GCC 12's -Wrestrict does not mistake for an overlapping
// copy as it does "P" + std::to_string(i) at -O3.
#pragma once

#include <string>

namespace tessary {

inline std::string numbered(const char* prefix, int i) {
  std::string text = prefix;
  text += std::to_string(i);
  return text;
}

}  // namespace tessary
