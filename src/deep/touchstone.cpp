/*
 * Reads Touchstone text, 1.x or 2.0, as a stream of tokens and hands the header, each frequency's
 * full matrix and each noise point to a handler as they are read. The reader picks the form from
 * the first token or the file name, settles the header, announces it once, then reads network data
 * and any noise data. One token of look-ahead is shared by its methods: each starts at the current
 * token and leaves behind the first one it did not use. Faults become findings in the returned
 * summary; one that loses the place in the data ends the reading.
 */
#include "deep/touchstone.hpp"

#include <charconv>

#include <fast_float/fast_float.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <optional>

#include "deep/touchstone_lexer.hpp"

namespace tessary::deep {

namespace {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 511 characters is cut, still terminated. File text goes through `shown` first, which
// holds it to 40 characters and an ellipsis.
std::string format_text(const char* format, ...) {
  char buffer[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Folds ASCII letters of `a` alone, so `b` must already be in lower case: "GHz" matches "ghz", but
// nothing matches "GHz" passed as `b`.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// The printable start of a token for a message.
std::string shown(const token& t) {
  std::string s;
  for (char c : t.text.substr(0, 40)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (t.too_long || t.text.size() > 40) s += "...";
  return s;
}

enum class number_error { none, not_a_number, out_of_range, too_long };

// A real number as Touchstone writes one: an optional sign, digits with an
// optional point, an optional exponent.  A value too small for a double
// reads as zero; one too large is an error.
number_error parse_real(const token& t, double& value) {
  // A token the lexer cut short is refused before parsing, as its kept part could read as a valid
  // but different number.
  if (t.too_long) return number_error::too_long;
  std::string_view s = t.text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The first character is tested here because the parser itself would take "inf" and "nan", and a
  // second sign as in "+-5".
  if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.'))
    return number_error::not_a_number;
  auto [end, ec] = fast_float::from_chars(s.data(), s.data() + s.size(), value);
  // The whole token must be used up, so "1.5x" is no number. A range error goes on to the next
  // test, which tells too large from too small.
  if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return number_error::not_a_number;
  // A value too large reads as infinity or as out of range, one too small
  // as zero or as out of range, depending on the parser's version.
  if (!std::isfinite(value) || ec == std::errc::result_out_of_range) {
    // The sign of the exponent decides: "1e-400" becomes zero, while "1e400" is out of range, and
    // so is an overlong number with no exponent.
    std::size_t e = s.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-')
      return number_error::out_of_range;
    value = 0;
  }
  if (negative) value = -value;
  return number_error::none;
}

const double degree = std::numbers::pi / 180;

// Turns one printed pair into a complex value. `MA` and `DB` give the angle in degrees; `DB` gives
// the magnitude as 20 log10, so -20 becomes 10^(-20/20) = 0.1. A large finite `DB` value can
// overflow here, which `read_network` tests for afterwards.
std::complex<double> to_complex(number_format f, double a, double b) {
  switch (f) {
    case number_format::RI:
      return {a, b};
    case number_format::MA:
      return std::polar(a, b * degree);
    case number_format::DB:
      return std::polar(std::pow(10.0, a / 20), b * degree);
  }
  return {};
}

// Where the k-th pair of one frequency's data goes, walked one pair at a
// time.
class matrix_cursor {
 public:
  // The format sets which entries are walked, and `column_major` swaps row and column on the way
  // out. The cursor does not stop by itself: the caller takes as many steps as the format has
  // pairs.
  matrix_cursor(int ports, matrix_format m, bool column_major)
      : n_(ports), format_(m), column_major_(column_major) {
    reset();
  }
  void reset() {
    row_ = 0;
    col_ = 0;
  }
  // The walk itself goes row by row; column order comes from exchanging the two indices. For two
  // ports the second pair has `row_` 0 and `col_` 1, which reads as row 1, column 0, giving the
  // order 11, 21, 12, 22.
  int row() const { return column_major_ ? col_ : row_; }
  int col() const { return column_major_ ? row_ : col_; }
  // A row ends at the diagonal for `lower` and at the last column otherwise; the next starts at
  // the diagonal for `upper` and at column 0 otherwise. With 3 ports, `lower` visits (0,0), (1,0),
  // (1,1), (2,0), (2,1), (2,2), and `upper` (0,0), (0,1), (0,2), (1,1), (1,2), (2,2).
  void step() {
    ++col_;
    int last = format_ == matrix_format::lower ? row_ : n_ - 1;
    if (col_ > last) {
      ++row_;
      col_ = format_ == matrix_format::upper ? row_ : 0;
    }
  }
  bool symmetric() const { return format_ != matrix_format::full; }

 private:
  int n_;
  matrix_format format_;
  bool column_major_;
  // The place in the walk, before any exchange of row and column.
  int row_ = 0;
  int col_ = 0;
};

// The keywords a 2.0 file may hold, in the order of the bits that mark them
// as seen.
enum class keyword {
  version,
  number_of_ports,
  two_port_data_order,
  number_of_frequencies,
  number_of_noise_frequencies,
  reference,
  matrix_format,
  mixed_mode_order,
  begin_information,
  end_information,
  network_data,
  noise_data,
  end,
  // Must stay last: it has no entry in the two tables below, and no name may be looked up for it.
  unknown
};

// The index of an entry is cast straight to `keyword`, so the order must be that of the
// enumerators. Texts are compared exactly, so a keyword is recognised when its token text is in
// lower case.
constexpr std::string_view keyword_texts[] = {"[version]",
                                              "[number of ports]",
                                              "[two-port data order]",
                                              "[number of frequencies]",
                                              "[number of noise frequencies]",
                                              "[reference]",
                                              "[matrix format]",
                                              "[mixed-mode order]",
                                              "[begin information]",
                                              "[end information]",
                                              "[network data]",
                                              "[noise data]",
                                              "[end]"};

// The same, as written in messages.
constexpr const char* keyword_names[] = {"[Version]",
                                         "[Number of Ports]",
                                         "[Two-Port Data Order]",
                                         "[Number of Frequencies]",
                                         "[Number of Noise Frequencies]",
                                         "[Reference]",
                                         "[Matrix Format]",
                                         "[Mixed-Mode Order]",
                                         "[Begin Information]",
                                         "[End Information]",
                                         "[Network Data]",
                                         "[Noise Data]",
                                         "[End]"};

keyword keyword_of(std::string_view text) {
  for (std::size_t i = 0; i < std::size(keyword_texts); ++i)
    if (text == keyword_texts[i]) return static_cast<keyword>(i);
  return keyword::unknown;
}

// A keyword for a message: as the format writes it where it is one.
std::string keyword_shown(const token& t) {
  const keyword k = keyword_of(t.text);
  return k == keyword::unknown ? shown(t) : keyword_names[static_cast<int>(k)];
}

// Holds the state of one reading. `tok_` is the token under consideration, and a token's
// `line_start` is what separates an argument on the same line from the start of the next line. A
// header fault is mostly reported and passed over so that later ones are found too; `stopped_`
// marks a fault in the data after which the numbers can no longer be assigned to frequencies.
class reader {
 public:
  reader(text_source& source, std::string_view file_name, touchstone_handler& handler)
      : lexer_(source), handler_(handler), name_(file_name) {}

  touchstone_summary run();

 private:
  void advance() { tok_ = lexer_.next(); }
  // True for any word, numeric or not, and also for one that opens a line; callers that need an
  // argument on the same line test `line_start` as well.
  bool at_value() const { return tok_.kind == token_kind::word; }
  // The list is capped at `max_findings` and later findings are merely counted, so a file with a
  // fault on each line cannot grow the summary without bound.
  void report(Severity s, int64_t line, std::string text,
              touchstone_issue issue = touchstone_issue::data) {
    if (s == Severity::Error) ++errors_;
    if (summary_.findings.size() < max_findings)
      summary_.findings.push_back({s, line, std::move(text), issue});
    else
      ++summary_.dropped_findings;
  }
  void error(int64_t line, std::string text) { report(Severity::Error, line, std::move(text)); }
  // Moves at least once, so it also leaves a token that itself opens a line. Called when the
  // current token already opens the next line, it would lose that line; callers test for this
  // where it can happen.
  void skip_line() {
    do advance();
    while (tok_.kind != token_kind::end && !tok_.line_start);
  }
  bool read_number(double& value, const char* what);
  bool read_count(std::optional<long long>& count, const char* keyword_name, long long most);
  void option_line();
  void announce();
  void read_v1();
  void read_v2();
  bool v2_keyword();
  enum class record { begins, none };
  struct frequency_order {
    double last = 0;
    std::size_t count = 0;
    bool reported = false;
  };
  record begin_record(double& frequency_hz, const char* what);
  bool read_values(double frequency_hz, std::size_t count, const char* what);
  void check_rising(frequency_order& order, double f, int64_t line, const char* what);
  void read_network(std::optional<long long> expected);
  void read_noise(std::optional<long long> expected, std::optional<double> first);
  void end_of_line(const char* keyword_name);

  touchstone_lexer lexer_;
  touchstone_handler& handler_;
  std::string_view name_;
  token tok_;
  touchstone_summary summary_;
  // An alias into `summary_`, so whatever is set here is returned with the findings. A copied or
  // moved reader would still refer to the old one's summary.
  touchstone_header& header_ = summary_.header;
  long errors_ = 0;
  bool stopped_ = false;  // an error in the data: read no further
  bool option_seen_ = false;
  // Once set, option lines are ignored: the handler already has the header, and frequencies may
  // have been scaled by its unit.
  bool announced_ = false;
  int64_t record_line_ = 0;     // where the last frequency's data began
  bool noise_follows_ = false;  // 1.x two-port: the frequency fell
  // The frequency that fell, already in Hz, passed on as the first noise frequency.
  double noise_start_ = 0;
  bool column_major_ = false;
  // In ohms, for each port, unless [Reference] gives a list; the option line's R replaces the 50.
  double reference_ = 50;
  // Bit k is set once the keyword with enumerator value k has been met, even if its argument was
  // faulty.
  unsigned seen_ = 0;
  std::optional<long long> frequency_count_;
  std::optional<long long> noise_count_;
  // This and `matrix_` are members so that their memory is reused from one frequency to the next.
  std::vector<double> raw_;
  std::vector<std::complex<double>> matrix_;
};

// Judges the current token without moving past it, whether it succeeds or fails; the caller
// advances. `what` opens the message, as in "a frequency expected, found 'abc'".
bool reader::read_number(double& value, const char* what) {
  switch (parse_real(tok_, value)) {
    case number_error::none:
      return true;
    case number_error::not_a_number:
      error(tok_.line, format_text("%s expected, found '%s'", what, shown(tok_).c_str()));
      return false;
    case number_error::out_of_range:
      error(tok_.line, format_text("%s '%s' is out of range", what, shown(tok_).c_str()));
      return false;
    case number_error::too_long:
      error(tok_.line, format_text("%s '%s' is longer than %zu characters", what,
                                   shown(tok_).c_str(), max_token_bytes));
      return false;
  }
  return false;
}

// A keyword's whole-number argument, 1 to `most`.
bool reader::read_count(std::optional<long long>& count, const char* keyword_name, long long most) {
  // Kept before advancing, so that a missing number is reported on the keyword's line and not on
  // the line of whatever follows.
  int64_t line = tok_.line;
  advance();
  // A word that opens a line belongs to the next line. It is left in place for the caller to read.
  if (!at_value() || tok_.line_start) {
    error(line, format_text("%s without its number", keyword_name));
    return false;
  }
  long long n = 0;
  // The whole token must be digits: "4.0" stops at the point and "+4" fails at once, and both are
  // reported. `count` is set only when the number is accepted.
  auto [end, ec] = std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), n);
  if (tok_.too_long || ec != std::errc() || end != tok_.text.data() + tok_.text.size() || n < 1 ||
      n > most) {
    error(tok_.line, format_text("%s needs a whole number from 1 to %lld, found '%s'", keyword_name,
                                 most, shown(tok_).c_str()));
    skip_line();
    return false;
  }
  count = n;
  advance();
  end_of_line(keyword_name);
  return true;
}

// Reports the first stray token alone and drops the rest of the line, so one bad line gives one
// message. Does nothing when the next line or the end has been reached already.
void reader::end_of_line(const char* keyword_name) {
  if (tok_.kind == token_kind::end || tok_.line_start) return;
  error(tok_.line, format_text("unexpected '%s' after %s", shown(tok_).c_str(), keyword_name));
  while (tok_.kind != token_kind::end && !tok_.line_start) advance();
}

// "# [unit] [parameter] [format] [R n]" in any order, any case.
void reader::option_line() {
  int64_t line = tok_.line;
  if (option_seen_ || announced_) {
    report(Severity::Warning, line,
           option_seen_ ? "a second option line is ignored"
                        : "an option line after the data begin is ignored",
           touchstone_issue::not_read);
    skip_line();
    return;
  }
  // Set before the line is parsed, so a faulty option line still counts as the one option line.
  option_seen_ = true;
  static constexpr std::pair<std::string_view, double> units[] = {
      {"hz", 1}, {"khz", 1e3}, {"mhz", 1e6}, {"ghz", 1e9}};
  static constexpr std::pair<std::string_view, parameter_kind> parameters[] = {
      {"s", parameter_kind::S},
      {"y", parameter_kind::Y},
      {"z", parameter_kind::Z},
      {"h", parameter_kind::H},
      {"g", parameter_kind::G}};
  static constexpr std::pair<std::string_view, number_format> formats[] = {
      {"db", number_format::DB}, {"ma", number_format::MA}, {"ri", number_format::RI}};
  // For "# GHz S RI R 75" this goes 1, 3, 7, 15. An option given twice is an error, yet the later
  // value still replaces the earlier one.
  unsigned given = 0;  // bits: unit, parameter, format, reference
  auto once = [&](unsigned bit, const char* what) {
    if (given & bit) error(tok_.line, format_text("the option line gives the %s twice", what));
    given |= bit;
  };
  advance();
  while (tok_.kind != token_kind::end && !tok_.line_start) {
    bool known = false;
    for (auto& [text, scale] : units)
      if (same_word(tok_.text, text)) {
        once(1, "frequency unit");
        header_.frequency_unit_hz = scale;
        known = true;
      }
    for (auto& [text, kind] : parameters)
      if (same_word(tok_.text, text)) {
        once(2, "parameter");
        header_.parameter = kind;
        known = true;
      }
    for (auto& [text, f] : formats)
      if (same_word(tok_.text, text)) {
        once(4, "number format");
        header_.format = f;
        known = true;
      }
    if (same_word(tok_.text, "r")) {
      once(8, "reference resistance");
      advance();
      if (!at_value() || tok_.line_start) {
        error(line, "R in the option line without its resistance");
        // Does not advance: the token after R is still unread. If it opens a line or is the end,
        // the loop stops there and leaves it for the caller.
        continue;
      }
      // On success the number is still the current token, and the advance at the end of the loop
      // passes it.
      if (read_number(reference_, "a reference resistance"))
        known = true;
      else {
        // Passes the faulty number here, so that it is not reported a second time as an unknown
        // option.
        advance();
        continue;
      }
    }
    if (!known)
      error(tok_.line, format_text("unknown option '%s' in the option line", shown(tok_).c_str()));
    advance();
  }
}

// Hands the header over, once, before the first frequency.
void reader::announce() {
  // `read_network` calls this for each frequency; after the first call it does nothing.
  if (announced_) return;
  announced_ = true;
  // Without a list from [Reference], the single resistance is repeated for each port: 4 ports with
  // R 75 give four entries of 75.
  if (header_.reference_ohms.empty())
    header_.reference_ohms.assign(static_cast<std::size_t>(header_.ports), reference_);
  if (header_.parameter != parameter_kind::S)
    report(Severity::Warning, 0,
           format_text("the file holds %s parameters, not S parameters",
                       parameter_name(header_.parameter)),
           touchstone_issue::not_s_parameters);
  handler_.header(header_);
}

// The frequency that opens one frequency's data, after any option lines;
// `none` where the data end.
reader::record reader::begin_record(double& frequency_hz, const char* what) {
  while (tok_.kind == token_kind::hash) option_line();
  // A keyword or the end of the file. Whether the data may end here is for the caller to judge.
  if (!at_value()) return record::none;
  // A frequency must open a line, while its values may wrap over several. A full 2-port record is
  // nine numbers, so a tenth on the last line is caught here; taken as a frequency, it would shift
  // every number after it.
  if (!tok_.line_start) {
    error(tok_.line, format_text("'%s' follows the last value of the %s that begins on line %lld",
                                 shown(tok_).c_str(), what, static_cast<long long>(record_line_)));
    stopped_ = true;
    return record::none;
  }
  if (!read_number(frequency_hz, "a frequency")) {
    stopped_ = true;
    return record::none;
  }
  // From here on frequencies are in Hz: 2.4 with a GHz unit becomes 2.4e9. The current token is
  // still the frequency, which `read_values` steps over.
  frequency_hz *= header_.frequency_unit_hz;
  record_line_ = tok_.line;
  return record::begins;
}

// The `count` numbers that follow a frequency, wherever the lines break,
// into raw_.  It grows with the values present, not with the count a
// hostile header claims.
bool reader::read_values(double frequency_hz, std::size_t count, const char* what) {
  // Keeps the allocated memory, so after the first record of a list this seldom allocates.
  raw_.clear();
  for (std::size_t k = 0; k < count; ++k) {
    // Advances before reading, as the current token on entry is the frequency or the value just
    // taken. The advance after the loop then leaves the first token past the record.
    advance();
    if (!at_value()) {
      // Named by the line where the record began, as the token that cut it short may be many lines
      // further on.
      error(record_line_,
            format_text("%s %.9g Hz has %zu of its %zu values", what, frequency_hz, k, count));
      stopped_ = true;
      return false;
    }
    double v;
    if (!read_number(v, "a value")) {
      stopped_ = true;
      return false;
    }
    raw_.push_back(v);
  }
  advance();
  return true;
}

// Reports the first frequency that does not rise, once per list.
void reader::check_rising(frequency_order& order, double f, int64_t line, const char* what) {
  // Negated so that an equal frequency is reported as well as a lower one. After one report the
  // list is still read but not reported again; `last` keeps moving, so each frequency is compared
  // with its direct predecessor.
  if (order.count > 0 && !(f > order.last) && !order.reported) {
    error(line,
          format_text("%s %.9g Hz is not above the one before it, %.9g Hz", what, f, order.last));
    order.reported = true;
  } else if (f < 0 && !order.reported) {
    error(line, format_text("%s %.9g Hz is negative", what, f));
    order.reported = true;
  }
  order.last = f;
  ++order.count;
}

// Reads records until `expected` of them are done, or until a token that is no value when there is
// no such count. Having met the count, it leaves any surplus in place, and the caller reports too
// few or too many.
void reader::read_network(std::optional<long long> expected) {
  const int n = header_.ports;
  const auto size = static_cast<std::size_t>(n);
  matrix_cursor cursor(n, header_.matrix, column_major_);
  // The complex pairs in one record: with 3 ports, 9 for a full matrix and 6 for a triangle with
  // its diagonal. Each pair is two numbers.
  const std::size_t pairs =
      header_.matrix == matrix_format::full ? size * size : size * (size + 1) / 2;
  const bool v1_two_port = header_.form == touchstone_form::v1 && n == 2;
  frequency_order order;
  while (!stopped_ && !(expected && static_cast<long long>(summary_.frequencies) == *expected)) {
    const int64_t line = tok_.line;
    double f;
    if (begin_record(f, "frequency") != record::begins) return;
    // A 1.x file has no keyword before its noise data; the sign is a frequency that does not rise.
    // After 1e9 and 2e9, a 1e9 starts the noise list. This must come before `check_rising`, which
    // would report it as an error. With other port counts it is reported.
    if (v1_two_port && order.count > 0 && !(f > order.last)) {
      noise_follows_ = true;
      noise_start_ = f;
      return;
    }
    check_rising(order, f, line, "frequency");
    if (!read_values(f, 2 * pairs, "frequency")) return;
    matrix_.assign(size * size, {});
    cursor.reset();
    for (std::size_t k = 0; k < pairs; ++k) {
      auto z = to_complex(header_.format, raw_[2 * k], raw_[2 * k + 1]);
      // Finite numbers can still overflow in conversion: 7000 dB is a magnitude of 10^350, beyond
      // a double.
      if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
        error(line, format_text("frequency %.9g Hz: the value %g %g is out of range", f,
                                raw_[2 * k], raw_[2 * k + 1]));
        stopped_ = true;
        return;
      }
      const auto row = static_cast<std::size_t>(cursor.row());
      const auto col = static_cast<std::size_t>(cursor.col());
      // Entries are stored row by row, whatever order the file uses. A triangular format fills the
      // mirrored entry too, so handlers get a full matrix in each case.
      matrix_[row * size + col] = z;
      if (cursor.symmetric()) matrix_[col * size + row] = z;
      cursor.step();
    }
    announce();
    // The view points into `matrix_`, which the next frequency overwrites; a handler that needs
    // the values later must copy them.
    handler_.network(f, complex_matrix_view(matrix_.data(), n, n));
    ++summary_.frequencies;
  }
}

// Lines of five numbers: frequency, minimum noise figure, reflection
// magnitude and angle, noise resistance.  `first`: a frequency already read.
void reader::read_noise(std::optional<long long> expected, std::optional<double> first) {
  frequency_order order;
  while (!stopped_ &&
         !(expected && static_cast<long long>(summary_.noise_frequencies) == *expected)) {
    const int64_t line = tok_.line;
    noise_point p;
    // The 1.x case. The current token is still that frequency, already scaled, so `read_values`
    // goes on with the number after it.
    if (first) {
      p.frequency_hz = *first;
      first.reset();
    } else if (begin_record(p.frequency_hz, "noise frequency") != record::begins) {
      return;
    }
    // `order` is new for this list, so the first noise frequency is not compared with the last
    // network frequency.
    check_rising(order, p.frequency_hz, line, "noise frequency");
    if (!read_values(p.frequency_hz, 4, "noise frequency")) return;
    p.min_noise_figure_db = raw_[0];
    p.reflection_magnitude = raw_[1];
    p.reflection_angle_deg = raw_[2];
    p.noise_resistance = raw_[3];
    handler_.noise(p);
    ++summary_.noise_frequencies;
  }
}

// The port count comes from the file name, which `run` has already found to give one. Option lines
// at the top are taken before the header is announced, and later ones are ignored with a warning.
void reader::read_v1() {
  header_.form = touchstone_form::v1;
  header_.ports = ports_from_extension(name_);
  // A 1.x 2-port record lists 11, 21, 12, 22; other sizes go row by row.
  column_major_ = header_.ports == 2;
  while (tok_.kind == token_kind::hash) option_line();
  announce();
  read_network(std::nullopt);
  if (noise_follows_) read_noise(std::nullopt, noise_start_);
  if (stopped_) return;
  if (tok_.kind == token_kind::keyword) {
    error(tok_.line, format_text("%s in a Touchstone 1.x file", keyword_shown(tok_).c_str()));
    return;
  }
  if (summary_.frequencies == 0) error(tok_.line, "the file has no network data");
}

// One keyword of the part before [Network Data]; false where reading stops.
bool reader::v2_keyword() {
  const keyword k = keyword_of(tok_.text);
  const int64_t line = tok_.line;
  if (tok_.unclosed) {
    error(line, format_text("'%s' lacks its closing ']'", shown(tok_).c_str()));
    skip_line();
    return true;
  }
  if (k == keyword::unknown) {
    error(line, format_text("unknown keyword %s", shown(tok_).c_str()));
    skip_line();
    return true;
  }
  const char* name = keyword_names[static_cast<int>(k)];
  const unsigned bit = 1u << static_cast<unsigned>(k);
  // The first occurrence stands; the arguments on the repeated keyword's line are skipped.
  if (seen_ & bit) {
    error(line, format_text("%s given twice", name));
    skip_line();
    return true;
  }
  seen_ |= bit;
  switch (k) {
    case keyword::number_of_ports: {
      std::optional<long long> ports;
      if (read_count(ports, "[Number of Ports]", max_ports))
        header_.ports = static_cast<int>(*ports);
      return true;
    }
    case keyword::number_of_frequencies:
      read_count(frequency_count_, "[Number of Frequencies]", 1LL << 62);
      return true;
    case keyword::number_of_noise_frequencies:
      read_count(noise_count_, "[Number of Noise Frequencies]", 1LL << 62);
      return true;
    case keyword::two_port_data_order:
      advance();
      if (at_value() && !tok_.line_start && tok_.text == "12_21") {
        column_major_ = false;
      } else if (at_value() && !tok_.line_start && tok_.text == "21_12") {
        column_major_ = true;
      } else {
        error(line, "[Two-Port Data Order] needs 12_21 or 21_12");
        // If the argument was missing, the current token already opens the next line, and skipping
        // would lose that line.
        if (!tok_.line_start) skip_line();
        return true;
      }
      advance();
      end_of_line("[Two-Port Data Order]");
      return true;
    case keyword::matrix_format: {
      advance();
      static constexpr std::pair<std::string_view, matrix_format> formats[] = {
          {"full", matrix_format::full},
          {"lower", matrix_format::lower},
          {"upper", matrix_format::upper}};
      bool known = false;
      for (auto& [text, f] : formats)
        if (at_value() && !tok_.line_start && same_word(tok_.text, text)) {
          header_.matrix = f;
          known = true;
        }
      if (!known) {
        error(line, "[Matrix Format] needs Full, Lower or Upper");
        if (!tok_.line_start) skip_line();
        return true;
      }
      advance();
      end_of_line("[Matrix Format]");
      return true;
    }
    case keyword::reference: {
      // The number of resistances to read is the port count, so that keyword must come first.
      if (header_.ports == 0) {
        error(line, "[Reference] before [Number of Ports]");
        skip_line();
        return true;
      }
      advance();
      for (int p = 0; p < header_.ports; ++p) {
        double r;
        // There is no `line_start` test here: the list may wrap over several lines.
        if (!at_value()) {
          error(line, format_text("[Reference] gives %d of %d resistances", p, header_.ports));
          // A partial list must not remain: `announce` falls back on the option line's resistance
          // only when the list is empty.
          header_.reference_ohms.clear();
          return true;
        }
        if (!read_number(r, "a reference resistance")) {
          header_.reference_ohms.clear();
          skip_line();
          return true;
        }
        header_.reference_ohms.push_back(r);
        advance();
      }
      end_of_line("[Reference]");
      return true;
    }
    case keyword::mixed_mode_order:
      report(Severity::Warning, line, "[Mixed-Mode Order]: mixed-mode data are not read",
             touchstone_issue::not_read);
      return false;
    // Everything up to the closing keyword is passed over unread, so keywords inside the block are
    // neither acted on nor marked as seen.
    case keyword::begin_information:
      do advance();
      while (tok_.kind != token_kind::end &&
             !(tok_.kind == token_kind::keyword && tok_.text == "[end information]"));
      if (tok_.kind == token_kind::end) {
        error(line, "[Begin Information] without [End Information]");
        return false;
      }
      advance();
      end_of_line("[End Information]");
      return true;
    case keyword::network_data:
      return true;
    // Reached by [End Information], [Noise Data] and [End]. A second [Version] has already been
    // caught as given twice, since `read_v2` marks it as seen.
    default:
      error(line, format_text("%s before [Network Data]", name));
      return false;
  }
}

// Works in a fixed order: the version, the header keywords in a loop, the checks between them, the
// announcement, the network data, any noise data, then [End]. The checks wait until [Network
// Data], as the header keywords may mostly come in any order.
void reader::read_v2() {
  header_.form = touchstone_form::v2;
  const int64_t version_line = tok_.line;
  seen_ |= 1u << static_cast<unsigned>(keyword::version);
  advance();
  // With any other version nothing further is read and the handler is not called; the result is a
  // warning, not an error.
  if (!at_value() || tok_.line_start || tok_.text != "2.0") {
    report(Severity::Warning, version_line,
           format_text("unknown Touchstone form: [Version] %s",
                       at_value() && !tok_.line_start ? shown(tok_).c_str() : "without a number"),
           touchstone_issue::unknown_form);
    header_.form = touchstone_form::unknown;
    return;
  }
  advance();
  end_of_line("[Version]");
  const unsigned network_bit = 1u << static_cast<unsigned>(keyword::network_data);
  // `v2_keyword` sets this bit when it meets [Network Data], which ends the loop.
  while (!(seen_ & network_bit)) {
    if (tok_.kind == token_kind::end) {
      error(tok_.line, "the file has no [Network Data]");
      return;
    }
    if (tok_.kind == token_kind::hash) {
      option_line();
    } else if (tok_.kind == token_kind::word) {
      error(tok_.line, format_text("'%s' outside any keyword", shown(tok_).c_str()));
      skip_line();
    } else if (!v2_keyword()) {
      return;
    }
  }
  const int64_t data_line = tok_.line;
  advance();
  end_of_line("[Network Data]");
  if (header_.ports == 0) {
    error(data_line, "[Network Data] without [Number of Ports]");
    return;
  }
  if (!frequency_count_) {
    error(data_line, "[Network Data] without [Number of Frequencies]");
    return;
  }
  const bool has_order = seen_ & (1u << static_cast<unsigned>(keyword::two_port_data_order));
  // Reported, but reading goes on: without the keyword the pairs are taken row by row, as under
  // 12_21.
  if (header_.ports == 2 && !has_order)
    error(data_line, "a 2-port file without [Two-Port Data Order]");
  if (header_.ports != 2 && has_order)
    error(data_line, format_text("[Two-Port Data Order] in a %d-port file", header_.ports));
  if (header_.ports != 2 && !has_order) column_major_ = false;
  // A name without a port count gives 0 and raises no objection. Where the two disagree, the
  // keyword's count is the one used.
  if (int by_name = ports_from_extension(name_); by_name != 0 && by_name != header_.ports)
    error(data_line,
          format_text("[Number of Ports] is %d but the file name says %d", header_.ports, by_name));
  announce();
  read_network(frequency_count_);
  if (stopped_) return;
  // The data ended early, at a keyword or the end of the file. The opposite case, a value left
  // over after the last expected record, is tested next.
  if (static_cast<long long>(summary_.frequencies) < *frequency_count_) {
    error(tok_.line, format_text("[Number of Frequencies] is %lld but the data give %zu",
                                 *frequency_count_, summary_.frequencies));
    return;
  }
  if (at_value()) {
    error(tok_.line,
          format_text("more network data than [Number of Frequencies], %lld", *frequency_count_));
    return;
  }
  if (tok_.kind == token_kind::keyword && keyword_of(tok_.text) == keyword::noise_data) {
    const int64_t noise_line = tok_.line;
    advance();
    end_of_line("[Noise Data]");
    if (header_.ports != 2)
      error(noise_line, format_text("[Noise Data] in a %d-port file", header_.ports));
    if (!noise_count_) error(noise_line, "[Noise Data] without [Number of Noise Frequencies]");
    // Without a count the list runs until a token that is no value, so the noise points are still
    // delivered after the error.
    read_noise(noise_count_, std::nullopt);
    if (stopped_) return;
    if (noise_count_ && static_cast<long long>(summary_.noise_frequencies) < *noise_count_) {
      error(tok_.line, format_text("[Number of Noise Frequencies] is %lld but the data give %zu",
                                   *noise_count_, summary_.noise_frequencies));
      return;
    }
    if (at_value()) {
      error(tok_.line,
            format_text("more noise data than [Number of Noise Frequencies], %lld", *noise_count_));
      return;
    }
  } else if (noise_count_) {
    error(tok_.line, "[Number of Noise Frequencies] without [Noise Data]");
  }
  // Reading ends at [End]; nothing after it is looked at.
  if (tok_.kind == token_kind::keyword && keyword_of(tok_.text) == keyword::end) return;
  if (tok_.kind == token_kind::end)
    error(tok_.line, "the file ends without [End]");
  else
    error(tok_.line, format_text("%s where [End] belongs", keyword_shown(tok_).c_str()));
}

// A leading [Version] takes precedence over the file name, so a .s2p file that opens with it is
// read as 2.0. Call once per reader: the summary is moved out at the end.
touchstone_summary reader::run() {
  advance();
  if (tok_.kind == token_kind::keyword && tok_.text == "[version]") {
    read_v2();
  } else if (ports_from_extension(name_) != 0) {
    read_v1();
  } else {
    report(Severity::Warning, 0,
           "unknown Touchstone form: neither a .sNp file name nor [Version] 2.0",
           touchstone_issue::unknown_form);
  }
  return std::move(summary_);
}

// Splits at both kinds of slash, so a dot in a directory name is not taken for the start of an
// extension.
std::string_view base_name(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class collecting_handler final : public touchstone_handler {
 public:
  explicit collecting_handler(touchstone_data& data) : data_(data) {}
  void network(double f, const complex_matrix_view& m) override {
    data_.frequencies_hz.push_back(f);
    // Copies the entries, as the reader reuses the view's memory. The matrices lie one after
    // another in the order of `frequencies_hz`: with 2 ports, the one at index 3 starts at value
    // 12.
    data_.values.insert(data_.values.end(), m.data(), m.data() + m.size());
  }
  void noise(const noise_point& p) override { data_.noise.push_back(p); }

 private:
  touchstone_data& data_;
};

}  // namespace

// "line.s4p" gives 4 and "LINE.S12P" gives 12; "x.s04p", "x.sp" and a count above `max_ports` give
// 0, which means no count is known.
int ports_from_extension(std::string_view file_name) {
  std::string_view name = base_name(file_name);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return 0;
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() < 3 || (ext.front() != 's' && ext.front() != 'S') ||
      (ext.back() != 'p' && ext.back() != 'P'))
    return 0;
  std::string_view digits = ext.substr(1, ext.size() - 2);
  // Four digits at most, so the sum below stays within 9999 and cannot overflow an int.
  if (digits.empty() || digits.front() == '0' || digits.size() > 4) return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= max_ports ? n : 0;
}

touchstone_summary read_touchstone(std::string_view text, std::string_view file_name,
                                   touchstone_handler& handler) {
  memory_source source(text);
  return reader(source, base_name(file_name), handler).run();
}

// A path as characters, so that reading a file needs none of the path
// classes (and the locale machinery they bring into a program).
touchstone_summary read_touchstone_file(const char* path, touchstone_handler& handler) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    touchstone_summary s;
    s.findings.push_back({Severity::Error, 0, "the file cannot be opened"});
    return s;
  }
  file_source source(file);
  return reader(source, base_name(path), handler).run();
}

// The handler collects frequencies, matrices and noise points while the text is read; the header
// and findings arrive with the summary at the end. After a fault in the data, the frequencies
// completed before it remain.
touchstone_data load_touchstone(std::string_view text, std::string_view file_name) {
  touchstone_data data;
  collecting_handler handler(data);
  data.summary = read_touchstone(text, file_name, handler);
  return data;
}

touchstone_data load_touchstone_file(const std::filesystem::path& path) {
  touchstone_data data;
  collecting_handler handler(data);
  data.summary = read_touchstone_file(path, handler);
  return data;
}

const char* parameter_name(parameter_kind k) {
  switch (k) {
    case parameter_kind::S:
      return "S";
    case parameter_kind::Y:
      return "Y";
    case parameter_kind::Z:
      return "Z";
    case parameter_kind::H:
      return "H";
    case parameter_kind::G:
      return "G";
  }
  return "?";
}

}  // namespace tessary::deep
