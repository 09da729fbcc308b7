// What the SARIF form says about a message code: its message format and the
// severity its messages carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessary/severity.hpp"

namespace tessary::output {

struct code_rule {
  std::string message_format;
  Severity severity = Severity::Unused;
};

// The rule of `code`; none for a code the table does not hold.
std::optional<code_rule> rule_of_code(std::string_view code);

}  // namespace tessary::output
