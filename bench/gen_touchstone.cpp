// Writes a large Touchstone 1.x file for the reader's benchmark:
//
//   tessary_gen_touchstone PORTS MEGABYTES OUT.sNp
//
// RI data in GHz, frequencies rising from 1 MHz in 1 MHz steps, each row of
// the matrix on its own lines of at most four pairs, with a comment now and
// then.  The network is passive and reciprocal: reflections near 0.1,
// transmissions falling with the distance between ports.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tessary_gen_touchstone PORTS MEGABYTES OUT\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const double target = std::atof(argv[2]) * 1e6;
  std::FILE* out = std::fopen(argv[3], "wb");
  if (n < 1 || !out) {
    std::fprintf(stderr, "tessary_gen_touchstone: bad arguments\n");
    return 2;
  }
  std::fprintf(out, "! generated for the Touchstone reader's benchmark\n# GHz S RI R 50\n");
  double written = 0;
  std::string line;
  char cell[64];
  for (long k = 1; written < target; ++k) {
    const double f = static_cast<double>(k) * 1e-3;
    if (k % 1000 == 0) written += std::fprintf(out, "! %ld frequencies\n", k);
    for (int i = 0; i < n; ++i) {
      line.clear();
      if (i == 0) {
        std::snprintf(cell, sizeof cell, "%.6f", f);
        line += cell;
      }
      for (int j = 0; j < n; ++j) {
        const int d = std::abs(i - j);
        const double mag = d == 0 ? 0.1 : 0.5 / (n * d * d);
        const double phase = -f * (1 + d);
        std::snprintf(cell, sizeof cell, " %.9e %.9e", mag * std::cos(phase),
                      mag * std::sin(phase));
        line += cell;
        if (j % 4 == 3 && j + 1 < n) line += "\n";
      }
      line += "\n";
      written += static_cast<double>(std::fwrite(line.data(), 1, line.size(), out));
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
