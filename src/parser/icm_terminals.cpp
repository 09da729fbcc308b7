/*
 * Builds the list of terminal names and maps scanner codes to positions in that list; both rely on
 * the same order, so they must change together.
 */
#include "parser/icm_terminals.hpp"

#include <string_view>

#include "scanner/tokens.hpp"

namespace tessary {

namespace {

constexpr int32_t end_symbol = 0;
constexpr int32_t error_symbol = 1;
constexpr int32_t undefined_symbol = 2;
constexpr int32_t first_code_symbol = FIRST_KEYWORD - 255;         // 3
constexpr int32_t first_character_symbol = END_OF_LINE - 255 + 1;  // 79

// The single-character terminals in symbol order; the order matters, it
// continues the numbering after END_OF_LINE.
constexpr std::string_view character_terminals = " !\"#$%&.;<=>?@[\\]^_`{|}~()";

}  // namespace

std::vector<std::string> icm_terminal_names() {
  std::vector<std::string> names = {"$end", "error", "$undefined"};
  for (const char* name : token_names) names.emplace_back(name);
  for (char c : character_terminals) {
    std::string name = "'";
    name += c;
    // The backslash is doubled, so a grammar rule must spell this name with two to match it.
    if (c == '\\') name += c;
    name += "'";
    names.push_back(std::move(name));
  }
  return names;
}

int32_t icm_translate_token(int code) {
  if (code <= 0) return end_symbol;
  if (code == token_error) return error_symbol;
  if (code >= FIRST_KEYWORD && code <= END_OF_LINE) return code - 255;
  // The bound keeps the cast from folding a larger code onto a character, as 558 onto '.'; '.'
  // itself, at index 7, gives 79 + 7 = 86.
  if (code < 128) {
    auto at = character_terminals.find(static_cast<char>(code));
    if (at != std::string_view::npos) return first_character_symbol + static_cast<int32_t>(at);
  }
  return undefined_symbol;
}

static_assert(first_code_symbol == 3);
// A character added to the list must raise the count too: 79 + 26 = 105.
static_assert(first_character_symbol + static_cast<int32_t>(character_terminals.size()) ==
              icm_terminal_count);

}  // namespace tessary
