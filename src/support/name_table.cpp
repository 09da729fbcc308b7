#include "support/name_table.hpp"

#include <cstdint>
#include <cstring>

namespace tessary {

namespace {

constexpr std::size_t block_size = 64 * 1024;
// Texts longer than this get a block of their own, so that a long text
// block does not waste the rest of a shared one.
constexpr std::size_t own_block_length = block_size / 4;
constexpr std::size_t initial_slots = 256;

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

// The low half of the hash, which also picks the slot in any table of up to
// 2^32 slots, so that growing the table needs no text hashed again.
uint32_t tag_of(uint64_t hash) {
  return static_cast<uint32_t>(hash);
}

}  // namespace

std::string_view name_table::stored_text(const slot& s) const {
  if (s.length != long_text) return {s.text, s.length};
  for (const long_entry& e : long_texts_)
    if (e.text == s.text) return {e.text, e.length};
  return {};
}

bool name_table::holds(const slot& s, std::string_view text) const {
  if (s.length != long_text)
    return s.length == text.size() && same_bytes(s.text, text.data(), text.size());
  return text.size() >= long_from_ && stored_text(s) == text;
}

Name name_table::intern_name(std::string_view text) {
  if (slots_.empty()) slots_.resize(initial_slots);
  const uint64_t hash = hash_text(text);
  const uint32_t tag = tag_of(hash);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (!s.text) break;
    if (s.tag == tag && holds(s, text)) return s.text;
  }
  const char* copy = store(text);
  uint32_t length = long_text;
  if (text.size() < long_from_)
    length = static_cast<uint32_t>(text.size());
  else
    long_texts_.push_back({copy, text.size()});
  if (2 * (count_ + 1) > slots_.size()) grow();
  mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].text) i = (i + 1) & mask;
  slots_[i] = {copy, length, tag};
  ++count_;
  return copy;
}

const char* name_table::store(std::string_view text) {
  std::size_t need = text.size() + 1;
  char* place;
  if (need > own_block_length) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
    place = blocks_.back().get();
  } else {
    if (need > room_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
      free_ = blocks_.back().get();
      room_ = block_size;
    }
    place = free_;
    free_ += need;
    room_ -= need;
  }
  if (!text.empty()) std::memcpy(place, text.data(), text.size());
  place[text.size()] = '\0';
  return place;
}

void name_table::grow() {
  std::vector<slot> larger(slots_.size() * 2);
  std::size_t mask = larger.size() - 1;
  for (const slot& s : slots_) {
    if (!s.text) continue;
    std::size_t i = (mask <= UINT32_MAX ? s.tag : hash_text(stored_text(s))) & mask;
    while (larger[i].text) i = (i + 1) & mask;
    larger[i] = s;
  }
  slots_.swap(larger);
}

}  // namespace tessary
