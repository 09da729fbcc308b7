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
#include <string_view>
#include <vector>

#include "output/json_text.hpp"
#include "output/writers.hpp"

namespace tessary::output {

std::string json_text(const json& value) {
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

void append_indented(kept_text& out, std::string_view dumped, std::size_t indent) {
  std::string& block = out.back();
  block.append(indent, ' ');
  for (std::size_t at = 0;;) {
    const std::size_t end = dumped.find('\n', at);
    block.append(dumped.substr(at, end == std::string_view::npos ? end : end + 1 - at));
    if (end == std::string_view::npos) return;
    block.append(indent, ' ');
    at = end + 1;
  }
}

void write_json_document(const json& document, std::ostream& out) {
  out << json_text(document) << '\n';
  out.flush();
}

namespace {

// "error", "warning", "info", "debug".
std::string json_severity(Severity severity) {
  std::string word = severity_word(severity);
  return severity == Severity::Info ? "info" : word;
}

// Each input is kept as the text it takes in the document, made when it is
// added: a list of many inputs or of many diagnostics holds its bytes, not
// a tree of values.  An entry sits at depth two of the document, its
// diagnostics at depth four.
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
    // The entry's last member, its diagnostics, goes in before its closing
    // brace.
    std::string head = json_text(entry);
    head.resize(head.size() - 2);  // "\n}"
    head += r.diagnostics.empty() ? ",\n  \"diagnostics\": []" : ",\n  \"diagnostics\": [";
    if (!inputs_.empty()) inputs_.back() += ",\n";
    append_indented(inputs_, head, 4);
    if (!r.diagnostics.empty()) inputs_.back() += '\n';
    bool first = true;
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
      if (!first) inputs_.back() += ",\n";
      first = false;
      append_indented(inputs_, json_text(diagnostic), 8);
    }
    inputs_.back() += r.diagnostics.empty() ? "\n    }" : "\n      ]\n    }";
  }

  void finish(int status) override {
    json document;
    document["tool"] = {{"name", tool_name}, {"version", tool_version}};
    document["exit_status"] = status;
    document["inputs"] = json::array();
    std::string text = json_text(document);
    if (inputs_.empty()) {
      out_ << text << '\n';
    } else {
      text.resize(text.size() - 4);  // "[]\n}"
      out_ << text << "[\n";
      inputs_.write(out_);
      out_ << "\n  ]\n}\n";
    }
    out_.flush();
  }

 private:
  bool strict_;
  std::ostream& out_;
  kept_text inputs_;  // the inputs' entries as the document holds them
};

}  // namespace

std::unique_ptr<report_writer> make_json_writer(const report_options& options, std::ostream& out) {
  return std::make_unique<json_writer>(options, out);
}

}  // namespace tessary::output
