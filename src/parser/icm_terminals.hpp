// The terminal vocabulary both ICM grammars share.
//
// Terminals are numbered 0 to 104: "$end", "error", "$undefined", then the
// scanner's token codes 258 to 333 (symbol = code - 255), then the
// single-character tokens, which the scanner never returns but the grammars
// name.  `icm_translate_token` turns a scanner code into its terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

inline constexpr int32_t icm_terminal_count = 105;

// The names syntax error messages print, by terminal number.
std::vector<std::string> icm_terminal_names();

// A scanner token code as a terminal number: 0 or below is the end of the
// input, 256 the error token, an unknown code "$undefined".
int32_t icm_translate_token(int code);

}  // namespace tessary
