// The sarif form: one SARIF 2.1.0 log with one run.  The driver lists a rule
// for every code that occurs, sorted by code, with its message format and,
// for an ERROR or WARNING, what it means; each diagnostic but the DEBUG
// traces is one result whose location is the input's path relative to the
// working directory and whose region gives the first line and column and
// the last line and column plus one (the end is exclusive in SARIF).  A
// diagnostic of the data checks that names a place in a file the model
// names (a Touchstone file's line) gives it as a related location.
// Columns count bytes, which for the ASCII text of a model file are its
// code points.  Inputs that could not be read and checks that stopped are
// notifications of the invocation.
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/code_rules.hpp"
#include "output/json_text.hpp"
#include "output/writers.hpp"

namespace tessary::output {

namespace {

// A relative URI reference for `path`: relative to the working directory
// when absolute, with '/' separators, every byte but the unreserved ones and
// '/' percent-encoded (so that a ':' never reads as a scheme).
std::string artifact_uri(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_absolute()) {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) {
      std::filesystem::path relative = p.lexically_relative(here);
      if (!relative.empty()) p = relative;
    }
  }
  std::string text = p.lexically_normal().generic_string();
  std::string uri;
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

json artifact_location(const checked_input& input) {
  if (input.from_stdin) return {{"description", {{"text", "standard input"}}}};
  return {{"uri", artifact_uri(input.path)}};
}

// The place in a file the model names: the file, and its line when one is
// named (the whole line: no columns).
json related_location_of(const related_location& related) {
  json physical = {{"artifactLocation", {{"uri", artifact_uri(related.path)}}}};
  const source_span& s = related.span;
  if (s.first_line > 0) {
    physical["region"] = {{"startLine", s.first_line}};
    if (s.first_column > 0)
      physical["region"].update({{"startColumn", s.first_column},
                                 {"endLine", s.last_line},
                                 {"endColumn", s.last_column + 1}});
  }
  return {{"id", 0},
          {"physicalLocation", std::move(physical)},
          {"message", {{"text", "the place in the file the model names"}}}};
}

const char* sarif_level(Severity severity) {
  return severity == Severity::Info ? "note" : severity_word(severity);
}

class sarif_writer final : public report_writer {
 public:
  sarif_writer(const report_options&, std::ostream& out) : out_(out) {}

  void start(std::size_t) override {}

  void add(const checked_input& input) override {
    const check_result& r = input.result;
    if (!r.input_read || check_stopped(r)) {
      successful_ = false;
      notifications_.push_back(
          {{"level", "error"},
           {"message", {{"text", r.fatal_message}}},
           {"locations", json::array({{{"physicalLocation",
                                        {{"artifactLocation", artifact_location(input)}}}}})}});
    }
    for (const check_diagnostic& d : r.diagnostics) {
      if (d.severity == Severity::Debug) continue;
      json physical = {{"artifactLocation", artifact_location(input)}};
      if (d.span.first_line > 0)
        physical["region"] = {{"startLine", d.span.first_line},
                              {"startColumn", d.span.first_column},
                              {"endLine", d.span.last_line},
                              {"endColumn", d.span.last_column + 1}};
      json result;
      kept_result kept;
      if (!d.code.empty()) {
        result["ruleId"] = d.code;
        rules_.try_emplace(d.code, d.severity);
        kept.code = code_number(d.code);
      }
      result["level"] = sarif_level(d.severity);
      result["message"] = {{"text", d.text}};
      result["locations"] = json::array({{{"physicalLocation", std::move(physical)}}});
      if (d.related) result["relatedLocations"] = json::array({related_location_of(*d.related)});
      // Kept without its closing brace: the rule's index, known at the end,
      // is its last member.
      std::string text = json_text(result);
      text.resize(text.size() - 2);  // "\n}"
      std::string& block = results_.back();
      kept.block = results_.block_count() - 1;
      kept.begin = block.size();
      append_indented(results_, text, 8);
      kept.end = block.size();
      kept_.push_back(kept);
    }
  }

  void finish(int status) override {
    json rules = json::array();
    std::map<std::string, int> rule_index;
    for (const auto& [code, seen] : rules_) {
      std::optional<code_rule> rule = rule_of_code(code);
      json entry = {{"id", code}};
      if (rule) entry["shortDescription"] = {{"text", rule->message_format}};
      if (rule && !rule->explanation.empty())
        entry["fullDescription"] = {{"text", rule->explanation}};
      entry["defaultConfiguration"] = {{"level", sarif_level(rule ? rule->severity : seen)}};
      rule_index[code] = static_cast<int>(rules.size());
      rules.push_back(std::move(entry));
    }
    std::vector<int> index_of_number(codes_.size());
    for (std::size_t i = 0; i < codes_.size(); ++i) index_of_number[i] = rule_index[codes_[i]];

    json invocation = {{"executionSuccessful", successful_}, {"exitCode", status}};
    if (!notifications_.empty())
      invocation["toolExecutionNotifications"] = std::move(notifications_);
    json run = {{"tool",
                 {{"driver",
                   {{"name", tool_name}, {"version", tool_version}, {"rules", std::move(rules)}}}}},
                {"invocations", json::array({std::move(invocation)})},
                {"columnKind", "unicodeCodePoints"},
                {"results", json::array()}};
    json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                {"version", "2.1.0"},
                {"runs", json::array({std::move(run)})}};
    if (kept_.empty()) return write_json_document(log, out_);
    // The results, the last member of the one run, go in place of its "[]".
    const std::string text = json_text(log);
    const std::size_t results_at = text.rfind("[]");
    out_.write(text.data(), static_cast<std::streamsize>(results_at));
    out_ << "[\n";
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      const kept_result& k = kept_[i];
      const std::string& block = results_.block(k.block);
      if (i) out_ << ",\n";
      out_.write(block.data() + k.begin, static_cast<std::streamsize>(k.end - k.begin));
      if (k.code >= 0)
        out_ << ",\n          \"ruleIndex\": " << index_of_number[static_cast<std::size_t>(k.code)];
      out_ << "\n        }";
    }
    out_ << "\n      ]" << std::string_view(text).substr(results_at + 2) << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
  bool successful_ = true;
  // The number of a code among those met, in the order met.
  int code_number(const std::string& code) {
    auto [at, added] = numbers_.try_emplace(code, static_cast<int>(codes_.size()));
    if (added) codes_.push_back(code);
    return at->second;
  }

  // A result's text in `results_` without its closing brace, and the number
  // of its code (-1 for none).
  struct kept_result {
    std::size_t block = 0, begin = 0, end = 0;
    int code = -1;
  };

  std::map<std::string, Severity> rules_;  // each code with the severity first seen
  std::map<std::string, int> numbers_;
  std::vector<std::string> codes_;
  kept_text results_;
  std::vector<kept_result> kept_;
  json notifications_ = json::array();
};

}  // namespace

std::unique_ptr<report_writer> make_sarif_writer(const report_options& options, std::ostream& out) {
  return std::make_unique<sarif_writer>(options, out);
}

}  // namespace tessary::output
