// The sizes of the blocks a store takes its memory in.
//
// The first block is small, so that a short run's first blocks share pages
// with each other rather than each starting pages of its own; every block
// after it is twice the one before, up to the store's full size.  A large
// input reaches full blocks after a handful, so its blocks stay as few as
// with full blocks from the start and its cost stays linear.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tessary {

// The size of the block a store makes when it has made `made` blocks so
// far: `first` doubled once per block made, at most `full`.
constexpr std::size_t grown_block_size(std::size_t made, std::size_t first, std::size_t full) {
  std::size_t size = first;
  for (std::size_t i = 0; i < made && size < full; ++i) size *= 2;
  return std::min(size, full);
}

}  // namespace tessary
