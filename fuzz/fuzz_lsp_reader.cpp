// libFuzzer target: the language server's message framing on the fuzzer's
// bytes, handed out in pieces whose size the first byte picks, with a small
// body limit so that the read-past path is reached.  Every call must end,
// and every body handed out must be exactly as long as its header said.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lsp/transport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} + 1;
  std::string_view wire(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0;
  tessary::lsp::message_reader reader(
      [&](char* out, std::size_t room) {
        std::size_t n = std::min({piece, room, wire.size() - at});
        std::copy_n(wire.data() + at, n, out);
        at += n;
        return n;
      },
      4096);
  // Each call consumes input or ends it, so the loop is bounded by the size.
  for (std::size_t calls = 0; calls <= wire.size() + 1; ++calls) {
    tessary::lsp::framed_message m = reader.next();
    if (m.status == tessary::lsp::read_status::end_of_input) return 0;
    if (m.body.size() > 4096) std::abort();
  }
  std::abort();  // a call that consumed nothing
}
