// libFuzzer target: the language server's whole message handling on the
// fuzzer's bytes, read by the message reader and answered by the server with
// its checks on the message thread.  Bit 0 of the first byte puts a framed
// `initialize` in front, so that the requests after it reach the documents;
// bit 1 opens a small model file first.  Every answer must be one frame of
// valid JSON, every call must end, and nothing may crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/server.hpp"

namespace {

const char initialize[] =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})";
const char open_model[] =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///f/a.icm","languageId":"icm","version":1,"text":"[Begin Header]\n[ICM Ver] 1.1\n[File Name] a.icm\n[End Header]\n[Begin ICM Family] f\n[ICM Model List]\nm Mated 1p\n[Begin ICM Model] m\nICM_model_type MLM\n[Tree Path Description]\nModel_pinmap p\nSection Mult=1 s\nModel_pinmap p\n[End ICM Model]\n[ICM Pin Map] p\nPin_order Unordered\nPin_list\n1 a\n[End ICM Family]\n[Begin ICM Section] s\n[Derivation Method] Lumped\n[Resistance Matrix] Diagonal_matrix\n1\n[End ICM Section]\n[End]\n"}}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string wire;
  if (data[0] & 1) wire += tessary::lsp::frame_message(initialize);
  if (data[0] & 2) wire += tessary::lsp::frame_message(open_model);
  wire.append(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string answers;
  std::size_t at = 0;
  tessary::lsp::server_options options;
  options.body_limit = 1 << 16;
  options.checks_on_worker = false;
  const int status = tessary::lsp::run_language_server(
      [&](char* out, std::size_t room) {
        const std::size_t n = std::min(room, wire.size() - at);
        std::copy_n(wire.data() + at, n, out);
        at += n;
        return n;
      },
      [&](std::string_view bytes) { answers += bytes; }, options);
  if (status != 0 && status != 1) std::abort();

  // Every answer is a frame holding one JSON object.
  std::size_t taken = 0;
  tessary::lsp::message_reader reader(
      [&](char* out, std::size_t room) {
        const std::size_t n = std::min(room, answers.size() - taken);
        std::copy_n(answers.data() + taken, n, out);
        taken += n;
        return n;
      },
      std::size_t{1} << 30);
  for (;;) {
    tessary::lsp::framed_message m = reader.next();
    if (m.status == tessary::lsp::read_status::end_of_input) return 0;
    if (m.status != tessary::lsp::read_status::message) std::abort();
    const auto answer = nlohmann::json::parse(m.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) std::abort();
  }
}
