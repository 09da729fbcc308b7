// libFuzzer target: every input checked with the shortcuts and without
// them; any difference in what the check reports is a failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_shortcuts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string difference = tessary::shortcut_difference(data, size);
  if (!difference.empty()) {
    std::fprintf(stderr, "shortcuts change the output: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
