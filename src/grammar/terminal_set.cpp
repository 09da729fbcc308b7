#include "grammar/terminal_set.hpp"

#include <array>
#include <string_view>

#include "scanner/tokens.hpp"

namespace tessary {

namespace {

constexpr int32_t first_character_symbol = END_OF_LINE - 255 + 1;  // 79

// The single-character tokens in symbol order, from symbol 79.  The order
// matters: it is the symbol numbering both grammars use.
constexpr std::string_view character_tokens = " !\"#$%&.;<=>?@[\\]^_`{|}~()";

// Code -> symbol for the codes 0 to END_OF_LINE; codes above are undefined.
constexpr std::array<int32_t, END_OF_LINE + 1> translation = [] {
  std::array<int32_t, END_OF_LINE + 1> t{};
  for (auto& s : t) s = icm_undefined_symbol;
  t[0] = 0;
  t[token_error] = 1;
  for (int code = FIRST_KEYWORD; code <= END_OF_LINE; ++code)
    t[static_cast<std::size_t>(code)] = code - 255;
  for (std::size_t i = 0; i < character_tokens.size(); ++i)
    t[static_cast<unsigned char>(character_tokens[i])] =
        first_character_symbol + static_cast<int32_t>(i);
  return t;
}();

static_assert(first_character_symbol + static_cast<int32_t>(character_tokens.size()) ==
              icm_terminal_count);
static_assert(translation['('] == 103 && translation[')'] == 104);

// The names of the single-character tokens: the character between single
// quotes, a backslash doubled; each in a slot of five, its length first.
constexpr std::size_t quoted_slot = 5;
constexpr auto quoted_names = [] {
  std::array<char, character_tokens.size() * quoted_slot> text{};
  for (std::size_t i = 0; i < character_tokens.size(); ++i) {
    char* slot = &text[i * quoted_slot];
    const char c = character_tokens[i];
    const bool doubled = c == '\\';
    slot[0] = doubled ? 4 : 3;
    slot[1] = '\'';
    slot[2] = c;
    slot[3] = doubled ? c : '\'';
    slot[4] = '\'';
  }
  return text;
}();

}  // namespace

std::string_view icm_terminal_name(int32_t symbol) {
  constexpr std::string_view first[] = {"$end", "error", "$undefined"};
  if (symbol < 0 || symbol >= icm_terminal_count) return {};
  if (symbol < 3) return first[symbol];
  if (symbol < first_character_symbol) return token_names[symbol - 3];
  const char* slot = &quoted_names[static_cast<std::size_t>(symbol - first_character_symbol) *
                                   quoted_slot];
  return {slot + 1, static_cast<std::size_t>(slot[0])};
}

std::vector<std::string> icm_terminal_names() {
  std::vector<std::string> names;
  for (int32_t symbol = 0; symbol < icm_terminal_count; ++symbol)
    names.emplace_back(icm_terminal_name(symbol));
  return names;
}

int32_t icm_translate_token(int code) {
  if (code <= 0) return 0;
  if (code > END_OF_LINE) return icm_undefined_symbol;
  return translation[static_cast<std::size_t>(code)];
}

}  // namespace tessary
