// The text of a value being assembled by the scanner (a WORD, a TEXT_STRING,
// a TEXT_BLOCK): characters appended at its end, trailing ones trimmed.
//
// Its storage grows geometrically with std::realloc, so that a long text is
// moved by the allocator (a large block is remapped rather than copied) and
// the memory it leaves is not touched again; appending stays amortised
// constant time per character.  Memory running out throws std::bad_alloc,
// as a growing std::string would.  Clearing keeps the storage.
//
// The storage is laid out as a name table's heap_text, room for a stored
// length before the text and a byte after it, so that interning a long new
// text hands the storage itself to the table instead of copying the text;
// the next text then starts in storage of its own.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "support/name_table.hpp"

namespace tessary {

class text_accumulator {
 public:
  std::string_view view() const { return data_ ? std::string_view(text(), size_) : std::string_view(); }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  void append(std::string_view text) {
    if (text.empty()) return;
    if (capacity_ - size_ < text.size()) grow(text.size());
    std::memcpy(this->text() + size_, text.data(), text.size());
    size_ += text.size();
  }
  void push_back(char c) { append(std::string_view(&c, 1)); }

  // Drops the characters `c` at the end.
  void trim_trailing(char c) {
    while (size_ > 0 && text()[size_ - 1] == c) --size_;
  }

  // The text interned in `names`; leaves the accumulator empty.
  Name intern_in(name_table& names) {
    if (size_ == 0) return names.intern_name(std::string_view());
    const Name name = names.intern_name(heap_text{data_, size_});
    size_ = 0;
    if (!data_) capacity_ = 0;
    return name;
  }

 private:
  static constexpr std::size_t head_room = heap_text::head_room;

  char* text() const { return data_.get() + head_room; }

  void grow(std::size_t more) {
    std::size_t wanted = capacity_ < 64 ? 64 : capacity_ * 2;
    if (wanted - size_ < more) wanted = size_ + more;
    // The room before the text and the byte after it.
    void* moved = std::realloc(data_.get(), head_room + wanted + 1);
    if (!moved) throw std::bad_alloc();
    (void)data_.release();
    data_.reset(static_cast<char*>(moved));
    capacity_ = wanted;
  }

  heap_region data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tessary
