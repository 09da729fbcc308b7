// Scanner throughput: scans a generated ICM text of about 100 MB and prints
// the rate in MB/s.  Not part of the build; from the worktree root:
//
//   cmake --build --preset release &&
//   g++ -std=c++20 -O2 -Isrc -Iinclude bench/scan_throughput.cpp build/release/libtessary.a \
//       -o build/release/scan_throughput && build/release/scan_throughput [megabytes]
//
// The text is a header with text values and a block, a model list, a pin
// map and RLGC matrix sections whose rows are numbers with scale letters and
// exponents, with comments and blank lines.  The driver announces values the
// way the grammar does: a string after [Date]/[Source], a block after
// [Notes], a number after "=" subparameters and for every matrix entry.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/diagnostics.hpp"
#include "context/input_stream.hpp"
#include "context/parse_context.hpp"
#include "scanner/scanner.hpp"
#include "scanner/tokens.hpp"

namespace {

using namespace tessary;

// Counts reports and drops them unformatted, like the driver at verbosity 1
// does with DEBUG traces.
class counting_sink final : public message_sink {
 public:
  void report(const location*, Severity s, const char*, std::va_list) override {
    ++counts[static_cast<int>(s)];
  }
  long counts[severity_count] = {};
};

std::string make_text(std::size_t megabytes) {
  std::string t =
      "[Begin Header]\n"
      "[ICM Ver] 1.1\n"
      "[File Name] bench.icm\n"
      "[Date] Monday, June 1, 2026\n"
      "[Source] Field solver results | measured 2026\n"
      "[Notes] These models were extracted with a 3D field solver.\n"
      "        Lines of free text continue up to the next keyword.\n\n"
      "[End Header]\n"
      "[Begin ICM Family] bench_family\n"
      "[Manufacturer] Example Connectors Inc.\n"
      "[ICM Model List]\n"
      "| name       type     image\n"
      "conn_a       MLM      conn_a.bmp\n"
      "[Begin ICM Model] conn_a\n"
      "ICM_model_type MLM\n"
      "SGR 1:2\n"
      "Ref_impedance = 50.0\n"
      "[End ICM Model]\n"
      "[ICM Pin Map] pins_a\n"
      "Pin_order Row_ordered\n"
      "Num_of_rows = 4\n"
      "Num_of_columns = 8\n"
      "Pin_list\n"
      "A1 A2 A3 A4 A5 A6 A7 A8\n"
      "[End ICM Family]\n";
  const char* matrices[] = {
      "[Resistance Matrix] Full_matrix\n", "[Inductance Matrix] Full_matrix\n",
      "[Capacitance Matrix] Full_matrix\n", "[Conductance Matrix] Full_matrix\n"};
  std::size_t target = megabytes * 1000000;
  unsigned seed = 12345;
  int section = 0;
  while (t.size() < target) {
    t += "[Begin ICM Section] sec_" + std::to_string(section) + "\n";
    t += "[Derivation Method] Lumped\n";
    for (const char* m : matrices) {
      t += m;
      for (int row = 1; row <= 16; ++row) {
        t += "[Row] " + std::to_string(row) + "\n";
        for (int col = row; col <= 16; ++col) {
          seed = seed * 1103515245u + 12345u;
          unsigned v = (seed >> 8) % 100000;
          switch (seed % 4) {
            case 0:
              t += std::to_string(v) + ".25e-12 ";
              break;
            case 1:
              t += std::to_string(v % 1000) + ".5nH ";
              break;
            case 2:
              t += std::to_string(v % 100) + "m ";
              break;
            default:
              t += "-" + std::to_string(v % 10) + ".125 ";
              break;
          }
          if ((col - row) % 8 == 7) t += "\n";
        }
        t += "  | row " + std::to_string(row) + "\n\n";
      }
    }
    t += "[End ICM Section]\n";
    ++section;
  }
  t += "[End]\n";
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  std::string text = make_text(megabytes);
  parse_context ctx;
  counting_sink sink;
  memory_input in(text);
  ctx.begin_parse(&in, {}, nullptr, nullptr, &sink);
  Scanner scanner(ctx);
  scanner.scan_reset();
  scanner.scan_mark_version_seen();

  long tokens = 0;
  bool in_matrix = false;
  auto start = std::chrono::steady_clock::now();
  for (int code; (code = scanner.scan_next_token()) != 0;) {
    ++tokens;
    if (code == END) break;
    if (code >= RESISTANCE_MATRIX && code <= CAPACITANCE_MATRIX) in_matrix = true;
    if (code == END_ICM_SECTION) in_matrix = false;
    if (code == DATE || code == SOURCE) scanner.scan_set_hint(1);
    if (code == NOTES) scanner.scan_set_hint(2);
    if (code == FILE_NAME) scanner.scan_set_hint(3);
    if (code == ICM_VER || code == ROW) scanner.scan_set_hint(6);
    if (code == ICM_MODEL_LIST || code == Pin_list) scanner.scan_disable_subparameters();
    // Matrix rows: every entry is a number, also at the start of a line.
    if (in_matrix && (code == NUMBER || code == END_OF_LINE)) scanner.scan_set_hint(6);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%.1f MB, %ld tokens, %.2f s: %.1f MB/s (errors %ld, warnings %ld)\n", mb, tokens,
              seconds, mb / seconds, sink.counts[3], sink.counts[2]);
}
