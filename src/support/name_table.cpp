#include "support/name_table.hpp"

namespace tessary {

Name name_table::intern_name(std::string_view text) {
  std::string& stored = names_.insert(text, [](std::string_view key) { return std::string(key); });
  return stored.c_str();
}

}  // namespace tessary
