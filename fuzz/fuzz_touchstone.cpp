// libFuzzer target: the Touchstone reader on the fuzzer's bytes.  The first
// byte picks the file name, and with it the form the reader expects; the
// rest is the file.  Each read's matrices go through the passivity and
// reciprocity checks too.  From the fuzz build folder:
//
//   mkdir -p ts_corpus && cp ../../fuzz/touchstone_regressions/* ts_corpus/ &&
//   ./tessary_fuzz_touchstone -dict=../../fuzz/touchstone.dict ts_corpus
#include <cstddef>
#include <cstdint>

#include "touchstone_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessary::deep::read_touchstone_input(data, size);
  return 0;
}
