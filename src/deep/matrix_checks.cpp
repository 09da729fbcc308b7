#include "deep/matrix_checks.hpp"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

namespace tessary::deep {

namespace {

// The status by the smallest eigenvalue against tau of the largest |one|.
void classify(const Eigen::VectorXd& values, eigen_result& r) {
  r.smallest_eigenvalue = values.minCoeff();
  r.largest_magnitude = values.cwiseAbs().maxCoeff();
  const double tau = matrix_tolerance * r.largest_magnitude;
  if (r.smallest_eigenvalue < -tau)
    r.status = definiteness::not_semidefinite;
  else if (r.smallest_eigenvalue <= tau)
    r.status = definiteness::singular;
}

// Whether the values can be judged at all: not when there are none (then
// positive, as nothing offends) or one is not finite.
template <class Values>
bool judgeable(const Values& values, eigen_result& r) {
  if (values.size() == 0) return false;
  if (values.allFinite()) return true;
  r.status = definiteness::not_finite;
  return false;
}

}  // namespace

eigen_result check_diagonal_eigenvalues(const Eigen::VectorXd& diagonal) {
  eigen_result r;
  if (judgeable(diagonal, r)) classify(diagonal, r);
  return r;
}

eigen_result check_eigenvalues(const Eigen::MatrixXd& m) {
  eigen_result r;
  if (!judgeable(m, r)) return r;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m, Eigen::EigenvaluesOnly);
  classify(solver.eigenvalues(), r);
  for (Eigen::Index i = 0; i < m.rows(); ++i)
    for (Eigen::Index j = i + 1; j < m.cols(); ++j) {
      const double product = m(i, i) * m(j, j);
      if (!(product > 0)) continue;
      const double k = std::abs(m(j, i)) / std::sqrt(product);
      if (k > 1 && k > r.coupling) {
        r.coupling = k;
        r.coupled_row = static_cast<int>(i);
        r.coupled_column = static_cast<int>(j);
      }
    }
  return r;
}

bool clearly_positive_definite(const Eigen::MatrixXd& m, Eigen::LLT<Eigen::MatrixXd>& work) {
  if (m.size() == 0 || !m.allFinite()) return false;
  // Gershgorin: no |eigenvalue| exceeds the largest row sum of magnitudes,
  // so a shift by tau of that bound is a shift by at least tau.
  const double bound = m.cwiseAbs().rowwise().sum().maxCoeff();
  const double shift = matrix_tolerance * bound;
  // The factorisation fails at a pivot that is not positive: where M minus
  // the shift has an eigenvalue at or below zero.
  work.compute(m - shift * Eigen::MatrixXd::Identity(m.rows(), m.cols()));
  return work.info() == Eigen::Success;
}

maxwell_result check_diagonal_maxwell_form(const Eigen::VectorXd& diagonal) {
  for (Eigen::Index i = 0; i < diagonal.size(); ++i)
    if (!(diagonal(i) > 0))
      return {maxwell_fault::diagonal_not_positive, static_cast<int>(i), static_cast<int>(i)};
  return {};
}

maxwell_result check_maxwell_form(const Eigen::MatrixXd& c) {
  for (Eigen::Index i = 0; i < c.rows(); ++i) {
    const double diagonal = c(i, i);
    const int row = static_cast<int>(i);
    if (!(diagonal > 0)) return {maxwell_fault::diagonal_not_positive, row, row};
    const double tau = matrix_tolerance * diagonal;
    double others = 0;
    for (Eigen::Index j = 0; j < c.cols(); ++j) {
      if (j == i) continue;
      if (c(i, j) > tau) return {maxwell_fault::positive_off_diagonal, row, static_cast<int>(j)};
      others += std::abs(c(i, j));
    }
    if (others > diagonal + tau) return {maxwell_fault::not_dominant, row, row};
  }
  return {};
}

namespace {

// The search of check_trend over anything that gives step k's diagonal.
template <class Diagonal>
trend_result first_wrong_move(std::size_t steps, Diagonal diagonal, trend expected) {
  for (std::size_t step = 1; step < steps; ++step) {
    const auto a = diagonal(step - 1);
    const auto b = diagonal(step);
    const Eigen::Index n = std::min(a.size(), b.size());
    for (Eigen::Index i = 0; i < n; ++i) {
      const double before = a(i);
      const double after = b(i);
      const double allowed = trend_tolerance * std::abs(before);
      const bool wrong =
          expected == trend::not_falling ? after < before - allowed : after > before + allowed;
      if (wrong) return {true, step, static_cast<int>(i), before, after};
    }
  }
  return {};
}

}  // namespace

trend_result check_trend(std::span<const Eigen::MatrixXd> matrices, trend expected) {
  return first_wrong_move(
      matrices.size(), [&](std::size_t k) { return matrices[k].diagonal(); }, expected);
}

trend_result check_trend(std::span<const Eigen::VectorXd> diagonals, trend expected) {
  return first_wrong_move(
      diagonals.size(), [&](std::size_t k) -> const Eigen::VectorXd& { return diagonals[k]; },
      expected);
}

}  // namespace tessary::deep
