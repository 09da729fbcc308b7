// The engine allocates nothing while its stack holds fewer than 200 entries,
// one array (an entry holds a state, a value and a location) each time it
// doubles, and the text of a syntax error message, without which it reports
// a fixed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "grammar/context_reports.hpp"
#include "lalr/engine.hpp"
#include "parser_fixtures.hpp"

namespace {
// operator new is process-wide, so what it counts and whether it fails have
// to be as well.
std::size_t allocations = 0;
bool fail_allocations = false;
}  // namespace

// The whole set of ordinary forms is replaced, so that every block, whichever
// form made it (std::stable_sort asks for its buffer through the nothrow one),
// is freed by the same pair. None is inlined, so that the compiler does not
// pair the malloc and free inside them with the new and delete around them.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (fail_allocations) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return ::operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace tessary {
namespace {

using fixtures::same_number;
using fixtures::token;
using fixtures::vector_token_source;

struct no_host {};

// k parentheses around 'n' need at most k + 3 entries.
//   1 E -> '(' E ')'   2 E -> 'n'
std::size_t allocations_for_nesting(int k) {
  static const grammar<no_host> g({"$end", "error", "$undefined", "'('", "')'", "'n'"}, "E",
                                  {{"E", {"'('", "E", "')'"}, nullptr}, {"E", {"'n'"}, nullptr}},
                                  same_number);
  g.tables();  // built before counting
  std::vector<token> tokens(static_cast<std::size_t>(k), token{3, {}, {}});
  tokens.push_back({5, {}, {}});
  tokens.insert(tokens.end(), static_cast<std::size_t>(k), token{4, {}, {}});
  vector_token_source source(std::move(tokens));
  parse_context ctx;
  no_host host;
  std::size_t before = allocations;
  context_reports reports{ctx};
  parse_outcome outcome = g.parse(source, reports, host);
  std::size_t made = allocations - before;
  EXPECT_EQ(outcome, parse_outcome::accepted);
  return made;
}

TEST(EngineAllocation, OnlyWhenTheStacksGrow) {
  EXPECT_EQ(allocations_for_nesting(1), 0u);
  EXPECT_EQ(allocations_for_nesting(196), 0u);  // 199 entries
  EXPECT_EQ(allocations_for_nesting(197), 1u);  // 200 entries: 400
  EXPECT_EQ(allocations_for_nesting(397), 2u);  // then 800
}

// Keeps the last report in a fixed buffer: it must not allocate either.
class fixed_sink final : public message_sink {
 public:
  void report(const location*, Severity, const char* format, std::va_list args) override {
    std::vsnprintf(text, sizeof text, format, args);
    ++count;
  }
  char text[128] = {};
  int count = 0;
};

// The counting operators serve every form a program or the library uses:
// the nothrow and array forms are counted once each, and a block from any of
// them goes back through its own delete (a stable sort's buffer comes from
// the nothrow form).
TEST(EngineAllocation, EveryFormOfNewIsCounted) {
  // Kept opaque, so that the compiler cannot drop an allocation it sees freed.
  auto keep = [](void* p) { asm volatile("" : : "g"(p) : "memory"); };
  std::size_t before = allocations;
  int* one = new (std::nothrow) int(1);
  int* four = new (std::nothrow) int[4];
  int* eight = new int[8];
  keep(one);
  keep(four);
  keep(eight);
  delete one;
  delete[] four;
  delete[] eight;
  EXPECT_EQ(allocations - before, 3u);

  std::vector<int> values(64);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(values.size() - i);
  before = allocations;
  std::stable_sort(values.begin(), values.end());
  EXPECT_GE(allocations - before, 1u);  // its buffer
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(EngineAllocation, MessageWithoutMemory) {
  //   1 L -> (empty)  2 L -> L S  3 S -> 'n' ';'  4 S -> error ';'
  const grammar<no_host> g({"$end", "error", "$undefined", "'n'", "';'"}, "L",
                           {{"L", {}, nullptr},
                            {"L", {"L", "S"}, nullptr},
                            {"S", {"'n'", "';'"}, nullptr},
                            {"S", {"error", "';'"}, nullptr}},
                           same_number);
  g.tables();
  // A ';' where 'n' or the end is expected.
  vector_token_source source(std::vector<token>{token{4, {}, {}}});
  fixed_sink sink;
  parse_context ctx;
  ctx.sink = &sink;
  no_host host;
  fail_allocations = true;
  context_reports reports{ctx};
  parse_outcome outcome = g.parse(source, reports, host);
  fail_allocations = false;
  EXPECT_EQ(outcome, parse_outcome::accepted);
  EXPECT_EQ(sink.count, 1);
  EXPECT_STREQ(sink.text, "syntax error; also virtual memory exhausted");
  EXPECT_EQ(ctx.error_count, 1);
}

}  // namespace
}  // namespace tessary
