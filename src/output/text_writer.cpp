// The text form: the checker's own lines.  With one input they are exactly
// what a check of that file alone prints; with several, each diagnostic and
// count line starts with the file's name, and a totals line ends the run.
#include <ostream>
#include <string>

#include "context/diagnostics.hpp"
#include "output/writers.hpp"

namespace tessary::output {

namespace {

// " ERRORS: 1 WARNINGS: 0", with INFORMATIONAL from verbosity 2 and DEBUG
// at 3: the counts of a count line.
std::string count_fields(int verbosity, int64_t errors, int64_t warnings, int64_t infos,
                         int64_t debugs) {
  std::string fields = " ERRORS: " + std::to_string(errors);
  fields += " WARNINGS: " + std::to_string(warnings);
  if (verbosity >= 2) fields += " INFORMATIONAL: " + std::to_string(infos);
  if (verbosity >= 3) fields += " DEBUG: " + std::to_string(debugs);
  return fields;
}

class text_writer final : public line_writer {
 public:
  text_writer(const report_options& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  void start(std::size_t input_count) override { several_ = input_count > 1; }

  void append_lines(std::string& bytes, const std::string& path,
                    const line_diagnostic& d) const override {
    if (several_) {
      bytes += path;
      bytes += ": ";
    }
    append_diagnostic_line(bytes, d.severity, d.line, d.column, d.text.data());
  }

  void write_lines(std::string_view bytes) override {
    open_input();
    err_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  void add(const checked_input& input) override {
    const check_result& r = input.result;
    ++files_;
    if (!r.input_read) {
      // The reason names the file already.
      err_ << r.fatal_message << '\n';
      err_.flush();
      return;
    }
    open_input();
    for (const check_diagnostic& d : r.diagnostics) {
      line_.clear();
      append_lines(line_, input.path, line_view(d));
      write_lines(line_);
    }
    const std::string prefix = several_ ? input.path + ": " : std::string();
    if (check_stopped(r)) {
      err_ << prefix << r.fatal_message << '\n';
      err_.flush();
      return;
    }
    err_.flush();
    errors_ += r.errors;
    warnings_ += r.warnings;
    infos_ += r.infos;
    debugs_ += r.debugs;
    if (options_.quiet) return;
    out_ << prefix << "Finished."
         << count_fields(options_.verbosity, r.errors, r.warnings, r.infos, r.debugs) << '\n';
    out_.flush();
  }

  void finish(int) override {
    if (!several_ || options_.quiet) return;
    out_ << "Finished " << files_ << " files."
         << count_fields(options_.verbosity, errors_, warnings_, infos_, debugs_) << '\n';
    out_.flush();
  }

 private:
  // The start line comes before the first input that is checked, as a lone
  // check prints it only once its file is open.
  void open_input() {
    if (!options_.quiet && !started_) {
      out_ << "Tessary, version " << tool_version << '\n';
      out_.flush();
    }
    started_ = true;
  }

  report_options options_;
  std::ostream& out_;
  std::ostream& err_;
  bool several_ = false;
  bool started_ = false;
  int64_t files_ = 0;
  int64_t errors_ = 0, warnings_ = 0, infos_ = 0, debugs_ = 0;
  std::string line_;  // one buffer for every diagnostic line
};

}  // namespace

std::unique_ptr<line_writer> make_text_writer(const report_options& options, std::ostream& out,
                                              std::ostream& err) {
  return std::make_unique<text_writer>(options, out, err);
}

}  // namespace tessary::output
