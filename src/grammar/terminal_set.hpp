// The terminal set both ICM grammars share.
//
// Symbols 0 to 104: "$end", "error", "$undefined", the scanner's keyword,
// subparameter and value tokens (codes 258 to 333, symbol = code - 255) under
// their token names, then the single-character tokens, each named by its
// character between single quotes.  `icm_translate_token` maps a token code
// the scanner returns to its symbol; unknown codes become `$undefined`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

inline constexpr int32_t icm_terminal_count = 105;
inline constexpr int32_t icm_undefined_symbol = 2;

// The names of symbols 0 to 104, in symbol order; the name of one symbol
// (empty for a number outside the set), from constant data.
std::vector<std::string> icm_terminal_names();
std::string_view icm_terminal_name(int32_t symbol);

// Token code -> terminal symbol: 0 or below is `$end`, 256 is `error`, the
// token codes and character codes of the set their symbols, anything else
// `$undefined`.
int32_t icm_translate_token(int code);

}  // namespace tessary
