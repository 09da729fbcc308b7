/*
 * Judges a network's matrices one frequency at a time, keeping the worst case and a count of
 * offending frequencies, so memory does not grow with the frequency count. The functions over a
 * loaded file feed the same accumulators that a streaming caller feeds, so both routes give the
 * same answer.
 */
#include "deep/network_checks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary::deep {

// The largest singular value of S is the square root of the largest
// eigenvalue of the Hermitian S^H S; the solver keeps its memory from one
// frequency to the next.
void passivity_check::add(double frequency_hz, const complex_matrix_view& s) {
  // Stands for a matrix with an entry that is not finite: the solver is not run on it, and it
  // counts as above the margin.
  double sigma = std::numeric_limits<double>::infinity();
  if (s.size() == 0) {
    sigma = 0;
  } else if (s.allFinite()) {
    gram_.noalias() = s.adjoint() * s;
    solver_.compute(gram_, Eigen::EigenvaluesOnly);
    sigma = std::sqrt(std::max(solver_.eigenvalues().maxCoeff(), 0.0));
  }
  if (!result_.any || sigma > result_.worst_singular_value) {
    result_.worst_singular_value = sigma;
    result_.worst_frequency_hz = frequency_hz;
  }
  result_.any = true;
  if (sigma > 1 + passivity_margin) ++result_.frequencies_above;
}

void reciprocity_check::add(double frequency_hz, const complex_matrix_view& s) {
  bool differs = false;
  for (Eigen::Index i = 0; i < s.rows(); ++i)
    for (Eigen::Index j = i + 1; j < s.cols(); ++j) {
      const double difference = std::abs(s(i, j) - s(j, i));
      const double tolerance =
          reciprocity_relative * std::max(std::abs(s(i, j)), std::abs(s(j, i))) +
          reciprocity_absolute;
      // Negated so that a NaN difference is passed over too.
      if (!(difference > tolerance)) continue;
      differs = true;
      // Ranked by the excess over the tolerance, not by the difference: 0.5 against 0.48 differs
      // by 0.02, is allowed 0.0051, and ranks at 0.0149.
      if (result_.row < 0 || difference - tolerance > result_.difference - result_.tolerance) {
        result_.row = static_cast<int>(i);
        result_.column = static_cast<int>(j);
        result_.frequency_hz = frequency_hz;
        result_.difference = difference;
        result_.tolerance = tolerance;
      }
    }
  if (differs) ++result_.frequencies_differing;
}

namespace {

template <class Check>
auto run_over(const touchstone_data& data) {
  Check check;
  for (std::size_t k = 0; k < data.frequencies_hz.size(); ++k)
    check.add(data.frequencies_hz[k], data.matrix(k));
  return check.result();
}

}  // namespace

passivity_result check_passivity(const touchstone_data& data) {
  return run_over<passivity_check>(data);
}

reciprocity_result check_reciprocity(const touchstone_data& data) {
  return run_over<reciprocity_check>(data);
}

}  // namespace tessary::deep
