// The name table: one unique copy of every text held in the ICM records.
//
// `intern_name` returns the table's copy of a text, storing one on first
// sight.  Two interned texts are equal exactly when they are the same
// pointer, so records and checks compare names by identity; constant texts
// are interned before they are compared with a name.  Interned texts live as
// long as the table.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "support/btree.hpp"

namespace tessary {

// An interned text, or nullptr for none.  Always NUL-terminated.
using Name = const char*;

class name_table {
 public:
  name_table() = default;
  name_table(const name_table&) = delete;
  name_table& operator=(const name_table&) = delete;

  Name intern_name(std::string_view text);

  std::size_t size() const { return names_.size(); }

 private:
  struct compare_text {
    int operator()(const std::string& stored, std::string_view key) const {
      // Byte-wise as unsigned bytes, the shorter text first on a common prefix.
      int c = std::string_view(stored).compare(key);
      return -c;  // negative: the key belongs to the left
    }
  };
  btree<std::string, compare_text> names_;
};

}  // namespace tessary
