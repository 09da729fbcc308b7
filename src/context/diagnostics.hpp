// Diagnostic reporting.
//
// Every finding of the scanner, the grammar actions and the checks goes
// through `icm_report`: it counts errors for the parse context and hands the
// report to the message sink installed for the parse.  The driver's sink,
// `driver_sink`, counts every report by severity, drops what the verbosity
// does not show (before formatting it), and prints the rest at once or keeps
// them ordered by line, column, severity and text for printing after the
// parse.  What it hands on is a view of its own buffers: one text buffer
// reused for every report, and for the kept reports blocks of texts that
// are given back once they are printed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/location.hpp"
#include "context/records.hpp"

namespace tessary {

class parse_context;

// A second place a report names, in another file than the one checked: the
// file as the report names it, and a place in it (a zero line: the file as a
// whole; zero columns: the whole line).
struct related_place {
  std::string path;
  location loc;
};

// Receives every report of a parse.  The location is null for a report that
// has none.
class message_sink {
 public:
  virtual ~message_sink() = default;
  virtual void report(const location* loc, Severity severity, const char* format,
                      std::va_list args) = 0;

  // Whether the sink only counts reports of `severity` and never prints or
  // keeps them: `icm_report` then calls `count_only` and leaves the format
  // and its arguments unread.
  bool only_counts(Severity severity) const {
    int s = static_cast<int>(severity);
    return s >= 0 && s < severity_count && only_counted_[s];
  }
  // Counts a report of a severity that is only counted: no call through the
  // sink, as the traces made for nearly every token come here.
  void count_only(Severity severity) { ++counted_only_[static_cast<int>(severity)]; }
  // How many reports of `severity` were only counted.
  int32_t counted_only(Severity severity) const {
    return counted_only_[static_cast<int>(severity)];
  }
  // A report that also names a place in another file; a sink that has no
  // use for the second place reports it as any other.
  virtual void report_related(const location* loc, const related_place& related,
                              Severity severity, const char* format, std::va_list args) {
    (void)related;
    report(loc, severity, format, args);
  }

 protected:
  void set_only_counts(Severity severity, bool only) {
    only_counted_[static_cast<int>(severity)] = only;
  }

 private:
  bool only_counted_[severity_count] = {};
  int32_t counted_only_[severity_count] = {};
};

// The one reporting operation: counts an ERROR for the parse context, then
// hands the report to its sink, if any.
void icm_report(parse_context& ctx, Severity severity, const location* loc, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

void icm_vreport(parse_context& ctx, Severity severity, const location* loc, const char* format,
                 std::va_list args);

// `icm_report` of a finding that also names a place in another file.
void icm_report_related(parse_context& ctx, Severity severity, const location* loc,
                        const related_place& related, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Formats one message.  Understands the printf conversions d i o u x X c
// (integers, an `l` prefix reads a long), e E f g G (doubles), s, p and %%;
// any other conversion character prints nothing and takes no argument.
std::string format_message(const char* format, std::va_list args);
// The same message appended to `out`, for a caller that reuses one buffer.
void append_message(std::string& out, const char* format, std::va_list args);

// One printed report as the sink hands it on.  It is a view: the text and
// the second place belong to the sink and hold only while the call it is
// handed to lasts.
struct diagnostic {
  location loc;       // all zeros for a report without a location
  int32_t count = 0;  // reports merged into this entry (sorted printing only)
  Severity severity = Severity::Unused;
  // The printf format it was reported with (a string literal of the
  // reporting site), which tells its kind; null when it was not reported.
  const char* format = nullptr;
  // The formatted text; a NUL follows its last byte.
  std::string_view text;
  const related_place* related = nullptr;  // not compared in sorted printing
};

// The order of sorted printing, as a three-way comparison: line, column,
// severity, then text compared case-blind over signed bytes.
int compare_diagnostics(const diagnostic& stored, const diagnostic& key);

// The line a diagnostic prints as: "%s (Line %i/Col %i) %s\n", the line and
// column in full, the text up to its first NUL.
std::string diagnostic_line(Severity severity, int64_t line, int64_t column, const char* text);
// The same line appended to `out`, for a caller that reuses one buffer.
void append_diagnostic_line(std::string& out, Severity severity, int64_t line, int64_t column,
                            const char* text);
// The most bytes a line of a text of `text_length` bytes prints as: the
// longest severity name, two numbers of up to 20 characters, the words
// between them and the line end.
constexpr std::size_t diagnostic_line_room(std::size_t text_length) {
  return text_length + 64;
}
// Writes the line of `text` (already cut at its first NUL) at `out`, which
// has room for diagnostic_line_room(text.size()) bytes, and returns its end.
char* put_diagnostic_line(char* out, Severity severity, int64_t line, int64_t column,
                          std::string_view text);
// The part of a diagnostic's text that its line prints: up to its first NUL.
inline std::string_view printed_text(const diagnostic& d) {
  return {d.text.data(), std::strlen(d.text.data())};
}
inline std::string diagnostic_line(const diagnostic& d) {
  return diagnostic_line(d.severity, d.loc.first_line, d.loc.first_column, d.text.data());
}

// Whether a report of `severity` is printed at `verbosity` (1 to 3).
bool print_filter(int verbosity, Severity severity);

// The command-line driver's sink.
class driver_sink final : public message_sink {
 public:
  // Receives each printed diagnostic, once per line it prints as.
  using emitter = std::function<void(const diagnostic&)>;

  driver_sink(int verbosity, bool sorted, emitter emit);

  void report(const location* loc, Severity severity, const char* format,
              std::va_list args) override;
  void report_related(const location* loc, const related_place& related, Severity severity,
                      const char* format, std::va_list args) override;

  // Emits the collected diagnostics in order (each `count` times) and empties
  // the collection; does nothing when not sorting.
  void flush_sorted();

  int verbosity() const { return verbosity_; }
  int32_t count(Severity s) const {
    return severity_counts_[static_cast<int>(s)] + counted_only(s);
  }

 private:
  // A report kept for sorted printing, in 32 bytes: its span packed (kept
  // whole in `spans_` when a count does not fit), its text in `texts_`.
  struct kept_report {
    record_location loc;
    const char* format = nullptr;
    const char* text = nullptr;
    int32_t related = -1;  // index in related_, or -1
    Severity severity = Severity::Unused;
  };

  // The texts of the kept reports, each followed by a NUL and preceded by
  // its length (one byte below 255, else a marker byte and the full count
  // before it), in blocks that never move once written.
  class text_store {
   public:
    const char* add(std::string_view text);
    static std::string_view text_at(const char* text);

   private:
    static constexpr unsigned char wide = 0xff;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t room_ = 0;
  };

  // The message being formatted: characters and, once viewed, a NUL.
  class message_buffer {
   public:
    void clear() { size_ = 0; }
    void append(const char* text, std::size_t length) {
      if (capacity_ - size_ <= length) grow(length);
      std::memcpy(data_.get() + size_, text, length);
      size_ += length;
    }
    void push_back(char c) { append(&c, 1); }
    std::string_view view() {
      if (size_ == capacity_) grow(0);
      data_[size_] = '\0';
      return {data_.get(), size_};
    }

   private:
    // Room for `more` characters and a NUL after what the buffer holds.
    void grow(std::size_t more);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  void store(const location* loc, const related_place* related, Severity severity,
             const char* format, std::va_list args);
  diagnostic view(const kept_report& kept) const;

  int verbosity_;
  int32_t severity_counts_[severity_count] = {};
  bool sorted_;
  message_buffer text_;  // the message being formatted, reused for every report
  // The reports kept for sorted printing, in the order they came.
  std::deque<kept_report> kept_;
  text_store texts_;
  record_arena spans_;  // the spans of kept reports that do not pack, until the sink goes
  std::vector<related_place> related_;  // the second places of kept reports
  emitter emit_;
};

}  // namespace tessary
