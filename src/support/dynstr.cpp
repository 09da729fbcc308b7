/*
 * Edits strings in place, copies bounded prefixes and orders C strings blind to ASCII case; the
 * whole-text compare only works out a limit for the bounded one.
 */
#include "support/dynstr.hpp"

#include <cstring>

namespace tessary {

std::string& dynstr_append(std::string& text, std::string_view tail) {
  text.append(tail);
  return text;
}

std::string dynstr_ndup(std::string_view text, std::size_t n) {
  std::size_t length = 0;
  while (length < n && length < text.size() && text[length] != '\0') ++length;
  return std::string(text.substr(0, length));
}

std::string& dynstr_trim_trailing(std::string& text, char c) {
  // A text made up only of `c` brings `end` to 0 and becomes empty.
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == c) --end;
  text.resize(end);
  return text;
}

namespace {

signed char lower_ascii(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return static_cast<signed char>(c);
}

}  // namespace

int dynstr_ncase_compare(const char* a, const char* b, std::size_t n) {
  static constexpr char nothing[1] = {'\0'};
  // A null text is an endless run of NULs: keep pointing at one NUL.
  const char* pa = a ? a : nothing;
  const char* pb = b ? b : nothing;
  for (std::size_t i = 0; i < n; ++i) {
    signed char ca = lower_ascii(*pa);
    signed char cb = lower_ascii(*pb);
    if (ca < cb) return -1;
    if (ca > cb) return +1;
    // Both bytes are NUL here, so neither pointer steps past its terminator.
    if (ca == '\0') return 0;
    if (a) ++pa;
    if (b) ++pb;
  }
  return 0;
}

int dynstr_case_compare(const char* a, const char* b) {
  std::size_t la = a ? std::strlen(a) : 0;
  std::size_t lb = b ? std::strlen(b) : la;
  std::size_t m = la < lb ? la : lb;
  // The extra one takes in the shorter text's NUL: "ab" against "abc" meets NUL against 'c' at
  // index 2 and gives -1, where a limit of 2 would give 0.
  return dynstr_ncase_compare(a, b, m + 1);
}

}  // namespace tessary
