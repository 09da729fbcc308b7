// The gnu form: one line per diagnostic on standard error,
//   FILE:LINE:COLUMN: error: MESSAGE [CODE]
// as compilers print it, so that editors and CI annotators jump to the
// place.  A diagnostic without a place prints as "FILE: error: MESSAGE".
// With colour, the place is bold and the severity word and code take the
// colours compilers give them (error bold red, warning bold magenta, note
// bold cyan); a DEBUG trace is bold green.
#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

#include "output/writers.hpp"

namespace tessary::output {

namespace {

constexpr const char* reset = "\33[m\33[K";
constexpr const char* bold = "\33[01m\33[K";

const char* severity_colour(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "\33[01;31m\33[K";
    case Severity::Warning:
      return "\33[01;35m\33[K";
    case Severity::Info:
      return "\33[01;36m\33[K";
    case Severity::Debug:
      return "\33[01;32m\33[K";
    case Severity::Unused:
      break;
  }
  return bold;
}

class gnu_writer final : public line_writer {
 public:
  gnu_writer(const report_options& options, std::ostream& err) : color_(options.color), err_(err) {}

  void start(std::size_t) override {}

  void append_lines(std::string& bytes, const std::string& path,
                    const line_diagnostic& d) const override {
    char numbers[48];
    char* n = numbers;
    if (d.line > 0) {
      n = std::to_chars(n, numbers + 20, d.line).ptr;
      *n++ = ':';
      n = std::to_chars(n, numbers + 44, d.column).ptr;
      *n++ = ':';
    }
    append_line(bytes, path, std::string_view(numbers, static_cast<std::size_t>(n - numbers)),
                d.severity, severity_word(d.severity), d.text, d.code);
  }

  void write_lines(std::string_view bytes) override {
    err_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  void add(const checked_input& input) override {
    const check_result& r = input.result;
    line_.clear();
    if (!r.input_read) {
      append_line(line_, tool_name, "", Severity::Error, "error", r.fatal_message, "");
    } else {
      for (const check_diagnostic& d : r.diagnostics) {
        append_lines(line_, input.path, line_view(d));
        write_lines(line_);
        line_.clear();
      }
      if (check_stopped(r))
        append_line(line_, input.path, "", Severity::Error, "fatal error", r.fatal_message, "");
    }
    write_lines(line_);
    err_.flush();
  }

  void finish(int) override {}

 private:
  // "NAME:PLACE SEVERITY: MESSAGE [CODE]", PLACE being "LINE:COLUMN:" or
  // nothing, with the colours when asked for.
  void append_line(std::string& bytes, std::string_view name, std::string_view place,
                   Severity severity, const char* word, std::string_view message,
                   std::string_view code) const {
    const char* on = color_ ? severity_colour(severity) : "";
    const char* off = color_ ? reset : "";
    if (color_) bytes += bold;
    bytes += name;
    bytes += ':';
    bytes += place;
    bytes += off;
    bytes += ' ';
    bytes += on;
    bytes += word;
    bytes += ": ";
    bytes += off;
    bytes += message;
    if (!code.empty()) {
      bytes += " [";
      bytes += on;
      bytes += code;
      bytes += off;
      bytes += ']';
    }
    bytes += '\n';
  }

  bool color_;
  std::ostream& err_;
  std::string line_;  // one buffer for every line
};

}  // namespace

std::unique_ptr<line_writer> make_gnu_writer(const report_options& options, std::ostream& err) {
  return std::make_unique<gnu_writer>(options, err);
}

}  // namespace tessary::output
