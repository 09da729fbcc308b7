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

void append_message(std::string& out, const char* format, std::va_list args) {
  std::va_list ap;
  va_copy(ap, args);
  std::string directive;
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out.append(p);
      break;
    }
    out.append(p, percent);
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
      out.append(s ? s : "(null)");
      p = q + 1;
      continue;
    }
    if ((conversion == 'd' || conversion == 'i') &&
        (directive_length == 2 || (directive_length == 3 && percent[1] == 'l'))) {
      long value = directive_length == 3 ? va_arg(ap, long) : va_arg(ap, int);
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      p = q + 1;
      continue;
    }
    directive.assign(percent, q + 1);
    bool long_int = directive.find('l') != std::string::npos;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'c':
        if (long_int)
          append_converted(out, directive, va_arg(ap, long), 128);
        else
          append_converted(out, directive, va_arg(ap, int), 128);
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (long_int)
          append_converted(out, directive, va_arg(ap, unsigned long), 128);
        else
          append_converted(out, directive, va_arg(ap, unsigned), 128);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        std::string plain = directive;  // an L prefix changes nothing: the value is a double
        std::erase(plain, 'L');
        append_converted(out, plain, va_arg(ap, double), 128);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        // An absent text prints the way the C library prints it.
        if (!s) s = "(null)";
        append_converted(out, directive, s, std::strlen(s) + 128);
        break;
      }
      case 'p':
        append_converted(out, directive, va_arg(ap, void*), 128);
        break;
      case '%':
        out.push_back('%');
        break;
      default:
        break;  // no output, no argument
    }
    p = q + 1;
  }
  va_end(ap);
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

void append_diagnostic_line(std::string& out, Severity severity, int64_t line_number,
                            int64_t column, const char* text) {
  // The part between the severity and the text, " (Line L/Col C) ", is made
  // on the stack; the line then goes into `out` in one piece.
  static constexpr std::string_view line_word = " (Line ", column_word = "/Col ";
  char middle[2 * 24 + 16];
  char* m = std::copy(line_word.begin(), line_word.end(), middle);
  m = std::to_chars(m, m + 24, line_number).ptr;
  m = std::copy(column_word.begin(), column_word.end(), m);
  m = std::to_chars(m, m + 24, column).ptr;
  *m++ = ')';
  *m++ = ' ';
  const std::string_view name = severity_name(severity);
  const std::size_t middle_length = static_cast<std::size_t>(m - middle);
  const std::size_t text_length = std::strlen(text);
  const std::size_t old = out.size();
  out.resize(old + name.size() + middle_length + text_length + 1);
  char* o = out.data() + old;
  std::memcpy(o, name.data(), name.size());
  o += name.size();
  std::memcpy(o, middle, middle_length);
  o += middle_length;
  std::memcpy(o, text, text_length);
  o[text_length] = '\n';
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
  append_message(text_, format, args);
  if (!sorted_) {
    diagnostic d;
    if (loc) d.loc = *loc;
    d.severity = severity;
    d.format = format;
    d.text = text_;
    d.related = related;
    emit_(d);
    return;
  }
  kept_report& kept = kept_.emplace_back();
  if (loc) spans_.set(kept.loc, *loc);
  kept.severity = severity;
  kept.format = format;
  kept.text = texts_.add(text_);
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
  // reports mostly come in order already, and then nothing is sorted.
  auto compare = [this](uint32_t stored, uint32_t key) {
    const kept_report& a = kept_[stored];
    const kept_report& b = kept_[key];
    return compare_reports(a.loc.first_line(), a.loc.first_column(), a.severity, a.text,
                           b.loc.first_line(), b.loc.first_column(), b.severity, b.text);
  };
  std::vector<uint32_t> order(kept_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  auto before = [&compare](uint32_t a, uint32_t b) {
    int c = compare(b, a);
    return c != 0 ? c < 0 : a < b;
  };
  if (!std::is_sorted(order.begin(), order.end(), before))
    std::sort(order.begin(), order.end(), before);
  // A run of equal reports prints as its first one, once for each.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && compare(order[i], order[j]) == 0) ++j;
    diagnostic first = view(kept_[order[i]]);
    first.count = static_cast<int32_t>(j - i);
    for (std::size_t k = i; k < j; ++k) emit_(first);
    i = j;
  }
  kept_.clear();
  texts_ = {};
  related_.clear();
  sorted_ = false;
}

}  // namespace tessary
