// tessary_touchstone_dump FILE: what the Touchstone reader makes of FILE, as
// one JSON object on standard output:
//
//   {"form": "1.x" | "2.0" | "unknown", "ports": N, "parameter": "S",
//    "reference": [ohms per port], "frequencies": [Hz, ...],
//    "values": [[re, im, ... N*N pairs row by row], ... one per frequency],
//    "noise": [[Hz, NFmin dB, |G|, angle, Rn], ...],
//    "findings": [{"severity": "ERROR", "line": 7, "text": "..."}, ...]}
//
// Exit status 0 when the file was read without an ERROR, 1 otherwise, 2 for
// a wrong command line.
#include <cstdio>
#include <string_view>

#include "deep/touchstone.hpp"

namespace {

using namespace tessary::deep;

void print_string(std::string_view s) {
  std::putchar('"');
  for (char c : s) {
    if (c == '"' || c == '\\') std::putchar('\\');
    if (static_cast<unsigned char>(c) < 0x20)
      std::printf("\\u%04x", c);
    else
      std::putchar(c);
  }
  std::putchar('"');
}

const char* severity_text(tessary::Severity s) {
  switch (s) {
    case tessary::Severity::Info:
      return "INFO";
    case tessary::Severity::Warning:
      return "WARNING";
    case tessary::Severity::Error:
      return "ERROR";
    default:
      return "OTHER";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessary_touchstone_dump FILE\n");
    return 2;
  }
  const touchstone_data data = load_touchstone_file(argv[1]);
  const touchstone_header& h = data.summary.header;
  const char* form = h.form == touchstone_form::v1   ? "1.x"
                     : h.form == touchstone_form::v2 ? "2.0"
                                                     : "unknown";
  std::printf("{\"form\": \"%s\", \"ports\": %d, \"parameter\": \"%s\",\n \"reference\": [", form,
              h.ports, parameter_name(h.parameter));
  for (std::size_t p = 0; p < h.reference_ohms.size(); ++p)
    std::printf("%s%.17g", p ? ", " : "", h.reference_ohms[p]);
  std::printf("],\n \"frequencies\": [");
  for (std::size_t k = 0; k < data.frequencies_hz.size(); ++k)
    std::printf("%s%.17g", k ? ", " : "", data.frequencies_hz[k]);
  std::printf("],\n \"values\": [");
  for (std::size_t k = 0; k < data.frequencies_hz.size(); ++k) {
    std::printf("%s[", k ? ",\n  " : "");
    auto m = data.matrix(k);
    for (Eigen::Index i = 0; i < m.size(); ++i)
      std::printf("%s%.17g, %.17g", i ? ", " : "", m.data()[i].real(), m.data()[i].imag());
    std::printf("]");
  }
  std::printf("],\n \"noise\": [");
  for (std::size_t k = 0; k < data.noise.size(); ++k) {
    const noise_point& p = data.noise[k];
    std::printf("%s[%.17g, %.17g, %.17g, %.17g, %.17g]", k ? ", " : "", p.frequency_hz,
                p.min_noise_figure_db, p.reflection_magnitude, p.reflection_angle_deg,
                p.noise_resistance);
  }
  std::printf("],\n \"findings\": [");
  bool error = false;
  for (std::size_t k = 0; k < data.summary.findings.size(); ++k) {
    const touchstone_finding& f = data.summary.findings[k];
    error = error || f.severity == tessary::Severity::Error;
    std::printf("%s{\"severity\": \"%s\", \"line\": %lld, \"text\": ", k ? ",\n  " : "",
                severity_text(f.severity), static_cast<long long>(f.line));
    print_string(f.text);
    std::printf("}");
  }
  std::printf("]}\n");
  return error ? 1 : 0;
}
