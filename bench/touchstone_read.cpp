// The Touchstone reader's benchmark: reads one file and prints its size,
// the wall time, the rate and the peak resident memory.
//
//   tessary_bench_touchstone FILE [--load | --read]
//
// By default each frequency goes straight to the passivity and reciprocity
// checks (constant memory); --read drops each frequency unlooked at (the
// reader alone); --load keeps every matrix as load_touchstone does (memory
// growing with the data).  Make the file with
// tessary_gen_touchstone, e.g. a 1 GB 4-port one:
//
//   build/release/tessary_gen_touchstone 4 1000 /tmp/big.s4p
//   build/release/tessary_bench_touchstone /tmp/big.s4p
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "deep/network_checks.hpp"
#include "deep/touchstone.hpp"

using namespace tessary::deep;

namespace {

class dropping_handler final : public touchstone_handler {
 public:
  void network(double, const complex_matrix_view&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 3 ? argv[2] : "--check";
  if (argc < 2 || argc > 3 ||
      (std::strcmp(mode, "--load") != 0 && std::strcmp(mode, "--read") != 0 && argc == 3)) {
    std::fprintf(stderr, "usage: tessary_bench_touchstone FILE [--load | --read]\n");
    return 2;
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(argv[1])) / 1e6;
  const auto start = std::chrono::steady_clock::now();
  std::size_t frequencies = 0, findings = 0;
  if (std::strcmp(mode, "--load") == 0) {
    touchstone_data data = load_touchstone_file(argv[1]);
    frequencies = data.frequencies_hz.size();
    findings = data.summary.findings.size();
  } else if (std::strcmp(mode, "--read") == 0) {
    dropping_handler handler;
    touchstone_summary s = read_touchstone_file(argv[1], handler);
    frequencies = s.frequencies;
    findings = s.findings.size();
  } else {
    network_check_handler handler;
    touchstone_summary s = read_touchstone_file(argv[1], handler);
    frequencies = s.frequencies;
    findings = s.findings.size();
    std::printf("largest singular value %.6f at %.6g Hz; %zu frequencies not reciprocal\n",
                handler.passivity.result().worst_singular_value,
                handler.passivity.result().worst_frequency_hz,
                handler.reciprocity.result().frequencies_differing);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s: %.1f MB, %zu frequencies, %zu findings, %.2f s, %.1f MB/s, peak RSS %.1f MB\n",
              mode + 2, megabytes, frequencies, findings, seconds, megabytes / seconds,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
