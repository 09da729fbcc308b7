// How an example file of docs/examples is checked, alike for the page that
// quotes it and for the test that holds it to its code.
//
// An example is checked as the file it is, honouring its [ICM Ver], and with
// the data checks for a code of theirs (ICM5xxx).  An
// example of a file missing from the working directory is read as standard
// input is, without a file name, so that the files it names are looked up in
// the working directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/codes.hpp"
#include "tessary/tessary.hpp"

namespace tessary {

inline check_result check_example(const message_kind& kind,
                                  const std::filesystem::path& examples_dir) {
  const std::filesystem::path path = examples_dir / kind.example;
  check_options options;
  options.version = tessary::version_mode::honour_file;
  options.deep = kind.code.starts_with("ICM5");
  if (kind.format.find("current working directory") == std::string_view::npos)
    return check_path(path.string(), options);
  std::ifstream in(path, std::ios::binary);
  if (!in) return check_path(path.string(), options);  // reports why it cannot be read
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return check_buffer(bytes, options);
}

}  // namespace tessary
