// The parse context as the parser engine's error reporter: a syntax error or
// a stack overflow is an ERROR report at the token's location.
#pragma once

#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"

namespace tessary {

struct context_reports {
  parse_context& ctx;

  void error(const location& at, const char* text) {
    icm_report(ctx, Severity::Error, &at, "%s", text);
  }
};

}  // namespace tessary
