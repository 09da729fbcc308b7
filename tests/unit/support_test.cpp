// The balanced tree, the text helpers and the name table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/block_growth.hpp"
#include "support/btree.hpp"
#include "support/dynstr.hpp"
#include "support/name_table.hpp"

namespace tessary {
namespace {

struct int_compare {
  int operator()(int stored, int key) const { return key < stored ? -1 : (key > stored ? 1 : 0); }
};
using int_tree = btree<int, int_compare>;

int_tree tree_of(const std::vector<int>& keys) {
  int_tree t;
  for (int k : keys) t.insert(k, [](int key) { return key; });
  return t;
}

// A node's element, balance and children, written as "element(balance)[left,right]".
std::string shape(const int_tree& t, int32_t n) {
  if (n == int_tree::none) return "-";
  const auto& x = t.at(n);
  return std::to_string(x.element) + "(" + std::to_string(x.balance) + ")[" + shape(t, x.left) +
         "," + shape(t, x.right) + "]";
}

TEST(Btree, ShapesAfterInsertion) {
  struct shape_case {
    std::vector<int> keys;
    std::string shape;
    int32_t height;
  };
  const shape_case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7}, "4(0)[2(0)[1(0)[-,-],3(0)[-,-]],6(0)[5(0)[-,-],7(0)[-,-]]]", 3},
      {{3, 1, 2}, "2(0)[1(0)[-,-],3(0)[-,-]]", 2},
      {{50, 20, 80, 10, 30, 25}, "30(0)[20(0)[10(0)[-,-],25(0)[-,-]],50(1)[-,80(0)[-,-]]]", 3},
      {{1}, "1(0)[-,-]", 1},
      {{2, 1}, "2(-1)[1(0)[-,-],-]", 2},
  };
  for (const auto& c : cases) {
    int_tree t = tree_of(c.keys);
    EXPECT_EQ(shape(t, t.root()), c.shape);
    EXPECT_EQ(t.height(), c.height);
  }
}

TEST(Btree, InsertOrFindDoesNotCopyAnEqualKey) {
  int_tree t = tree_of({5, 3, 8});
  int copies = 0;
  int& found = t.insert(3, [&](int key) {
    ++copies;
    return key;
  });
  EXPECT_EQ(found, 3);
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(&t.insert(3, [](int k) { return k; }), &found);
}

TEST(Btree, WalkIsInOrderAndReportsEmptiness) {
  int_tree empty;
  int calls = 0;
  EXPECT_FALSE(empty.walk([&](int) { ++calls; }));
  EXPECT_EQ(calls, 0);

  int_tree t = tree_of({9, 4, 7, 1, 8, 2, 6, 3, 5});
  std::vector<int> seen;
  EXPECT_TRUE(t.walk([&](int v) { seen.push_back(v); }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Btree, StaysBalancedOnLongRuns) {
  // 2^k - 1 ascending keys give a perfect tree of height k.
  std::vector<int> keys;
  for (int i = 0; i < 1023; ++i) keys.push_back(i);
  EXPECT_EQ(tree_of(keys).height(), 10);
}

TEST(Dynstr, CaseBlindComparesAreSignedAndAsciiOnly) {
  struct compare_case {
    const char* a;
    const char* b;
    int expected;
  };
  const compare_case cases[] = {
      {"Abc", "abc", 0},    {"abc", "abd", -1}, {"ab", "abc", -1},  {"abc", "ab", 1},
      {"", "", 0},          {nullptr, "", 0},   {nullptr, "a", -1}, {"a", nullptr, 1},
      {"\xe9", "a", -1},    {"a", "\xe9", 1},   {"[", "a", -1},     {"Z", "[", 1},
      {"\xc9", "\xe9", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dynstr_case_compare(c.a, c.b), c.expected)
        << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
  }
  EXPECT_EQ(dynstr_ncase_compare("abcX", "ABCy", 3), 0);
  EXPECT_EQ(dynstr_ncase_compare("abcX", "ABCy", 4), -1);
}

TEST(Dynstr, DupTrimAppend) {
  EXPECT_EQ(dynstr_ndup("abcdef", 3), "abc");
  EXPECT_EQ(dynstr_ndup("ab", 5), "ab");
  std::string a = "a  ";
  EXPECT_EQ(dynstr_trim_trailing(a, ' '), "a");
  std::string blanks = "   ";
  EXPECT_EQ(dynstr_trim_trailing(blanks, ' '), "");
  std::string empty;
  EXPECT_EQ(dynstr_append(empty, "x"), "x");
}

TEST(NameTable, InternsByContent) {
  name_table names;
  std::string one = "abc";
  std::string two = std::string("ab") + "c";
  Name a = names.intern_name(one);
  EXPECT_EQ(a, names.intern_name(two));
  EXPECT_NE(a, names.intern_name("ABC"));
  EXPECT_STREQ(a, "abc");
  // Interned texts stay put while the table grows.
  for (int i = 0; i < 5000; ++i) names.intern_name(std::to_string(i));
  EXPECT_EQ(a, names.intern_name("abc"));
  EXPECT_STREQ(a, "abc");
  EXPECT_EQ(names.size(), 5002u);
}

TEST(NameTable, LongTextsKeepTheirLengthsApart) {
  // Texts from four bytes on take the path that 4 GiB texts take: their
  // lengths live beside the index.  Each text, short or long, with a NUL
  // inside or a twin one byte longer, is found again after the index has
  // grown several times over.
  name_table names(4);
  const std::vector<std::string> texts = {
      "abc", "abcd", "abcde", std::string("ab\0cd", 5), std::string("ab\0ce", 5), "abcd "};
  std::vector<Name> first;
  for (const std::string& t : texts) first.push_back(names.intern_name(t));
  std::vector<Name> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<Name> many;
  for (int i = 0; i < 3000; ++i) many.push_back(names.intern_name("long" + std::to_string(i)));
  EXPECT_EQ(names.size(), texts.size() + 3000);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(names.intern_name(texts[i]), first[i]) << i;
    EXPECT_EQ(std::string_view(first[i], texts[i].size()), texts[i]);
  }
  for (int i = 0; i < 3000; ++i)
    EXPECT_EQ(names.intern_name("long" + std::to_string(i)), many[static_cast<std::size_t>(i)]);
  EXPECT_EQ(names.size(), texts.size() + 3000);
}

TEST(NameTable, EveryFormOfStoredLengthFindsItsText) {
  // A copy keeps its length in one byte below 255, in four more bytes from
  // 255 on, and in the list of long texts from `long_from` on (300 here).
  // Lengths either side of both edges (so each text also has a twin a byte
  // longer), each with a twin whose last byte differs and one with a NUL
  // inside, all distinct and all found again after the index has grown and
  // the copies have filled several blocks.
  name_table names(300);
  std::vector<std::string> texts;
  for (std::size_t length : {0u, 1u, 253u, 254u, 255u, 256u, 298u, 299u, 300u, 301u}) {
    texts.push_back(std::string(length, 'w'));
    if (length == 0) continue;
    texts.push_back(std::string(length - 1, 'w') + "v");
    std::string with_nul(length, 'w');
    with_nul[length / 2] = '\0';
    texts.push_back(with_nul);
  }
  std::vector<Name> first;
  for (const std::string& t : texts) first.push_back(names.intern_name(t));
  std::vector<Name> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (int i = 0; i < 10000; ++i) names.intern_name("filler" + std::to_string(i));
  EXPECT_EQ(names.size(), texts.size() + 10000);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(names.intern_name(texts[i]), first[i]) << texts[i].size();
    EXPECT_EQ(std::string_view(first[i], texts[i].size()), texts[i]);
    EXPECT_EQ(first[i][texts[i].size()], '\0');
  }
  // The fillers too, from every block.
  for (int i = 0; i < 10000; i += 997)
    EXPECT_STREQ(names.intern_name("filler" + std::to_string(i)), ("filler" + std::to_string(i)).c_str());
  EXPECT_EQ(names.size(), texts.size() + 10000);
}

TEST(NameTable, AnIndexLargerThanTheKeptHashFindsEveryText) {
  // A slot keeps only part of the hash (10 bits here): once the index has
  // more slots than that part can pick, growing it hashes every text again,
  // and every text must still be found where the lookups look for it.
  name_table names(UINT32_MAX, 10);
  auto text = [](int i) {
    std::string t = "n";
    t += std::to_string(i);
    return t;
  };
  std::vector<Name> first;
  for (int i = 0; i < 20000; ++i) first.push_back(names.intern_name(text(i)));
  EXPECT_EQ(names.size(), 20000u);
  for (int i = 0; i < 20000; ++i)
    ASSERT_EQ(names.intern_name(text(i)), first[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(names.size(), 20000u);
}

TEST(NameTable, TextsThatDifferInOneByteAreDistinct) {
  // Lengths on both sides of the eight-byte words the index reads; a text
  // and its twin with one byte changed, and the text one byte longer.
  name_table names;
  std::vector<Name> seen;
  std::vector<Name> bases;  // by length - 1
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::string base(length, '7');
    bases.push_back(names.intern_name(base));
    seen.push_back(bases.back());
    for (std::size_t at = 0; at < length; ++at) {
      std::string twin = base;
      twin[at] = '8';
      seen.push_back(names.intern_name(twin));
    }
  }
  std::vector<Name> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(names.size(), seen.size());
  for (std::size_t length = 1; length <= 20; ++length)
    EXPECT_EQ(names.intern_name(std::string(length, '7')), bases[length - 1]);
}

TEST(NameTable, ATextIsFoundWhateverBytesFollowIt) {
  // Each length up to twenty, read from the front of two buffers that differ
  // in every byte after the text: the index reads no byte past the text.
  name_table names;
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::string first = std::string(length, 'q') + "aaaaaaaa";
    const std::string second = std::string(length, 'q') + "zzzzzzzz";
    Name a = names.intern_name(std::string_view(first).substr(0, length));
    Name b = names.intern_name(std::string_view(second).substr(0, length));
    EXPECT_EQ(a, b) << length;
    EXPECT_EQ(std::strlen(a), length);
  }
  EXPECT_EQ(names.size(), 20u);
}

TEST(BlockGrowth, DoublesFromTheFirstSizeUpToTheFull) {
  struct case_ {
    std::size_t made, first, full, size;
  };
  const case_ cases[] = {
      {0, 4096, 65536, 4096},  {1, 4096, 65536, 8192},   {3, 4096, 65536, 32768},
      {4, 4096, 65536, 65536}, {5, 4096, 65536, 65536},  {1000, 4096, 65536, 65536},
      {0, 100, 300, 100},      {1, 100, 300, 200},       {2, 100, 300, 300},
      {0, 65536, 65536, 65536}, {7, 65536, 65536, 65536},
  };
  for (const case_& c : cases)
    EXPECT_EQ(grown_block_size(c.made, c.first, c.full), c.size)
        << c.made << " " << c.first << " " << c.full;
}

TEST(NameTable, TextsLongerThanTheFirstBlockStayWhole) {
  // Lengths past the first shared block and up to 16 KB,
  // between short texts (the second longer than the second block's grown
  // size): each shared block made is big enough for its text, and no text
  // overwrites another.
  name_table names;
  const std::size_t lengths[] = {1,    16000, 2,     3000, 5000, 4095, 4096,
                                 4097, 9000,  16383, 16384, 3,   12000};
  std::vector<std::string> texts;
  std::vector<Name> kept;
  char fill = 'a';
  for (std::size_t length : lengths) {
    texts.push_back(std::string(length, fill++));
    kept.push_back(names.intern_name(texts.back()));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(std::string(kept[i]), texts[i]) << i;
    EXPECT_EQ(names.intern_name(texts[i]), kept[i]) << i;
  }
  EXPECT_EQ(names.size(), texts.size());
}

TEST(NameTable, LongAndEmptyTexts) {
  name_table names;
  Name empty = names.intern_name("");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(empty, names.intern_name(std::string()));
  // A text longer than a storage block, and ones that differ only at the end.
  std::string long_text(3000000, 'x');
  Name l = names.intern_name(long_text);
  Name small = names.intern_name("after the long one");
  std::string other = long_text;
  other.back() = 'y';
  EXPECT_NE(l, names.intern_name(other));
  EXPECT_EQ(l, names.intern_name(long_text));
  EXPECT_EQ(std::strlen(l), long_text.size());
  EXPECT_EQ(small, names.intern_name("after the long one"));
  EXPECT_EQ(empty, names.intern_name(""));
}

}  // namespace
}  // namespace tessary
