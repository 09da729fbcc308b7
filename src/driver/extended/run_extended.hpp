// The extended command line's run: lists the inputs, checks them (in
// parallel with --jobs) and writes each in the chosen form as soon as it and
// the inputs before it are done.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "driver/extended/input_list.hpp"
#include "tessary/output.hpp"

namespace tessary {

// Checks one input exactly as a check of it alone would: a file with its own
// directory as the model directory, standard input with none.  The
// diagnostics printed before a stop are kept, and counted.  With a `page`,
// the input is loaded instead and its HTML report written there; a page
// that cannot be written leaves its line in `page_error`.  Without
// `with_codes` the diagnostics' codes stay empty (for a form that shows
// none); a page is always made with them.
checked_input check_input_entry(const input_entry& entry, const check_options& options,
                                const std::filesystem::path* page = nullptr,
                                std::string* page_error = nullptr, bool with_codes = true);

// The whole program for an argument list that uses long options.  Returns
// the exit status.
int run_extended_command_line(const std::string& program_name,
                              const std::vector<std::string>& args);

}  // namespace tessary
