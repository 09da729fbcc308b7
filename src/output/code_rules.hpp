// What the SARIF form says about a message code: its message format, the
// severity its messages carry and, for an ERROR or WARNING, what it means
// and how to mend the model file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessary/severity.hpp"

namespace tessary::output {

struct code_rule {
  std::string message_format;
  Severity severity = Severity::Unused;
  std::string explanation;  // empty for INFO and DEBUG
};

// The rule of `code`; none for a code the table does not hold.
std::optional<code_rule> rule_of_code(std::string_view code);

}  // namespace tessary::output
