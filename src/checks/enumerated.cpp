#include <cstring>
#include <string>
#include <string_view>

#include "checks/checks.hpp"
#include "support/dynstr.hpp"

namespace tessary {

namespace {
constexpr std::string_view blanks = " \t";
}  // namespace

Name match_enumerated_value(parse_context& ctx, const char* values, const location& loc,
                            Name word) {
  if (!word) return nullptr;
  const std::size_t length = std::strlen(word);
  std::string_view rest = values ? values : "";
  while (!rest.empty()) {
    std::size_t start = rest.find_first_not_of(blanks);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::string_view value = rest.substr(0, rest.find_first_of(blanks));
    rest.remove_prefix(value.size());
    if (value.size() != length || dynstr_ncase_compare(word, value.data(), length) != 0) continue;
    if (value == std::string_view(word, length)) return word;
    std::string suggested = dynstr_ndup(value, value.size());
    icm_report(ctx, Severity::Error, &loc, "'%s' is not correctly cased.  Use '%s'.", word,
               suggested.c_str());
    return ctx.intern(word);  // kept as written, so it is not the canonical name
  }
  return nullptr;
}

}  // namespace tessary
