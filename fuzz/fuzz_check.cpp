// libFuzzer target: one whole check, in process, on the fuzzer's bytes.
//
// The first byte chooses the options: bits 0-1 the verbosity (1 to 3), bit 2
// sorted printing, bits 3-5 the forced version (none, bare -f, "1.0", "",
// "2.0").  The rest is the model.  Each check has its own run state, so
// nothing leaks from one input into the next.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessary/tessary.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  tessary::check_options options;
  options.verbosity = 1 + (mode & 3) % 3;
  options.sorted = (mode & 4) != 0;
  switch ((mode >> 3) & 7) {
    case 1:
      options.forced_version = "1.1";
      break;
    case 2:
      options.forced_version = "1.0";
      break;
    case 3:
      options.forced_version = "";
      break;
    case 4:
      options.forced_version = "2.0";
      break;
    default:
      break;
  }
  options.input_file_name = "fuzz.icm";
  std::string_view model(reinterpret_cast<const char*>(data + 1), size - 1);
  // Diagnostics are consumed as they come, so a file with many findings does
  // not pile them up.
  std::size_t seen = 0;
  tessary::check_result result =
      tessary::check_buffer(model, options, [&](const tessary::check_diagnostic& d) {
        seen += d.text.size();
      });
  (void)result;
  return 0;
}
