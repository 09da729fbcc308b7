// For the program that derives the built tables: the tables derived from the
// rules there and then, in place of the data that the derivation writes.
#include "grammar/built_tables.hpp"
#include "scanner/rule_dispatch.hpp"

namespace tessary {

dispatch_view built_rule_dispatch() {
  static const rule_dispatch derived = build_rule_dispatch();
  return view_of(derived);
}

std::optional<engine_view> built_icm11_tables() {
  return std::nullopt;
}

std::optional<engine_view> built_icm10_tables() {
  return std::nullopt;
}

built_rule_steps built_icm11_steps() {
  return {};
}

built_rule_steps built_icm10_steps() {
  return {};
}

}  // namespace tessary
