#include "support/name_table.hpp"

#include <cstdint>
#include <cstring>

namespace tessary {

namespace {

constexpr std::size_t block_size = 64 * 1024;
// Texts longer than this get a block of their own, so that a long text
// block does not waste the rest of a shared one.
constexpr std::size_t own_block_length = block_size / 4;
constexpr std::size_t initial_slots = 1024;

// A hash for the short texts of a model file (numbers, names): the text is
// taken eight bytes at a time, each word folded in by a multiplication, and
// the sum is finished with the splitmix64 mixer, so that the low bits that
// pick a slot depend on every byte.
uint64_t hash_text(std::string_view text) {
  constexpr uint64_t odd = 0x9e3779b97f4a7c15u;
  uint64_t h = odd ^ text.size();
  const char* p = text.data();
  std::size_t left = text.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * odd;
    h ^= h >> 29;
  }
  if (left > 0) {
    // The last one to seven bytes, four, two and one at a time, each placed
    // above the ones before it as in the whole words.
    uint64_t word = 0;
    std::size_t k = 0;
    if (left & 4) {
      uint32_t four;
      std::memcpy(&four, p, 4);
      word = four;
      k = 4;
    }
    if (left & 2) {
      uint16_t two;
      std::memcpy(&two, p + k, 2);
      word |= uint64_t{two} << (8 * k);
      k += 2;
    }
    if (left & 1) word |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    h = (h ^ word) * odd;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9u;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebu;
  h ^= h >> 31;
  return h;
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
    return s.length == text.size() && std::memcmp(s.text, text.data(), text.size()) == 0;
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
