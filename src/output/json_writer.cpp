// The json form: one document on standard output,
//   {"tool": {"name", "version"}, "exit_status",
//    "inputs": [{"path", "stdin", "read", "exit_status", "failure",
//                "counts": {"errors", "warnings", "infos", "debugs"},
//                "diagnostics": [{"code", "severity", "message", "first_line",
//                                 "first_column", "last_line", "last_column",
//                                 "related" (only when set): {"path", "first_line",
//                                 "first_column", "last_line", "last_column"}}]}]}
// as docs/tessary-output.schema.json describes it.
#include <cctype>
#include <string>

#include "output/json_text.hpp"
#include "output/writers.hpp"

namespace tessary::output {

void write_json_document(const json& document, std::ostream& out) {
  out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
  out.flush();
}

namespace {

// "error", "warning", "info", "debug".
std::string json_severity(Severity severity) {
  std::string word = severity_word(severity);
  return severity == Severity::Info ? "info" : word;
}

class json_writer final : public report_writer {
 public:
  json_writer(const report_options& options, std::ostream& out) : strict_(options.strict), out_(out) {}

  void start(std::size_t) override {}

  void add(const checked_input& input) override {
    const check_result& r = input.result;
    json entry;
    entry["path"] = input.path;
    entry["stdin"] = input.from_stdin;
    entry["read"] = r.input_read;
    entry["exit_status"] = input_status(r, strict_);
    entry["failure"] = r.fatal_message.empty() ? json(nullptr) : json(r.fatal_message);
    entry["counts"] = {{"errors", r.errors}, {"warnings", r.warnings}, {"infos", r.infos},
                       {"debugs", r.debugs}};
    json diagnostics = json::array();
    for (const check_diagnostic& d : r.diagnostics) {
      json diagnostic = {{"code", d.code.empty() ? json(nullptr) : json(d.code)},
                         {"severity", json_severity(d.severity)},
                         {"message", d.text},
                         {"first_line", d.span.first_line},
                         {"first_column", d.span.first_column},
                         {"last_line", d.span.last_line},
                         {"last_column", d.span.last_column}};
      if (d.related) {
        const source_span& s = d.related->span;
        diagnostic["related"] = {{"path", d.related->path},
                                 {"first_line", s.first_line},
                                 {"first_column", s.first_column},
                                 {"last_line", s.last_line},
                                 {"last_column", s.last_column}};
      }
      diagnostics.push_back(std::move(diagnostic));
    }
    entry["diagnostics"] = std::move(diagnostics);
    inputs_.push_back(std::move(entry));
  }

  void finish(int status) override {
    json document;
    document["tool"] = {{"name", tool_name}, {"version", tool_version}};
    document["exit_status"] = status;
    document["inputs"] = std::move(inputs_);
    write_json_document(document, out_);
  }

 private:
  bool strict_;
  std::ostream& out_;
  json inputs_ = json::array();
};

}  // namespace

std::unique_ptr<report_writer> make_json_writer(const report_options& options, std::ostream& out) {
  return std::make_unique<json_writer>(options, out);
}

}  // namespace tessary::output
