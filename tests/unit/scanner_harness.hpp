// Drives the scanner the way the grammar does and records what it returns:
// each token as "NAME value line:col-line:col" and each report as
// "SEVERITY line:col text".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "context/diagnostics.hpp"
#include "context/input_stream.hpp"
#include "context/parse_context.hpp"
#include "scanner/scanner.hpp"
#include "scanner/tokens.hpp"

namespace tessary::scanner_test {

// The most the scanner asks for in one read.
inline constexpr std::size_t scan_buffer_block = 8192;

class recording_sink final : public message_sink {
 public:
  void report(const location* loc, Severity severity, const char* format,
              std::va_list args) override {
    std::string line = severity_name(severity);
    line += ' ' + std::to_string(loc ? loc->first_line : 0) + ':' +
            std::to_string(loc ? loc->first_column : 0) + ' ';
    line += format_message(format, args);
    (severity == Severity::Debug ? debug : findings).push_back(line);
  }
  // From now on DEBUG reports are only counted, as at a low verbosity.
  void count_debug_only() { set_only_counts(Severity::Debug, true); }

  std::vector<std::string> findings;  // every report but DEBUG
  std::vector<std::string> debug;
};

inline std::string describe_token(int code, const semantic_value& value, const location& loc) {
  std::string s;
  if (code == 0)
    s = "end";
  else if (code == '(' || code == ')')
    s = std::string(1, static_cast<char>(code));
  else if (code >= FIRST_KEYWORD && code <= END_OF_LINE)
    s = token_names[code - FIRST_KEYWORD];
  else
    s = "code" + std::to_string(code);
  if (code > FIRST_KEYWORD && code < END_OF_LINE && code != UNKNOWN_KEYWORD)
    s += std::string(" '") + value.text() + "'";
  s += ' ' + std::to_string(loc.first_line) + ':' + std::to_string(loc.first_column) + '-' +
       std::to_string(loc.last_line) + ':' + std::to_string(loc.last_column);
  return s;
}

// What the grammar does between tokens.
struct script {
  std::map<int, int> hint_after;        // token code -> hint announced after it
  std::map<int, int> hint_before_call;  // call number (from 0) -> hint announced before it
  // Called after each token with the scanner, the code and the call number.
  std::function<void(Scanner&, int, int)> after;
  int calls = 400;  // at most; the run stops after the first end of input
};

inline script hints_after(std::map<int, int> hints) {
  script s;
  s.hint_after = std::move(hints);
  return s;
}

inline script hints_before(std::map<int, int> hints) {
  script s;
  s.hint_before_call = std::move(hints);
  return s;
}

struct scan_result {
  std::vector<std::string> tokens;
  std::vector<std::string> findings;
  std::vector<std::string> debug;
};

// Bytes in memory handed out at most `largest_read` at a time, so that the
// scanner's buffer ends wherever a test wants it to.
class chunked_input final : public input_stream {
 public:
  chunked_input(std::string_view bytes, std::size_t largest_read)
      : bytes_(bytes), largest_read_(largest_read) {}
  std::size_t read(char* buffer, std::size_t size) override {
    return bytes_.read(buffer, std::min(size, largest_read_));
  }
  bool error() const override { return false; }

 private:
  memory_input bytes_;
  std::size_t largest_read_;
};

// One parse over an input held in memory, driven by hand.
class session {
 public:
  explicit session(std::string_view input, scan_options options = {},
                   std::size_t largest_read = scan_buffer_block)
      : scanner(ctx, options), in_(input, largest_read) {
    ctx.begin_parse(&in_, {}, nullptr, nullptr, &sink);
    scanner.scan_reset();
  }
  // The next token, described.
  std::string next() {
    code = scanner.scan_next_token();
    return describe_token(code, scanner.token_value(), scanner.token_location());
  }

  parse_context ctx;
  recording_sink sink;
  Scanner scanner;
  int code = 0;

 private:
  chunked_input in_;
};

// Tokens up to the end of input, with the grammar's hints from `s`.  With
// `debug_counted` DEBUG reports are only counted, and the count ends the
// traces.
inline scan_result scan_text(std::string_view input, const script& s = {},
                             scan_options options = {},
                             std::size_t largest_read = scan_buffer_block,
                             bool debug_counted = false) {
  session run(input, options, largest_read);
  if (debug_counted) run.sink.count_debug_only();
  scan_result r;
  for (int call = 0; call < s.calls; ++call) {
    if (auto h = s.hint_before_call.find(call); h != s.hint_before_call.end())
      run.scanner.scan_set_hint(h->second);
    r.tokens.push_back(run.next());
    if (run.code == 0) break;
    if (auto h = s.hint_after.find(run.code); h != s.hint_after.end())
      run.scanner.scan_set_hint(h->second);
    if (s.after) s.after(run.scanner, run.code, call);
  }
  r.findings = run.sink.findings;
  r.debug = run.sink.debug;
  if (debug_counted)
    r.debug.push_back(std::to_string(run.sink.counted_only(Severity::Debug)) + " counted");
  return r;
}

using lines = std::vector<std::string>;

// The scan with a shortcut, for reads of each of the largest sizes, gives the
// tokens, findings and traces of the scan without it.
inline void expect_same_scan(const scan_result& general, const std::string& input,
                             const script& s, scan_options shortcut,
                             std::initializer_list<std::size_t> largest_reads,
                             bool debug_counted = false) {
  for (std::size_t largest_read : largest_reads) {
    SCOPED_TRACE("reads of at most " + std::to_string(largest_read));
    const scan_result fast = scan_text(input, s, shortcut, largest_read, debug_counted);
    EXPECT_EQ(fast.tokens, general.tokens);
    EXPECT_EQ(fast.findings, general.findings);
    EXPECT_EQ(fast.debug, general.debug);
  }
}

}  // namespace tessary::scanner_test
