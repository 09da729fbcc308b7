// A line block over a string, for comparing the lines a sink writes in
// place with the lines of what it hands over.  Its blocks are `size` bytes
// (a small size makes the pieces move at nearly every line, and grow past
// the block); it counts how often they moved.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "support/line_block.hpp"

namespace tessary {

class string_lines final : public line_block {
 public:
  explicit string_lines(std::size_t size) : size_(size) { at_ = end_ = block_.data(); }

  // Everything written, the last pieces ended included.
  const std::string& written() {
    written_.append(block_.data(), static_cast<std::size_t>(at_ - block_.data()));
    at_ = block_.data();
    return written_;
  }
  int carries() const { return carries_; }

 private:
  char* carry(char* at, std::size_t n) override {
    ++carries_;
    const auto kept = static_cast<std::size_t>(at - at_);
    written_.append(block_.data(), static_cast<std::size_t>(at_ - block_.data()));
    std::string fresh(std::max(size_, kept + n), '?');
    std::copy(at_, at, fresh.data());
    block_.swap(fresh);
    at_ = block_.data();
    end_ = at_ + block_.size();
    return at_ + kept;
  }

  std::size_t size_;
  std::string block_;
  std::string written_;
  int carries_ = 0;
};

}  // namespace tessary
