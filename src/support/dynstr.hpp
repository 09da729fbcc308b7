// dynstr: the text helpers the scanner, the enumerated-value match and the
// diagnostic collection share.
//
// The two case-blind compares lower-case ASCII letters only and compare bytes
// as signed 8-bit values, so bytes 0x80 to 0xFF order before every ASCII
// character.  A null text reads as the empty text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

// Appends `tail` to `text` and returns the result.
std::string& dynstr_append(std::string& text, std::string_view tail);

// A copy of at most n leading bytes of `text`, stopping early at a NUL.
std::string dynstr_ndup(std::string_view text, std::size_t n);

// Removes every trailing occurrence of `c` from `text`.
std::string& dynstr_trim_trailing(std::string& text, char c);

// Compares at most n characters, case-blind over ASCII letters, as signed
// bytes; -1, 0 or +1.  Stops at the first NUL both texts share.
int dynstr_ncase_compare(const char* a, const char* b, std::size_t n);

// Whole-text case-blind compare: dynstr_ncase_compare over the shorter
// length plus one (when b is null only a's length counts).
int dynstr_case_compare(const char* a, const char* b);

}  // namespace tessary
