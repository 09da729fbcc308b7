// The text of a value being assembled by the scanner (a WORD, a TEXT_STRING,
// a TEXT_BLOCK): characters appended at its end, trailing ones trimmed.
//
// Its storage grows geometrically with std::realloc, so that a long text is
// moved by the allocator (a large block is remapped rather than copied) and
// the memory it leaves is not touched again; appending stays amortised
// constant time per character.  Memory running out throws std::bad_alloc,
// as a growing std::string would.  Clearing keeps the storage.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace tessary {

class text_accumulator {
 public:
  std::string_view view() const { return {data_.get(), size_}; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  void append(std::string_view text) {
    if (text.empty()) return;
    if (capacity_ - size_ < text.size()) grow(text.size());
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  void push_back(char c) { append(std::string_view(&c, 1)); }

  // Drops the characters `c` at the end.
  void trim_trailing(char c) {
    while (size_ > 0 && data_.get()[size_ - 1] == c) --size_;
  }

 private:
  struct release {
    void operator()(char* p) const { std::free(p); }
  };

  void grow(std::size_t more) {
    std::size_t wanted = capacity_ < 64 ? 64 : capacity_ * 2;
    if (wanted - size_ < more) wanted = size_ + more;
    void* moved = std::realloc(data_.get(), wanted);
    if (!moved) throw std::bad_alloc();
    data_.release();
    data_.reset(static_cast<char*>(moved));
    capacity_ = wanted;
  }

  std::unique_ptr<char, release> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tessary
