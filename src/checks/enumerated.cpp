#include <cstring>
#include <string>
#include <string_view>

#include "checks/checks.hpp"
#include "support/dynstr.hpp"

namespace tessary {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Name match_enumerated_value(parse_context& ctx, const char* values, const location& loc,
                            Name word) {
  if (!word) return nullptr;
  const std::size_t length = std::strlen(word);
  // The values are words between blanks and TABs; a word of another length
  // is passed over without reading it.
  const char* p = values ? values : "";
  for (;;) {
    while (is_blank(*p)) ++p;
    if (!*p) return nullptr;
    const char* value = p;
    while (*p && !is_blank(*p)) ++p;
    if (static_cast<std::size_t>(p - value) != length) continue;
    if (std::memcmp(value, word, length) == 0) return word;
    if (dynstr_ncase_compare(word, value, length) != 0) continue;
    std::string suggested = dynstr_ndup(std::string_view(value, length), length);
    icm_report(ctx, Severity::Error, &loc, "'%s' is not correctly cased.  Use '%s'.", word,
               suggested.c_str());
    return ctx.intern(word);  // kept as written, so it is not the canonical name
  }
}

}  // namespace tessary
