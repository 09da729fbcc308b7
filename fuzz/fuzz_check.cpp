// libFuzzer target: one whole check, in process, on the fuzzer's bytes.
// Each check has its own run state, so nothing carries from one input to the
// next.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && (data[0] & 0x40) != 0)
    tessary::load_fuzz_input(data, size);
  else
    tessary::check_fuzz_input(data, size);
  return 0;
}
