// The full symmetric form of a matrix given by its upper triangle.
#include <algorithm>
#include <stdexcept>

#include "tessary/model.hpp"

namespace tessary::model {

// Rows 2 and columns 3 give 3; the 0 keeps negative counts from becoming huge unsigned sizes.
std::size_t matrix::dimension() const {
  return static_cast<std::size_t>(std::max({rows, columns, int32_t{0}}));
}

void matrix::fill_dense(std::span<double> out) const {
  const std::size_t n = dimension();
  if (out.size() < n * n) throw std::invalid_argument("fill_dense: the output holds fewer than n * n values");
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n * n), 0.0);
  for (const matrix_entry& e : entries) {
    // Indices count from 1; without this test a 0 would wrap to the largest size_t below.
    if (e.row < 1 || e.column < 1) continue;
    const auto r = static_cast<std::size_t>(e.row) - 1;
    const auto c = static_cast<std::size_t>(e.column) - 1;
    if (r >= n || c >= n) continue;
    // Entry (1, 3) of a 3 by 3 matrix lands at out[2] and out[6]; a repeated position keeps its
    // last value.
    out[r * n + c] = e.value;
    out[c * n + r] = e.value;
  }
}

std::vector<double> matrix::dense() const {
  const std::size_t n = dimension();
  std::vector<double> out(n * n);
  fill_dense(out);
  return out;
}

}  // namespace tessary::model
