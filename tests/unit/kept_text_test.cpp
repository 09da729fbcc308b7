// Long texts kept by the name table in the storage they were assembled in:
// a new text too long to share a block is taken with its storage, anything
// else is copied and its storage left to the caller, and either way the name
// is the one that the same text gets from a plain view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scanner/text_accumulator.hpp"
#include "support/name_table.hpp"

namespace tessary {
namespace {

// A heap region holding `text` as a heap_text does, with `spare` bytes of
// room after it (a region grown by doubling is longer than its text).
heap_region region_holding(const std::string& text, std::size_t spare = 1) {
  heap_region region(static_cast<char*>(std::malloc(heap_text::head_room + text.size() + spare)));
  if (!region) throw std::bad_alloc();
  std::memcpy(region.get() + heap_text::head_room, text.data(), text.size());
  return region;
}

std::string text_of(std::size_t length, char seed) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
  return text;
}

TEST(KeptText, TakenExactlyWhenNewAndTooLongToShareABlock) {
  // A fresh table's first shared block is 4 KB: a text with its four-byte
  // note, five-byte length and NUL (length + 10 bytes) fits there up to
  // 4086 bytes, and a longer one gets a block of its own.  Once a short
  // name (13 bytes with its note, length and NUL) has opened that block, a
  // text fits in what is left up to 4073 bytes, else in the next shared
  // block (8 KB) up to 8182.
  struct row {
    std::size_t length;
    bool open_first;  // a short name interned first, opening a shared block
    bool taken;
  };
  const row rows[] = {
      {255, false, false},  {4086, false, false}, {4087, false, true},  {100000, false, true},
      {4073, true, false},  {4074, true, false},  {8182, true, false},  {8183, true, true},
      {2u << 20, true, true},
  };
  for (const row& r : rows) {
    name_table names;
    if (r.open_first) names.intern_name("opening");
    const std::string text = text_of(r.length, 'q');
    heap_region region = region_holding(text, 4000);
    const Name name = names.intern_name(heap_text{region, text.size()});
    EXPECT_EQ(region == nullptr, r.taken) << r.length;
    ASSERT_EQ(std::strlen(name), text.size()) << r.length;
    EXPECT_EQ(std::string(name), text) << r.length;
    // The same text again, from a view and from a region of its own: the
    // same name, and the second region stays with its owner.
    EXPECT_EQ(names.intern_name(text), name) << r.length;
    heap_region again = region_holding(text);
    EXPECT_EQ(names.intern_name(heap_text{again, text.size()}), name) << r.length;
    EXPECT_NE(again, nullptr) << r.length;
    EXPECT_EQ(names.size(), r.open_first ? 2u : 1u) << r.length;
  }
}

TEST(KeptText, ShortTextsFromARegionAreCopied) {
  // Texts of 0 to 20 bytes (the short path and the first long ones), and
  // one that differs from a kept one in its last byte only.
  name_table names;
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string text = text_of(length, 'c');
    heap_region region = region_holding(text);
    const Name name = names.intern_name(heap_text{region, length});
    EXPECT_NE(region, nullptr) << length;
    EXPECT_EQ(std::string(name), text) << length;
    EXPECT_EQ(names.intern_name(text), name) << length;
  }
  std::string text = text_of(600000, 'd');
  heap_region first = region_holding(text);
  const Name kept = names.intern_name(heap_text{first, text.size()});
  text.back() = text.back() == 'z' ? 'y' : 'z';
  heap_region second = region_holding(text);
  const Name other = names.intern_name(heap_text{second, text.size()});
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(kept, other);
  EXPECT_EQ(std::string(other), text);
  EXPECT_EQ(names.size(), 23u);
}

TEST(KeptText, KeptTextsSurviveTheIndexGrowingAmongCopies) {
  // Kept texts between thousands of short names, in a table that keeps
  // their lengths in its list of long texts and only 10 bits of each hash
  // (so the index hashes every copy again as it grows past 1024 slots):
  // every name is found again, unchanged.
  name_table names(300, 10);
  std::vector<std::string> texts;
  std::vector<Name> kept;
  for (int i = 0; i < 6000; ++i) {
    if (i % 500 == 7) {
      texts.push_back(text_of(530000 + static_cast<std::size_t>(i), static_cast<char>(i % 26)));
      heap_region region = region_holding(texts.back());
      kept.push_back(names.intern_name(heap_text{region, texts.back().size()}));
      EXPECT_EQ(region, nullptr) << i;
    } else {
      texts.push_back("name_" + std::to_string(i));
      kept.push_back(names.intern_name(texts.back()));
    }
  }
  ASSERT_EQ(names.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(names.intern_name(texts[i]), kept[i]) << i;
    ASSERT_EQ(std::strlen(kept[i]), texts[i].size()) << i;
    ASSERT_EQ(std::string(kept[i]), texts[i]) << i;
  }
}

TEST(KeptText, AnAccumulatedTextOutlivesItsAccumulator) {
  // A long text assembled piece by piece, its trailing newlines trimmed,
  // is interned; the accumulator is left empty and assembles the next text
  // (short, then long again) in storage of its own; the names stay whole
  // after the accumulator is gone.
  name_table names;
  std::vector<std::pair<Name, std::string>> made;
  {
    text_accumulator text;
    for (const std::size_t length : {700000u, 3u, 0u, 1500000u, 700000u}) {
      std::string expected;
      while (expected.size() < length) {
        if (!expected.empty()) {
          text.push_back('\n');
          expected += '\n';
        }
        const std::string line = text_of(length < 60 ? length : 60, static_cast<char>(expected.size() % 26)) + "\t";
        text.append(line);
        expected += line;
      }
      text.push_back('\n');
      text.push_back('\n');
      text.trim_trailing('\n');
      ASSERT_EQ(text.view(), expected) << length;
      made.emplace_back(text.intern_in(names), expected);
      EXPECT_TRUE(text.empty()) << length;
      EXPECT_EQ(text.view(), "") << length;
    }
  }
  // The last text repeats the first: the same name.
  EXPECT_EQ(made[4].first, made[0].first);
  EXPECT_EQ(names.size(), 4u);
  for (const auto& [name, expected] : made) {
    EXPECT_EQ(std::string(name), expected);
    EXPECT_EQ(names.intern_name(expected), name);
  }
}

// Each name's note: 0 when new, then what it was last set to, for a short
// name, one with a wide length, one kept in its own region and one whose
// length the table keeps in its list of long texts; setting one touches no
// other note and no text.
TEST(NameNotes, EachNameKeepsItsOwnNote) {
  name_table names(/*long_from=*/600);
  const std::string wide = text_of(300, 'w');
  const std::string listed = text_of(700, 'l');
  const std::string own = text_of(5000, 'o');
  heap_region region = region_holding(own);
  const Name kept = names.intern_name(heap_text{region, own.size()});
  ASSERT_EQ(region, nullptr);  // the region became the name's block
  const Name all[] = {names.intern_name(""), names.intern_name("a"), names.intern_name(wide),
                      names.intern_name(listed), kept};
  for (const Name n : all) EXPECT_EQ(name_table::note(n), 0u);
  uint32_t value = 0xfffffff0u;
  for (const Name n : all) name_table::set_note(n, value++);
  value = 0xfffffff0u;
  for (const Name n : all) EXPECT_EQ(name_table::note(n), value++);
  EXPECT_EQ(std::string(all[1]), "a");
  EXPECT_EQ(std::string(all[2]), wide);
  EXPECT_EQ(std::string(all[3]), listed);
  EXPECT_EQ(std::string(all[4]), own);
  EXPECT_EQ(names.intern_name(listed), all[3]);
  EXPECT_EQ(names.intern_name(own), all[4]);
  EXPECT_EQ(names.intern_name("a"), all[1]);
  // Notes stay where they are while the index grows past many names.
  for (int i = 0; i < 5000; ++i) names.intern_name(text_of(static_cast<std::size_t>(i % 40), static_cast<char>(i)) + std::to_string(i));
  value = 0xfffffff0u;
  for (const Name n : all) EXPECT_EQ(name_table::note(n), value++);
}

TEST(NameNotes, AClaimEndsTheOneBefore) {
  name_table names;
  const uint64_t first = names.claim_notes();
  EXPECT_TRUE(names.owns_notes(first));
  const uint64_t second = names.claim_notes();
  EXPECT_NE(first, second);
  EXPECT_FALSE(names.owns_notes(first));
  EXPECT_TRUE(names.owns_notes(second));
  // A lookup without a claim holds 0, which no claim gives.
  name_table other;
  EXPECT_NE(other.claim_notes(), 0u);
}

}  // namespace
}  // namespace tessary
