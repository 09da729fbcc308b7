// Diagnostic reporting.
//
// Every finding of the scanner, the grammar actions and the checks goes
// through `icm_report`: it counts errors for the parse context and hands the
// report to the message sink installed for the parse.  The driver's sink,
// `driver_sink`, counts every report by severity, drops what the verbosity
// does not show (before formatting it), and prints the rest at once or keeps
// them ordered by line, column, severity and text for printing after the
// parse.  Each format is split into its pieces once per sink; a report kept
// for sorted printing keeps only what its arguments print as, in a compact
// record, and its text is put together again when it is printed.  What the
// sink hands on is a view of its own buffers, reused for every report; or,
// for a driver that prints nothing but the lines, each line itself, written
// from the format's pieces straight into the driver's output block.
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
#include "support/line_block.hpp"
#include "support/message_format.hpp"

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
  // Set when the sink knows the text holds no NUL, so that its line prints
  // it whole without looking for one.
  bool nul_free = false;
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
// The part of the line before the text, written at `out`, which has room
// for diagnostic_line_room(0) bytes; returns its end.
char* put_line_head(char* out, Severity severity, int64_t line, int64_t column);
// The part of a diagnostic's text that its line prints: up to its first NUL.
inline std::string_view printed_text(const diagnostic& d) {
  if (d.nul_free) return d.text;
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
  // A sink that writes the line of each printed diagnostic, as
  // put_diagnostic_line writes it, into `lines` in its turn, and hands
  // nothing on.
  driver_sink(int verbosity, bool sorted, line_block& lines);

  // The format of a report stays where it is, unchanged, as long as the
  // sink lives (the reporting sites pass string literals): the sink reads
  // each format once, and a sorted report keeps only what its arguments
  // print as, its text put together again when it is printed.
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
  // The message being formatted: characters and, once viewed, a NUL.
  class message_buffer {
   public:
    void clear() { size_ = 0; }
    void append(const char* text, std::size_t length) {
      if (capacity_ - size_ <= length) grow(length);
      copy_short(data_.get() + size_, text, length);
      size_ += length;
    }
    // A text that may be read message_format::literal_slack bytes past its
    // end, copied in whole moves of that many bytes (one for most runs).
    void append_padded(const char* text, std::size_t length) {
      constexpr std::size_t move = message_format::literal_slack;
      if (capacity_ - size_ <= length + move) grow(length + move);
      char* to = data_.get() + size_;
      std::memcpy(to, text, move);
      for (std::size_t i = move; i < length; i += move) std::memcpy(to + i, text + i, move);
      size_ += length;
    }
    std::string_view view() {
      if (size_ == capacity_) grow(0);
      data_[size_] = '\0';
      return {data_.get(), size_};
    }
    // The characters held (no NUL after them until view()).
    const char* data() const { return data_.get(); }

   private:
    // Room for `more` characters and a NUL after what the buffer holds.
    void grow(std::size_t more);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  // The reports kept for sorted printing, in the order they came, as
  // records of bytes in blocks: a head (the format's number in the book,
  // whether a second place follows, the severity), the span (the first
  // line as a step from the record before, the first column, the lines
  // and columns it reaches), the second place's number, then what each
  // conversion printed as, its length first.  Numbers are written seven
  // bits to a byte; signed ones folded so that small steps either way
  // take one byte.  A record never spans two blocks.
  class report_log {
   public:
    struct block {
      std::unique_ptr<unsigned char[]> bytes;
      std::size_t size = 0;
      std::size_t used = 0;  // up to the end of the last finished record
    };

    // Starts a record with room for `n` bytes and returns where it is
    // written.  The writing goes through a pointer of the caller's own
    // (bytes written through the log's would make it reload its members).
    unsigned char* begin(std::size_t n) {
      unsigned char* at = record_;
      return need(at, n);
    }
    // Room for `n` more bytes after `at`, in the record being written:
    // where they go (the record moves to a fresh block when they do not fit).
    unsigned char* need(unsigned char* at, std::size_t n) {
      if (static_cast<std::size_t>(end_ - at) < n) return carry_record(at, n);
      return at;
    }
    static unsigned char* put_number(unsigned char* at, uint64_t value) {
      while (value >= 0x80) {
        *at++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
      }
      *at++ = static_cast<unsigned char>(value);
      return at;
    }
    static unsigned char* put_signed(unsigned char* at, int64_t value) {
      const auto bits = static_cast<uint64_t>(value);
      return put_number(at, bits << 1 ^ (value < 0 ? ~uint64_t{0} : 0));
    }
    // Where the record being written begins (until it is finished).
    const unsigned char* record() const { return record_; }
    // Ends the record being written at `end`.
    void finish(unsigned char* end) {
      record_ = end;
      blocks_.back().used = static_cast<std::size_t>(end - base_);
    }
    const std::vector<block>& blocks() const { return blocks_; }

   private:
    // Moves the record begun so far, up to `at`, to a fresh block with
    // room for `n` more bytes; returns where they go.
    unsigned char* carry_record(unsigned char* at, std::size_t n);

    std::vector<block> blocks_;
    unsigned char* base_ = nullptr;    // the last block's first byte
    unsigned char* record_ = nullptr;  // where the record being written begins
    unsigned char* end_ = nullptr;
  };

  // One kept record read back.
  struct kept_report {
    const unsigned char* record = nullptr;
    location loc;
    Severity severity = Severity::Unused;
    const message_format* form = nullptr;
    int32_t related = -1;
    const unsigned char* pieces = nullptr;  // what the conversions printed as
    const unsigned char* next = nullptr;    // the record after it
  };
  class kept_reader;
  // Reads the record at `record`, whose first line is `first_line` (when
  // `given`) or the step it keeps from `line_before`.
  void read_kept(kept_report& k, const unsigned char* record, int64_t line_before,
                 bool given) const;
  kept_report read_kept(const unsigned char* record, int64_t line_before, bool given) const {
    kept_report k;
    read_kept(k, record, line_before, given);
    return k;
  }
  // Puts the text of `kept` together in `out`.
  void format_kept(message_buffer& out, const kept_report& kept) const;
  // The same from the format and the pieces of a record; returns the end of
  // the pieces.
  const unsigned char* format_pieces(message_buffer& out, const message_format& form,
                                     const unsigned char* pieces) const;
  // Emits `kept` with the text `text`, `count` times.
  void emit_kept(const kept_report& kept, std::string_view text, bool nul_free, int32_t count);
  // Writes the line of a kept report into the lines, from the pieces of its
  // record; returns the end of the pieces.
  const unsigned char* write_kept_line(Severity severity, int64_t line, int64_t column,
                                       const message_format& form, const unsigned char* pieces);
  // The line of a report whose text `fill` writes (the format's write or
  // replay over the writer it is given), into the lines.
  template <class Fill>
  void put_line(Severity severity, int64_t line, int64_t column, Fill&& fill);
  // The line of a text that the sink formatted already, into the lines.
  void put_text_line(Severity severity, int64_t line, int64_t column, std::string_view text,
                     bool nul_free);

  void store(const location* loc, const related_place* related, Severity severity,
             const char* format, std::va_list args);
  // The line of a report printed at once whose text may hold a NUL, into
  // the lines: the text is made first, and the line ends at its first NUL.
  void write_cut_line(Severity severity, int64_t line, int64_t column, const message_format& form,
                      std::va_list args);
  void keep(const location* loc, const related_place* related, Severity severity,
            const format_book::entry& found, std::va_list args);
  // Whether the report just kept at `record` follows the one before it in
  // sorted order (at the same place: by text).
  bool follows_last(const unsigned char* record, const location& span, Severity severity);
  // The sorted printing of the kept reports, when they came in order and
  // when they did not.
  void emit_in_order();
  void emit_sorted();
  // The in-order printing into the lines, each record read once.
  void write_in_order();

  int verbosity_;
  int32_t severity_counts_[severity_count] = {};
  bool printed_[severity_count] = {};
  bool sorted_;
  format_book formats_;
  message_buffer text_;  // the message being formatted, reused for every report
  message_buffer other_;  // a second text, for comparing two kept reports
  report_log kept_;
  // The last kept report, to tell whether the reports still come in order.
  int64_t last_kept_line_ = 0;
  int64_t last_kept_column_ = 0;
  Severity last_kept_severity_ = Severity::Unused;
  const unsigned char* last_kept_ = nullptr;
  bool kept_in_order_ = true;
  std::vector<related_place> related_;  // the second places of kept reports
  emitter emit_;
  line_block* lines_ = nullptr;  // where the lines go, for a sink that writes them
};

}  // namespace tessary
