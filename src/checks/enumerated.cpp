#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "checks/checks.hpp"
#include "support/dynstr.hpp"

namespace tessary {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next of the words between blanks and TABs from `p` on; empty at the
// end, `p` then past it.
std::string_view next_value(const char*& p) {
  while (is_blank(*p)) ++p;
  const char* value = p;
  while (*p && !is_blank(*p)) ++p;
  return {value, static_cast<std::size_t>(p - value)};
}

// The values of `values`, interned, in order; a value that an earlier one
// of its length matches case-blind is kept as none, since a word written as
// it is reported as wrongly cased against the earlier one.
void intern_values(parse_context& ctx, const char* values, std::vector<Name>& interned) {
  const char* p = values;
  for (std::string_view value = next_value(p); !value.empty(); value = next_value(p)) {
    bool shadowed = false;
    const char* q = values;
    for (std::string_view earlier = next_value(q); earlier.data() != value.data() && !shadowed;
         earlier = next_value(q))
      shadowed = earlier.size() == value.size() &&
                 dynstr_ncase_compare(earlier.data(), value.data(), value.size()) == 0;
    interned.push_back(shadowed ? nullptr : ctx.intern(value));
  }
}

// How often a list of values is matched letter by letter before it is
// interned.
constexpr uint32_t intern_after = 4;

}  // namespace

Name match_enumerated_value(parse_context& ctx, const char* values, const location& loc,
                            Name word) {
  if (!word) return nullptr;
  const char* p = values ? values : "";
  // A word is nearly always written as one of the values: the interned word
  // is then the interned value, and the values need not be read.  A list
  // is interned once it has been asked about a few times, so that a short
  // input does not pay for it.
  if (ctx.check_shortcuts) {
    parse_context::kept_words& kept = ctx.words_for(p);
    if (kept.words.empty() && ++kept.asked >= intern_after) intern_values(ctx, p, kept.words);
    for (Name value : kept.words)
      if (value == word) return word;
  }
  // The values are words between blanks and TABs; a word of another length
  // is passed over without reading it.
  const std::size_t length = std::strlen(word);
  for (std::string_view value = next_value(p); !value.empty(); value = next_value(p)) {
    if (value.size() != length) continue;
    if (std::memcmp(value.data(), word, length) == 0) return word;
    if (dynstr_ncase_compare(word, value.data(), length) != 0) continue;
    std::string suggested = dynstr_ndup(value, length);
    icm_report(ctx, Severity::Error, &loc, "'%s' is not correctly cased.  Use '%s'.", word,
               suggested.c_str());
    return ctx.intern(word);  // kept as written, so it is not the canonical name
  }
  return nullptr;
}

}  // namespace tessary
