// The RLGC matrix physics checks, on small matrices whose eigenvalues and
// row sums are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "deep/matrix_checks.hpp"

namespace tessary::deep {
namespace {

Eigen::MatrixXd matrix(std::initializer_list<std::initializer_list<double>> rows, double scale) {
  Eigen::MatrixXd m(rows.size(), rows.begin()->size());
  Eigen::Index i = 0;
  for (auto& row : rows) {
    Eigen::Index j = 0;
    for (double v : row) m(i, j++) = v * scale;
    ++i;
  }
  return m;
}

constexpr double nH = 1e-9;

struct eigen_case {
  const char* name;
  Eigen::MatrixXd m;
  definiteness status;
  double smallest;  // in the matrix's units
  int coupled_row, coupled_column;
  double coupling;
};

TEST(MatrixChecks, EigenvaluesAndCoupling) {
  const std::vector<eigen_case> cases = {
      // eigenvalues 1 +- k
      {"k = 0.5", matrix({{1, 0.5}, {0.5, 1}}, nH), definiteness::positive, 0.5 * nH, -1, -1, 0},
      {"k = 1.2", matrix({{1, 1.2}, {1.2, 1}}, nH), definiteness::not_semidefinite, -0.2 * nH, 0, 1,
       1.2},
      // (1, -1, -1) gives -8; (1, 1, 0) and (1, -1, 2) give 19.  Every
      // coupling is 0.9, so no pair is named.
      {"couplings 0.9, eigenvalue -8", matrix({{10, 9, 9}, {9, 10, -9}, {9, -9, 10}}, nH),
       definiteness::not_semidefinite, -8 * nH, -1, -1, 0},
      // eigenvalues 0 and 2
      {"rank one", matrix({{1, 1}, {1, 1}}, nH), definiteness::singular, 0, -1, -1, 0},
      // eigenvalues 2 - 1e-7 and 1e-7: inside tau = 2e-6
      {"within tau", matrix({{1, 1 - 1e-7}, {1 - 1e-7, 1}}, 1.0), definiteness::singular, 1e-7, -1,
       -1, 0},
      // eigenvalues 2 + 1e-5 and -1e-5: below -tau
      {"beyond tau", matrix({{1, 1 + 1e-5}, {1 + 1e-5, 1}}, 1.0), definiteness::not_semidefinite,
       -1e-5, 0, 1, 1 + 1e-5},
      // the largest coupling of two is named: k12 = 1.1, k13 = 1.5 (1.5/sqrt(1 * 1))
      {"two pairs above 1", matrix({{1, 1.1, 1.5}, {1.1, 1, 0}, {1.5, 0, 1}}, 1.0),
       definiteness::not_semidefinite, 1 - std::sqrt(1.1 * 1.1 + 1.5 * 1.5), 0, 2, 1.5},
  };
  for (const eigen_case& c : cases) {
    SCOPED_TRACE(c.name);
    const eigen_result r = check_eigenvalues(c.m);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NEAR(r.smallest_eigenvalue, c.smallest, 1e-9 * c.m.cwiseAbs().maxCoeff());
    EXPECT_EQ(r.coupled_row, c.coupled_row);
    EXPECT_EQ(r.coupled_column, c.coupled_column);
    EXPECT_NEAR(r.coupling, c.coupling, 1e-12);
  }
}

TEST(MatrixChecks, LargestEigenvalueSetsTheTolerance) {
  // eigenvalues 19 nH (twice) and -8 nH
  const eigen_result r = check_eigenvalues(matrix({{10, 9, 9}, {9, 10, -9}, {9, -9, 10}}, nH));
  EXPECT_NEAR(r.largest_magnitude, 19 * nH, 1e-9 * nH);
  // A diagonal matrix with a tiny entry: 1e-7 of the largest is singular
  // whatever the unit.
  for (double unit : {1.0, 1e-12, 1e6}) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(check_eigenvalues(matrix({{1, 0}, {0, 1e-7}}, unit)).status, definiteness::singular);
    EXPECT_EQ(check_eigenvalues(matrix({{1, 0}, {0, 1e-5}}, unit)).status, definiteness::positive);
  }
}

// The quick Cholesky answer agrees with the eigenvalues: it is true for a
// matrix whose eigenvalues are all above tau, and never for one that is
// singular or worse, in any unit.
TEST(MatrixChecks, ClearlyPositiveDefinite) {
  struct quick_case {
    const char* name;
    Eigen::MatrixXd m;
    bool clearly;
  };
  Eigen::LLT<Eigen::MatrixXd> work;
  for (double unit : {1.0, 1e-12, 1e6}) {
    SCOPED_TRACE(unit);
    const std::vector<quick_case> cases = {
        {"k = 0.5, eigenvalues 0.5 and 1.5", matrix({{1, 0.5}, {0.5, 1}}, unit), true},
        // 1e-5 of the largest is above tau = 1e-6 of it, and above the
        // shift by 1e-6 of the row-sum bound, which is 1 here.
        {"diagonal 1 and 1e-5", matrix({{1, 0}, {0, 1e-5}}, unit), true},
        {"diagonal 1 and 1e-7: singular", matrix({{1, 0}, {0, 1e-7}}, unit), false},
        {"rank one", matrix({{1, 1}, {1, 1}}, unit), false},
        {"k = 1.2", matrix({{1, 1.2}, {1.2, 1}}, unit), false},
        {"couplings 0.9, eigenvalue -8", matrix({{10, 9, 9}, {9, 10, -9}, {9, -9, 10}}, unit),
         false},
    };
    for (const quick_case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(clearly_positive_definite(c.m, work), c.clearly);
      EXPECT_EQ(check_eigenvalues(c.m).status == definiteness::positive, c.clearly);
    }
  }
  Eigen::MatrixXd m = matrix({{1, 0}, {0, 1}}, 1.0);
  m(1, 1) = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(clearly_positive_definite(m, work));
}

TEST(MatrixChecks, NonFiniteEntryIsNotDecomposed) {
  Eigen::MatrixXd m = matrix({{1, 0}, {0, 1}}, 1.0);
  m(1, 0) = m(0, 1) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(check_eigenvalues(m).status, definiteness::not_finite);
  m(1, 0) = m(0, 1) = std::numeric_limits<double>::infinity();
  EXPECT_EQ(check_eigenvalues(m).status, definiteness::not_finite);
}

struct maxwell_case {
  const char* name;
  Eigen::MatrixXd c;
  maxwell_fault fault;
  int row, column;
};

TEST(MatrixChecks, MaxwellForm) {
  constexpr double pF = 1e-12;
  const std::vector<maxwell_case> cases = {
      {"physical", matrix({{2, -0.5}, {-0.5, 2}}, pF), maxwell_fault::none, -1, -1},
      {"positive off-diagonal", matrix({{2, 0.5}, {0.5, 2}}, pF),
       maxwell_fault::positive_off_diagonal, 0, 1},
      // row 1 is fine (2 >= 1); row 2's diagonal is zero
      {"zero diagonal", matrix({{2, -1}, {-1, 0}}, pF), maxwell_fault::diagonal_not_positive, 1, 1},
      // row 1: 0.6 + 0.6 > 1
      {"row not dominant", matrix({{1, -0.6, -0.6}, {-0.6, 2, 0}, {-0.6, 0, 2}}, pF),
       maxwell_fault::not_dominant, 0, 0},
      // the row sum equals the diagonal: dominant
      {"exactly dominant", matrix({{1, -1}, {-1, 1}}, pF), maxwell_fault::none, -1, -1},
      // 1.0000005 is within 1 + 1e-6; 1.000002 is not
      {"dominant within tau", matrix({{1, -1.0000005}, {-1.0000005, 2}}, pF), maxwell_fault::none,
       -1, -1},
      {"dominance beyond tau", matrix({{1, -1.000002}, {-1.000002, 2}}, pF),
       maxwell_fault::not_dominant, 0, 0},
      // an off-diagonal entry of 5e-7 of the diagonal is within tau
      {"off-diagonal within tau", matrix({{1, 5e-7}, {5e-7, 1}}, pF), maxwell_fault::none, -1, -1},
      // the first offence in row order: row 1's off-diagonal before row 2's diagonal
      {"first offence", matrix({{1, 0.1, 0}, {0.1, 1, 0}, {0, 0, -1}}, pF),
       maxwell_fault::positive_off_diagonal, 0, 1},
  };
  for (const maxwell_case& c : cases) {
    SCOPED_TRACE(c.name);
    const maxwell_result r = check_maxwell_form(c.c);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.column, c.column);
  }
}

struct trend_case {
  const char* name;
  std::vector<Eigen::MatrixXd> over_frequency;
  trend expected;
  bool found;
  std::size_t step;
  int entry;
};

TEST(MatrixChecks, DiagonalOverFrequency) {
  auto diag = [](double a, double b) { return matrix({{a, 0}, {0, b}}, 1.0); };
  const std::vector<trend_case> cases = {
      {"R falling over three frequencies",
       {diag(10, 5), diag(9, 5), diag(8, 5)},
       trend::not_falling,
       true,
       1,
       0},
      {"R rising", {diag(1, 1), diag(2, 2), diag(3, 3)}, trend::not_falling, false, 0, -1},
      // 10 -> 9.995 falls by 5e-4 of 10; 10 -> 9.985 by 1.5e-3
      {"R falling within the tolerance",
       {diag(10, 1), diag(9.995, 1)},
       trend::not_falling,
       false,
       0,
       -1},
      {"R falling beyond the tolerance",
       {diag(10, 1), diag(9.985, 1)},
       trend::not_falling,
       true,
       1,
       0},
      {"the second entry, later",
       {diag(1, 5), diag(1, 5), diag(1, 4)},
       trend::not_falling,
       true,
       2,
       1},
      {"L falling", {diag(2e-9, 2e-9), diag(1.9e-9, 1.9e-9)}, trend::not_rising, false, 0, -1},
      {"L rising", {diag(2e-9, 2e-9), diag(2e-9, 2.01e-9)}, trend::not_rising, true, 1, 1},
      {"one frequency", {diag(1, 1)}, trend::not_falling, false, 0, -1},
  };
  for (const trend_case& c : cases) {
    SCOPED_TRACE(c.name);
    const trend_result r = check_trend(c.over_frequency, c.expected);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.step, c.step);
    EXPECT_EQ(r.entry, c.entry);
  }
  const trend_result r = check_trend(cases[0].over_frequency, trend::not_falling);
  EXPECT_EQ(r.before, 10);
  EXPECT_EQ(r.after, 9);
}

}  // namespace
}  // namespace tessary::deep
