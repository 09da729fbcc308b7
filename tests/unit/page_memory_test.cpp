// Regions for large tables and arenas, and the stores that take their
// full-size blocks from them: a name table and a record arena filled past
// several full blocks keep every text and record where they were put.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "context/records.hpp"
#include "support/name_table.hpp"
#include "support/page_memory.hpp"

namespace tessary {
namespace {

constexpr std::size_t large = page_memory::large_size;

TEST(PageMemory, RegionsOfEverySizeAreWholeAndZeroed) {
  // Sizes either side of the one from which a region is mapped whole; a
  // mapped region is aligned to that size and rounded up to whole multiples
  // of it; a zeroed region reads zero at its first, middle and last byte and
  // every byte written is read back.
  const std::size_t sizes[] = {1, 7, 4096, large - 1, large, large + 1, 3 * large + 5};
  for (const std::size_t size : sizes) {
    page_memory region(size);
    ASSERT_NE(region.data(), nullptr) << size;
    ASSERT_GE(region.size(), size) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region.data()) % alignof(std::max_align_t), 0u) << size;
    if (size >= large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(region.data()) % large, 0u) << size;
      EXPECT_EQ(region.size() % large, 0u) << size;
      EXPECT_LT(region.size() - size, large) << size;
    } else {
      EXPECT_EQ(region.size(), size);
    }
    const std::size_t places[] = {0, size / 2, size - 1};
    for (const std::size_t at : places) EXPECT_EQ(region.data()[at], 0) << size << " at " << at;
    for (const std::size_t at : places) region.data()[at] = static_cast<char>('a' + at % 7);
    for (const std::size_t at : places)
      EXPECT_EQ(region.data()[at], static_cast<char>('a' + at % 7)) << size << " at " << at;
    page_memory unzeroed(size, false);
    ASSERT_GE(unzeroed.size(), size);
    unzeroed.data()[size - 1] = 'y';
    EXPECT_EQ(unzeroed.data()[size - 1], 'y');
  }
  EXPECT_EQ(page_memory(0).data(), nullptr);
}

TEST(PageMemory, AMovedRegionHasOneOwner) {
  for (const std::size_t size : {std::size_t{64}, large}) {
    page_memory first(size);
    char* const data = first.data();
    data[0] = 'a';
    page_memory second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.data(), data);
    page_memory third(16);
    third = std::move(second);
    EXPECT_EQ(second.data(), nullptr);
    EXPECT_EQ(third.data(), data);
    EXPECT_EQ(third.data()[0], 'a');
  }
}

TEST(NameTable, TextsAroundAQuarterOfAFullBlockAndPastOne) {
  // The texts of a table fill its small first blocks, then shared full
  // blocks; a text longer than a quarter of a full block, or than a whole
  // one, takes a block of its own.  Short texts between the long ones land
  // in the shared block after them, and every text comes back whole.
  name_table names;
  const std::size_t quarter = large / 4;
  const std::size_t lengths[] = {3,           quarter - 7, 5,           quarter - 6, quarter - 5,
                                 quarter,     quarter + 1, 2,           large - 1,   large,
                                 large + 1,   9,           quarter - 7, 4};
  std::vector<std::string> texts;
  std::vector<Name> kept;
  for (int i = 0; i < 2000; ++i) {
    texts.push_back("before" + std::to_string(i));
    kept.push_back(names.intern_name(texts.back()));
  }
  char fill = 'A';
  for (const std::size_t length : lengths) {
    std::string text(length, fill++);
    text.back() = '!';
    texts.push_back(std::move(text));
    kept.push_back(names.intern_name(texts.back()));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(std::string_view(kept[i]).size(), texts[i].size()) << i;
    EXPECT_EQ(std::string_view(kept[i]), texts[i]) << i;
    EXPECT_EQ(names.intern_name(texts[i]), kept[i]) << i;
  }
  EXPECT_EQ(names.size(), texts.size());
}

TEST(NameTable, ManyNamesPastSeveralFullBlocks) {
  // 400,000 names of 12 to 16 bytes (with their lengths and ends, about
  // 7 MB of copies: several full blocks, and an index of a million slots,
  // mapped whole): each found again at its copy, none changed.
  name_table names;
  std::vector<Name> kept;
  auto text = [](int i) { return "name_" + std::to_string(1000000 + i * 7); };
  for (int i = 0; i < 400000; ++i) kept.push_back(names.intern_name(text(i)));
  EXPECT_EQ(names.size(), 400000u);
  for (int i = 0; i < 400000; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    ASSERT_EQ(names.intern_name(text(i)), kept[at]) << i;
    ASSERT_EQ(std::string(kept[at]), text(i)) << i;
  }
  EXPECT_EQ(names.size(), 400000u);
}

TEST(RecordArena, RecordsAndListsPastSeveralFullBlocks) {
  // Small records interleaved with lists that share a full block (just
  // under a quarter of one) and lists that take blocks of their own (just
  // over a quarter, and larger than a full block): every record keeps what
  // was stored in it, every list its items.
  record_arena arena;
  struct held {
    record_list<std::size_t> list;
  };
  const std::size_t quarter_items = large / 4 / sizeof(std::size_t);
  const std::size_t list_sizes[] = {quarter_items - 1, quarter_items + 1, 3,
                                    large / sizeof(std::size_t) + 1, quarter_items};
  std::vector<icm_pin_entry*> records;
  std::vector<held*> lists;
  static const char mark[] = "m";
  for (int round = 0; round < 4; ++round) {
    for (const std::size_t n : list_sizes) {
      for (int i = 0; i < 20000; ++i) {
        records.push_back(arena.make<icm_pin_entry>());
        records.back()->column1 = mark + (records.size() % 2);
      }
      std::vector<std::size_t> items(n);
      for (std::size_t k = 0; k < n; ++k) items[k] = k * 3 + lists.size();
      lists.push_back(arena.make<held>());
      arena.assign(lists.back()->list, items);
    }
  }
  for (std::size_t i = 0; i < records.size(); ++i)
    ASSERT_EQ(records[i]->column1, mark + ((i + 1) % 2)) << i;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const record_list<std::size_t>& list = lists[l]->list;
    ASSERT_EQ(list.size(), list_sizes[l % std::size(list_sizes)]) << l;
    for (std::size_t k = 0; k < list.size(); ++k) ASSERT_EQ(list[k], k * 3 + l) << l << " " << k;
  }
}

}  // namespace
}  // namespace tessary
