/*
 * Counts, formats and prints the reports of the checks. The icm_report functions raise the error
 * count and hand the message to the sink of the context. A driver_sink prints at once, through an
 * emitter or into a line block, or in sorted mode packs each report into a byte log that holds the
 * printed arguments, while the format texts stay in a format book. flush_sorted then reads the log
 * back, sorts it if the reports came out of order, prints equal reports as repeats of the first
 * one, and ends sorted mode.
 */
#include "context/diagnostics.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "context/parse_context.hpp"
#include "support/block_growth.hpp"
#include "support/decimal_text.hpp"
#include "support/dynstr.hpp"

namespace tessary {

// Errors are counted even when the context has no sink. The argument list is used up by the sink,
// and ending it is left to the caller.
void icm_vreport(parse_context& ctx, Severity severity, const location* loc, const char* format,
                 std::va_list args) {
  if (severity == Severity::Error) ++ctx.error_count;
  if (ctx.sink) ctx.sink->report(loc, severity, format, args);
}

void icm_report(parse_context& ctx, Severity severity, const location* loc, const char* format,
                ...) {
  // The return comes before the argument list is opened, and passes by both the count in
  // icm_vreport and the sink.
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
  // Counted here because this way leads to report_related of the sink and does not pass through
  // icm_vreport.
  if (severity == Severity::Error) ++ctx.error_count;
  if (ctx.sink) ctx.sink->report_related(loc, related, severity, format, args);
  va_end(args);
}

namespace {

// A writer of a whole message into a std::string.
struct string_writer {
  // The format's own runs and the printed arguments arrive by separate calls. Here both are simply
  // appended; other writers treat them differently.
  std::string& out;
  void literal(const char* text, std::size_t length) { out.append(text, length); }
  void converted(const char* text, std::size_t length) { out.append(text, length); }
};

}  // namespace

// The argument list is used up by the call; a caller that needs it again has to make a copy with
// va_copy first.
std::string format_message(const char* format, std::va_list args) {
  std::string out;
  append_message(out, format, args);
  return out;
}

void append_message(std::string& out, const char* format, std::va_list args) {
  string_writer writer{out};
  message_format(format).write(writer, args);
}

// Doubles the capacity, from 256 at the start, until the new bytes and one more fit. With capacity
// 256, size 200 and 400 more bytes, 512 leaves 312, which is less than 401, so the buffer becomes
// 1024.
void driver_sink::message_buffer::grow(std::size_t more) {
  std::size_t capacity = capacity_ ? 2 * capacity_ : 256;
  while (capacity - size_ < more + 1) capacity *= 2;
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  // On the first growth there is nothing to copy and no old block to copy from.
  if (size_) std::memcpy(larger.get(), data_.get(), size_);
  data_ = std::move(larger);
  capacity_ = capacity;
}

namespace {

// The order of sorted printing over the parts it reads.
int compare_reports(int64_t stored_line, int64_t stored_column, Severity stored_severity,
                    const char* stored_text, int64_t key_line, int64_t key_column,
                    Severity key_severity, const char* key_text) {
  // Compares instead of subtracting, since a difference of two 64-bit values could overflow or
  // lose its sign as an int.
  auto order = [](int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (key_line != stored_line) return order(key_line, stored_line);
  if (key_column != stored_column) return order(key_column, stored_column);
  if (key_severity != stored_severity)
    return order(static_cast<int64_t>(key_severity), static_cast<int64_t>(stored_severity));
  return dynstr_case_compare(key_text, stored_text);
}

}  // namespace

// Both texts are handed on as bare pointers, so they must end with a NUL.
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
    // A name longer than eight letters would be cut here while name_lengths kept its full length,
    // so severity names have to fit in eight.
    for (std::size_t i = 0; i < text.size() && i < name.size(); ++i) name[i] = text[i];
  }
  return in;
}();
// The lengths without the padding, which put_line_head needs to continue right after the name.
constexpr auto name_lengths = [] {
  std::array<std::size_t, severity_count> in{};
  for (int s = 0; s < severity_count; ++s)
    in[static_cast<std::size_t>(s)] = std::string_view(severity_names[s]).size();
  return in;
}();

}  // namespace

char* put_line_head(char* out, Severity severity, int64_t line_number, int64_t column) {
  const auto s = static_cast<std::size_t>(severity);
  std::memcpy(out, padded_names[s].data(), 8);
  // Steps back over the padding blanks, which the next move overwrites.
  char* o = out + name_lengths[s];
  std::memcpy(o, " (Line ", 7);
  o = put_decimal(o + 7, line_number);
  std::memcpy(o, "/Col ", 5);
  o = put_decimal(o + 5, column);
  std::memcpy(o, ") ", 2);
  return o + 2;
}

// Returns the end after the line break and writes no NUL. The room at out must cover the head, the
// text and the break.
char* put_diagnostic_line(char* out, Severity severity, int64_t line_number, int64_t column,
                          std::string_view text) {
  char* o = put_line_head(out, severity, line_number, column);
  std::memcpy(o, text.data(), text.size());
  o += text.size();
  *o++ = '\n';
  return o;
}

void append_diagnostic_line(std::string& out, Severity severity, int64_t line_number,
                            int64_t column, const char* text) {
  // Only the head needs a bounded buffer. The text goes straight into the string, so it may be of
  // any length.
  char head[diagnostic_line_room(0)];
  const char* head_end = put_line_head(head, severity, line_number, column);
  out.append(head, static_cast<std::size_t>(head_end - head));
  out.append(text);
  out.push_back('\n');
}

std::string diagnostic_line(Severity severity, int64_t line_number, int64_t column,
                            const char* text) {
  std::string line;
  append_diagnostic_line(line, severity, line_number, column, text);
  return line;
}

bool print_filter(int verbosity, Severity severity) {
  // Rows are verbosity 0 to 3, columns are the severities by number, so a new severity needs a
  // column at its place. Verbosity 1, for example, prints the severities numbered 2 and 3.
  static constexpr bool table[4][severity_count] = {
      {false, false, false, false, false},
      {false, false, true, true, false},
      {false, true, true, true, false},
      {false, true, true, true, true},
  };
  // Values outside the table print nothing, and the table is not read with them.
  if (verbosity < 0 || verbosity > 3) return false;
  int s = static_cast<int>(severity);
  if (s < 0 || s >= severity_count) return false;
  return table[verbosity][s];
}

driver_sink::driver_sink(int verbosity, bool sorted, emitter emit)
    : verbosity_(verbosity), sorted_(sorted), emit_(std::move(emit)) {
  // The filter is worked out once per severity, so that store has only a flag to test. Severity 0
  // is left out, as no row of the table prints it.
  for (int s = 1; s < severity_count; ++s) {
    const bool printed = print_filter(verbosity_, static_cast<Severity>(s));
    printed_[s] = printed;
    set_only_counts(static_cast<Severity>(s), !printed);
  }
}

// The emitter stays empty here. That holds because the printing paths test lines_ before they
// would call emit_. The sink keeps a pointer to the block, which therefore has to outlive its use
// by the sink.
driver_sink::driver_sink(int verbosity, bool sorted, line_block& lines)
    : driver_sink(verbosity, sorted, emitter()) {
  lines_ = &lines;
}

void driver_sink::report(const location* loc, Severity severity, const char* format,
                         std::va_list args) {
  store(loc, nullptr, severity, format, args);
}

void driver_sink::report_related(const location* loc, const related_place& related,
                                 Severity severity, const char* format, std::va_list args) {
  store(loc, &related, severity, format, args);
}

namespace {

// A writer of a whole message into one of the sink's buffers: the format's
// own runs in whole moves (they may be read past their end), the rest as
// they are.
template <class Buffer>
struct buffer_writer {
  Buffer& out;
  // The padded append may read beyond the run, which suits the format's own text but not an
  // argument's, so converted uses the plain one.
  void literal(const char* text, std::size_t length) { out.append_padded(text, length); }
  void converted(const char* text, std::size_t length) { out.append(text, length); }
};

// A writer of a line's text straight into a line block, as buffer_writer
// writes it into a buffer.
struct block_writer {
  line_block& out;
  char* at;
  void literal(const char* text, std::size_t length) {
    constexpr std::size_t move = message_format::literal_slack;
    // Copies in moves of a fixed size and then steps on by the true length, so surplus bytes are
    // overwritten by what follows. If the move were 16 bytes, a run of 20 would copy 32 and
    // advance 20; the room asked for covers the surplus.
    char* to = out.need(at, length + move);
    std::memcpy(to, text, move);
    for (std::size_t i = move; i < length; i += move) std::memcpy(to + i, text + i, move);
    at = to + length;
  }
  void converted(const char* text, std::size_t length) {
    // Writing continues at the address that need returns, not at the old one, because the line may
    // have been carried elsewhere to make room.
    char* to = out.need(at, length);
    copy_short(to, text, length);
    at = to + length;
  }
  void decimal(int64_t value) { at = put_decimal(out.need(at, decimal_room), value); }
};

// The most bytes a number takes written seven bits to a byte.
constexpr std::size_t number_room = 10;

// The low seven bits come first, and a byte of 0x80 or more says that another follows. The bytes
// 0xAC 0x02 give 44 + (2 << 7) = 300. The pointer is left after the number.
uint64_t read_number(const unsigned char*& p) {
  uint64_t value = *p++;
  if (value < 0x80) return value;
  value &= 0x7f;
  for (int shift = 7;; shift += 7) {
    const uint64_t byte = *p++;
    value |= (byte & 0x7f) << shift;
    if (byte < 0x80) return value;
  }
}

// The lowest bit carries the sign, so that small steps either way stay short: 0, 1, 2, 3 read as
// 0, -1, 1, -2.
int64_t read_signed(const unsigned char*& p) {
  const uint64_t folded = read_number(p);
  return static_cast<int64_t>(folded >> 1 ^ (uint64_t{0} - (folded & 1)));
}

// The text of a kept report, from what its conversions printed as; returns
// the end of those pieces.
template <class Writer>
const unsigned char* replay_kept(Writer& writer, const message_format& form,
                                 const unsigned char* pieces) {
  // The form supplies its own runs and asks the lambda for each printed argument, stored as a
  // length and then that many bytes. The lambda moves the pointer on, so after the replay it
  // stands at the end of the record.
  form.replay(writer, [&pieces] {
    const auto length = static_cast<std::size_t>(read_number(pieces));
    const std::string_view piece(reinterpret_cast<const char*>(pieces), length);
    pieces += length;
    return piece;
  });
  return pieces;
}

// Passes over a number written seven bits to a byte.
void skip_number(const unsigned char*& p) {
  // Stops after the first byte below 0x80, which is the last byte of the number.
  while (*p++ >= 0x80) {
  }
}

// Wrapping steps between counts, so that any two counts give back the second.
int64_t step_between(int64_t from, int64_t to) {
  // Done in unsigned arithmetic, where wrapping is defined; a signed difference of far apart
  // values would overflow.
  return static_cast<int64_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from));
}
int64_t step_from(int64_t from, int64_t step) {
  return static_cast<int64_t>(static_cast<uint64_t>(from) + static_cast<uint64_t>(step));
}

// Sorts `items` by `before`, a strict order in which no two items are
// equal, for items that mostly come in order: the items that do not follow
// the last one taken are set aside, sorted apart and merged back from the
// end, so that a few stretches that go back cost about their own sorting.
template <class T, class Before>
void sort_mostly_in_order(std::vector<T>& items, Before before) {
  std::vector<T> aside;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Items in order are moved to the front. As taken does not exceed i, no unread item is
    // overwritten. The input 1 2 5 3 4 6 keeps 1 2 5 6 and sets 3 4 aside.
    if (taken == 0 || !before(items[i], items[taken - 1]))
      items[taken++] = items[i];
    else
      aside.push_back(items[i]);
  }
  if (aside.empty()) return;
  std::sort(aside.begin(), aside.end(), before);
  std::size_t to = items.size(), from = taken, other = aside.size();
  // The gap between to and from is as large as the number still aside, so filling from the back
  // cannot overwrite a kept item that was not yet moved. When nothing is left aside, the items in
  // front are already in place.
  while (other > 0) {
    if (from > 0 && before(aside[other - 1], items[from - 1]))
      items[--to] = items[--from];
    else
      items[--to] = aside[--other];
  }
}

// The order of sorted printing before the texts: line, column, severity.
int compare_places(const location& a, Severity sa, const location& b, Severity sb) {
  auto order = [](int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (a.first_line != b.first_line) return order(a.first_line, b.first_line);
  if (a.first_column != b.first_column) return order(a.first_column, b.first_column);
  return order(static_cast<int64_t>(sa), static_cast<int64_t>(sb));
}

}  // namespace

// Counts the report, drops it if its severity is not printed, and otherwise sends it one of three
// ways: into the log when sorting, into the line block, or to the emitter.
void driver_sink::store(const location* loc, const related_place* related, Severity severity,
                        const char* format, std::va_list args) {
  const int s = static_cast<int>(severity);
  if (s < 0 || s >= severity_count) return;
  // Counted before the filter, so the counts include the reports that are not printed.
  ++severity_counts_[s];
  if (!printed_[s]) return;
  const format_book::entry found = formats_.find(format);
  if (sorted_) {
    keep(loc, related, severity, found, args);
    return;
  }
  if (lines_) {
    const message_format& form = *found.form;
    const int64_t line = loc ? loc->first_line : 0;
    const int64_t column = loc ? loc->first_column : 0;
    // A text that may contain a NUL must be put together first, so that it can be cut there. Any
    // other text is written straight into the block without a copy.
    if (form.may_hold_nul())
      write_cut_line(severity, line, column, form, args);
    else
      put_line(severity, line, column, [&](block_writer& writer) { form.write(writer, args); });
    return;
  }
  // The buffer is reused by the next report, and the text of the diagnostic is a view into it. An
  // emitter that wants to keep the text has to copy it.
  text_.clear();
  buffer_writer<message_buffer> writer{text_};
  found.form->write(writer, args);
  diagnostic d;
  if (loc) d.loc = *loc;
  d.severity = severity;
  d.format = format;
  d.text = text_.view();
  // Points to the caller's object, which is not copied on this path.
  d.related = related;
  d.nul_free = !found.form->may_hold_nul();
  emit_(d);
}

void driver_sink::write_cut_line(Severity severity, int64_t line, int64_t column,
                                 const message_format& form, std::va_list args) {
  text_.clear();
  buffer_writer<message_buffer> writer{text_};
  form.write(writer, args);
  // The false says that the text may hold a NUL, so the line ends at the first one.
  put_text_line(severity, line, column, text_.view(), false);
}

// Begins a line with its head, lets fill write the text, and closes the line. The writer's
// position must be read after fill, since the line may have moved while it grew.
template <class Fill>
void driver_sink::put_line(Severity severity, int64_t line, int64_t column, Fill&& fill) {
  line_block& out = *lines_;
  block_writer writer{out, put_line_head(out.begin(diagnostic_line_room(0)), severity, line,
                                         column)};
  fill(writer);
  char* end = out.need(writer.at, 1);
  *end++ = '\n';
  out.finish(end);
}

void driver_sink::put_text_line(Severity severity, int64_t line, int64_t column,
                                std::string_view text, bool nul_free) {
  // A view made from the bare pointer ends at the first NUL: the bytes a, b, NUL, c print as ab.
  // This needs a text that is followed by a NUL.
  const std::string_view printed = nul_free ? text : std::string_view(text.data());
  line_block& out = *lines_;
  out.finish(put_diagnostic_line(out.begin(diagnostic_line_room(printed.size())), severity, line,
                                 column, printed));
}

// Moves the unfinished record into a new block, because a record must lie in one piece for the
// readers. The result is the place in the new block that corresponds to at.
unsigned char* driver_sink::report_log::carry_record(unsigned char* at, std::size_t n) {
  constexpr std::size_t first_block = 4 * 1024, full_block = 64 * 1024;
  // Measured before record_ is changed below.
  const auto begun = static_cast<std::size_t>(at - record_);
  // A long piece may need more than the usual size. With 100 bytes begun, 5000 wanted and a grown
  // size of 4096, the block gets 5100 bytes.
  const std::size_t size =
      std::max(grown_block_size(blocks_.size(), first_block, full_block), begun + n);
  block fresh;
  fresh.bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
  fresh.size = size;
  if (begun) std::memcpy(fresh.bytes.get(), record_, begun);
  base_ = fresh.bytes.get();
  blocks_.push_back(std::move(fresh));
  record_ = base_;
  end_ = base_ + size;
  return base_ + begun;
}

// Packs a report as a head number, the line step, the column, the two steps to the end of the
// span, the index of the related place if there is one, and the printed arguments. read_kept and
// write_in_order read these in the same order, so the three must change together.
void driver_sink::keep(const location* loc, const related_place* related, Severity severity,
                       const format_book::entry& found, std::va_list args) {
  const location span = loc ? *loc : location{};
  // Room for the six numbers written before the arguments, each at its longest.
  unsigned char* at = kept_.begin(6 * number_room);
  // The severity takes the low three bits, the related flag is 8, and the number of the format
  // lies above. Format 3 with a related place and severity 2 gives 48 + 8 + 2 = 58.
  at = report_log::put_number(at, uint64_t{found.number} << 4 | (related ? 8u : 0u) |
                                      static_cast<unsigned>(severity));
  // The line is stored as a step from the report kept before, which is mostly a small number. A
  // record by itself therefore does not tell its line.
  at = report_log::put_signed(at, step_between(last_kept_line_, span.first_line));
  at = report_log::put_signed(at, span.first_column);
  at = report_log::put_signed(at, step_between(span.first_line, span.last_line));
  at = report_log::put_signed(at, step_between(span.first_column, span.last_column));
  if (related) {
    // The index is written before the copy is added, so it names that copy. The copy is needed
    // because the record is read long after the caller has returned.
    at = report_log::put_number(at, related_.size());
    related_.push_back(*related);
  }
  // Only what the arguments print as: the format's own text is in the book.
  struct piece_writer {
    report_log& log;
    unsigned char* at;
    void literal(const char*, std::size_t) {}
    void converted(const char* text, std::size_t length) {
      unsigned char* to = report_log::put_number(log.need(at, number_room + length), length);
      copy_short(reinterpret_cast<char*>(to), text, length);
      at = to + length;
    }
    // The digits after a byte for their count, which is below 0x80.
    void decimal(int64_t value) {
      // The digits go in first, one byte ahead, and their count is filled in afterwards, when it
      // is known.
      unsigned char* to = log.need(at, 1 + decimal_room);
      char* digits = reinterpret_cast<char*>(to + 1);
      const char* end = put_decimal(digits, value);
      *to = static_cast<unsigned char>(end - digits);
      at = to + 1 + (end - digits);
    }
  } writer{kept_, at};
  found.form->write(writer, args);
  // Asked for after the arguments are written, since need may have carried the record into a new
  // block.
  const unsigned char* record = kept_.record();
  kept_.finish(writer.at);
  // Has to come before the last_kept_ fields are overwritten, as they describe the report to
  // compare with. Once one report is out of order the flag stays false until the flush, and no
  // further comparison is made.
  if (kept_in_order_ && last_kept_) kept_in_order_ = follows_last(record, span, severity);
  last_kept_ = record;
  last_kept_line_ = span.first_line;
  last_kept_column_ = span.first_column;
  last_kept_severity_ = severity;
}

bool driver_sink::follows_last(const unsigned char* record, const location& span,
                               Severity severity) {
  // Most reports are settled by place or severity, without any text being put together.
  if (span.first_line != last_kept_line_) return span.first_line > last_kept_line_;
  if (span.first_column != last_kept_column_) return span.first_column > last_kept_column_;
  if (severity != last_kept_severity_) return severity > last_kept_severity_;
  // The same place: the texts decide.
  format_kept(text_, read_kept(last_kept_, last_kept_line_, true));
  // The line is passed in directly because the steps lead to it only from the start of the log.
  // Equal texts count as in order.
  format_kept(other_, read_kept(record, span.first_line, true));
  return dynstr_case_compare(other_.data(), text_.data()) >= 0;
}

// If given is true, line_before is the line of this very report; otherwise it is the line of the
// record before it, and the stored step is added.
void driver_sink::read_kept(kept_report& k, const unsigned char* record, int64_t line_before,
                            bool given) const {
  k.record = record;
  const unsigned char* p = record;
  const uint64_t head = read_number(p);
  k.severity = static_cast<Severity>(head & 7);
  k.form = &formats_[static_cast<uint32_t>(head >> 4)];
  // Read even when the line is given, because the pointer has to pass over it.
  const int64_t line_step = read_signed(p);
  k.loc.first_line = given ? line_before : step_from(line_before, line_step);
  k.loc.first_column = read_signed(p);
  k.loc.last_line = step_from(k.loc.first_line, read_signed(p));
  k.loc.last_column = step_from(k.loc.first_column, read_signed(p));
  // The index is present only when the flag is set; -1 means that there is no related place.
  k.related = head & 8 ? static_cast<int32_t>(read_number(p)) : -1;
  k.pieces = p;
  // Passes over the arguments by their lengths to find the next record, without formatting
  // anything.
  for (std::size_t i = 0; i < k.form->conversions(); ++i) {
    const uint64_t length = read_number(p);
    p += length;
  }
  k.next = p;
}

void driver_sink::format_kept(message_buffer& out, const kept_report& kept) const {
  format_pieces(out, *kept.form, kept.pieces);
}

const unsigned char* driver_sink::format_pieces(message_buffer& out, const message_format& form,
                                                const unsigned char* pieces) const {
  out.clear();
  buffer_writer<message_buffer> writer{out};
  const unsigned char* end = replay_kept(writer, form, pieces);
  // Called for its effect on the buffer, not for its result: callers go on to read the data as a
  // text that ends with a NUL.
  out.view();
  return end;
}

// Prints one report as often as it was repeated. An emitter is called count times, and each time
// the diagnostic carries the whole count.
void driver_sink::emit_kept(const kept_report& kept, std::string_view text, bool nul_free,
                            int32_t count) {
  if (lines_) {
    for (int32_t k = 0; k < count; ++k)
      put_text_line(kept.severity, kept.loc.first_line, kept.loc.first_column, text, nul_free);
    return;
  }
  diagnostic d;
  d.loc = kept.loc;
  d.severity = kept.severity;
  d.format = kept.form->format();
  d.text = text;
  d.nul_free = nul_free;
  if (kept.related >= 0) d.related = &related_[static_cast<std::size_t>(kept.related)];
  d.count = count;
  for (int32_t k = 0; k < count; ++k) emit_(d);
}

// Writes the line of one record and returns the end of its arguments, so that write_in_order can
// go on to the next record without measuring this one.
const unsigned char* driver_sink::write_kept_line(Severity severity, int64_t line,
                                                  int64_t column, const message_format& form,
                                                  const unsigned char* pieces) {
  const unsigned char* end = pieces;
  if (form.may_hold_nul()) {
    end = format_pieces(text_, form, pieces);
    put_text_line(severity, line, column, text_.view(), false);
  } else {
    put_line(severity, line, column,
             [&](block_writer& writer) { end = replay_kept(writer, form, pieces); });
  }
  return end;
}

// The kept records in the order they came.
class driver_sink::kept_reader {
 public:
  // Records have to be read from the first one on, because each line is a step from the line
  // before. The log must not change meanwhile.
  explicit kept_reader(const driver_sink& sink) : sink_(sink) {}
  bool next(kept_report& k) {
    const std::vector<report_log::block>& blocks = sink_.kept_.blocks();
    // Moves past blocks that are used up, and past empty ones.
    while (block_ != blocks.size() && at_ == blocks[block_].used) {
      ++block_;
      at_ = 0;
    }
    if (block_ == blocks.size()) return false;
    const unsigned char* start = blocks[block_].bytes.get();
    sink_.read_kept(k, start + at_, line_, false);
    // Carried on across blocks, as the steps take no notice of where a block ends.
    line_ = k.loc.first_line;
    at_ = static_cast<std::size_t>(k.next - start);
    return true;
  }

 private:
  const driver_sink& sink_;
  std::size_t block_ = 0;
  std::size_t at_ = 0;
  int64_t line_ = 0;
};

void driver_sink::flush_sorted() {
  // Sorted mode ends with the first flush, so a second call does nothing and later reports are
  // printed as they come.
  if (!sorted_) return;
  // The reports mostly come in order already; then nothing is sorted and
  // they are read back in the order they are kept.
  const bool in_order = kept_in_order_;
  if (in_order && lines_)
    write_in_order();
  else if (in_order)
    emit_in_order();
  else
    emit_sorted();
  kept_ = {};
  // Points into the log that was just emptied, so it has to be cleared along with it.
  last_kept_ = nullptr;
  last_kept_line_ = 0;
  kept_in_order_ = true;
  related_.clear();
  sorted_ = false;
}

void driver_sink::emit_in_order() {
  // A run of equal reports prints as its first one, once for each.
  kept_reader read(*this);
  kept_report reports[2];
  kept_report* head = &reports[0];
  kept_report* k = &reports[1];
  bool have = read.next(*head);
  while (have) {
    format_kept(text_, *head);
    const std::string_view text = text_.view();
    int32_t count = 1;
    // The report that ends the run is already read and waits in k. For A A B the first round
    // prints A with a count of 2, and the swap makes B the next head.
    while ((have = read.next(*k)) &&
           compare_places(head->loc, head->severity, k->loc, k->severity) == 0) {
      // Goes into the second buffer, because text is a view into the first one.
      format_kept(other_, *k);
      if (dynstr_case_compare(other_.data(), text_.data()) != 0) break;
      ++count;
    }
    emit_kept(*head, text, !head->form->may_hold_nul(), count);
    std::swap(head, k);  // the report after the run heads the next one
  }
}

void driver_sink::write_in_order() {
  // Each record is read once, as its line is written.  A run of equal
  // reports prints as its first one, once for each: a report at the place
  // of the run's first whose text equals that one's prints the first's text
  // again.  The first's text is put together only when a report at its
  // place follows it.
  struct run_head {
    int64_t line = 0;
    int64_t column = 0;
    Severity severity = Severity::Unused;
    const message_format* form = nullptr;
    const unsigned char* pieces = nullptr;
    bool texted = false;  // its text is in text_
  } head;
  int64_t line = 0;
  for (const report_log::block& b : kept_.blocks()) {
    const unsigned char* p = b.bytes.get();
    const unsigned char* const end = p + b.used;
    while (p != end) {
      // The fields are taken in the order in which keep wrote them.
      const uint64_t code = read_number(p);
      const auto severity = static_cast<Severity>(code & 7);
      const message_format& form = formats_[static_cast<uint32_t>(code >> 4)];
      line = step_from(line, read_signed(p));
      const int64_t column = read_signed(p);
      skip_number(p);  // where the span ends, which the line does not print
      skip_number(p);
      if (code & 8) skip_number(p);  // the second place, likewise
      if (head.form && line == head.line && column == head.column &&
          severity == head.severity) {
        if (!head.texted) format_pieces(text_, *head.form, head.pieces);
        head.texted = true;
        // The end of the record is kept aside: if the texts differ, p must still stand at the
        // arguments, which are then read again for this report's own line.
        const unsigned char* after = format_pieces(other_, form, p);
        if (dynstr_case_compare(other_.data(), text_.data()) == 0) {
          put_text_line(severity, line, column, text_.view(), !head.form->may_hold_nul());
          p = after;
          continue;
        }
      }
      // The new head is marked as having no text before its line is written, since write_kept_line
      // may use text_ for itself.
      head = {line, column, severity, &form, p, false};
      p = write_kept_line(severity, line, column, form, p);
    }
  }
}

void driver_sink::emit_sorted() {
  // Every kept report with its place, sorted by line, column, severity and
  // the order it came in; then the reports that share a place ordered by
  // text, case-blind, and equal texts merged into runs.
  struct placed {
    // The absolute line is stored with the record, because the steps in the log lose their meaning
    // once the reports are rearranged.
    const unsigned char* record;
    int64_t line;
    int64_t column;
    uint32_t index;
    Severity severity;
  };
  std::vector<placed> all;
  {
    kept_reader read(*this);
    kept_report k;
    for (uint32_t index = 0; read.next(k); ++index)
      all.push_back({k.record, k.loc.first_line, k.loc.first_column, index, k.severity});
  }
  sort_mostly_in_order(all, [](const placed& a, const placed& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    if (a.severity != b.severity) return a.severity < b.severity;
    // The index makes any two items differ, as sort_mostly_in_order requires, and keeps reports of
    // one place in the order they came.
    return a.index < b.index;
  });
  struct texted {
    // An offset and not a pointer, because the string may move while it grows.
    std::size_t at;  // in texts, followed by a NUL
    std::size_t length;
    std::size_t member;  // in all
  };
  std::string texts;
  std::vector<texted> group;
  for (std::size_t first = 0; first != all.size();) {
    const placed& place = all[first];
    std::size_t last = first + 1;
    while (last != all.size() && all[last].line == place.line &&
           all[last].column == place.column && all[last].severity == place.severity)
      ++last;
    // A report alone at its place needs no comparison of texts and is printed directly.
    if (last == first + 1) {
      const kept_report k = read_kept(place.record, place.line, true);
      if (lines_) {
        write_kept_line(k.severity, k.loc.first_line, k.loc.first_column, *k.form, k.pieces);
      } else {
        format_kept(text_, k);
        emit_kept(k, text_.view(), !k.form->may_hold_nul(), 1);
      }
      first = last;
      continue;
    }
    texts.clear();
    group.clear();
    for (std::size_t i = first; i != last; ++i) {
      format_kept(text_, read_kept(all[i].record, all[i].line, true));
      const std::string_view t = text_.view();
      group.push_back({texts.size(), t.size(), i});
      texts.append(t);
      // The NUL lets the comparison read each text as a string of its own.
      texts.push_back('\0');
    }
    // Taken only after the last text is added, when the string no longer moves.
    const char* base = texts.data();
    std::sort(group.begin(), group.end(), [base](const texted& a, const texted& b) {
      const int c = dynstr_case_compare(base + a.at, base + b.at);
      // Equal texts stay in the order they came, so the first of a run is the one whose spelling
      // is printed.
      return c != 0 ? c < 0 : a.member < b.member;
    });
    for (std::size_t g = 0; g != group.size();) {
      std::size_t end = g + 1;
      // Equal texts are neighbours after the sort. The texts b, A, a at one place print as A twice
      // and then b once.
      while (end != group.size() &&
             dynstr_case_compare(base + group[end].at, base + group[g].at) == 0)
        ++end;
      const placed& head = all[group[g].member];
      const kept_report k = read_kept(head.record, head.line, true);
      emit_kept(k, std::string_view(base + group[g].at, group[g].length),
                !k.form->may_hold_nul(), static_cast<int32_t>(end - g));
      g = end;
    }
    first = last;
  }
}

}  // namespace tessary
