// The one lookup by name over a list of records that carry a `name`, for
// the grammar actions (lists still growing) and the checks (lists complete).
//
// The position of the first record of each name in a list of named records
// that grows only at its end and whose entries keep their names.  The index
// catches up with the entries appended since the last question, and starts
// afresh when asked about another list, so a lookup costs constant time
// instead of a walk over the list.  A list moved into another place can take
// its index along (`take_over`).
//
// The index is an open-addressed table of positions, at most half full (it
// grows four times over up to 2^16 slots, then doubles); each
// slot also keeps the high half of the name's hash, so that a probe reads the
// record behind a slot only when those bits agree, and a name's first slot is
// taken from those same bits, so that growing the index reads no record (but
// for an index past 2^32 slots).  Names are interned, so they are hashed and
// compared by identity.
//
// Made with the name table the names come from, the lookup keeps each
// name's first position in the name's note instead (see name_table), and
// needs no table of its own: a question then touches only the name and the
// record it finds.  A note is believed only where the list holds that name
// at that position, within the part indexed, so notes left by an earlier
// list mislead nothing.  Should another user claim the notes meanwhile, the
// lookup goes on with a table of its own, built afresh, for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/name_table.hpp"
#include "support/page_memory.hpp"

namespace tessary {

class first_of_name {
 public:
  first_of_name() = default;
  // A lookup that keeps its positions in the notes of `names`, which every
  // name it is asked about or finds in a list comes from; with none, one
  // with a table of its own.
  explicit first_of_name(name_table* names) : names_(names) {}

  template <class Record>
  std::optional<std::size_t> find(const std::vector<Record*>& list, Name name) {
    catch_up(list);
    if (owner_) {
      if (const std::size_t at = noted(list, name)) return at - 1;
      return find_beyond(list, name);
    }
    const uint64_t hash = hash_name(name);
    if (slot_count_) {
      const slot* const slots = index();
      const std::size_t mask = slot_count_ - 1;
      for (std::size_t i = home(hash, mask); slots[i].position; i = (i + 1) & mask)
        if (slots[i].tag == tag_of(hash) && list[slots[i].position - 1]->name == name)
          return slots[i].position - 1;
    }
    return find_beyond(list, name);
  }

  // find(), for a caller that appends the record of `name` to `list` at
  // once when the answer is none: the index then takes that record as the
  // list's next entry, found by the same probe (a list left without it is
  // indexed afresh at the next question).
  template <class Record>
  std::optional<std::size_t> find_or_add(const std::vector<Record*>& list, Name name) {
    catch_up(list);
    if (indexed_ < list.size() || list.size() + 1 >= max_indexed) return find(list, name);
    if (owner_) {
      if (const std::size_t at = noted(list, name)) return at - 1;
      note_first(name, list.size());
      ++indexed_;
      return std::nullopt;
    }
    if (2 * (count_ + 1) > slot_count_) grow(list);
    const uint64_t hash = hash_name(name);
    slot* const slots = index();
    const std::size_t mask = slot_count_ - 1;
    std::size_t i = home(hash, mask);
    for (; slots[i].position; i = (i + 1) & mask)
      if (slots[i].tag == tag_of(hash) && list[slots[i].position - 1]->name == name)
        return slots[i].position - 1;
    slots[i] = {static_cast<uint32_t>(list.size() + 1), tag_of(hash)};
    ++count_;
    ++indexed_;
    return std::nullopt;
  }

  // Forgets the list and gives the index's room back; the next question
  // starts afresh.
  void release() { start(nullptr); }

  // Takes over the index `other` keeps for the list at `former`, whose
  // entries now live, in the same order, in `list`; `other` starts afresh.
  // When `other` indexes another list, this index starts afresh on `list`.
  template <class Record>
  void take_over(first_of_name& other, const void* former, const std::vector<Record*>& list) {
    if (other.list_ == former) {
      slots_ = std::move(other.slots_);
      slot_count_ = other.slot_count_;
      count_ = other.count_;
      indexed_ = other.indexed_;
      list_ = &list;
      names_ = other.names_;
      owner_ = other.owner_;
      first_null_ = other.first_null_;
      other.owner_ = 0;
    } else {
      start(&list);
    }
    other.start(nullptr);
  }

 private:
  // Zero bytes are a free slot.
  struct slot {
    uint32_t position;  // 1 + the index in the list; 0: the slot is free
    uint32_t tag;       // the high half of the name's hash
  };
  static_assert(std::is_trivial_v<slot>);
  static constexpr std::size_t max_indexed = UINT32_MAX - 1;
  static constexpr std::size_t initial_slots = 64;
  static constexpr std::size_t quick_growth_slots = std::size_t{1} << 16;

  static uint64_t hash_name(Name name) {
    uint64_t h = reinterpret_cast<uintptr_t>(name);
    h ^= h >> 31;
    h *= 0x9e3779b97f4a7c15u;
    return h ^ (h >> 29);
  }
  static uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  // A name's first slot: the bits of its tag, then those of the low half.
  static std::size_t home(uint64_t hash, std::size_t mask) {
    return static_cast<std::size_t>(hash >> 32 | hash << 32) & mask;
  }

  void start(const void* list) {
    list_ = list;
    indexed_ = 0;
    count_ = 0;
    slots_ = page_memory();
    slot_count_ = 0;
    first_null_ = 0;
    owner_ = list && names_ ? names_->claim_notes() : 0;
  }
  slot* index() const { return reinterpret_cast<slot*>(slots_.data()); }

  // Starts afresh on another list (or a shorter one), and on a table of its
  // own once the notes are no longer this lookup's; then indexes the
  // entries appended since.
  template <class Record>
  void catch_up(const std::vector<Record*>& list) {
    if (owner_ && !names_->owns_notes(owner_)) {
      names_ = nullptr;
      start(&list);
    }
    if (&list != list_ || list.size() < indexed_) start(&list);
    for (; indexed_ < list.size() && indexed_ < max_indexed; ++indexed_) add(list, indexed_);
  }

  // Entries past what 32-bit positions can hold are looked at one by one.
  template <class Record>
  std::optional<std::size_t> find_beyond(const std::vector<Record*>& list, Name name) const {
    for (std::size_t i = indexed_; i < list.size(); ++i)
      if (list[i]->name == name) return i;
    return std::nullopt;
  }

  // With the notes: 1 + the position of the first entry named `name` among
  // those indexed, or 0 for none.  A note names a position of this list
  // only where the entry there has that name: every name of the indexed
  // entries has its first position noted, so any other note is one left by
  // another list.
  template <class Record>
  std::size_t noted(const std::vector<Record*>& list, Name name) const {
    if (!name) return first_null_;
    const std::size_t at = name_table::note(name);
    return at != 0 && at <= indexed_ && list[at - 1]->name == name ? at : 0;
  }
  // Notes `at` as the first position of `name`, found in no entry before.
  void note_first(Name name, std::size_t at) {
    if (name)
      name_table::set_note(name, static_cast<uint32_t>(at + 1));
    else
      first_null_ = at + 1;
  }

  // Indexes entry `at`, unless an earlier entry has its name.
  template <class Record>
  void add(const std::vector<Record*>& list, std::size_t at) {
    if (owner_) {
      const Name name = list[at]->name;
      if (!noted(list, name)) note_first(name, at);
      return;
    }
    if (2 * (count_ + 1) > slot_count_) grow(list);
    const Name name = list[at]->name;
    const uint64_t hash = hash_name(name);
    slot* const slots = index();
    const std::size_t mask = slot_count_ - 1;
    std::size_t i = home(hash, mask);
    for (; slots[i].position; i = (i + 1) & mask)
      if (slots[i].tag == tag_of(hash) && list[slots[i].position - 1]->name == name) return;
    slots[i] = {static_cast<uint32_t>(at + 1), tag_of(hash)};
    ++count_;
  }

  template <class Record>
  void grow(const std::vector<Record*>& list) {
    // Small indexes grow four times over, so that a long list is swept
    // through fewer times on its way up; large ones double.
    const std::size_t factor = slot_count_ < quick_growth_slots ? 4 : 2;
    const std::size_t count = slot_count_ ? factor * slot_count_ : initial_slots;
    page_memory larger_memory(count * sizeof(slot));
    slot* const larger = reinterpret_cast<slot*>(larger_memory.data());
    const std::size_t mask = count - 1;
    const bool tag_places = mask <= UINT32_MAX;
    const slot* const slots = index();
    for (std::size_t k = 0; k < slot_count_; ++k) {
      const slot s = slots[k];
      if (!s.position) continue;
      std::size_t i = tag_places ? s.tag & mask : home(hash_name(list[s.position - 1]->name), mask);
      while (larger[i].position) i = (i + 1) & mask;
      larger[i] = s;
    }
    slots_ = std::move(larger_memory);
    slot_count_ = count;
  }

  const void* list_ = nullptr;
  std::size_t indexed_ = 0;
  std::size_t count_ = 0;
  page_memory slots_;  // slot_count_ slots
  std::size_t slot_count_ = 0;  // a power of two, or 0
  // With the notes: their table and this lookup's claim on them (0 while
  // it keeps a table of its own), and 1 + the first position of a null
  // name among the entries indexed, or 0.
  name_table* names_ = nullptr;
  uint64_t owner_ = 0;
  std::size_t first_null_ = 0;
};

}  // namespace tessary
