// The physics of RLGC matrices: what a passive line's resistance,
// inductance, conductance and capacitance matrices must be.  Plain functions
// over a full symmetric real matrix (or a list of them over frequency) that
// return what they found as data; wording and severity are the caller's.
// Every test works in the matrix's own units.
//
// Printed data carry about six digits, so each test allows
// matrix_tolerance: relative to the largest |eigenvalue| for the eigenvalue
// tests, to the row's diagonal entry for the entry and row tests.
#pragma once

#include <cstddef>
#include <span>

#include <Eigen/Cholesky>
#include <Eigen/Core>

namespace tessary::deep {

inline constexpr double matrix_tolerance = 1e-6;

enum class definiteness {
  positive,          // every eigenvalue above +tau
  singular,          // none below -tau, one within +-tau
  not_semidefinite,  // one below -tau
  not_finite         // an entry is infinite or not a number
};

struct eigen_result {
  definiteness status = definiteness::positive;
  double smallest_eigenvalue = 0;
  double largest_magnitude = 0;  // the largest |eigenvalue|
  // The pair (row < column, 0-based) with the largest coupling coefficient
  // |Mij| / sqrt(Mii Mjj), where one exceeds 1; -1 where none does.
  int coupled_row = -1;
  int coupled_column = -1;
  double coupling = 0;
};

// The eigenvalues of a symmetric matrix (only its lower triangle is read).
eigen_result check_eigenvalues(const Eigen::MatrixXd& m);

// The same for a diagonal matrix, given by its diagonal: its eigenvalues
// are its entries, so nothing is decomposed and no coupling is named.
eigen_result check_diagonal_eigenvalues(const Eigen::VectorXd& diagonal);

// A quick answer for the common case, at a quarter of the cost of the
// eigenvalues: true when a Cholesky factorisation shows every eigenvalue of
// the symmetric matrix above tau, measured against a bound of the largest
// |eigenvalue| (the largest row sum of magnitudes), so that
// check_eigenvalues would find it `positive`.  False says nothing: ask
// check_eigenvalues.  `work` is kept between calls to spare allocations.
bool clearly_positive_definite(const Eigen::MatrixXd& m, Eigen::LLT<Eigen::MatrixXd>& work);

enum class maxwell_fault { none, diagonal_not_positive, positive_off_diagonal, not_dominant };

struct maxwell_result {
  maxwell_fault fault = maxwell_fault::none;
  int row = -1;     // 0-based
  int column = -1;  // the entry's column; the row's own for the diagonal and row faults
};

// A capacitance matrix in Maxwell form: each diagonal entry positive, no
// off-diagonal entry above +tau * its row's diagonal, each diagonal entry at
// least the sum of the magnitudes of the rest of its row, less tau times
// itself.  The first offence in row order (within a row: its diagonal, its
// entries left to right, then the row sum).
maxwell_result check_maxwell_form(const Eigen::MatrixXd& c);
// The same for a diagonal matrix: only its diagonal can offend.
maxwell_result check_diagonal_maxwell_form(const Eigen::VectorXd& diagonal);

// Which way a diagonal entry may move as frequency rises.
enum class trend { not_falling, not_rising };
inline constexpr double trend_tolerance = 1e-3;

struct trend_result {
  bool found = false;
  std::size_t step = 0;  // matrices[step - 1] -> matrices[step]
  int entry = -1;        // 0-based diagonal index
  double before = 0;
  double after = 0;
};

// The first diagonal entry, over matrices in ascending frequency, that moves
// the wrong way by more than trend_tolerance of its earlier magnitude:
// falls, for R and G (not_falling); rises, for L (not_rising).
trend_result check_trend(std::span<const Eigen::MatrixXd> matrices, trend expected);
// The same over the diagonals alone, for a caller that keeps no more.
trend_result check_trend(std::span<const Eigen::VectorXd> diagonals, trend expected);

}  // namespace tessary::deep
