// For the program that derives the built tables: the tables derived from the
// rules there and then, in place of the data that the derivation writes.
#include "grammar/built_tables.hpp"
#include "scanner/rule_dispatch.hpp"

namespace tessary {

rule_dispatch built_rule_dispatch() {
  return build_rule_dispatch();
}

std::optional<engine_tables> built_icm11_tables() {
  return std::nullopt;
}

std::optional<engine_tables> built_icm10_tables() {
  return std::nullopt;
}

}  // namespace tessary
