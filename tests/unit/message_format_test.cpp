// Formats split once, numbers in decimal, and the sink's kept reports
// put together again from what their arguments printed as.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"
#include "support/decimal_text.hpp"
#include "support/message_format.hpp"

namespace tessary {
namespace {

TEST(DecimalText, EveryDigitCountAndBothEnds) {
  struct row {
    int64_t value;
    const char* text;
  } signed_rows[] = {
      {0, "0"},
      {7, "7"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {101, "101"},
      {999, "999"},
      {1000, "1000"},
      {45017, "45017"},
      {4294967295, "4294967295"},
      {4294967296, "4294967296"},
      // Past 32 bits: the pairs above them, then the rest in 32 bits, zeros kept.
      {5000000000, "5000000000"},
      {429496729600, "429496729600"},
      {-98765432100000001, "-98765432100000001"},
      {-1, "-1"},
      {-10, "-10"},
      {-100, "-100"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const row& r : signed_rows) {
    char out[decimal_room + 4];
    std::memset(out, '#', sizeof out);
    char* end = put_decimal(out, r.value);
    EXPECT_EQ(std::string(out, end), r.text);
    EXPECT_EQ(*end, '#') << r.text;  // nothing written past the end
  }
  struct unsigned_row {
    uint64_t value;
    const char* text;
  } unsigned_rows[] = {
      {9999999999999999999ULL, "9999999999999999999"},
      {10000000000000000000ULL, "10000000000000000000"},
      {UINT64_MAX, "18446744073709551615"},
      {1000000000000000000ULL, "1000000000000000000"},
      {999999999999999999ULL, "999999999999999999"},
  };
  for (const unsigned_row& r : unsigned_rows) {
    char out[decimal_room + 4];
    std::memset(out, '#', sizeof out);
    char* end = put_decimal(out, r.value);
    EXPECT_EQ(std::string(out, end), r.text);
    EXPECT_EQ(*end, '#') << r.text;
  }
  // Each power of ten and the number before it: the digit count changes there.
  uint64_t power = 10;
  for (int digits = 2; digits <= 20; ++digits, power *= 10) {
    char out[decimal_room];
    EXPECT_EQ(put_decimal(out, power) - out, digits) << power;
    EXPECT_EQ(put_decimal(out, power - 1) - out, digits - 1) << power;
  }
}

// A writer that notes every piece it is handed, literal or converted.
struct noting_writer {
  std::vector<std::string> pieces;
  void literal(const char* text, std::size_t length) {
    // The format's runs may be read past their end by whole moves.
    volatile char past = text[length + message_format::literal_slack - 1];
    (void)past;
    pieces.push_back("L:" + std::string(text, length));
  }
  void converted(const char* text, std::size_t length) {
    pieces.push_back("C:" + std::string(text, length));
  }
};

std::vector<std::string> pieces_of(const message_format* f, ...) {
  std::va_list args;
  va_start(args, f);
  noting_writer w;
  f->write(w, args);
  va_end(args);
  return w.pieces;
}

TEST(MessageFormat, SplitIntoRunsAndConversions) {
  const message_format model("Model '%s' was not defined by a [Begin ICM Model] keyword.");
  EXPECT_EQ(model.conversions(), 1u);
  EXPECT_FALSE(model.may_hold_nul());
  // One split form, written with one argument and then with another.
  EXPECT_EQ(pieces_of(&model, "m1"),
            (std::vector<std::string>{"L:Model '", "C:m1",
                                      "L:' was not defined by a [Begin ICM Model] keyword."}));
  EXPECT_EQ(pieces_of(&model, "undefined_12"),
            (std::vector<std::string>{"L:Model '", "C:undefined_12",
                                      "L:' was not defined by a [Begin ICM Model] keyword."}));
  // "%%" is text of the format's own; an unknown conversion prints nothing
  // and takes no argument; conversions next to each other have an empty run
  // between them.
  const message_format mixed("%d%%%s%wx%ld");
  EXPECT_EQ(mixed.conversions(), 3u);
  EXPECT_EQ(pieces_of(&mixed, -4, "t", 9000000000L),
            (std::vector<std::string>{"L:", "C:-4", "L:%", "C:t", "L:x", "C:9000000000", "L:"}));
  // A format that ends inside a conversion prints nothing more.
  const message_format cut("abc%5");
  EXPECT_EQ(cut.conversions(), 0u);
  EXPECT_EQ(pieces_of(&cut), (std::vector<std::string>{"L:abc"}));
  // The library conversions print as snprintf prints them.
  const message_format library("[%5d|%-3s|%c|%x|%#.5g|%05ld]");
  EXPECT_TRUE(library.may_hold_nul());
  EXPECT_EQ(pieces_of(&library, 42, "ab", 'q', 255u, 2.5e-9, -12L),
            (std::vector<std::string>{"L:[", "C:   42", "L:|", "C:ab ", "L:|", "C:q", "L:|",
                                      "C:ff", "L:|", "C:2.5000e-09", "L:|", "C:-0012", "L:]"}));
  // The runs are followed by NULs as long as a whole move reads.
  const message_format plain("plain");
  EXPECT_EQ(std::string(pieces_of(&plain)[0]), "L:plain");
}

// Writing the converted pieces down and replaying them gives the text the
// format writes at once.
TEST(MessageFormat, ReplayGivesTheSameText) {
  struct string_writer {
    std::string text;
    void literal(const char* t, std::size_t n) { text.append(t, n); }
    void converted(const char* t, std::size_t n) { text.append(t, n); }
  };
  const message_format f("Line %ld: '%s' (%d of %u)%%");
  std::vector<std::string> kept;
  struct keeper {
    std::vector<std::string>& kept;
    void literal(const char*, std::size_t) {}
    void converted(const char* t, std::size_t n) { kept.emplace_back(t, n); }
  };
  auto keep = [&](const message_format* form, ...) {
    std::va_list args;
    va_start(args, form);
    keeper k{kept};
    form->write(k, args);
    va_end(args);
  };
  keep(&f, 12L, "name", -3, 7u);
  EXPECT_EQ(kept, (std::vector<std::string>{"12", "name", "-3", "7"}));
  std::size_t next = 0;
  string_writer replayed;
  f.replay(replayed, [&] { return std::string_view(kept[next++]); });
  EXPECT_EQ(replayed.text, "Line 12: 'name' (-3 of 7)%");
  EXPECT_EQ(next, 4u);
}

TEST(FormatBook, FoundAgainByAddress) {
  format_book book;
  // Enough formats to make the book's table grow several times.
  std::vector<std::string> formats;
  for (int i = 0; i < 300; ++i) formats.push_back("format " + std::to_string(i) + " %s");
  std::vector<uint32_t> numbers;
  for (const std::string& f : formats) numbers.push_back(book.find(f.c_str()).number);
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const format_book::entry again = book.find(formats[i].c_str());
    EXPECT_EQ(again.number, numbers[i]);
    EXPECT_EQ(again.form->format(), formats[i].c_str());
    EXPECT_EQ(&book[again.number], again.form);
  }
  // Two formats of the same text at different addresses are two entries.
  const std::string copy = formats[5];
  EXPECT_NE(book.find(copy.c_str()).number, numbers[5]);
}

// The sink's kept reports, in order and sorted: texts put together again
// from what their arguments printed as, exactly.
struct seen_report {
  location loc;
  std::string text;
  std::string related;
  int32_t count = 0;
  bool nul_free = false;
  std::string printed;  // the text up to its first NUL
};

driver_sink::emitter noting(std::vector<seen_report>& out) {
  return [&out](const diagnostic& d) {
    out.push_back({d.loc, std::string(d.text), d.related ? d.related->path : "", d.count,
                   d.nul_free, std::string(printed_text(d))});
  };
}

// A report's arguments may go away once it is made: what is kept is what
// they printed as.
TEST(KeptReports, KeepWhatTheArgumentsPrintedAs) {
  for (bool sorted : {false, true}) {
    std::vector<seen_report> seen;
    driver_sink sink(1, sorted, noting(seen));
    parse_context ctx;
    ctx.sink = &sink;
    char name[16] = "first";
    location a{2, 1, 2, 5};
    icm_report(ctx, Severity::Error, &a, "Model '%s' (%d) %c|", name, 17, 'z');
    std::strcpy(name, "changed");
    location b{1, 3, 1, 3};
    icm_report(ctx, Severity::Warning, &b, "%s%c%s", name, 0, "tail");
    sink.flush_sorted();
    ASSERT_EQ(seen.size(), 2u) << sorted;
    const seen_report& first = seen[sorted ? 1 : 0];
    const seen_report& second = seen[sorted ? 0 : 1];
    EXPECT_EQ(first.text, "Model 'first' (17) z|") << sorted;
    EXPECT_EQ(second.text, std::string("changed\0tail", 12)) << sorted;
    EXPECT_EQ(second.printed, "changed") << sorted;
    // The line of a text without "%c" is printed without looking for a NUL.
    EXPECT_FALSE(first.nul_free) << sorted;  // its format has a "%c"
    EXPECT_FALSE(second.nul_free) << sorted;
  }
  std::vector<seen_report> seen;
  driver_sink sink(1, true, noting(seen));
  parse_context ctx;
  ctx.sink = &sink;
  icm_report(ctx, Severity::Error, nullptr, "plain %s", "x");
  sink.flush_sorted();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].nul_free);
  EXPECT_EQ(seen[0].loc, location{});
}

// Spans at the ends of the 64-bit counts, backwards spans, negative
// columns and steps between reports that wrap, given back as they came,
// in order and sorted.
TEST(KeptReports, SpansComeBackExactly) {
  const std::vector<location> spans = {
      {INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN},
      {-5, -1, -7, -2},
      {0, 0, 0, 0},
      {1, 1, 1, 1},
      {63, 64, 64, 63},  // steps at the edge of one byte
      {127, 128, 8191, 8192},
      {INT64_MAX, INT64_MIN, INT64_MIN, INT64_MAX},
  };
  for (bool reversed : {false, true}) {
    std::vector<seen_report> seen;
    driver_sink sink(1, true, noting(seen));
    parse_context ctx;
    ctx.sink = &sink;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      const std::size_t i = reversed ? spans.size() - 1 - k : k;
      icm_report(ctx, Severity::Warning, &spans[i], "span %d", static_cast<int>(i));
    }
    sink.flush_sorted();
    ASSERT_EQ(seen.size(), spans.size()) << reversed;
    // The list is in line order already, so both arrivals print it as given.
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(seen[i].loc, spans[i]) << i << " " << reversed;
      EXPECT_EQ(seen[i].text, "span " + std::to_string(i)) << reversed;
    }
  }
}

// Records with pieces at the length edges of a one-byte and a two-byte
// count, and records too long for the rest of their block (one longer than a
// whole block), with the pieces that overflow first, second or third.
TEST(KeptReports, LongPiecesAndRecordsAcrossBlocks) {
  const std::vector<std::size_t> lengths = {0, 1, 127, 128, 16383, 16384, 30000, 70000};
  for (bool reversed : {false, true}) {
    std::vector<std::array<std::string, 3>> parts;
    for (std::size_t a : lengths)
      for (std::size_t b : {std::size_t{5}, std::size_t{30000}})
        parts.push_back({std::string(a, static_cast<char>('a' + parts.size() % 26)),
                         std::string(b, '-'), std::string(a / 2, 'z')});
    std::vector<std::string> expected;
    for (const auto& p : parts) expected.push_back(p[0] + "|" + p[1] + "|" + p[2]);
    std::vector<seen_report> seen;
    driver_sink sink(1, true, noting(seen));
    parse_context ctx;
    ctx.sink = &sink;
    const int lines = static_cast<int>(parts.size());
    for (int k = 0; k < lines; ++k) {
      const int i = reversed ? lines - 1 - k : k;
      const auto& p = parts[static_cast<std::size_t>(i)];
      location loc{i + 1, 1, i + 1, 1};
      icm_report(ctx, Severity::Error, &loc, "%s|%s|%s", p[0].c_str(), p[1].c_str(),
                 p[2].c_str());
    }
    sink.flush_sorted();
    ASSERT_EQ(seen.size(), expected.size()) << reversed;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(seen[i].text == expected[i]) << i << " " << reversed;
  }
}

// More formats than a one-byte head tells apart, and more second places
// than a one-byte number counts: each kept report keeps its own.
TEST(KeptReports, ManyFormatsAndSecondPlaces) {
  std::vector<std::string> formats;
  for (int i = 0; i < 40; ++i) formats.push_back("kind " + std::to_string(i) + ": %d");
  std::vector<seen_report> seen;
  driver_sink sink(1, true, noting(seen));
  parse_context ctx;
  ctx.sink = &sink;
  constexpr int reports = 400;
  for (int i = reports; i >= 1; --i) {
    location loc{i, 2, i, 9};
    const std::string& format = formats[static_cast<std::size_t>(i) % formats.size()];
    if (i % 2) {
      icm_report(ctx, Severity::Error, &loc, format.c_str(), i);
    } else {
      related_place there{"file_" + std::to_string(i) + ".s2p", {i, 0, i, 0}};
      icm_report_related(ctx, Severity::Warning, &loc, there, format.c_str(), i);
    }
  }
  sink.flush_sorted();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(reports));
  for (int i = 1; i <= reports; ++i) {
    const seen_report& r = seen[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(r.text, "kind " + std::to_string(i % 40) + ": " + std::to_string(i));
    EXPECT_EQ(r.related, i % 2 ? "" : "file_" + std::to_string(i) + ".s2p");
    EXPECT_EQ(r.loc, (location{i, 2, i, 9}));
  }
}

// Reports in order by place but not by text where two share a place are
// sorted; equal ones (case-blind) merge into the first to come.
TEST(KeptReports, OrderDecidedByTextAtOnePlace) {
  struct report_case {
    int line;
    const char* text;
  };
  struct row {
    std::vector<report_case> in;
    std::vector<std::string> printed;  // text and count
  } rows[] = {
      {{{1, "b"}, {1, "a"}, {2, "c"}}, {"a 1", "b 1", "c 1"}},
      {{{1, "a"}, {1, "B"}, {2, "c"}}, {"a 1", "B 1", "c 1"}},
      {{{1, "x"}, {1, "X"}, {1, "y"}, {1, "Y"}}, {"x 2", "x 2", "y 2", "y 2"}},
      {{{1, "y"}, {1, "X"}, {1, "x"}, {1, "Y"}}, {"X 2", "X 2", "y 2", "y 2"}},
      {{{3, "z"}, {3, "z"}, {3, "a"}}, {"a 1", "z 2", "z 2"}},
  };
  for (const row& r : rows) {
    std::vector<seen_report> seen;
    driver_sink sink(1, true, noting(seen));
    parse_context ctx;
    ctx.sink = &sink;
    for (const report_case& c : r.in) {
      location loc{c.line, 1, c.line, 1};
      icm_report(ctx, Severity::Error, &loc, "%s", c.text);
    }
    sink.flush_sorted();
    std::vector<std::string> printed;
    for (const seen_report& s : seen) printed.push_back(s.text + " " + std::to_string(s.count));
    EXPECT_EQ(printed, r.printed) << r.printed.front();
  }
}

}  // namespace
}  // namespace tessary
