// The ICM record model: the in-memory form of one ICM file.
//
// A tree of plain records rooted in one `icm_file`.  Texts are interned
// (`Name`): two texts are equal exactly when the pointers are.  Integers are
// 32-bit, real values doubles, flags 0 or 1, and a record that carries a
// span (`record_location`) has it first; diagnostics about a record are
// reported there.
//
// Every record of a parse lives in the parse's `record_arena` and is freed
// with it, so a record that an action drops, or that error recovery pops off
// the value stack, is never leaked; the lists below hold non-owning pointers
// into the arena, in input order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "context/location.hpp"
#include "support/block_growth.hpp"
#include "support/name_table.hpp"
#include "support/page_memory.hpp"

namespace tessary {

class record_arena;

// A span as a record keeps it, in 8 bytes instead of 32: one word that packs
// the first line (31 bits), the lines it reaches past the first (9 bits),
// the first column (10 bits) and the last column (12 bits), as they fit for
// nearly every span of any input.  A span that does not fit, a long one or
// one far to the right, is kept whole in the record arena, and the word
// holds the way to it instead, so every count stays exact.  A record's span
// is set through its arena (`record_arena::set`) and read with `get`.
//
// The word also keeps one mark for the record that holds it (`marked`),
// clear at first: setting or taking over the span leaves it as it was, and
// the span read is the same either way.
class record_location {
 public:
  record_location() = default;

  location get() const {
    if (word_ & whole_mark) return *whole();
    const int64_t first_line = field(line_at, line_bits);
    const int64_t first_column = field(first_column_at, first_column_bits);
    return {first_line, first_column, first_line + field(reach_at, reach_bits),
            field(last_column_at, last_column_bits)};
  }

  // The first line and column alone, as sorting reads them.
  int64_t first_line() const {
    if (word_ & whole_mark) return whole()->first_line;
    return field(line_at, line_bits);
  }
  int64_t first_column() const {
    if (word_ & whole_mark) return whole()->first_column;
    return field(first_column_at, first_column_bits);
  }

  // The span for a report made in the same expression: what `here()`
  // returns converts to the `const location*` a report takes, and lasts
  // until the end of that expression.
  struct for_report {
    location span;
    operator const location*() const { return &span; }
  };
  for_report here() const { return {get()}; }

  friend bool operator==(const record_location& a, const record_location& b) {
    return a.get() == b.get();
  }

  bool marked() const { return (word_ & owner_mark) != 0; }
  void mark() { word_ |= owner_mark; }
  // Takes the span of `other`, keeping this word's mark.
  void take_span(const record_location& other) {
    word_ = (other.word_ & ~owner_mark) | (word_ & owner_mark);
  }

 private:
  friend class record_arena;
  // The lowest bit set: the rest is the address of the whole span (which
  // the arena aligns to 8 bytes).  Clear: the packed counts above the mark,
  // so that a word of zeros is the empty span, unmarked.
  static constexpr uint64_t whole_mark = 1;
  static constexpr uint64_t owner_mark = 2;
  static constexpr int line_at = 2, line_bits = 31;
  static constexpr int reach_at = line_at + line_bits, reach_bits = 9;
  static constexpr int first_column_at = reach_at + reach_bits, first_column_bits = 10;
  static constexpr int last_column_at = first_column_at + first_column_bits, last_column_bits = 12;
  static_assert(last_column_at + last_column_bits == 64);
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));

  const location* whole() const {
    const uint64_t address = word_ & ~(whole_mark | owner_mark);
    return reinterpret_cast<const location*>(static_cast<uintptr_t>(address));
  }
  int64_t field(int at, int bits) const {
    return static_cast<int64_t>((word_ >> at) & ((uint64_t{1} << bits) - 1));
  }

  uint64_t word_ = 0;
};

// A list that a record keeps once it is complete, its items in the record
// arena: no heap block and no destructor of its own, and no room left over.
// It is set through the arena (`record_arena::assign`).
template <class T>
class record_list {
 public:
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T& front() const { return items_[0]; }
  const T& back() const { return items_[size_ - 1]; }

 private:
  friend class record_arena;
  T* items_ = nullptr;
  std::size_t size_ = 0;
};

struct icm_header {
  record_location loc;
  Name icm_ver = nullptr;
  Name file_name = nullptr;
  Name file_rev = nullptr;
  Name date = nullptr;
  Name source = nullptr;
  Name notes = nullptr;
  Name disclaimer = nullptr;
  Name copyright = nullptr;
  Name support = nullptr;
  Name redistribution = nullptr;  // "Yes", "No" or "Specific"
  Name redistribution_text = nullptr;
};

// What a path element is: the keyword of its line.
enum class path_kind : uint8_t { model_pinmap, section, fork, model_nodemap, n_section };

// The keyword of a path element's line, as the file writes it: a constant
// text for messages, not an interned Name (never compare it with one).
inline const char* keyword_of(path_kind kind) {
  switch (kind) {
    case path_kind::model_pinmap:
      return "Model_pinmap";
    case path_kind::section:
      return "Section";
    case path_kind::fork:
      return "Fork";
    case path_kind::model_nodemap:
      return "Model_nodemap";
    case path_kind::n_section:
      return "N_section";
  }
  return nullptr;
}

// How a Section or N_section line gives its length: Mult= or Len=; none for
// the other elements.
enum class length_kind : uint8_t { none, mult, len };

// The subparameter of a length, or null for none.
inline Name keyword_of(length_kind kind) {
  return kind == length_kind::mult ? "Mult" : kind == length_kind::len ? "Len" : nullptr;
}

// What only some path elements carry, in the room of one: a pin map's or
// node map's side, a section's length value, a fork's members.  The element's
// kind says which is there; the element's accessors read it, and give null
// or 0.0 where the kind has none.
union path_element_detail {
  Name side;
  double value;
  struct icm_path_element* members;
};

// One element of a tree path.  Elements of one level are chained through
// `next`; a Fork holds its own chain in `members`.
struct icm_path_element {
  record_location loc;
  icm_path_element* next = nullptr;
  Name name = nullptr;  // pin map or section name; null for a Fork
  path_kind kind = path_kind::section;
  length_kind length = length_kind::none;  // Section only
  path_element_detail detail{};

  // Model_pinmap only; null when absent
  Name side() const { return kind == path_kind::model_pinmap ? detail.side : nullptr; }
  // Section only
  double value() const { return kind == path_kind::section ? detail.value : 0.0; }
  // Fork only
  const icm_path_element* members() const {
    return kind == path_kind::fork ? detail.members : nullptr;
  }
};

// One element of a nodal path.
struct icm_nodal_element {
  record_location loc;
  Name name = nullptr;  // node map or section name
  path_kind kind = path_kind::n_section;
  length_kind length = length_kind::none;  // N_section only
  path_element_detail detail{};
  record_list<Name> nodes;  // the names between the parentheses

  // Model_nodemap only; null when absent
  Name side() const { return kind == path_kind::model_nodemap ? detail.side : nullptr; }
  // N_section only
  double value() const { return kind == path_kind::n_section ? detail.value : 0.0; }
};

struct icm_swath_pin {
  record_location loc;
  Name pin = nullptr;
  int32_t row = 0;
  int32_t column = 0;
};

// One [ICM Model List] line: what a model takes from its line of the list.
// The family's list holds one of these for each line until the model of the
// same name is defined; the defined `icm_model` (which begins with these
// fields) then takes its place.  The mark of `list_loc` tells them apart:
// clear in a listed entry, set in every `icm_model` from its making on (a
// model takes its list line's span with `take_span`); see `defined_model`.
struct icm_model_entry {
  record_location loc;
  Name name = nullptr;
  Name mating = nullptr;  // "Mated", "Unmated_side_A" or "Unmated_side_B"
  double slew = 0.0;
  Name image = nullptr;
  record_location list_loc;  // the words of its list line, from the name to the slew or image
};

// One defined model; it always ends with a model_type.
struct icm_model : icm_model_entry {
  icm_model() { list_loc.mark(); }
  Name model_type = nullptr;
  Name sgr = nullptr;          // only its presence is read
  double ref_impedance = 0.0;  // 0.0: not given
  Name description = nullptr;
  icm_path_element* tree_path = nullptr;
  record_list<icm_nodal_element*> nodal_path;
  // Set when a nodal path is stored, also one left empty by error lines: a
  // stored empty path still counts as a path description.
  int32_t has_nodal_path = 0;
  int32_t has_swath_parameters = 0;
  int32_t left_edge = 0;  // a defined model presets the four edges to -1
  int32_t right_edge = 0;
  int32_t top_edge = 0;
  int32_t bottom_edge = 0;
  int32_t swath_rows = 0;     // highest row among the swath pins
  int32_t swath_columns = 0;  // highest column among the swath pins
  record_list<icm_swath_pin*> swath_pins;
  // Set when an [ICM Swath Pin Numbers] list is stored, also an empty one.
  int32_t has_swath_pins = 0;
};

// The defined model behind a list entry, or null for a listed model that was
// never defined (or an `icm_model` left without a type, which has no more to
// read than its list line).
inline const icm_model* defined_model(const icm_model_entry* entry) {
  if (!entry || !entry->list_loc.marked()) return nullptr;
  const icm_model* model = static_cast<const icm_model*>(entry);
  return model->model_type ? model : nullptr;
}

struct icm_pin_entry {
  record_location loc;
  Name column1 = nullptr;
  Name column2 = nullptr;
};

// The fields of the larger records are ordered so that the 32-bit ones pair
// up, leaving no gaps.
struct icm_pin_map {
  record_location loc;
  Name name = nullptr;
  Name pin_order = nullptr;    // "Row_ordered", "Column_ordered" or "Unordered"
  int32_t used = 0;
  int32_t num_of_rows = 0;     // the grammar presets -1 (not given)
  int32_t num_of_columns = 0;  // the grammar presets -1
  // Set when a Pin_list is stored, also one whose lines all failed to parse.
  int32_t has_pins = 0;
  record_list<icm_pin_entry*> pins;
};

struct icm_node_entry {
  record_location loc;
  Name column1 = nullptr;
  Name node_name = nullptr;
  Name column3 = nullptr;
};

struct icm_node_map {
  record_location loc;
  Name name = nullptr;
  int32_t used = 0;
  record_list<icm_node_entry*> entries;
};

struct icm_family {
  record_location loc;
  Name name = nullptr;
  Name manufacturer = nullptr;
  Name description = nullptr;
  int32_t has_models = 0;
  int32_t has_model_list = 0;
  // The model list entries; each is replaced in place by the defined model of
  // the same name.
  std::vector<icm_model_entry*> models;
  std::vector<icm_pin_map*> pin_maps;
  std::vector<icm_node_map*> node_maps;
};

struct icm_matrix_entry {
  int32_t row = 0;  // 1-based
  int32_t column = 0;
  double value = 0.0;
};

// The entries of a matrix, in input order, row by row: a short list (up to
// `arena_entries` of them, as most matrices are) copied into the record
// arena at its size, so that it costs no heap block of its own; a longer
// one keeps the list it was read into, at its size, held for it by the
// arena, which `release` empties (its reader copies it out).  Set through
// the arena (`record_arena::take_entries`); no destructor of its own.
class matrix_entries {
 public:
  static constexpr std::size_t arena_entries = 64;

  const icm_matrix_entry* begin() const { return items_; }
  const icm_matrix_entry* end() const { return items_ + size_; }
  const icm_matrix_entry* data() const { return items_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const icm_matrix_entry& operator[](std::size_t i) const { return items_[i]; }
  const icm_matrix_entry& front() const { return items_[0]; }
  const icm_matrix_entry& back() const { return items_[size_ - 1]; }
  // Leaves the list empty, giving back the room of a long one.
  void release() {
    if (heap_) std::vector<icm_matrix_entry>().swap(*heap_);
    heap_ = nullptr;
    items_ = nullptr;
    size_ = 0;
  }

 private:
  friend class record_arena;
  const icm_matrix_entry* items_ = nullptr;
  std::size_t size_ = 0;
  std::vector<icm_matrix_entry>* heap_ = nullptr;  // a long list's, held by the arena
};

// One [Row] of a matrix (for a diagonal matrix, one value line): its span
// and its run of `entries`.  Kept only when the parse context is asked to
// retain the records.
struct icm_matrix_row {
  location loc;
  int32_t row = 0;
  std::size_t first_entry = 0;
  std::size_t entry_count = 0;
};

// The row spans of a matrix, kept only when the parse context is asked to
// retain the records: a matrix without them holds one null pointer.  Set
// through the arena (`record_arena::take_rows`) from the list the rows were
// read into, which the arena takes and holds when it is not empty; no
// destructor of its own.
class icm_matrix_row_lines {
 public:
  bool empty() const { return size() == 0; }
  std::size_t size() const { return lines_ ? lines_->size() : 0; }
  const icm_matrix_row* begin() const { return lines_ ? lines_->data() : nullptr; }
  const icm_matrix_row* end() const { return begin() + size(); }
  const icm_matrix_row& operator[](std::size_t i) const { return (*lines_)[i]; }
  const icm_matrix_row& back() const { return lines_->back(); }
  // Gives the spans' room back.
  void release() {
    if (lines_) std::vector<icm_matrix_row>().swap(*lines_);
    lines_ = nullptr;
  }

 private:
  friend class record_arena;
  std::vector<icm_matrix_row>* lines_ = nullptr;
};

// One RLGC matrix at one frequency.  The matrices of one keyword form a chain
// through `next`, by ascending frequency, without duplicates.
struct icm_matrix {
  record_location loc;
  icm_matrix* next = nullptr;
  Name matrix_keyword = nullptr;  // e.g. "[Resistance Matrix]"
  Name representation = nullptr;  // "Sparse_matrix", "Diagonal_matrix", ...
  double frequency = 0.0;
  int32_t bandwidth = 0;
  int32_t rows = 0;                       // highest row index, computed when attached
  int32_t columns = 0;                    // highest column index, computed when attached
  int32_t has_frequency = 0;              // set when [Frequency] was given
  record_location frequency_loc;          // its [Frequency] keyword, when given
  matrix_entries entries;                 // in input order, row by row
  icm_matrix_row_lines row_lines;        // in input order; see icm_matrix_row
};
static_assert(std::is_trivially_destructible_v<icm_matrix>,
              "a matrix needs no link to a chain of destructors");

struct icm_port_entry {
  record_location loc;
  Name port = nullptr;
  Name node_name = nullptr;
};

struct icm_section {
  record_location loc;
  Name name = nullptr;
  Name derivation_method = nullptr;  // "Lumped" or "Distributed"
  int32_t rows = 0;
  int32_t columns = 0;
  // Flags, 0 or 1, a byte each beside the two counts: one word for all five.
  uint8_t used = 0;
  uint8_t has_s_parameter = 0;
  // Set when a Port_assignment list is stored, also an empty one.
  uint8_t has_ports = 0;
  icm_matrix* resistance = nullptr;
  icm_matrix* inductance = nullptr;
  icm_matrix* capacitance = nullptr;
  icm_matrix* conductance = nullptr;
  Name file_name = nullptr;
  record_location file_name_loc;  // the name after File_name
  record_list<icm_port_entry*> ports;
};

struct icm_file {
  record_location loc;
  int32_t has_header = 0;
  int32_t has_family = 0;
  int32_t has_section = 0;
  icm_header* header = nullptr;
  icm_family* family = nullptr;
  std::vector<icm_section*> sections;
};

// Owns every record of one parse.  `make<T>()` returns a new value-initialised
// record whose storage lasts as long as the arena.
//
// Records are placed one after another in large blocks (a bump of a pointer
// per record, no heap node each; a large input's full-size blocks are
// regions the system may back with large pages, see page_memory); a record that holds lists of its own is
// also linked, through one pointer placed right before it, into the chain
// of its kind, and the arena runs each chain's destructor over its records,
// newest first, when it goes.  Records never move.
class record_arena {
 public:
  record_arena() = default;
  record_arena(const record_arena&) = delete;
  record_arena& operator=(const record_arena&) = delete;
  ~record_arena() {
    for (const chain& c : chains_)
      for (link* l = c.newest; l; l = l->previous) c.destroy(l + 1);
  }

  template <class T>
  T* make() {
    static_assert(alignof(T) <= align && sizeof(link) + sizeof(T) <= block_size);
    if constexpr (std::is_trivially_destructible_v<T>) {
      T* record = ::new (allocate(sizeof(T))) T{};
      ++count_;
      return record;
    } else {
      chain& kind = chain_of(&destroy<T>);
      // The link sits right before the record; its size keeps the record
      // aligned.
      void* place = allocate(sizeof(link) + sizeof(T));
      T* record = ::new (static_cast<char*>(place) + sizeof(link)) T{};
      kind.newest = ::new (place) link{kind.newest};
      ++count_;
      return record;
    }
  }

  std::size_t size() const { return count_; }

  // Sets a record's list to a copy of `items`.
  template <class T>
  void assign(record_list<T>& list, const std::vector<T>& items) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= align);
    list.size_ = items.size();
    list.items_ = nullptr;
    if (items.empty()) return;
    list.items_ = static_cast<T*>(allocate(items.size() * sizeof(T)));
    std::memcpy(list.items_, items.data(), items.size() * sizeof(T));
  }

  // Sets a matrix's entries to those of `items`: a short list is copied and
  // `items` left empty with its room, a longer one is taken at its size.
  void take_entries(matrix_entries& kept, std::vector<icm_matrix_entry>& items) {
    static_assert(std::is_trivially_copyable_v<icm_matrix_entry> &&
                  alignof(icm_matrix_entry) <= align);
    kept.heap_ = nullptr;
    kept.size_ = items.size();
    if (items.size() <= matrix_entries::arena_entries) {
      icm_matrix_entry* copy = nullptr;
      if (!items.empty()) {
        copy = static_cast<icm_matrix_entry*>(allocate(items.size() * sizeof(icm_matrix_entry)));
        std::memcpy(copy, items.data(), items.size() * sizeof(icm_matrix_entry));
      }
      kept.items_ = copy;
      items.clear();
      return;
    }
    std::vector<icm_matrix_entry>& taken =
        *long_entries_.emplace_back(std::make_unique<std::vector<icm_matrix_entry>>(std::move(items)));
    // A matrix is complete here: the room its growth left goes back.
    taken.shrink_to_fit();
    kept.items_ = taken.data();
    kept.heap_ = &taken;
  }

  // Sets a matrix's row spans to `rows`, which it takes unless empty (an
  // empty list keeps its room for the next matrix).
  void take_rows(icm_matrix_row_lines& kept, std::vector<icm_matrix_row>&& rows) {
    kept.lines_ = nullptr;
    if (rows.empty()) return;
    kept.lines_ =
        row_lists_.emplace_back(std::make_unique<std::vector<icm_matrix_row>>(std::move(rows))).get();
  }

  // Sets a record's span: packed when every count fits, otherwise kept whole
  // in the arena.
  void set(record_location& kept, const location& span) {
    using R = record_location;
    // Each count fits when it is not negative and has no bit at or above its
    // width: one test of all four, a negative count having its top bit set
    // (a last line before the first leaves a reach past 2^63).
    const uint64_t reach = static_cast<uint64_t>(span.last_line) - static_cast<uint64_t>(span.first_line);
    const uint64_t beyond = static_cast<uint64_t>(span.first_line) >> R::line_bits |
                            reach >> R::reach_bits |
                            static_cast<uint64_t>(span.first_column) >> R::first_column_bits |
                            static_cast<uint64_t>(span.last_column) >> R::last_column_bits;
    if (beyond == 0) {
      kept.word_ = (kept.word_ & R::owner_mark) |
                   static_cast<uint64_t>(span.first_line) << R::line_at |
                   reach << R::reach_at |
                   static_cast<uint64_t>(span.first_column) << R::first_column_at |
                   static_cast<uint64_t>(span.last_column) << R::last_column_at;
      return;
    }
    set_whole(kept, span);
  }

 private:
  struct link {
    link* previous;
  };
  // The records of one kind that need their destructor run.
  struct chain {
    void (*destroy)(void*);
    link* newest;
  };
  template <class T>
  static void destroy(void* record) {
    static_cast<T*>(record)->~T();
  }
  // The chain of the kind `destroy` ends, made on first use; there are only
  // a few such kinds.
  chain& chain_of(void (*destroy)(void*)) {
    for (chain& c : chains_)
      if (c.destroy == destroy) return c;
    return chains_.emplace_back(chain{destroy, nullptr});
  }

  static constexpr std::size_t block_size = page_memory::large_size;
  // The first shared block: a short input's records share its pages.
  static constexpr std::size_t first_block_size = 4 * 1024;
  // Every record holds only texts, numbers, pointers and lists.
  static constexpr std::size_t align = alignof(void*);
  static_assert(align % 2 == 0, "a whole span's address leaves the lowest bit of a packed span free");
  static_assert(sizeof(link) % align == 0);

  void* allocate(std::size_t size) {
    size = (size + align - 1) & ~(align - 1);
    if (size > room_ || size > block_size / 4) return allocate_in_new_block(size);
    void* place = free_;
    free_ += size;
    room_ -= size;
    return place;
  }
  // allocate() where the newest block has no room left for `size` (rounded)
  // bytes, or they get a block of their own: out of line, so that the usual
  // case keeps few registers.
  [[gnu::noinline]] void* allocate_in_new_block(std::size_t size) {
    if (size > block_size / 4) {
      // A block of its own, so that a long list does not waste the rest of
      // the shared one.
      return blocks_.emplace_back(size, false).data();
    }
    const page_memory& block = blocks_.emplace_back(
        std::max(grown_block_size(blocks_.size(), first_block_size, block_size), size), false);
    free_ = block.data();
    room_ = block.size();
    void* place = free_;
    free_ += size;
    room_ -= size;
    return place;
  }
  // A span that does not pack, kept whole in the arena.
  [[gnu::noinline]] void set_whole(record_location& kept, const location& span) {
    const location* whole = ::new (allocate(sizeof(location))) location(span);
    kept.word_ = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(whole)) |
                 (kept.word_ & record_location::owner_mark) | record_location::whole_mark;
  }

  std::vector<page_memory> blocks_;
  char* free_ = nullptr;  // the unused tail of the newest block
  std::size_t room_ = 0;  // its length
  std::vector<chain> chains_;
  std::size_t count_ = 0;
  // The long entry lists and the row spans of matrices, which records
  // without destructors hold.
  std::vector<std::unique_ptr<std::vector<icm_matrix_entry>>> long_entries_;
  std::vector<std::unique_ptr<std::vector<icm_matrix_row>>> row_lists_;
};

}  // namespace tessary
