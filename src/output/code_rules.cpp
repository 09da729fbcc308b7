#include "output/code_rules.hpp"

namespace tessary::output {

std::optional<code_rule> rule_of_code(std::string_view) {
  return std::nullopt;
}

}  // namespace tessary::output
