// Touchstone reader: network parameter files in the 1.x form (port count
// from the ".sNp" extension, an option line, data) and the 2.0 form (opened
// by "[Version] 2.0", whatever the file is called).
//
// The reader takes untrusted files.  It works in one pass over a small
// refilled buffer, keeps at most `max_token_bytes` of any one token, holds
// one frequency's values at a time, and hands each finished frequency to a
// handler; memory beyond that is what the handler keeps.  Every problem is a
// finding (severity, Touchstone line, text); none throws.  After the first
// ERROR in the data the rest of the file is not read, since every later
// value would be counted against the wrong place.
//
// Values are counted per frequency (2N^2 numbers, N(N+1) for the Lower and
// Upper matrix formats, after the frequency); line breaks serve only to tell
// where a frequency must begin.  Each matrix is delivered full, row-major,
// complex, whatever the file's number format and matrix format.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>

#include "tessary/severity.hpp"

namespace tessary::deep {

enum class touchstone_form { unknown, v1, v2 };
enum class parameter_kind { S, Y, Z, H, G };
enum class number_format { DB, MA, RI };
enum class matrix_format { full, lower, upper };

inline constexpr std::size_t max_token_bytes = 128;
// Beyond this a port count is taken for a hostile file, not a network.
inline constexpr int max_ports = 1024;
// Findings past this many are counted but not kept.
inline constexpr std::size_t max_findings = 100;

// What a finding is about, for a caller that treats the kinds apart.
enum class touchstone_issue {
  data,              // a fault of the file: its syntax, a count, an order (ERROR)
  not_read,          // a part of the file that is passed over (WARNING)
  unknown_form,      // neither 1.x by its name nor 2.0 by its [Version]: not read (WARNING)
  not_s_parameters,  // the file holds Y, Z, H or G parameters (WARNING)
};

struct touchstone_finding {
  Severity severity = Severity::Error;
  int64_t line = 0;  // 0: the file as a whole
  std::string text;
  touchstone_issue issue = touchstone_issue::data;

  friend bool operator==(const touchstone_finding&, const touchstone_finding&) = default;
};

// One line of noise data: frequency, minimum noise figure, the reflection
// coefficient for it (magnitude, angle in degrees) and the effective noise
// resistance as written.
struct noise_point {
  double frequency_hz = 0;
  double min_noise_figure_db = 0;
  double reflection_magnitude = 0;
  double reflection_angle_deg = 0;
  double noise_resistance = 0;
};

// What the file announces before its data.
struct touchstone_header {
  touchstone_form form = touchstone_form::unknown;
  int ports = 0;
  parameter_kind parameter = parameter_kind::S;
  number_format format = number_format::MA;
  matrix_format matrix = matrix_format::full;
  double frequency_unit_hz = 1e9;
  std::vector<double> reference_ohms;  // one per port
};

using complex_matrix_view = Eigen::Map<
    const Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;

// Receives the file as it is read: the header once, before the first
// frequency, then every frequency of network data in file order.  The view
// lives for the call only.
class touchstone_handler {
 public:
  virtual ~touchstone_handler() = default;
  virtual void header(const touchstone_header&) {}
  virtual void network(double frequency_hz, const complex_matrix_view& matrix) = 0;
  virtual void noise(const noise_point&) {}
};

// What a read leaves besides the handler's calls.
struct touchstone_summary {
  touchstone_header header;
  std::size_t frequencies = 0;
  std::size_t noise_frequencies = 0;
  std::vector<touchstone_finding> findings;
  std::size_t dropped_findings = 0;  // past max_findings
};

// The ports a file name promises by its ".sNp" extension (any case; N from 1
// to max_ports, no leading zero); 0 for any other name.
int ports_from_extension(std::string_view file_name);

// Reads a Touchstone file from memory or from disk.  `file_name` decides the
// 1.x port count by its extension; its directory part is ignored.  A file
// that cannot be opened gives one ERROR finding.
touchstone_summary read_touchstone(std::string_view text, std::string_view file_name,
                                   touchstone_handler& handler);
touchstone_summary read_touchstone_file(const char* path, touchstone_handler& handler);
inline touchstone_summary read_touchstone_file(const std::filesystem::path& path,
                                               touchstone_handler& handler) {
  return read_touchstone_file(path.c_str(), handler);
}

// The whole file in memory: the header, then for each frequency its value
// in Hz and its matrix.
struct touchstone_data {
  touchstone_summary summary;
  std::vector<double> frequencies_hz;
  std::vector<std::complex<double>> values;  // ports * ports per frequency, row-major
  std::vector<noise_point> noise;

  int ports() const { return summary.header.ports; }
  complex_matrix_view matrix(std::size_t k) const {
    const auto n = static_cast<Eigen::Index>(ports());
    return complex_matrix_view(values.data() + k * static_cast<std::size_t>(n * n), n, n);
  }
};

touchstone_data load_touchstone(std::string_view text, std::string_view file_name);
touchstone_data load_touchstone_file(const std::filesystem::path& path);

const char* parameter_name(parameter_kind);

}  // namespace tessary::deep
