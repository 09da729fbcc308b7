/*
 * Turns the command line's file arguments into a flat list of inputs. Directories are searched
 * recursively and expanded in place, while other names pass through unopened. A search that fails
 * becomes an entry carrying its error text, so the other arguments still count.
 */
#include "driver/extended/input_list.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace tessary {

namespace {

namespace fs = std::filesystem;

bool has_icm_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  if (ext.size() != 4 || ext[0] != '.') return false;
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".icm";
}

// Adds the model files below the directory `argument`.
void add_directory(const std::string& argument, std::vector<input_entry>& out) {
  std::error_code ec;
  std::vector<fs::path> found;
  fs::recursive_directory_iterator it(argument, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`: a file whose type cannot be read is skipped and does not end the
    // search.
    std::error_code type_ec;
    if (has_icm_extension(it->path()) && it->is_regular_file(type_ec))
      found.push_back(it->path().lexically_relative(argument));
  }
  // One failed step drops what was found so far, leaving a single failure entry for the directory.
  if (ec) {
    out.push_back({false, argument, argument + ": " + ec.message()});
    return;
  }
  std::sort(found.begin(), found.end());
  for (const fs::path& relative : found)
    out.push_back({false, (fs::path(argument) / relative).generic_string(), {}});
}

}  // namespace

std::vector<input_entry> list_inputs(const std::vector<std::optional<std::string>>& arguments) {
  std::vector<input_entry> inputs;
  for (const std::optional<std::string>& argument : arguments) {
    std::error_code ec;
    // A missing path is no directory, so it is listed as a file.
    if (!argument)
      inputs.push_back({true, "<stdin>", {}});
    else if (fs::is_directory(*argument, ec))
      add_directory(*argument, inputs);
    else
      inputs.push_back({false, *argument, {}});
  }
  return inputs;
}

}  // namespace tessary
