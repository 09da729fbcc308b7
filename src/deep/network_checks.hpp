// Passivity and reciprocity of a network, one frequency at a time.
//
// Each check is an accumulator: it is fed every frequency's matrix (as the
// Touchstone reader hands them over, so a file of any size is judged in
// constant memory) and then says what it found as plain data.  Wording and
// severity are the caller's.  Both are meant for S parameters.
#pragma once

#include <Eigen/Eigenvalues>
#include <cstddef>

#include "deep/touchstone.hpp"

namespace tessary::deep {

// A passive network absorbs power: no singular value of S exceeds 1.
inline constexpr double passivity_margin = 1e-3;

struct passivity_result {
  bool any = false;               // at least one frequency was fed
  double worst_frequency_hz = 0;  // where the largest singular value is largest
  double worst_singular_value = 0;
  std::size_t frequencies_above = 0;  // with a largest singular value above 1 + margin

  bool passive() const { return frequencies_above == 0; }
};

class passivity_check {
 public:
  void add(double frequency_hz, const complex_matrix_view& s);
  const passivity_result& result() const { return result_; }

 private:
  passivity_result result_;
  Eigen::MatrixXcd gram_;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXcd> solver_;
};

// A reciprocal network has S equal to its transpose: a pair differs when
// |Sij - Sji| > relative * max(|Sij|, |Sji|) + absolute.
inline constexpr double reciprocity_relative = 1e-2;
inline constexpr double reciprocity_absolute = 1e-4;

struct reciprocity_result {
  std::size_t frequencies_differing = 0;
  // The pair that exceeds its tolerance by the most, over all frequencies:
  // 0-based row and column (row < column), where, and by how much.
  int row = -1;
  int column = -1;
  double frequency_hz = 0;
  double difference = 0;  // |Sij - Sji|
  double tolerance = 0;

  bool reciprocal() const { return frequencies_differing == 0; }
};

class reciprocity_check {
 public:
  void add(double frequency_hz, const complex_matrix_view& s);
  const reciprocity_result& result() const { return result_; }

 private:
  reciprocity_result result_;
};

// Both checks fed straight from the reader, for a file of any size.
class network_check_handler final : public touchstone_handler {
 public:
  void network(double frequency_hz, const complex_matrix_view& s) override {
    passivity.add(frequency_hz, s);
    reciprocity.add(frequency_hz, s);
  }
  passivity_check passivity;
  reciprocity_check reciprocity;
};

// Both over a whole loaded file.
passivity_result check_passivity(const touchstone_data& data);
reciprocity_result check_reciprocity(const touchstone_data& data);

}  // namespace tessary::deep
