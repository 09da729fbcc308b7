// Passivity and reciprocity over small S matrices whose singular values and
// differences are worked out by hand, read through the Touchstone reader so
// that the checks see what they see in use.
#include <gtest/gtest.h>

#include <string>

#include "deep/network_checks.hpp"

namespace tessary::deep {
namespace {

touchstone_data read(const std::string& text, const char* name = "t.s2p") {
  touchstone_data d = load_touchstone(text, name);
  EXPECT_TRUE(d.summary.findings.empty()) << d.summary.findings.front().text;
  return d;
}

TEST(NetworkChecks, LargestSingularValue) {
  // 1 Hz: diag(0.5, 0.5), sigma 0.5.  2 Hz: S12 = S21 = 1.2, sigma 1.2.
  // 3 Hz: [[0.6, 0.8j], [0.8j, 0.6]] has orthonormal columns, sigma 1.
  const touchstone_data d = read(
      "# Hz S RI\n"
      "1 0.5 0 0 0 0 0 0.5 0\n"
      "2 0 0 1.2 0 1.2 0 0 0\n"
      "3 0.6 0 0 0.8 0 0.8 0.6 0\n");
  const passivity_result r = check_passivity(d);
  EXPECT_TRUE(r.any);
  EXPECT_EQ(r.worst_frequency_hz, 2);
  EXPECT_NEAR(r.worst_singular_value, 1.2, 1e-12);
  EXPECT_EQ(r.frequencies_above, 1u);
  EXPECT_FALSE(r.passive());
}

TEST(NetworkChecks, PassiveWithinTheMargin) {
  // sigma 1.0005 is within 1 + 1e-3 but still the worst value; the lossless
  // 3 Hz point of the test above (sigma exactly 1) stays passive too.
  const touchstone_data d = read(
      "# Hz S RI\n"
      "1 1.0005 0 0 0 0 0 0.3 0\n"
      "2 0.6 0 0 0.8 0 0.8 0.6 0\n");
  const passivity_result r = check_passivity(d);
  EXPECT_TRUE(r.passive());
  EXPECT_EQ(r.worst_frequency_hz, 1);
  EXPECT_NEAR(r.worst_singular_value, 1.0005, 1e-12);
  EXPECT_FALSE(passivity_result{}.any);
}

struct reciprocity_case {
  const char* name;
  const char* data;  // one frequency of a 1.x 2-port file: S11 S21 S12 S22
  bool reciprocal;
};

TEST(NetworkChecks, ReciprocityTolerance) {
  const reciprocity_case cases[] = {
      // |S21 - S12| = 0.004 <= 1e-2 * 0.504 + 1e-4 = 0.00514
      {"relative, within", "1 0 0 0.504 0 0.5 0 0 0\n", true},
      // 0.006 > 1e-2 * 0.506 + 1e-4 = 0.00516
      {"relative, beyond", "1 0 0 0.506 0 0.5 0 0 0\n", false},
      // 5e-5 <= 1e-2 * 5e-5 + 1e-4
      {"absolute, within", "1 0 0 5e-5 0 0 0 0 0\n", true},
      // 2e-4 > 1e-2 * 2e-4 + 1e-4 = 1.02e-4
      {"absolute, beyond", "1 0 0 2e-4 0 0 0 0 0\n", false},
      // a phase difference alone: |0.5j - 0.5| = 0.707
      {"phase", "1 0 0 0 0.5 0.5 0 0 0\n", false},
  };
  for (const reciprocity_case& c : cases) {
    SCOPED_TRACE(c.name);
    const reciprocity_result r = check_reciprocity(read(std::string("# Hz S RI\n") + c.data));
    EXPECT_EQ(r.reciprocal(), c.reciprocal);
    if (!c.reciprocal) {
      EXPECT_EQ(r.row, 0);
      EXPECT_EQ(r.column, 1);
    }
  }
}

TEST(NetworkChecks, WorstPairOverAllFrequencies) {
  // 3-port, RI, row by row.  At 1 Hz S13 = 0.1 against S31 = 0, excess
  // 0.1 - (1e-3 + 1e-4) = 0.0989; at 2 Hz S23 = 0.3 against S32 = 0,
  // excess 0.3 - 0.0031 = 0.2969: the worst.  3 Hz is reciprocal.
  const touchstone_data d = read(
      "# Hz S RI\n"
      "1 0 0 0 0 0.1 0  0 0 0 0 0 0  0 0 0 0 0 0\n"
      "2 0 0 0 0 0 0  0 0 0 0 0.3 0  0 0 0 0 0 0\n"
      "3 0 0 0.2 0 0 0  0.2 0 0 0 0 0  0 0 0 0 0 0\n",
      "t.s3p");
  const reciprocity_result r = check_reciprocity(d);
  EXPECT_EQ(r.frequencies_differing, 2u);
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.column, 2);
  EXPECT_EQ(r.frequency_hz, 2);
  EXPECT_NEAR(r.difference, 0.3, 1e-15);
  EXPECT_NEAR(r.tolerance, 0.0031, 1e-15);
}

}  // namespace
}  // namespace tessary::deep
