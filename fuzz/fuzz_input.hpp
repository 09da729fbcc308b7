// How a fuzzer input becomes one check: the first byte chooses the options,
// the rest is the model.  Shared by the fuzz target and the replay of the
// committed regression inputs, so both run exactly the same check.
//
// First byte: bits 0-1 the verbosity (1 to 3), bit 2 sorted printing,
// bits 3-5 the version rules (the default, honour the file, force "1.0",
// honour the file with its announcement, force "2.0"), bit 6 (for the fuzz
// target) load the document model instead of only checking, bit 7 the data
// checks (files the model names are looked up in the working directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessary/model.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

inline check_options fuzz_options(uint8_t mode) {
  check_options options;
  options.verbosity = 1 + (mode & 3) % 3;
  options.sorted = (mode & 4) != 0;
  switch ((mode >> 3) & 7) {
    case 1:
      options.version = version_mode::honour_file;
      break;
    case 2:
      options.version = version_mode::force;
      options.forced_version_text = "1.0";
      break;
    case 3:
      options.version = version_mode::honour_file_announced;
      break;
    case 4:
      options.version = version_mode::force;
      options.forced_version_text = "2.0";
      break;
    default:
      break;
  }
  options.input_file_name = "fuzz.icm";
  options.deep = (mode & 0x80) != 0;
  return options;
}

inline std::string_view fuzz_model(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data + 1), size - 1};
}

// Diagnostics are consumed as they come, so that a file with many findings
// does not pile them up.
inline check_result check_fuzz_input(const uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return check_buffer(fuzz_model(data, size), fuzz_options(data[0]),
                      [](const check_diagnostic&) {});
}

inline load_result load_fuzz_input(const uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return load_buffer(fuzz_model(data, size), fuzz_options(data[0]),
                     [](const check_diagnostic&) {});
}

}  // namespace tessary
