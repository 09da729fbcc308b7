// The gnu form: one line per diagnostic on standard error,
//   FILE:LINE:COLUMN: error: MESSAGE [CODE]
// as compilers print it, so that editors and CI annotators jump to the
// place.  A diagnostic without a place prints as "FILE: error: MESSAGE".
// With colour, the place is bold and the severity word and code take the
// colours compilers give them (error bold red, warning bold magenta, note
// bold cyan); a DEBUG trace is bold green.
#include <ostream>
#include <string>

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

class gnu_writer final : public report_writer {
 public:
  gnu_writer(const report_options& options, std::ostream& err) : color_(options.color), err_(err) {}

  void start(std::size_t) override {}

  void add(const checked_input& input) override {
    const check_result& r = input.result;
    if (!r.input_read) {
      line(std::string(tool_name) + ":", Severity::Error, "error", r.fatal_message, "");
    } else {
      for (const check_diagnostic& d : r.diagnostics) {
        std::string place = input.path + ":";
        if (d.line() > 0)
          place += std::to_string(d.line()) + ":" + std::to_string(d.column()) + ":";
        line(place, d.severity, severity_word(d.severity), d.text, d.code);
      }
      if (check_stopped(r)) line(input.path + ":", Severity::Error, "fatal error", r.fatal_message, "");
    }
    err_.flush();
  }

  void finish(int) override {}

 private:
  void line(const std::string& place, Severity severity, const char* word,
            const std::string& message, const std::string& code) {
    const char* on = color_ ? severity_colour(severity) : "";
    const char* off = color_ ? reset : "";
    err_ << (color_ ? bold : "") << place << off << ' ' << on << word << ": " << off << message;
    if (!code.empty()) err_ << " [" << on << code << off << ']';
    err_ << '\n';
  }

  bool color_;
  std::ostream& err_;
};

}  // namespace

std::unique_ptr<report_writer> make_gnu_writer(const report_options& options, std::ostream& err) {
  return std::make_unique<gnu_writer>(options, err);
}

}  // namespace tessary::output
