#include "context/diagnostics.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "context/parse_context.hpp"
#include "support/dynstr.hpp"

namespace tessary {

void icm_vreport(parse_context& ctx, Severity severity, const location* loc, const char* format,
                 std::va_list args) {
  if (severity == Severity::Error) ++ctx.error_count;
  if (ctx.sink) ctx.sink->report(loc, severity, format, args);
}

void icm_report(parse_context& ctx, Severity severity, const location* loc, const char* format,
                ...) {
  if (icm_counted_only(ctx, severity)) return;
  std::va_list args;
  va_start(args, format);
  icm_vreport(ctx, severity, loc, format, args);
  va_end(args);
}

void icm_report_related(parse_context& ctx, Severity severity, const location* loc,
                        const related_place& related, const char* format, ...) {
  if (icm_counted_only(ctx, severity)) return;
  std::va_list args;
  va_start(args, format);
  if (severity == Severity::Error) ++ctx.error_count;
  if (ctx.sink) ctx.sink->report_related(loc, related, severity, format, args);
  va_end(args);
}

namespace {

// The characters that may stand between a '%' and its conversion character.
constexpr auto directive_flags = [] {
  std::array<bool, 256> in{};
  for (char c : std::string_view("%-+# 0123456789.hlL")) in[static_cast<unsigned char>(c)] = true;
  return in;
}();

// Appends one conversion formatted by the C library.
template <class T>
void append_converted(std::string& out, const std::string& directive, T value, std::size_t room) {
  std::size_t old = out.size();
  out.resize(old + room + 1);
  int n = std::snprintf(out.data() + old, room + 1, directive.c_str(), value);
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) > room) {  // a width above the allowance
    out.resize(old + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + old, static_cast<std::size_t>(n) + 1, directive.c_str(), value);
  }
  out.resize(old + static_cast<std::size_t>(n));
}

}  // namespace

std::string format_message(const char* format, std::va_list args) {
  std::string out;
  append_message(out, format, args);
  return out;
}

namespace {

// The first '%' at or after `p`, or the NUL that ends the format.
const char* next_percent(const char* p) {
#if defined(__GLIBC__)
  return ::strchrnul(p, '%');
#else
  while (*p && *p != '%') ++p;
  return p;
#endif
}

// The formatting of a message into `out`, which takes characters by
// append(text, length) and push_back(c): a std::string, or the sink's own
// buffer.
template <class Out>
void format_into(Out& out, const char* format, std::va_list args) {
  std::va_list ap;
  va_copy(ap, args);
  std::string directive, converted;
  const char* p = format;
  for (;;) {
    const char* percent = next_percent(p);
    out.append(p, static_cast<std::size_t>(percent - p));
    if (!*percent) break;
    // The directive: '%', the longest run of flag, width, precision and
    // length characters, then the conversion character.
    const char* q = percent + 1;
    while (directive_flags[static_cast<unsigned char>(*q)]) {
      if (*q == '%' && q == percent + 1) break;  // "%%"
      ++q;
    }
    if (!*q) break;  // a format that ends inside a conversion prints nothing more
    char conversion = *q;
    // The plainest conversions need no C library call: "%s", and "%d" or
    // "%i" with or without the `l`, print the text or the decimal digits.
    std::size_t directive_length = static_cast<std::size_t>(q - percent) + 1;
    if (directive_length == 2 && conversion == 's') {
      const char* s = va_arg(ap, const char*);
      if (!s) s = "(null)";
      out.append(s, std::strlen(s));
      p = q + 1;
      continue;
    }
    if ((conversion == 'd' || conversion == 'i') &&
        (directive_length == 2 || (directive_length == 3 && percent[1] == 'l'))) {
      long value = directive_length == 3 ? va_arg(ap, long) : va_arg(ap, int);
      char digits[24];
      out.append(digits, static_cast<std::size_t>(
                             std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
      p = q + 1;
      continue;
    }
    // The rarer conversions, formatted by the C library.
    directive.assign(percent, q + 1);
    converted.clear();
    bool long_int = directive.find('l') != std::string::npos;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'c':
        if (long_int)
          append_converted(converted, directive, va_arg(ap, long), 128);
        else
          append_converted(converted, directive, va_arg(ap, int), 128);
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (long_int)
          append_converted(converted, directive, va_arg(ap, unsigned long), 128);
        else
          append_converted(converted, directive, va_arg(ap, unsigned), 128);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        std::string plain = directive;  // an L prefix changes nothing: the value is a double
        std::erase(plain, 'L');
        append_converted(converted, plain, va_arg(ap, double), 128);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        // An absent text prints the way the C library prints it.
        if (!s) s = "(null)";
        append_converted(converted, directive, s, std::strlen(s) + 128);
        break;
      }
      case 'p':
        append_converted(converted, directive, va_arg(ap, void*), 128);
        break;
      case '%':
        converted.push_back('%');
        break;
      default:
        break;  // no output, no argument
    }
    out.append(converted.data(), converted.size());
    p = q + 1;
  }
  va_end(ap);
}

}  // namespace

void append_message(std::string& out, const char* format, std::va_list args) {
  format_into(out, format, args);
}

void driver_sink::message_buffer::grow(std::size_t more) {
  std::size_t capacity = capacity_ ? 2 * capacity_ : 256;
  while (capacity - size_ < more + 1) capacity *= 2;
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_) std::memcpy(larger.get(), data_.get(), size_);
  data_ = std::move(larger);
  capacity_ = capacity;
}

namespace {

// The order of sorted printing over the parts it reads.
int compare_reports(int64_t stored_line, int64_t stored_column, Severity stored_severity,
                    const char* stored_text, int64_t key_line, int64_t key_column,
                    Severity key_severity, const char* key_text) {
  auto order = [](int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (key_line != stored_line) return order(key_line, stored_line);
  if (key_column != stored_column) return order(key_column, stored_column);
  if (key_severity != stored_severity)
    return order(static_cast<int64_t>(key_severity), static_cast<int64_t>(stored_severity));
  return dynstr_case_compare(key_text, stored_text);
}

}  // namespace

int compare_diagnostics(const diagnostic& stored, const diagnostic& key) {
  return compare_reports(stored.loc.first_line, stored.loc.first_column, stored.severity,
                         stored.text.data(), key.loc.first_line, key.loc.first_column,
                         key.severity, key.text.data());
}

namespace {

// The severity names as eight bytes each, padded with blanks, so that one
// fixed move writes any of them (the room of a line allows for it).
constexpr auto padded_names = [] {
  std::array<std::array<char, 8>, severity_count> in{};
  for (int s = 0; s < severity_count; ++s) {
    auto& name = in[static_cast<std::size_t>(s)];
    name.fill(' ');
    std::string_view text = severity_names[s];
    for (std::size_t i = 0; i < text.size() && i < name.size(); ++i) name[i] = text[i];
  }
  return in;
}();
constexpr auto name_lengths = [] {
  std::array<std::size_t, severity_count> in{};
  for (int s = 0; s < severity_count; ++s)
    in[static_cast<std::size_t>(s)] = std::string_view(severity_names[s]).size();
  return in;
}();

// Writes a number in decimal at `out` and returns its end; most line and
// column numbers take the shorter 32-bit path.
char* put_number(char* out, int64_t value) {
  if (value >= 0 && value <= UINT32_MAX)
    return std::to_chars(out, out + 20, static_cast<uint32_t>(value)).ptr;
  return std::to_chars(out, out + 20, value).ptr;
}

}  // namespace

char* put_diagnostic_line(char* out, Severity severity, int64_t line_number, int64_t column,
                          std::string_view text) {
  const auto s = static_cast<std::size_t>(severity);
  std::memcpy(out, padded_names[s].data(), 8);
  char* o = out + name_lengths[s];
  std::memcpy(o, " (Line ", 7);
  o = put_number(o + 7, line_number);
  std::memcpy(o, "/Col ", 5);
  o = put_number(o + 5, column);
  std::memcpy(o, ") ", 2);
  o += 2;
  std::memcpy(o, text.data(), text.size());
  o += text.size();
  *o++ = '\n';
  return o;
}

void append_diagnostic_line(std::string& out, Severity severity, int64_t line_number,
                            int64_t column, const char* text) {
  const std::string_view printed(text, std::strlen(text));
  const std::size_t old = out.size();
  out.resize(old + diagnostic_line_room(printed.size()));
  char* end = put_diagnostic_line(out.data() + old, severity, line_number, column, printed);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string diagnostic_line(Severity severity, int64_t line_number, int64_t column,
                            const char* text) {
  std::string line;
  append_diagnostic_line(line, severity, line_number, column, text);
  return line;
}

bool print_filter(int verbosity, Severity severity) {
  static constexpr bool table[4][severity_count] = {
      {false, false, false, false, false},
      {false, false, true, true, false},
      {false, true, true, true, false},
      {false, true, true, true, true},
  };
  if (verbosity < 0 || verbosity > 3) return false;
  int s = static_cast<int>(severity);
  if (s < 0 || s >= severity_count) return false;
  return table[verbosity][s];
}

driver_sink::driver_sink(int verbosity, bool sorted, emitter emit)
    : verbosity_(verbosity), sorted_(sorted), emit_(std::move(emit)) {
  for (int s = 1; s < severity_count; ++s)
    set_only_counts(static_cast<Severity>(s), !print_filter(verbosity_, static_cast<Severity>(s)));
}

void driver_sink::report(const location* loc, Severity severity, const char* format,
                         std::va_list args) {
  store(loc, nullptr, severity, format, args);
}

void driver_sink::report_related(const location* loc, const related_place& related,
                                 Severity severity, const char* format, std::va_list args) {
  store(loc, &related, severity, format, args);
}

const char* driver_sink::text_store::add(std::string_view text) {
  constexpr std::size_t block_size = 64 * 1024;
  const std::size_t head = text.size() < wide ? 1 : 1 + sizeof(std::size_t);
  const std::size_t needed = head + text.size() + 1;
  if (room_ < needed) {
    const std::size_t size = needed > block_size ? needed : block_size;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* stored = free_ + head;
  if (head == 1) {
    stored[-1] = static_cast<char>(text.size());
  } else {
    const std::size_t length = text.size();
    std::memcpy(free_, &length, sizeof length);
    stored[-1] = static_cast<char>(wide);
  }
  std::memcpy(stored, text.data(), text.size());
  stored[text.size()] = '\0';
  free_ += needed;
  room_ -= needed;
  return stored;
}

std::string_view driver_sink::text_store::text_at(const char* text) {
  const unsigned char narrow = static_cast<unsigned char>(text[-1]);
  if (narrow != wide) return {text, narrow};
  std::size_t length;
  std::memcpy(&length, text - 1 - sizeof length, sizeof length);
  return {text, length};
}

void driver_sink::store(const location* loc, const related_place* related, Severity severity,
                        const char* format, std::va_list args) {
  int s = static_cast<int>(severity);
  if (s >= 0 && s < severity_count) ++severity_counts_[s];
  if (!print_filter(verbosity_, severity)) return;
  text_.clear();
  format_into(text_, format, args);
  if (!sorted_) {
    diagnostic d;
    if (loc) d.loc = *loc;
    d.severity = severity;
    d.format = format;
    d.text = text_.view();
    d.related = related;
    emit_(d);
    return;
  }
  kept_report& kept = kept_.emplace_back();
  if (loc) spans_.set(kept.loc, *loc);
  kept.severity = severity;
  kept.format = format;
  kept.text = texts_.add(text_.view());
  if (related) {
    kept.related = static_cast<int32_t>(related_.size());
    related_.push_back(*related);
  }
}

diagnostic driver_sink::view(const kept_report& kept) const {
  diagnostic d;
  d.loc = kept.loc.get();
  d.severity = kept.severity;
  d.format = kept.format;
  d.text = text_store::text_at(kept.text);
  if (kept.related >= 0) d.related = &related_[static_cast<std::size_t>(kept.related)];
  return d;
}

void driver_sink::flush_sorted() {
  if (!sorted_) return;
  // The kept reports in order, equal ones in the order they came; the
  // reports mostly come in order already, and then nothing is sorted and
  // they are read in the order they are kept.
  auto compare = [](const kept_report& a, const kept_report& b) {
    return compare_reports(a.loc.first_line(), a.loc.first_column(), a.severity, a.text,
                           b.loc.first_line(), b.loc.first_column(), b.severity, b.text);
  };
  bool in_order = true;
  for (auto it = kept_.begin(), next = it; it != kept_.end() && ++next != kept_.end(); ++it) {
    if (compare(*it, *next) < 0) {
      in_order = false;
      break;
    }
  }
  // A run of equal reports prints as its first one, once for each.
  auto emit_runs = [&](auto first, auto last, auto report_at) {
    while (first != last) {
      auto end = first;
      const kept_report& head = report_at(*first);
      int32_t count = 0;
      while (end != last && (end == first || compare(head, report_at(*end)) == 0)) {
        ++end;
        ++count;
      }
      diagnostic d = view(head);
      d.count = count;
      for (int32_t k = 0; k < count; ++k) emit_(d);
      first = end;
    }
  };
  if (in_order) {
    emit_runs(kept_.cbegin(), kept_.cend(), [](const kept_report& k) -> const kept_report& {
      return k;
    });
  } else {
    std::vector<uint32_t> order(kept_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    auto before = [&](uint32_t a, uint32_t b) {
      int c = compare(kept_[b], kept_[a]);
      return c != 0 ? c < 0 : a < b;
    };
    std::sort(order.begin(), order.end(), before);
    emit_runs(order.cbegin(), order.cend(),
              [this](uint32_t i) -> const kept_report& { return kept_[i]; });
  }
  kept_.clear();
  texts_ = {};
  related_.clear();
  sorted_ = false;
}

}  // namespace tessary
