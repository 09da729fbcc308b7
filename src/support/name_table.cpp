#include "support/name_table.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tessary {

namespace {

constexpr std::size_t block_size = 64 * 1024;
// Texts longer than this get a block of their own, so that a long text
// block does not waste the rest of a shared one.
constexpr std::size_t own_block_length = block_size / 4;

uint64_t load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint64_t load4(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

uint64_t byte_at(const char* p, std::size_t i) {
  return static_cast<unsigned char>(p[i]);
}

// The splitmix64 finisher: every bit of the result depends on every bit of
// the argument, so the low bits that pick a slot depend on every byte.
uint64_t finish(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9u;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebu;
  h ^= h >> 31;
  return h;
}

// A hash for the short texts of a model file (numbers, names).  A text of up
// to sixteen bytes is read as two words that together cover it (overlapping
// when it is shorter than two whole words; its first, middle and last byte
// when it is shorter than four), with no loop and no byte past its end; a
// longer one sixteen bytes at a time and then its last sixteen.  The length
// is mixed in, so that texts the words cover alike still differ.
inline uint64_t hash_text(std::string_view text) {
  constexpr uint64_t odd = 0x9e3779b97f4a7c15u;
  constexpr uint64_t other = 0xc2b2ae3d27d4eb4fu;
  const char* p = text.data();
  const std::size_t n = text.size();
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t h = odd ^ n;
  if (n > 16) {
    const char* last = p + n - 16;
    for (; p < last; p += 16) {
      h = (h ^ load8(p)) * odd;
      h = (h ^ load8(p + 8)) * other;
      h ^= h >> 29;
    }
    a = load8(last);
    b = load8(last + 8);
  } else if (n >= 8) {
    a = load8(p);
    b = load8(p + n - 8);
  } else if (n >= 4) {
    a = load4(p);
    b = load4(p + n - 4);
  } else if (n > 0) {
    a = byte_at(p, 0) | byte_at(p, n / 2) << 8 | byte_at(p, n - 1) << 16;
  }
  return finish((h ^ a) * odd ^ (b * other));
}

// Whether the n bytes at p and at q are the same, read as the hash reads
// them for a short text.
inline bool same_bytes(const char* p, const char* q, std::size_t n) {
  if (n > 16) return std::memcmp(p, q, n) == 0;
  if (n >= 8) return load8(p) == load8(q) && load8(p + n - 8) == load8(q + n - 8);
  if (n >= 4) return load4(p) == load4(q) && load4(p + n - 4) == load4(q + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace

namespace {

uint32_t load_length(const char* p) {
  uint32_t length;
  std::memcpy(&length, p, sizeof length);
  return length;
}

}  // namespace

std::string_view name_table::stored_text(const char* copy) const {
  const unsigned char narrow = static_cast<unsigned char>(copy[-1]);
  if (narrow != wide_length) return {copy, narrow};
  const uint32_t length = load_length(copy - 1 - sizeof(uint32_t));
  if (length != long_text) return {copy, length};
  for (const long_entry& e : long_texts_)
    if (e.text == copy) return {e.text, e.length};
  return {};
}

bool name_table::holds(const char* copy, std::string_view text) const {
  const unsigned char narrow = static_cast<unsigned char>(copy[-1]);
  if (narrow != wide_length) return narrow == text.size() && same_bytes(copy, text.data(), narrow);
  // A wide copy is at least 255 bytes long, or as long as a long text.
  if (text.size() < wide_length && text.size() < long_from_) return false;
  return stored_text(copy) == text;
}

Name name_table::intern_name(std::string_view text) {
  const uint64_t hash = hash_text(text);
  const uint64_t tag = hash & hash_kept_;
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const slot s = slots_[i];
    if (!s) break;
    if ((s & tag_mask) == tag) {
      const char* copy = copy_at(s);
      if (holds(copy, text)) return copy;
    }
  }
  const slot kept = store(text) | tag;
  ++count_;
  if (4 * count_ > 3 * slots_.size()) {
    grow();
    mask = slots_.size() - 1;
    i = hash & mask;
    while (slots_[i]) i = (i + 1) & mask;
  }
  slots_[i] = kept;
  return copy_at(kept);
}

name_table::slot name_table::store(std::string_view text) {
  // The length before the text: one byte, or four bytes and the marker.
  const bool narrow = text.size() < wide_length && text.size() < long_from_;
  const std::size_t head_length = narrow ? 1 : 1 + sizeof(uint32_t);
  const std::size_t need = head_length + text.size() + 1;
  std::size_t block;
  std::size_t start;
  const bool new_block = need > own_block_length || shared_ == SIZE_MAX || need > block_size - used_;
  if (new_block && blocks_.size() >> block_bits)
    throw std::length_error("more names than a name table holds");
  if (need > own_block_length) {
    block = blocks_.size();
    start = 0;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
  } else {
    if (new_block) {
      shared_ = blocks_.size();
      used_ = 0;
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
    }
    block = shared_;
    start = used_;
    used_ += need;
  }
  char* place = blocks_[block].get() + start + head_length;
  if (narrow) {
    place[-1] = static_cast<char>(text.size());
  } else {
    const uint32_t length =
        text.size() < long_from_ ? static_cast<uint32_t>(text.size()) : long_text;
    std::memcpy(place - head_length, &length, sizeof length);
    place[-1] = static_cast<char>(wide_length);
    if (length == long_text) long_texts_.push_back({place, text.size()});
  }
  if (!text.empty()) std::memcpy(place, text.data(), text.size());
  place[text.size()] = '\0';
  return (static_cast<uint64_t>(block) << place_bits | (start + head_length)) << tag_bits;
}

void name_table::grow() {
  std::vector<slot> larger(slots_.size() * 2);
  std::size_t mask = larger.size() - 1;
  for (const slot s : slots_) {
    if (!s) continue;
    std::size_t i = (mask <= hash_kept_ ? s : hash_text(stored_text(copy_at(s)))) & mask;
    while (larger[i]) i = (i + 1) & mask;
    larger[i] = s;
  }
  slots_.swap(larger);
}

}  // namespace tessary
