// The name table: one unique copy of every text held in the ICM records.
//
// `intern_name` returns the table's copy of a text, storing one on first
// sight.  Two interned texts are equal exactly when they are the same
// pointer, so records and checks compare names by identity; constant texts
// are interned before they are compared with a name.  Interned texts live as
// long as the table and never move.
//
// The copies live in large blocks of characters, each text NUL-terminated
// and preceded by its length (one byte below 255, else a marker byte and
// four bytes; texts of 4 GiB or more, at most a few in any input, keep
// their lengths in a list of their own).  Every copy has a number, its place
// in a list of copies kept in fixed pieces.  An open-addressed hash index of
// 8-byte slots, at most three quarters full, finds a text in constant time,
// so interning every token of a large file costs time linear in its length:
// a slot holds a copy's number and the low half of its hash, so that a probe
// reads a copy only when the hashes agree, and growing the index reads no
// text.  A table holds at most 2^32 - 1 texts (an input naming that many
// is over 8 GiB long); one more is refused with std::length_error.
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
    uint32_t number = 0;  // the copy's number + 1; 0: the slot is free
    uint32_t tag = 0;     // the low half of the hash
  };
  // The length byte before a text of 255 bytes or more, and the four-byte
  // length of a text whose length lives in long_texts_.
  static constexpr unsigned char wide_length = 0xff;
  static constexpr uint32_t long_text = UINT32_MAX;
  struct long_entry {
    const char* text;
    std::size_t length;
  };
  static constexpr std::size_t copies_per_piece = 4096;

  // Whether the copy `copy` is `text`; the text of a copy.
  bool holds(const char* copy, std::string_view text) const;
  std::string_view stored_text(const char* copy) const;
  const char* copy_at(uint32_t number) const {
    return pieces_[number / copies_per_piece][number % copies_per_piece];
  }

  // A NUL-terminated copy of `text` in the blocks, its length before it.
  const char* store(std::string_view text);
  // Doubles the index and places every copy again.
  void grow();

  std::vector<slot> slots_;  // a power of two long, at most three quarters full
  std::size_t count_ = 0;
  // The copies by number, in pieces of copies_per_piece that never move.
  std::vector<std::unique_ptr<const char*[]>> pieces_;
  std::vector<long_entry> long_texts_;
  uint32_t long_from_ = long_text;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused tail of the newest block
  std::size_t room_ = 0;  // its length
};

}  // namespace tessary
