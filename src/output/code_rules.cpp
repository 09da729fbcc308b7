/*
 * Finds a message code by a linear scan of the message table and copies its texts into a rule.
 */
#include "output/code_rules.hpp"

#include "output/codes.hpp"

namespace tessary::output {

std::optional<code_rule> rule_of_code(std::string_view code) {
  for (const message_kind& kind : message_kinds())
    if (kind.code == code)
      return code_rule{std::string(kind.format), kind.severity, std::string(kind.explanation)};
  return std::nullopt;
}

}  // namespace tessary::output
