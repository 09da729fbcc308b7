// Record storage: spans kept packed or whole, the small list entry of a
// model, and the records of one parse living as long as their arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "context/records.hpp"

namespace tessary {
namespace {

// What a report taking a span would read.
location reported(const location* at) {
  return *at;
}

TEST(RecordLocation, EveryCountComesBackExact) {
  // Each packed field on both sides of its largest value (first line
  // 2^31 - 1, lines reached past it 511, first column 1023, last column
  // 4095), counts far past 2^32, a span that ends before it starts and
  // negative counts; packed spans and whole ones side by side in one arena.
  constexpr int64_t big = int64_t{UINT32_MAX} + 1;
  constexpr int64_t largest_first_line = (int64_t{1} << 31) - 1;
  const std::vector<location> spans = {
      {0, 0, 0, 0},
      {1, 1, 1, 1},
      {17, 3, 18, 40},
      {largest_first_line, 1023, largest_first_line + 511, 4095},
      {largest_first_line, 1023, largest_first_line + 1023, 4095},
      {5, 1, 5 + 511, 1},
      {5, 1, 5 + 512, 1},
      {largest_first_line + 1, 1, largest_first_line + 1, 2},
      {5, 1, 5 + 1023, 1},
      {5, 1, 5 + 1024, 1},
      {5, 1023, 5, 1},
      {5, 1024, 5, 1},
      {5, 1, 6, 4095},
      {5, 1, 6, 4096},
      {9, 7, 8, 3},
      {-1, 2, 3, 4},
      {1, -2, 3, 4},
      {1, 2, 3, -4},
      {big, big, big, big},
      {5, big, 5, big + 9},
      // The edges of the earlier packing in 32-bit counts (2^32 - 2 and one past).
      {big - 2, big - 2, big - 2, big - 2},
      {big - 1, 1, big - 1, 2},
      {5, 1, big - 1, 1},
      {5, 1, 6, big - 1},
      {int64_t{1} << 40, (int64_t{1} << 33) + 7, (int64_t{1} << 41) + 3, INT64_MAX},
  };
  record_arena arena;
  std::vector<record_location> kept(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) arena.set(kept[i], spans[i]);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(kept[i].get(), spans[i]) << i;
    // A copy reads the same span; a report takes it through `here`.
    const record_location copy = kept[i];
    EXPECT_EQ(copy.get(), spans[i]) << i;
    EXPECT_EQ(reported(kept[i].here()), spans[i]) << i;
  }
  // Setting a kept span again replaces it, either way round.
  arena.set(kept[4], spans[2]);
  EXPECT_EQ(kept[4].get(), spans[2]);
  const std::size_t far = spans.size() - 1;
  arena.set(kept[2], spans[far]);
  EXPECT_EQ(kept[2].get(), spans[far]);
  EXPECT_EQ(kept[2], kept[far]);
  EXPECT_FALSE(kept[2] == kept[4]);
}

TEST(RecordLocation, TheMarkStaysApartFromTheSpan) {
  // A packed span and a whole one, each kept in a word marked before and
  // after it is set: the mark stays as it was and the span reads the same.
  const location packed{17, 3, 18, 40};
  const location whole{5, 1, 5 + 512, 4096};
  record_arena arena;
  for (const location& span : {packed, whole}) {
    record_location plain;
    record_location marked;
    EXPECT_FALSE(marked.marked());
    marked.mark();
    EXPECT_TRUE(marked.marked());
    EXPECT_EQ(marked.get(), location{});
    arena.set(plain, span);
    arena.set(marked, span);
    EXPECT_FALSE(plain.marked());
    EXPECT_TRUE(marked.marked());
    EXPECT_EQ(marked.get(), span);
    EXPECT_EQ(marked.first_line(), span.first_line);
    EXPECT_EQ(marked.first_column(), span.first_column);
    EXPECT_EQ(marked, plain);
    // Marking a set span changes nothing that is read of it.
    plain.mark();
    EXPECT_EQ(plain.get(), span);
    // Taking over a span keeps each word's own mark, either way round.
    record_location unmarked;
    unmarked.take_span(marked);
    EXPECT_FALSE(unmarked.marked());
    EXPECT_EQ(unmarked.get(), span);
    record_location taker;
    taker.mark();
    arena.set(unmarked, packed == span ? whole : packed);
    taker.take_span(unmarked);
    EXPECT_TRUE(taker.marked());
    EXPECT_EQ(taker.get(), packed == span ? whole : packed);
  }
}

TEST(RecordList, KeepsACopyOfEveryItemInOrder) {
  // Empty, short, longer than the first shared block but sharing the blocks
  // after it (600, 1500 and 5000 items of 8 bytes); records made between and
  // after the lists keep their own places (lists in blocks of their own:
  // page_memory_test).
  record_arena arena;
  struct held {
    record_list<const char*> list;
  };
  static const char a[] = "a";
  static const char b[] = "b";
  std::vector<const char*> many;
  for (int i = 0; i < 5000; ++i) many.push_back(i % 3 ? a : b);
  const std::vector<const char*> some(many.begin() + 1, many.begin() + 601);
  const std::vector<const char*> more(many.begin() + 2, many.begin() + 1502);
  const std::vector<std::vector<const char*>> given = {{},   {a},  {a, b, a}, some,
                                                       more, many, {b, b},    some};
  std::vector<held*> kept;
  std::vector<icm_pin_entry*> between;
  for (const auto& items : given) {
    kept.push_back(arena.make<held>());
    arena.assign(kept.back()->list, items);
    between.push_back(arena.make<icm_pin_entry>());
    between.back()->column1 = b;
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    const record_list<const char*>& list = kept[i]->list;
    ASSERT_EQ(list.size(), given[i].size()) << i;
    EXPECT_EQ(list.empty(), given[i].empty()) << i;
    EXPECT_TRUE(std::equal(list.begin(), list.end(), given[i].begin())) << i;
    if (!list.empty()) {
      EXPECT_EQ(list.front(), given[i].front()) << i;
      EXPECT_EQ(list.back(), given[i].back()) << i;
      EXPECT_EQ(list[list.size() / 2], given[i][given[i].size() / 2]) << i;
    }
    EXPECT_EQ(between[i]->column1, b) << i;
  }
  // The copy does not follow the vector it was made from.
  std::vector<const char*> source = {a, a};
  record_list<const char*> copy;
  arena.assign(copy, source);
  source[0] = b;
  EXPECT_EQ(copy[0], a);
}

// A matrix's entries: up to 64 copied into the arena, the list they came
// from left empty with its room; 65 and more taken with the list itself,
// its room trimmed to the entries; either way the same entries in order,
// and a release leaves none.
TEST(MatrixEntries, ShortListsCopiedLongOnesTaken) {
  record_arena arena;
  for (std::size_t count : {0u, 1u, 63u, 64u, 65u, 1000u}) {
    std::vector<icm_matrix_entry> items;
    items.reserve(2 * count + 1);
    for (std::size_t i = 0; i < count; ++i)
      items.push_back({static_cast<int32_t>(i / 10 + 1), static_cast<int32_t>(i % 10 + 1),
                       0.5 * static_cast<double>(i)});
    const std::vector<icm_matrix_entry> given = items;
    const icm_matrix_entry* buffer = items.data();
    auto* m = arena.make<icm_matrix>();
    arena.take_entries(m->entries, items);
    const bool copied = count <= 64;
    EXPECT_TRUE(items.empty()) << count;
    if (copied) {
      EXPECT_GE(items.capacity(), 2 * count + 1) << count;
    }
    ASSERT_EQ(m->entries.size(), count) << count;
    EXPECT_EQ(m->entries.empty(), count == 0) << count;
    if (!copied) {
      EXPECT_NE(m->entries.data(), buffer) << count;  // trimmed to size: moved
    }
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(m->entries[i].row, given[i].row) << count << " " << i;
      EXPECT_EQ(m->entries[i].column, given[i].column) << count << " " << i;
      EXPECT_EQ(m->entries[i].value, given[i].value) << count << " " << i;
    }
    EXPECT_EQ(m->entries.end() - m->entries.begin(), static_cast<std::ptrdiff_t>(count));
    // The copy follows neither the list it came from nor its next use.
    if (count > 0) {
      items.push_back({9, 9, 9.0});
      EXPECT_EQ(m->entries.front().value, 0.0) << count;
      EXPECT_EQ(m->entries.back().value, given.back().value) << count;
    }
    m->entries.release();
    EXPECT_TRUE(m->entries.empty()) << count;
    EXPECT_EQ(m->entries.begin(), m->entries.end()) << count;
  }
}

TEST(RecordLocation, RecordsStaySmall) {
  // What the model list and the paths of a large file cost per line.
  EXPECT_EQ(sizeof(record_location), 8u);
  EXPECT_LE(sizeof(icm_model_entry), 56u);
  EXPECT_LE(sizeof(icm_path_element), 40u);
  EXPECT_LE(sizeof(icm_nodal_element), 48u);
  EXPECT_LE(sizeof(icm_pin_entry), 24u);
  EXPECT_LE(sizeof(icm_section), 104u);
  EXPECT_LE(sizeof(icm_matrix), 96u);
  EXPECT_LT(sizeof(icm_model_entry), sizeof(icm_model));
}

// A record with a destructor of its own, counting how often it ran and in
// what order, for the arena's chains of destructors.
template <int Kind>
struct counted_record {
  std::vector<int>* ran = nullptr;
  int number = 0;
  std::vector<int> held;  // what makes the destructor needed
  ~counted_record() {
    if (ran) ran->push_back(Kind * 100000 + number);
  }
};

TEST(RecordArena, RunsEveryDestructorOnceNewestFirstInEachKind) {
  // Two kinds made in turn, trivial records between them, enough of one kind
  // to fill several blocks: each destructor runs once when the arena goes,
  // the newest of its kind first.
  std::vector<int> ran;
  std::vector<int> expected_first, expected_second;
  {
    record_arena arena;
    for (int i = 0; i < 3000; ++i) {
      auto* a = arena.make<counted_record<1>>();
      a->ran = &ran;
      a->number = i;
      a->held.assign(3, i);
      arena.make<icm_pin_entry>();
      if (i % 100 == 0) {
        auto* b = arena.make<counted_record<2>>();
        b->ran = &ran;
        b->number = i;
      }
    }
    EXPECT_EQ(arena.size(), 3000u + 3000u + 30u);
    for (int i = 2999; i >= 0; --i) expected_first.push_back(100000 + i);
    for (int i = 2900; i >= 0; i -= 100) expected_second.push_back(200000 + i);
    EXPECT_TRUE(ran.empty());
  }
  std::vector<int> first, second;
  for (int r : ran) (r < 200000 ? first : second).push_back(r);
  EXPECT_EQ(first, expected_first);
  EXPECT_EQ(second, expected_second);
}

TEST(MatrixRowLines, HoldRoomOnlyWhenThereAreRows) {
  record_arena arena;
  icm_matrix m;
  EXPECT_TRUE(m.row_lines.empty());
  EXPECT_EQ(m.row_lines.begin(), m.row_lines.end());
  std::vector<icm_matrix_row> none;
  none.reserve(4);
  arena.take_rows(m.row_lines, std::move(none));
  EXPECT_TRUE(m.row_lines.empty());
  EXPECT_GE(none.capacity(), 4u);  // an empty list keeps its room for the next matrix
  std::vector<icm_matrix_row> rows = {{{3, 1, 3, 9}, 1, 0, 2}, {{4, 1, 5, 7}, 2, 2, 3}};
  arena.take_rows(m.row_lines, std::move(rows));
  ASSERT_EQ(m.row_lines.size(), 2u);
  EXPECT_EQ(m.row_lines[0].entry_count, 2u);
  EXPECT_EQ(m.row_lines.back().row, 2);
  EXPECT_EQ(m.row_lines.back().loc.last_line, 5);
  EXPECT_EQ(m.row_lines.end() - m.row_lines.begin(), 2);
  m.row_lines.release();
  EXPECT_TRUE(m.row_lines.empty());
}

TEST(ModelEntry, OnlyATypedEntryIsADefinedModel) {
  record_arena arena;
  icm_model_entry* listed = arena.make<icm_model_entry>();
  icm_model* defined = arena.make<icm_model>();
  icm_model* untyped = arena.make<icm_model>();
  static const char mlm[] = "MLM";
  defined->model_type = mlm;
  EXPECT_EQ(defined_model(listed), nullptr);
  EXPECT_EQ(defined_model(nullptr), nullptr);
  EXPECT_EQ(defined_model(untyped), nullptr);
  EXPECT_EQ(defined_model(defined), defined);
  EXPECT_EQ(arena.size(), 3u);
}

TEST(ModelEntry, AModelStaysDefinedWhenItTakesItsListLine) {
  // A listed entry with its line's span set is still no model; a model that
  // takes that span (or is given one of its own) stays one, and reads the
  // span it took.
  record_arena arena;
  icm_model_entry* listed = arena.make<icm_model_entry>();
  const location line{4, 1, 4, 22};
  arena.set(listed->list_loc, line);
  static const char mlm[] = "MLM";
  icm_model* model = arena.make<icm_model>();
  model->model_type = mlm;
  model->list_loc.take_span(listed->list_loc);
  EXPECT_EQ(defined_model(listed), nullptr);
  EXPECT_EQ(defined_model(model), model);
  EXPECT_EQ(model->list_loc.get(), line);
  const location far_line{7, 1, 7 + 600, 5000};
  arena.set(model->list_loc, far_line);
  EXPECT_EQ(defined_model(model), model);
  EXPECT_EQ(model->list_loc.get(), far_line);
}

// The room of a side, a length value and a fork's members is shared; each
// element reads only what its kind carries, whatever else the room holds.
TEST(PathElement, ReadsOnlyWhatItsKindCarries) {
  static const char side_a[] = "A";
  icm_path_element member;
  struct tree_case {
    path_kind kind;
    path_element_detail detail;
    Name side;
    double value;
    const icm_path_element* members;
  };
  const tree_case tree_cases[] = {
      {path_kind::model_pinmap, {.side = side_a}, side_a, 0.0, nullptr},
      {path_kind::section, {.value = 2.5}, nullptr, 2.5, nullptr},
      {path_kind::fork, {.members = &member}, nullptr, 0.0, &member},
  };
  for (const tree_case& c : tree_cases) {
    icm_path_element e;
    e.kind = c.kind;
    e.detail = c.detail;
    EXPECT_EQ(e.side(), c.side) << keyword_of(c.kind);
    EXPECT_EQ(e.value(), c.value) << keyword_of(c.kind);
    EXPECT_EQ(e.members(), c.members) << keyword_of(c.kind);
  }

  icm_nodal_element node_map;
  node_map.kind = path_kind::model_nodemap;
  node_map.detail.side = side_a;
  EXPECT_EQ(node_map.side(), side_a);
  EXPECT_EQ(node_map.value(), 0.0);
  icm_nodal_element n_section;
  n_section.kind = path_kind::n_section;
  n_section.detail.value = 4.0;
  EXPECT_EQ(n_section.side(), nullptr);
  EXPECT_EQ(n_section.value(), 4.0);
}

TEST(PathElement, KeywordsAreTheLineWords) {
  EXPECT_STREQ(keyword_of(path_kind::model_pinmap), "Model_pinmap");
  EXPECT_STREQ(keyword_of(path_kind::section), "Section");
  EXPECT_STREQ(keyword_of(path_kind::fork), "Fork");
  EXPECT_STREQ(keyword_of(path_kind::model_nodemap), "Model_nodemap");
  EXPECT_STREQ(keyword_of(path_kind::n_section), "N_section");
  EXPECT_STREQ(keyword_of(length_kind::mult), "Mult");
  EXPECT_STREQ(keyword_of(length_kind::len), "Len");
  EXPECT_EQ(keyword_of(length_kind::none), nullptr);
}

}  // namespace
}  // namespace tessary
