#include "support/name_table.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/block_growth.hpp"

namespace tessary {

namespace {

constexpr std::size_t block_size = page_memory::large_size;
// The first shared block: a short input's names share its pages.
constexpr std::size_t first_block_size = 4 * 1024;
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

// Copies `text` to `to`: a text of up to sixteen bytes by two overlapping
// moves, as words_of reads it, a longer one by memcpy.
void copy_text(char* to, std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n > 16) {
    std::memcpy(to, p, n);
  } else if (n >= 8) {
    const uint64_t a = load8(p), b = load8(p + n - 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    const uint32_t a = static_cast<uint32_t>(load4(p)), b = static_cast<uint32_t>(load4(p + n - 4));
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    to[0] = p[0];
    to[n / 2] = p[n / 2];
    to[n - 1] = p[n - 1];
  }
}

// The high and the low half of the 128-bit product, folded: every bit of
// the result depends on every bit of both arguments, the low bits that pick
// a slot too.
inline uint64_t fold_product(uint64_t x, uint64_t y) {
  __extension__ using wide = unsigned __int128;
  const wide product = static_cast<wide>(x) * y;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

constexpr uint64_t odd = 0x9e3779b97f4a7c15u;
constexpr uint64_t other = 0xc2b2ae3d27d4eb4fu;

// The two words that together cover a text of up to sixteen bytes, with no
// loop and no byte past its end: overlapping words when it is shorter than
// two whole words, its first, middle and last byte when it is shorter than
// four.  Two texts of one length are equal exactly when their words are.
struct short_words {
  uint64_t a = 0;
  uint64_t b = 0;
  bool operator==(const short_words&) const = default;
};

inline short_words words_of(const char* p, std::size_t n) {
  if (n >= 8) return {load8(p), load8(p + n - 8)};
  if (n >= 4) return {load4(p), load4(p + n - 4)};
  if (n > 0) return {byte_at(p, 0) | byte_at(p, n / 2) << 8 | byte_at(p, n - 1) << 16, 0};
  return {};
}

// The hash of a short text: its words and its length, mixed in so that
// texts the words cover alike still differ, in one product.
inline uint64_t hash_short(short_words w, std::size_t n) {
  return fold_product(w.a ^ odd, w.b ^ other ^ n);
}

// The hash of any text: a longer one is read sixteen bytes at a time and
// then its last sixteen.
inline uint64_t hash_text(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n <= 16) return hash_short(words_of(p, n), n);
  uint64_t h = odd ^ n;
  const char* last = p + n - 16;
  for (; p < last; p += 16) {
    h = (h ^ load8(p)) * odd;
    h = (h ^ load8(p + 8)) * other;
    h ^= h >> 29;
  }
  return fold_product(h ^ load8(last) ^ odd, load8(last + 8) ^ other);
}

}  // namespace

namespace {

// Numbers a new block kept by `owner`, which starts at `start`; a failure
// leaves both lists as they were and `owner` with its memory.
template <class Owner>
void keep_block(std::vector<char*>& starts, std::vector<Owner>& owners, Owner& owner, char* start) {
  starts.push_back(start);
  try {
    owners.push_back(std::move(owner));
  } catch (...) {
    starts.pop_back();
    throw;
  }
}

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
  if (narrow != wide_length) return narrow == text.size() && std::memcmp(copy, text.data(), narrow) == 0;
  // A wide copy is at least 255 bytes long, or as long as a long text.
  if (text.size() < wide_length && text.size() < long_from_) return false;
  return stored_text(copy) == text;
}

template <class Same>
Name name_table::find(std::string_view text, uint64_t hash, Same same, heap_region* region,
                      std::size_t skipped) {
  const uint64_t tag = hash & hash_kept_;
  const slot* const slots = index();
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t i = (hash + skipped) & mask;; i = (i + 1) & mask) {
    const slot s = slots[i];
    if (!s) return add(text, hash, i, region);
    if ((s & tag_mask) == tag) {
      const char* copy = copy_at(s);
      if (same(copy)) return copy;
    }
  }
}

inline Name name_table::intern_short(std::string_view text) {
  // A short copy has its length in the byte before it; its words are
  // compared with the text's, read once for the hash.  Most names are found
  // in the slot they hash to: that probe comes first, with nothing else to
  // keep, and the others go the whole way from that slot.
  const std::size_t n = text.size();
  const short_words words = words_of(text.data(), n);
  const uint64_t hash = hash_short(words, n);
  const std::size_t home = hash & (slot_count_ - 1);
  const slot s = index()[home];
  if (!s) return add(text, hash, home, nullptr);
  if (((s ^ hash) & hash_kept_) == 0) {
    const char* copy = copy_at(s);
    if (static_cast<unsigned char>(copy[-1]) == n && words_of(copy, n) == words) return copy;
  }
  return find_short(text, hash, words.a, words.b);
}

Name name_table::find_short(std::string_view text, uint64_t hash, uint64_t a, uint64_t b) {
  const std::size_t n = text.size();
  const short_words words{a, b};
  return find(
      text, hash,
      [&](const char* copy) {
        return static_cast<unsigned char>(copy[-1]) == n && words_of(copy, n) == words;
      },
      nullptr, 1);
}

Name name_table::intern_name(std::string_view text) {
  if (text.size() < short_below_) return intern_short(text);
  return intern_long(text, nullptr);
}

Name name_table::intern_name(heap_text text) {
  if (text.length < short_below_) return intern_short(text.text());
  return intern_long(text.text(), &text.region);
}

Name name_table::intern_long(std::string_view text, heap_region* region) {
  return find(
      text, hash_text(text), [&](const char* copy) { return holds(copy, text); }, region, 0);
}

Name name_table::add(std::string_view text, uint64_t hash, std::size_t free, heap_region* region) {
  const slot kept = store(text, region) | (hash & hash_kept_);
  ++count_;
  if (4 * count_ > 3 * slot_count_) {
    grow();
    const std::size_t mask = slot_count_ - 1;
    free = hash & mask;
    while (index()[free]) free = (free + 1) & mask;
  }
  index()[free] = kept;
  return copy_at(kept);
}

name_table::slot name_table::store(std::string_view text, heap_region* region) {
  // The note and the length before the text: one byte, or four bytes and
  // the marker.
  const bool narrow = text.size() < wide_length && text.size() < long_from_;
  const std::size_t head_length = note_size + (narrow ? 1 : 1 + sizeof(uint32_t));
  const std::size_t need = head_length + text.size() + 1;
  // A shared block's size follows from its number alone; a text that does
  // not fit into a fresh one of the next size gets a block of its own.
  const bool fits = need <= own_block_length && need <= shared_room_;
  const bool new_block = !fits;
  if (new_block && block_starts_.size() >> block_bits)
    throw std::length_error("more names than a name table holds");
  const std::size_t next_size =
      fits ? 0 : grown_block_size(block_starts_.size(), first_block_size, block_size);
  const bool own = !fits && (need > own_block_length || need > next_size);
  // Such a text is always a wide one: longer than the first shared block.
  if (own && region && !narrow) return adopt(text, *region);
  std::size_t block;
  std::size_t start;
  if (own) {
    block = block_starts_.size();
    start = 0;
    page_memory memory(need, false);
    keep_block(block_starts_, blocks_, memory, memory.data());
  } else {
    if (new_block) {
      page_memory memory(next_size, false);
      keep_block(block_starts_, blocks_, memory, memory.data());
      shared_ = block_starts_.size() - 1;
      used_ = 0;
      shared_room_ = next_size;
    }
    block = shared_;
    start = used_;
    used_ += need;
    shared_room_ -= need;
  }
  char* place = block_starts_[block] + start + head_length;
  if (narrow)
    place[-1] = static_cast<char>(text.size());
  else
    write_wide_length(place, text.size());
  std::memset(place - head_length, 0, note_size);
  copy_text(place, text);
  place[text.size()] = '\0';
  return (static_cast<uint64_t>(block) << place_bits | (start + head_length)) << tag_bits;
}

name_table::slot name_table::adopt(std::string_view text, heap_region& region) {
  constexpr std::size_t head_length = heap_text::head_room;
  static_assert(head_length == note_size + sizeof(uint32_t) + 1);
  // The region may be longer than the text needs (it grew by doubling):
  // the rest is given back, which moves nothing.
  const std::size_t need = head_length + text.size() + 1;
  if (char* fitted = static_cast<char*>(std::realloc(region.get(), need))) {
    (void)region.release();
    region.reset(fitted);
  }
  const std::size_t block = block_starts_.size();
  char* place = region.get() + head_length;
  keep_block(block_starts_, regions_, region, region.get());
  write_wide_length(place, text.size());
  std::memset(place - head_length, 0, note_size);
  place[text.size()] = '\0';
  return (static_cast<uint64_t>(block) << place_bits | head_length) << tag_bits;
}

void name_table::write_wide_length(char* place, std::size_t length) {
  const uint32_t kept = length < long_from_ ? static_cast<uint32_t>(length) : long_text;
  std::memcpy(place - 1 - sizeof kept, &kept, sizeof kept);
  place[-1] = static_cast<char>(wide_length);
  if (kept == long_text) long_texts_.push_back({place, length});
}

void name_table::grow() {
  const std::size_t count = slot_count_ * 2;
  page_memory larger_memory(count * sizeof(slot));
  slot* const larger = reinterpret_cast<slot*>(larger_memory.data());
  const std::size_t mask = count - 1;
  const slot* const slots = index();
  for (std::size_t k = 0; k < slot_count_; ++k) {
    const slot s = slots[k];
    if (!s) continue;
    std::size_t i = (mask <= hash_kept_ ? s : hash_text(stored_text(copy_at(s)))) & mask;
    while (larger[i]) i = (i + 1) & mask;
    larger[i] = s;
  }
  slots_ = std::move(larger_memory);
  slot_count_ = count;
}

}  // namespace tessary
