// Messages in the manner of printf, each format read once.
//
// A `message_format` is a format split into its pieces when it is made: the
// runs of its own text and the conversions between them.  It understands
// the conversions d i o u x X c (integers; an `l` prefix reads a long),
// e E f g G (doubles), s, p and %%; any other conversion character prints
// nothing and takes no argument, and a format that ends inside a
// conversion prints nothing more.  The plain "%s", "%d", "%i", "%ld" and
// "%li" are written without the C library; the others go through snprintf
// with their directive.
//
// Formatting hands the message to a writer piece by piece: `literal` for
// the format's own text, `converted` for what each argument prints as (a
// writer with a `decimal(int64_t)` of its own is handed the plain decimal
// conversions' values instead, to write their digits in place).  A
// caller may keep the converted pieces alone and have the message put
// together later by `replay`, to the same bytes.
//
// A `format_book` keeps the split forms of the formats it is given and
// finds them again by the format's address: it is for formats that stay
// where they are, unchanged, while the book lives, as string literals do.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal_text.hpp"

namespace tessary {

// Copies `n` bytes as memcpy does, with the short lengths of names and
// numbers moved inline in two overlapping moves.
inline void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 16) {
    std::memcpy(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

class message_format {
 public:
  // A literal piece may be read this many bytes past its end (the format
  // keeps its own text followed by as many NULs), so that a writer can copy
  // it in whole fixed-size moves.
  static constexpr std::size_t literal_slack = 64;

  explicit message_format(const char* format);

  // The format as given.
  const char* format() const { return format_; }
  // How many arguments the format reads, each printing as one converted piece.
  std::size_t conversions() const { return steps_.size(); }
  // Whether a converted piece can hold a NUL ("%c" of a zero).
  bool may_hold_nul() const { return may_hold_nul_; }

  // Formats the arguments: writer.literal(text, length) for each run of the
  // format's text (possibly empty), writer.converted(text, length) for each
  // argument, in order.
  template <class Writer>
  void write(Writer& writer, std::va_list args) const;

  // The same message from converted pieces kept earlier: `next()` gives
  // back each one, in order, as a std::string_view.
  template <class Writer, class Next>
  void replay(Writer& writer, Next&& next) const;

 private:
  enum class kind : uint8_t {
    text,                   // plain %s
    decimal,                // plain %d, %i
    decimal_long,           // %ld, %li
    library_int,            // d i c through the C library, an int argument
    library_long,           // the same with an `l`
    library_unsigned,       // o u x X
    library_unsigned_long,  // the same with an `l`
    library_double,         // e E f g G
    library_text,           // s with flags, width or precision
    library_pointer,        // p
  };
  // One conversion, after the run of text that ends at `literal_end`.
  struct step {
    uint32_t literal_end;
    uint32_t directive;  // where its directive starts in directives_, for the library kinds
    kind what;
  };

  // What a library conversion prints, in `scratch`.
  std::string_view library(std::string& scratch, const step& s, std::va_list& ap) const;

  const char* format_;
  std::string literals_;  // the runs of text back to back, then literal_slack NULs
  uint32_t literal_size_ = 0;
  std::string directives_;  // the library conversions' directives, each followed by a NUL
  std::vector<step> steps_;
  bool may_hold_nul_ = false;
};

template <class Writer>
void message_format::write(Writer& writer, std::va_list args) const {
  std::va_list ap;
  va_copy(ap, args);
  const char* text = literals_.data();
  uint32_t at = 0;
  for (const step& s : steps_) {
    writer.literal(text + at, s.literal_end - at);
    at = s.literal_end;
    switch (s.what) {
      case kind::text: {
        const char* t = va_arg(ap, const char*);
        if (!t) t = "(null)";
        writer.converted(t, std::strlen(t));
        break;
      }
      case kind::decimal:
      case kind::decimal_long: {
        const int64_t value = s.what == kind::decimal ? int64_t{va_arg(ap, int)}
                                                      : int64_t{va_arg(ap, long)};
        if constexpr (requires { writer.decimal(value); }) {
          writer.decimal(value);  // digits written where they go
        } else {
          char digits[decimal_room];
          writer.converted(digits, static_cast<std::size_t>(put_decimal(digits, value) - digits));
        }
        break;
      }
      default: {
        std::string scratch;  // made only for the conversions of the C library
        const std::string_view v = library(scratch, s, ap);
        writer.converted(v.data(), v.size());
        break;
      }
    }
  }
  writer.literal(text + at, literal_size_ - at);
  va_end(ap);
}

template <class Writer, class Next>
void message_format::replay(Writer& writer, Next&& next) const {
  const char* text = literals_.data();
  uint32_t at = 0;
  for (const step& s : steps_) {
    writer.literal(text + at, s.literal_end - at);
    at = s.literal_end;
    const std::string_view piece = next();
    writer.converted(piece.data(), piece.size());
  }
  writer.literal(text + at, literal_size_ - at);
}

class format_book {
 public:
  // A format's split form and its number in the book.
  struct entry {
    const message_format* form = nullptr;
    uint32_t number = 0;
  };

  entry find(const char* format) {
    if (slots_.empty()) return add(format, 0);  // nothing is made before the first format
    std::size_t i = slot_of(format);
    for (;;) {
      const slot& s = slots_[i];
      if (s.format == format) return s.found;
      if (!s.format) return add(format, i);
      i = (i + 1) & (slots_.size() - 1);
    }
  }
  const message_format& operator[](uint32_t number) const { return *forms_[number]; }

 private:
  struct slot {
    const char* format = nullptr;
    entry found;
  };
  std::size_t slot_of(const char* format) const {
    const auto address = reinterpret_cast<std::uintptr_t>(format);
    return static_cast<std::size_t>((address * 0x9e3779b97f4a7c15ULL) >> shift_);
  }
  entry add(const char* format, std::size_t free_slot);

  std::vector<std::unique_ptr<message_format>> forms_;  // by number, never moved once made
  std::vector<slot> slots_;  // none, or a power of two at most half full
  int shift_ = 64 - 6;
};

}  // namespace tessary
