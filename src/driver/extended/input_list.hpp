// The inputs of one run: the named files, the *.icm files below the named
// directories, and standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessary {

// One input to check.
struct input_entry {
  bool from_stdin = false;
  std::string path;  // as shown in the output; "<stdin>" for standard input
  // Set when the input cannot be checked at all (a directory that cannot be
  // searched): the line that says why.
  std::string failure;
};

// The inputs that `arguments` name, in argument order (an empty entry is
// standard input).  A directory gives every regular file below it whose name
// ends in ".icm" (in any case), sorted by path, its name joined to the
// argument; any other argument is one file, whether it exists or not.
std::vector<input_entry> list_inputs(const std::vector<std::optional<std::string>>& arguments);

}  // namespace tessary
