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
// A slot of the index is 16 bytes: the copy, the length and the low half
// of the hash, so that a probe reads a copy only when both agree.  Texts of
// 4 GiB or more (at most a few in any input) keep their lengths in a list of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tessary {

// An interned text, or nullptr for none.  Always NUL-terminated.
using Name = const char*;

class name_table {
 public:
  name_table() = default;
  // A table that keeps the lengths of texts of `long_from` bytes or more in
  // its list of long texts, as it does for texts of 4 GiB; for tests.
  explicit name_table(uint32_t long_from) : long_from_(long_from) {}
  name_table(const name_table&) = delete;
  name_table& operator=(const name_table&) = delete;

  Name intern_name(std::string_view text);

  std::size_t size() const { return count_; }

 private:
  struct slot {
    const char* text = nullptr;  // nullptr: the slot is free
    uint32_t length = 0;         // long_text: see long_texts_
    uint32_t tag = 0;            // the low half of the hash
  };
  static constexpr uint32_t long_text = UINT32_MAX;
  struct long_entry {
    const char* text;
    std::size_t length;
  };

  // Whether the slot holds `text`; the text a slot holds.
  bool holds(const slot& s, std::string_view text) const;
  std::string_view stored_text(const slot& s) const;

  // A NUL-terminated copy of `text` in the blocks.
  const char* store(std::string_view text);
  // Doubles the index and places every stored text again.
  void grow();

  std::vector<slot> slots_;  // a power of two long, at most half full
  std::size_t count_ = 0;
  std::vector<long_entry> long_texts_;
  uint32_t long_from_ = long_text;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused tail of the newest block
  std::size_t room_ = 0;  // its length
};

}  // namespace tessary
