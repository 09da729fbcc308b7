// The name table: one unique copy of every text held in the ICM records.
//
// `intern_name` returns the table's copy of a text, storing one on first
// sight.  Two interned texts are equal exactly when they are the same
// pointer, so records and checks compare names by identity; constant texts
// are interned before they are compared with a name.  Interned texts live as
// long as the table and never move.
//
// The copies live in large blocks of characters, each text NUL-terminated;
// an open-addressed hash index over them finds a text in constant time, so
// interning every token of a large file costs time linear in its length.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tessary {

// An interned text, or nullptr for none.  Always NUL-terminated.
using Name = const char*;

class name_table {
 public:
  name_table() = default;
  name_table(const name_table&) = delete;
  name_table& operator=(const name_table&) = delete;

  Name intern_name(std::string_view text);

  std::size_t size() const { return count_; }

 private:
  struct slot {
    const char* text = nullptr;  // nullptr: the slot is free
    std::size_t length = 0;
    std::size_t hash = 0;
  };

  // A NUL-terminated copy of `text` in the blocks.
  const char* store(std::string_view text);
  // Doubles the index and places every stored text again.
  void grow();

  std::vector<slot> slots_;  // a power of two long, at most half full
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused tail of the newest block
  std::size_t room_ = 0;  // its length
};

}  // namespace tessary
