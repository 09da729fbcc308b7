// How a fuzzer input becomes one Touchstone read: the first byte chooses the
// file name (and so the 1.x port count, or no .sNp name at all), the rest is
// the file.  Shared by the fuzz target and the replay of the committed
// regression inputs, so both run exactly the same read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deep/network_checks.hpp"
#include "deep/touchstone.hpp"

namespace tessary::deep {

inline touchstone_summary read_touchstone_input(const uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  static constexpr std::string_view names[] = {"f.s1p", "f.s2p",  "f.s3p", "f.s4p",
                                               "f.s9p", "f.s12p", "f.ts",  "f"};
  const std::string_view name = names[data[0] % std::size(names)];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  network_check_handler handler;
  return read_touchstone(text, name, handler);
}

}  // namespace tessary::deep
