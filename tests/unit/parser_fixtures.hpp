// Fixtures for the table builder and engine tests: toy grammars written as
// rule lists, a token source over a vector, and a sink that records every
// report with its formatted text.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>
#include <vector>

#include "context/diagnostics.hpp"
#include "grammar/context_reports.hpp"
#include "lalr/engine.hpp"
#include "lalr/lalr.hpp"

namespace tessary::fixtures {

using rule_list = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline grammar_definition make_grammar(std::vector<std::string> terminals, std::string start,
                                       const rule_list& rules) {
  grammar_definition g;
  g.terminals = std::move(terminals);
  g.start = std::move(start);
  for (const auto& [lhs, rhs] : rules) g.rules.push_back({lhs, rhs});
  return g;
}

// Toy grammars read token codes that are their symbol numbers.
inline int32_t same_number(int code) {
  return code <= 0 ? 0 : code;
}

struct token {
  int code = 0;
  location loc;
  semantic_value value;
};

// A one-character token on line 1 at `column`.
inline token at(int code, int32_t column, int32_t value = 0) {
  token t{code, {1, column, 1, column}, {}};
  t.value.set_integer(value);
  return t;
}

// Hands out the tokens in order, then end of input (code 0) at `end_location`
// for as long as it is asked.  Each read is noted in `trace` when one is set.
class vector_token_source {
 public:
  explicit vector_token_source(std::vector<token> tokens) : tokens_(std::move(tokens)) {}

  int next_token() {
    if (next_ < tokens_.size()) {
      current_ = tokens_[next_++];
    } else {
      current_ = token{0, end_location, {}};
    }
    ++reads_;
    if (trace) trace->push_back("read " + std::to_string(current_.code));
    return current_.code;
  }
  const semantic_value& token_value() const { return current_.value; }
  const location& token_location() const { return current_.loc; }

  int reads() const { return reads_; }

  location end_location{9, 1, 9, 1};
  std::vector<std::string>* trace = nullptr;

 private:
  std::vector<token> tokens_;
  std::size_t next_ = 0;
  token current_;
  int reads_ = 0;
};

struct recorded_report {
  Severity severity = Severity::Unused;
  location loc;
  std::string text;
  friend bool operator==(const recorded_report&, const recorded_report&) = default;
};

class recording_sink final : public message_sink {
 public:
  void report(const location* loc, Severity severity, const char* format,
              std::va_list args) override {
    reports.push_back({severity, loc ? *loc : location{}, format_message(format, args)});
  }
  std::vector<recorded_report> reports;
};

// One parse of `g` over `source`, its reports recorded in `reports`.
template <class Host>
parse_outcome parse_recorded(const grammar<Host>& g, vector_token_source& source, Host& host,
                             std::vector<recorded_report>& reports) {
  recording_sink sink;
  parse_context ctx;
  ctx.sink = &sink;
  context_reports context{ctx};
  const parse_outcome outcome = g.parse(source, context, host);
  reports = sink.reports;
  return outcome;
}

}  // namespace tessary::fixtures
