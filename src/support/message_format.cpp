#include "support/message_format.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tessary {

namespace {

// The characters that may stand between a '%' and its conversion character.
constexpr auto directive_flags = [] {
  std::array<bool, 256> in{};
  for (char c : std::string_view("%-+# 0123456789.hlL")) in[static_cast<unsigned char>(c)] = true;
  return in;
}();

// The first '%' at or after `p`, or the NUL that ends the format.
const char* next_percent(const char* p) {
#if defined(__GLIBC__)
  return ::strchrnul(p, '%');
#else
  while (*p && *p != '%') ++p;
  return p;
#endif
}

// One conversion formatted by the C library into `out`, which it replaces.
template <class T>
std::string_view converted(std::string& out, const char* directive, T value, std::size_t room) {
  out.resize(room + 1);
  int n = std::snprintf(out.data(), room + 1, directive, value);
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) > room) {  // a width above the allowance
    out.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), static_cast<std::size_t>(n) + 1, directive, value);
  }
  return {out.data(), static_cast<std::size_t>(n)};
}

}  // namespace

message_format::message_format(const char* format) : format_(format) {
  auto add = [&](kind what, std::string_view directive) {
    const auto at = static_cast<uint32_t>(directives_.size());
    directives_.append(directive);
    directives_.push_back('\0');
    steps_.push_back({static_cast<uint32_t>(literals_.size()), at, what});
  };
  const char* p = format;
  for (;;) {
    const char* percent = next_percent(p);
    literals_.append(p, static_cast<std::size_t>(percent - p));
    if (!*percent) break;
    // The directive: '%', the longest run of flag, width, precision and
    // length characters, then the conversion character.
    const char* q = percent + 1;
    while (directive_flags[static_cast<unsigned char>(*q)]) {
      if (*q == '%' && q == percent + 1) break;  // "%%"
      ++q;
    }
    if (!*q) break;  // a format that ends inside a conversion prints nothing more
    const char conversion = *q;
    const std::size_t directive_length = static_cast<std::size_t>(q - percent) + 1;
    p = q + 1;
    // A '%' ends a directive only as the second character of "%%".
    if (conversion == '%') {
      literals_.push_back('%');
      continue;
    }
    if (directive_length == 2 && conversion == 's') {
      add(kind::text, {});
      continue;
    }
    if ((conversion == 'd' || conversion == 'i') &&
        (directive_length == 2 || (directive_length == 3 && percent[1] == 'l'))) {
      add(directive_length == 3 ? kind::decimal_long : kind::decimal, {});
      continue;
    }
    std::string directive(percent, directive_length);
    const bool long_int = directive.find('l') != std::string::npos;
    switch (conversion) {
      case 'c':
        may_hold_nul_ = true;
        [[fallthrough]];
      case 'd':
      case 'i':
        add(long_int ? kind::library_long : kind::library_int, directive);
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        add(long_int ? kind::library_unsigned_long : kind::library_unsigned, directive);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        std::erase(directive, 'L');  // an L prefix changes nothing: the value is a double
        add(kind::library_double, directive);
        break;
      case 's':
        add(kind::library_text, directive);
        break;
      case 'p':
        add(kind::library_pointer, directive);
        break;
      default:
        break;  // no output, no argument
    }
  }
  literal_size_ = static_cast<uint32_t>(literals_.size());
  literals_.append(literal_slack, '\0');
}

std::string_view message_format::library(std::string& scratch, const step& s,
                                         std::va_list& ap) const {
  const char* directive = directives_.data() + s.directive;
  switch (s.what) {
    case kind::library_int:
      return converted(scratch, directive, va_arg(ap, int), 128);
    case kind::library_long:
      return converted(scratch, directive, va_arg(ap, long), 128);
    case kind::library_unsigned:
      return converted(scratch, directive, va_arg(ap, unsigned), 128);
    case kind::library_unsigned_long:
      return converted(scratch, directive, va_arg(ap, unsigned long), 128);
    case kind::library_double:
      return converted(scratch, directive, va_arg(ap, double), 128);
    case kind::library_text: {
      const char* t = va_arg(ap, const char*);
      // An absent text prints the way the C library prints it.
      if (!t) t = "(null)";
      return converted(scratch, directive, t, std::strlen(t) + 128);
    }
    case kind::library_pointer:
      return converted(scratch, directive, va_arg(ap, void*), 128);
    default:
      return {};
  }
}

format_book::entry format_book::add(const char* format, std::size_t free_slot) {
  if (slots_.empty()) {
    slots_.resize(std::size_t{1} << (64 - shift_));
    free_slot = slot_of(format);
  }
  forms_.push_back(std::make_unique<message_format>(format));
  const entry made{forms_.back().get(), static_cast<uint32_t>(forms_.size() - 1)};
  slots_[free_slot] = {format, made};
  if (2 * forms_.size() > slots_.size()) {
    std::vector<slot> old(2 * slots_.size());
    old.swap(slots_);
    --shift_;
    for (const slot& s : old) {
      if (!s.format) continue;
      std::size_t i = slot_of(s.format);
      while (slots_[i].format) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }
  return made;
}

}  // namespace tessary
