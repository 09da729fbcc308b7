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
// their lengths in a list of their own) and, before that, a note: a 32-bit
// word of the name's own, 0 when the name is new, that one user at a time
// may keep there (see `claim_notes`), so that a lookup by name needs no
// index of its own.  An open-addressed hash index of
// 8-byte slots, at most three quarters full, finds a text in constant time,
// so interning every token of a large file costs time linear in its length.
// A slot is one word: where the copy is (its block's number and its place in
// the block, 40 bits) and the low 24 bits of its hash, so that a probe reads
// a copy only when those agree, and growing an index of up to 2^24 slots
// reads no text.  The index and the full-size blocks of a large input are
// regions that the system may back with large pages (see page_memory).
//
// A text assembled in a heap region of its own (see `heap_text`) may be
// interned from there: when it is new and too long to share a block, the
// table keeps the region itself as that text's block instead of copying it,
// so a long text's pages are written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "support/page_memory.hpp"

namespace tessary {

// An interned text, or nullptr for none.  Always NUL-terminated.
using Name = const char*;

// A region from std::malloc, given back with std::free.
struct heap_release {
  void operator()(char* p) const noexcept { std::free(p); }
};
using heap_region = std::unique_ptr<char, heap_release>;

// A text in a heap region: it starts `head_room` bytes into the region, and
// the region has at least one byte more after its end.
struct heap_text {
  // The note, the four-byte length and the marker byte.
  static constexpr std::size_t head_room = sizeof(uint32_t) + sizeof(uint32_t) + 1;
  heap_region& region;
  std::size_t length;
  std::string_view text() const { return {region.get() + head_room, length}; }
};

class name_table {
 private:
  static constexpr int tag_bits = 24, place_bits = 21, block_bits = 19;
  static constexpr std::size_t initial_slots = 256;
  static constexpr uint32_t short_length = 16;  // see short_below_

 public:
  name_table() : slots_(initial_slots * sizeof(slot)), slot_count_(initial_slots) {}
  // A table that keeps the lengths of texts of `long_from` bytes or more in
  // its list of long texts, as it does for texts of 4 GiB, and keeps only
  // `hash_bits` (at most 24) of each hash, so that indexes from 2^hash_bits
  // slots on hash every text again when they grow; for tests.
  explicit name_table(uint32_t long_from, int hash_bits = tag_bits)
      : slots_(initial_slots * sizeof(slot)),
        slot_count_(initial_slots),
        long_from_(long_from),
        short_below_(long_from < short_length + 1 ? long_from : short_length + 1),
        hash_kept_((uint64_t{1} << hash_bits) - 1) {}
  name_table(const name_table&) = delete;
  name_table& operator=(const name_table&) = delete;

  Name intern_name(std::string_view text);
  // The same for a text in a heap region; the region is taken (left empty)
  // when the table keeps it as the text's copy.
  Name intern_name(heap_text text);

  std::size_t size() const { return count_; }

  // The notes: a name's note is 0 until set and keeps what it was last set
  // to.  A user of the notes claims them first and gets a number of its
  // own; while it still owns them (no later claim was made), no other user
  // has set a note.  A name is any name this table returned.
  uint64_t claim_notes() { return ++note_owner_; }
  bool owns_notes(uint64_t owner) const { return owner == note_owner_; }
  static uint32_t note(Name name) {
    uint32_t value;
    std::memcpy(&value, note_place(name), sizeof value);
    return value;
  }
  static void set_note(Name name, uint32_t value) {
    std::memcpy(const_cast<char*>(note_place(name)), &value, sizeof value);
  }

 private:
  // A slot: 0 when free, else the copy's block number (19 bits), its place
  // in the block (21 bits; never 0, as the length comes first) and the low
  // bits of its hash (24 bits), from the top down.
  using slot = uint64_t;
  static constexpr std::size_t note_size = sizeof(uint32_t);
  static constexpr uint64_t tag_mask = (uint64_t{1} << tag_bits) - 1;
  // The length byte before a text of 255 bytes or more, and the four-byte
  // length of a text whose length lives in long_texts_.
  static constexpr unsigned char wide_length = 0xff;
  static constexpr uint32_t long_text = UINT32_MAX;
  // Where a copy's note lies: before its one-byte or five-byte length.
  static const char* note_place(Name copy) {
    const bool wide = static_cast<unsigned char>(copy[-1]) == wide_length;
    return copy - 1 - (wide ? sizeof(uint32_t) : 0) - note_size;
  }
  struct long_entry {
    const char* text;
    std::size_t length;
  };

  // Whether the copy `copy` is `text`; the text of a copy.
  bool holds(const char* copy, std::string_view text) const;
  std::string_view stored_text(const char* copy) const;
  const char* copy_at(slot s) const {
    return block_starts_[s >> (tag_bits + place_bits)] +
           ((s >> tag_bits) & ((uint64_t{1} << place_bits) - 1));
  }

  // The copy of the text whose hash is `hash` for which `same(copy)` holds;
  // else adds one.  The first `skipped` slots from the text's own were
  // looked at already (none of them free).
  // `region`, when not null, holds `text` as a heap_text does.
  template <class Same>
  Name find(std::string_view text, uint64_t hash, Same same, heap_region* region,
            std::size_t skipped);
  // intern_name for a short text, and for one of short_below_ bytes or
  // more, kept apart so that the short texts' path saves no registers.
  Name intern_short(std::string_view text);
  // find() for a short text whose words are `a` and `b`.
  [[gnu::noinline]] Name find_short(std::string_view text, uint64_t hash, uint64_t a, uint64_t b);
  [[gnu::noinline]] Name intern_long(std::string_view text, heap_region* region);
  // Stores `text` in the free slot `free` (or in one of the index grown).
  [[gnu::noinline]] Name add(std::string_view text, uint64_t hash, std::size_t free,
                             heap_region* region);
  // A NUL-terminated copy of `text` in the blocks, its length before it;
  // returns the slot's word for it (without the hash).  A text that gets a
  // block of its own takes `region` as that block when there is one.
  slot store(std::string_view text, heap_region* region);
  // Keeps the region that holds `text` as a new block of its own, the
  // length written before the text and a NUL after it; returns its slot's
  // word as store does.
  slot adopt(std::string_view text, heap_region& region);
  // Writes the wide length before the copy at `place` (the four bytes and
  // the marker), listing a long text in long_texts_.
  void write_wide_length(char* place, std::size_t length);
  // Doubles the index and places every copy again.
  void grow();

  slot* index() const { return reinterpret_cast<slot*>(slots_.data()); }

  page_memory slots_;  // slot_count_ slots, at most three quarters full
  std::size_t slot_count_;  // a power of two
  std::size_t count_ = 0;
  std::vector<long_entry> long_texts_;
  uint32_t long_from_ = long_text;
  // Texts shorter than this (at most sixteen bytes, all with a one-byte
  // length) are hashed and compared as two words.
  uint32_t short_below_ = short_length + 1;
  uint64_t hash_kept_ = tag_mask;  // the bits of a hash that its slot keeps
  // Where each block starts, by number: blocks of block_size, and one of its
  // own for each text too long to share one; a copy starts in the first
  // block_size bytes of its block.  A block is one of blocks_, or a region
  // kept from a heap_text (one of regions_).
  std::vector<char*> block_starts_;
  std::vector<page_memory> blocks_;
  std::vector<heap_region> regions_;
  std::size_t used_ = 0;  // the bytes used in the newest shared block
  std::size_t shared_room_ = 0;  // the bytes left in it (0: none yet)
  std::size_t shared_ = SIZE_MAX;  // its number; SIZE_MAX: none yet
  uint64_t note_owner_ = 0;  // the latest claim of the notes
};

}  // namespace tessary
