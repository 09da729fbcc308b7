// Message formatting, the print filter, counting and sorted printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "context/diagnostics.hpp"
#include "context/parse_context.hpp"
#include "../../fuzz/string_lines.hpp"

namespace tessary {
namespace {

std::string fmt(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = format_message(format, args);
  va_end(args);
  return s;
}

TEST(FormatMessage, TheConversionsMessagesUse) {
  EXPECT_EQ(fmt("Line %d/Col %i", 3, -7), "Line 3/Col -7");
  EXPECT_EQ(fmt("'%s' and '%s'", "a", "bc"), "'a' and 'bc'");
  EXPECT_EQ(fmt("%u %lu", 4000000000u, 12ul), "4000000000 12");
  EXPECT_EQ(fmt("[%c]", 'x'), "[x]");
  EXPECT_EQ(fmt("%#.5g", 1.0), "1.0000");
  EXPECT_EQ(fmt("%#.5g", 2.5e-9), "2.5000e-09");
  EXPECT_EQ(fmt("%#.5g", 123456.0), "1.2346e+05");
  EXPECT_EQ(fmt("0x%02.2x", 9), "0x09");
  EXPECT_EQ(fmt("0x%02.2x", 0xe9), "0xe9");
  EXPECT_EQ(fmt("100%% sure"), "100% sure");
  EXPECT_EQ(fmt("plain"), "plain");
  EXPECT_EQ(fmt(""), "");
}

TEST(FormatMessage, AbsentTextAndUnknownConversions) {
  EXPECT_EQ(fmt("'%s'", static_cast<const char*>(nullptr)), "'(null)'");
  // An unknown conversion character prints nothing and takes no argument.
  EXPECT_EQ(fmt("a%wb%d", 5), "ab5");
  // A long text is not cut.
  std::string long_text(5000, 'q');
  EXPECT_EQ(fmt("<%s>", long_text.c_str()), "<" + long_text + ">");
}

// The plain "%s", "%d", "%i", "%ld" and "%li" are written without the C
// library; the ones with flags, widths or other lengths still go through it.
TEST(FormatMessage, PlainConversionsAtTheirLimits) {
  EXPECT_EQ(fmt("%d|%i", INT32_MIN, INT32_MAX), "-2147483648|2147483647");
  EXPECT_EQ(fmt("%ld %li", static_cast<long>(INT64_MIN), 0L),
            "-9223372036854775808 0");
  EXPECT_EQ(fmt("%5d|%-3d|%+d|%05ld", 42, 7, 3, -12L), "   42|7  |+3|-0012");
  EXPECT_EQ(fmt("%hd", 65537), "1");
  EXPECT_EQ(fmt("%s%s", "", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(fmt("%.2s|%4s", "abc", "x"), "ab|   x");
  // A directive right at the end, and text after the last one.
  EXPECT_EQ(fmt("n=%d", 0), "n=0");
  EXPECT_EQ(fmt("%ld.", 9000000000L), "9000000000.");
}

TEST(DiagnosticLine, AppendsToWhatTheBufferHolds) {
  std::string out = "kept ";
  append_diagnostic_line(out, Severity::Warning, 12, 0, "t");
  EXPECT_EQ(out, "kept WARNING (Line 12/Col 0) t\n");
  EXPECT_EQ(diagnostic_line(Severity::Error, -1, INT64_MAX, ""),
            "ERROR (Line -1/Col 9223372036854775807) \n");
}

// The line ends at the text's first NUL, whatever the text holds after it;
// every severity prints its own name.
TEST(DiagnosticLine, EachSeverityAndATextCutAtItsNul) {
  struct line_case {
    Severity severity;
    int64_t line, column;
    const char* text;
    const char* printed;
  } cases[] = {
      {Severity::Info, 1, 1, "i", "INFO (Line 1/Col 1) i\n"},
      {Severity::Warning, 7, 120, "w", "WARNING (Line 7/Col 120) w\n"},
      {Severity::Error, 0, 0, "before\0after", "ERROR (Line 0/Col 0) before\n"},
      {Severity::Debug, 1000000, 9, "", "DEBUG (Line 1000000/Col 9) \n"},
  };
  for (const line_case& c : cases)
    EXPECT_EQ(diagnostic_line(c.severity, c.line, c.column, c.text), c.printed) << c.printed;
}

// The longest line a text can print as stays within the room asked for it,
// and the line written in place ends where its last byte is.
TEST(DiagnosticLine, WrittenInPlaceWithinItsRoom) {
  const std::string longest = "WARNING (Line -9223372036854775808/Col -9223372036854775808) ab\n";
  char out[diagnostic_line_room(2) + 8];
  std::memset(out, '#', sizeof out);
  char* end = put_diagnostic_line(out, Severity::Warning, INT64_MIN, INT64_MIN, "ab");
  EXPECT_EQ(std::string(out, end), longest);
  EXPECT_LE(longest.size(), diagnostic_line_room(2));
  EXPECT_EQ(std::string(end, out + sizeof out), std::string(sizeof out - longest.size(), '#'));
}

TEST(PrintFilter, ByVerbosity) {
  struct row {
    int verbosity;
    bool info, warning, error, debug;
  };
  const row rows[] = {
      {1, false, true, true, false},
      {2, true, true, true, false},
      {3, true, true, true, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(print_filter(r.verbosity, Severity::Info), r.info) << r.verbosity;
    EXPECT_EQ(print_filter(r.verbosity, Severity::Warning), r.warning) << r.verbosity;
    EXPECT_EQ(print_filter(r.verbosity, Severity::Error), r.error) << r.verbosity;
    EXPECT_EQ(print_filter(r.verbosity, Severity::Debug), r.debug) << r.verbosity;
    EXPECT_FALSE(print_filter(r.verbosity, Severity::Unused));
  }
}

struct report_case {
  int line, column;
  Severity severity;
  const char* text;
};

// Reports each case through `sink`, then flushes it; returns the errors the
// parse context counted.
int report_all(driver_sink& sink, const std::vector<report_case>& in) {
  parse_context ctx;
  ctx.sink = &sink;
  for (const auto& r : in) {
    location loc{r.line, r.column, r.line, r.column};
    icm_report(ctx, r.severity, &loc, "%s", r.text);
  }
  sink.flush_sorted();
  return ctx.error_count;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line;
  return all;
}

// Reports through a driver sink and returns the printed lines; the same
// reports through sinks that write the lines into blocks of their own must
// give the same bytes.
std::vector<std::string> run_sink(int verbosity, bool sorted, const std::vector<report_case>& in,
                                  int32_t* errors = nullptr, int32_t* infos = nullptr) {
  std::vector<std::string> printed;
  driver_sink sink(verbosity, sorted,
                   [&](const diagnostic& d) { printed.push_back(diagnostic_line(d)); });
  const int context_errors = report_all(sink, in);
  if (errors) *errors = sink.count(Severity::Error);
  if (infos) *infos = sink.count(Severity::Info);
  EXPECT_EQ(context_errors, sink.count(Severity::Error));
  for (std::size_t size : {std::size_t{1}, std::size_t{70}, std::size_t{1} << 16}) {
    string_lines lines(size);
    driver_sink written(verbosity, sorted, lines);
    report_all(written, in);
    EXPECT_EQ(lines.written(), joined(printed)) << size;
  }
  return printed;
}

TEST(DriverSink, CountsWhatItDoesNotPrint) {
  int32_t errors = 0, infos = 0;
  auto printed = run_sink(
      1, false,
      {{1, 1, Severity::Info, "i"}, {2, 1, Severity::Debug, "d"}, {3, 1, Severity::Error, "e"}},
      &errors, &infos);
  EXPECT_EQ(printed, (std::vector<std::string>{"ERROR (Line 3/Col 1) e\n"}));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(infos, 1);
  EXPECT_EQ(run_sink(2, false, {{1, 1, Severity::Info, "i"}, {2, 1, Severity::Debug, "d"}}),
            (std::vector<std::string>{"INFO (Line 1/Col 1) i\n"}));
}

// At every verbosity each severity is counted, the unprinted ones too (the
// library hands all four counts back); none of their texts is formatted.
TEST(DriverSink, CountsEverySeverityAtEveryVerbosity) {
  for (int verbosity = 1; verbosity <= 3; ++verbosity) {
    for (bool sorted : {false, true}) {
      driver_sink sink(verbosity, sorted, [](const diagnostic&) {});
      parse_context ctx;
      ctx.sink = &sink;
      // Each report once through icm_report alone, once with the inline
      // count first, which takes exactly the unprinted ones.
      for (Severity s : {Severity::Info, Severity::Warning, Severity::Error, Severity::Debug,
                         Severity::Debug, Severity::Info, Severity::Debug}) {
        icm_report(ctx, s, nullptr, "%s", "x");
        const bool counted = icm_counted_only(ctx, s);
        EXPECT_EQ(counted, !print_filter(verbosity, s)) << verbosity;
        if (!counted) icm_report(ctx, s, nullptr, "%s", "x");
      }
      EXPECT_EQ(sink.count(Severity::Info), 4) << verbosity;
      EXPECT_EQ(sink.count(Severity::Warning), 2) << verbosity;
      EXPECT_EQ(sink.count(Severity::Error), 2) << verbosity;
      EXPECT_EQ(sink.count(Severity::Debug), 6) << verbosity;
      EXPECT_EQ(ctx.error_count, 2) << verbosity;
    }
  }
}

TEST(DriverSink, UnsortedKeepsReportOrder) {
  auto printed = run_sink(1, false, {{5, 1, Severity::Error, "b"}, {3, 1, Severity::Warning, "a"}});
  EXPECT_EQ(printed,
            (std::vector<std::string>{"ERROR (Line 5/Col 1) b\n", "WARNING (Line 3/Col 1) a\n"}));
}

TEST(DriverSink, SortedByLineColumnSeverityAndText) {
  auto printed = run_sink(3, true,
                          {
                              {3, 10, Severity::Warning, "later column"},
                              {3, 1, Severity::Error, "error first reported"},
                              {3, 1, Severity::Warning, "warning at the same place"},
                              {1, 5, Severity::Debug, "zeta"},
                              {1, 5, Severity::Debug, "Alpha"},
                              {1, 5, Severity::Debug, "\xe9t\xe9"},
                              {1, 5, Severity::Info, "info before debug"},
                          });
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "INFO (Line 1/Col 5) info before debug\n",
                         "DEBUG (Line 1/Col 5) \xe9t\xe9\n",
                         "DEBUG (Line 1/Col 5) Alpha\n",
                         "DEBUG (Line 1/Col 5) zeta\n",
                         "WARNING (Line 3/Col 1) warning at the same place\n",
                         "ERROR (Line 3/Col 1) error first reported\n",
                         "WARNING (Line 3/Col 10) later column\n",
                     }));
}

TEST(DriverSink, SortedMergesEqualReportsKeepingTheFirstText) {
  auto printed = run_sink(1, true,
                          {{2, 2, Severity::Error, "Same"},
                           {2, 2, Severity::Error, "same"},
                           {2, 2, Severity::Error, "Same"},
                           {1, 1, Severity::Error, "first"}});
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "ERROR (Line 1/Col 1) first\n", "ERROR (Line 2/Col 2) Same\n",
                         "ERROR (Line 2/Col 2) Same\n", "ERROR (Line 2/Col 2) Same\n"}));
}

// Equal reports that arrive apart, with others between and before them, still
// print together as the first of them to arrive; reports already in order
// print as they came.
TEST(DriverSink, SortedMergesEqualReportsThatArriveApart) {
  auto printed = run_sink(1, true,
                          {{4, 1, Severity::Error, "dup"},
                           {9, 9, Severity::Error, "last"},
                           {4, 1, Severity::Error, "DUP"},
                           {1, 1, Severity::Error, "b"},
                           {1, 1, Severity::Error, "a"},
                           {4, 1, Severity::Error, "Dup"}});
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "ERROR (Line 1/Col 1) a\n", "ERROR (Line 1/Col 1) b\n",
                         "ERROR (Line 4/Col 1) dup\n", "ERROR (Line 4/Col 1) dup\n",
                         "ERROR (Line 4/Col 1) dup\n", "ERROR (Line 9/Col 9) last\n"}));
  auto in_order = run_sink(1, true,
                           {{1, 1, Severity::Error, "x"},
                            {1, 1, Severity::Error, "X"},
                            {2, 1, Severity::Warning, "w"}});
  EXPECT_EQ(in_order, (std::vector<std::string>{"ERROR (Line 1/Col 1) x\n",
                                                "ERROR (Line 1/Col 1) x\n",
                                                "WARNING (Line 2/Col 1) w\n"}));
}

// Each line of a run of equal reports carries the size of the run, whether
// the reports came in order (and are read as kept) or had to be sorted.
TEST(DriverSink, SortedRunsCarryTheirCount) {
  auto counts = [](const std::vector<report_case>& in) {
    std::vector<std::string> seen;
    driver_sink sink(1, true, [&](const diagnostic& d) {
      seen.push_back(std::string(d.text) + " x" + std::to_string(d.count));
    });
    report_all(sink, in);
    return seen;
  };
  EXPECT_EQ(counts({{1, 1, Severity::Error, "x"},
                    {1, 1, Severity::Error, "X"},
                    {2, 1, Severity::Warning, "w"},
                    {2, 1, Severity::Warning, "w"},
                    {2, 1, Severity::Warning, "w"}}),
            (std::vector<std::string>{"x x2", "x x2", "w x3", "w x3", "w x3"}));
  EXPECT_EQ(counts({{4, 1, Severity::Error, "dup"},
                    {9, 9, Severity::Error, "last"},
                    {4, 1, Severity::Error, "DUP"},
                    {1, 1, Severity::Error, "a"}}),
            (std::vector<std::string>{"a x1", "dup x2", "dup x2", "last x1"}));
  EXPECT_EQ(counts({}), std::vector<std::string>{});
  EXPECT_EQ(counts({{3, 3, Severity::Error, "one"}}), std::vector<std::string>{"one x1"});
}

// What the sink hands on is a view of its own buffers: the text is followed
// by a NUL, keeps a NUL that a "%c" put inside it, and the second place is
// the one reported, with or without sorting.
TEST(DriverSink, HandsOnTheTextAndTheSecondPlace) {
  for (bool sorted : {false, true}) {
    struct seen {
      std::string text;
      bool nul_after = false;
      std::string related_path;
      int64_t related_line = -1;
    };
    std::vector<seen> got;
    driver_sink sink(1, sorted, [&](const diagnostic& d) {
      got.push_back({std::string(d.text), d.text.data()[d.text.size()] == '\0',
                     d.related ? d.related->path : "", d.related ? d.related->loc.first_line : -1});
    });
    parse_context ctx;
    ctx.sink = &sink;
    location here{3, 1, 3, 4};
    icm_report(ctx, Severity::Error, &here, "a%cb", 0);
    related_place elsewhere{"data/s.s2p", {12, 0, 12, 0}};
    location later{4, 1, 4, 1};  // after the first in sorted order too
    icm_report_related(ctx, Severity::Warning, &later, elsewhere, "port %d", 2);
    elsewhere.path = "changed after the report";
    sink.flush_sorted();
    ASSERT_EQ(got.size(), 2u) << sorted;
    EXPECT_EQ(got[0].text, std::string("a\0b", 3)) << sorted;
    EXPECT_TRUE(got[0].nul_after) << sorted;
    EXPECT_EQ(got[0].related_line, -1) << sorted;
    EXPECT_EQ(got[1].text, "port 2") << sorted;
    EXPECT_TRUE(got[1].nul_after) << sorted;
    EXPECT_EQ(got[1].related_path, "data/s.s2p") << sorted;
    EXPECT_EQ(got[1].related_line, 12) << sorted;
  }
}

// Sorted printing keeps every text whole: many short texts that fill more
// than one block of the store, and a text longer than a block, in reverse
// order of their lines so that they are sorted.
TEST(DriverSink, SortedKeepsTextsOverManyBlocks) {
  constexpr int reports = 3000;
  const std::string long_text(100000, 'x');
  std::vector<std::string> printed;
  driver_sink sink(1, true, [&](const diagnostic& d) { printed.push_back(diagnostic_line(d)); });
  parse_context ctx;
  ctx.sink = &sink;
  for (int line = reports; line >= 1; --line) {
    location loc{line, 2, line, 2};
    if (line == reports / 2)
      icm_report(ctx, Severity::Error, &loc, "%s", long_text.c_str());
    else
      icm_report(ctx, Severity::Error, &loc, "report number %d of the run, with a tail", line);
  }
  sink.flush_sorted();
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(reports));
  for (int line = 1; line <= reports; ++line) {
    const std::string text = line == reports / 2
                                 ? long_text
                                 : "report number " + std::to_string(line) + " of the run, with a tail";
    EXPECT_EQ(printed[static_cast<std::size_t>(line - 1)],
              "ERROR (Line " + std::to_string(line) + "/Col 2) " + text + "\n");
  }
}

TEST(DriverSink, SortedHandsOnEachTextAndSpanExactly) {
  // Texts of many lengths, one with a NUL inside, and spans with counts
  // small and beyond 32 bits come back as they were given, in line order.
  struct given {
    location loc;
    std::string text;  // a text with a NUL is reported as "%s%c%s"
  };
  constexpr int64_t big = int64_t{UINT32_MAX} + 5;
  const std::string with_nul = std::string(7, 'n') + '\0' + std::string(292, 'm');
  const std::vector<given> reports = {
      {{1, 1, 1, 1}, ""},
      {{2, 3, 2, 9}, "x"},
      {{3, 1, 3, 4095}, std::string(254, 'a')},
      {{4, 1, 4, 4096}, std::string(255, 'b')},
      {{5, 1023, 5 + 1023, 1}, std::string(256, 'c')},
      {{6, 1024, 6 + 1024, 1}, with_nul},
      {{big, big, big + 2, big}, std::string(70000, 'd')},
  };
  std::vector<location> spans;
  std::vector<std::string> texts;
  driver_sink sink(1, true, [&](const diagnostic& d) {
    spans.push_back(d.loc);
    texts.emplace_back(d.text);
    EXPECT_EQ(d.text.data()[d.text.size()], '\0');
    EXPECT_EQ(d.severity, Severity::Warning);
  });
  parse_context ctx;
  ctx.sink = &sink;
  for (std::size_t i = reports.size(); i-- > 0;) {
    const std::string& t = reports[i].text;
    const std::size_t nul = t.find('\0');
    if (nul == std::string::npos)
      icm_report(ctx, Severity::Warning, &reports[i].loc, "%s", t.c_str());
    else
      icm_report(ctx, Severity::Warning, &reports[i].loc, "%s%c%s", t.substr(0, nul).c_str(), 0,
                 t.substr(nul + 1).c_str());
  }
  sink.flush_sorted();
  ASSERT_EQ(texts.size(), reports.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(spans[i], reports[i].loc) << i;
    EXPECT_EQ(texts[i], reports[i].text) << i;
  }
}

// A sink that writes its lines into a block writes each one from the
// format's pieces in place: every conversion, a text cut at a NUL that "%c"
// put in it, texts across the block's end and longer than a block, and no
// location, and a second place that the line does not show.  Sorted,
// whether the reports came in order or not, the kept
// ones are written the same way, and equal ones at one place (case-blind,
// up to a NUL, from any format) print as the first of them.
TEST(DriverSink, LinesWrittenIntoTheBlockInPlace) {
  const std::string name(300, 'n');
  const std::string huge(70000, 'h');
  const std::string unplaced = "WARNING (Line 0/Col 0) 100%, ff\n";
  const std::string placed =
      "ERROR (Line 1/Col 1) Model '' was not defined by a [Begin ICM Model] keyword.\n"
      "ERROR (Line 2/Col 1) Model 'q' was not defined by a [Begin ICM Model] keyword.\n"
      "ERROR (Line 3/Col 1) Model '" + name + "' was not defined by a [Begin ICM Model] keyword.\n"
      "WARNING (Line 4/Col 12) -2147483648 of 9223372036854775807: 'x'\n"
      "INFO (Line 5/Col 2) [\n"
      "INFO (Line 5/Col 3) [z]\n"
      "DEBUG (Line 6/Col 1)  3.14|\n"
      "ERROR (Line 7/Col 9) " + huge + "\n"
      "WARNING (Line 7/Col 10) port 2\n";
  const std::string run_as_reported =
      "INFO (Line 8/Col 1) a\nINFO (Line 8/Col 1) A\nINFO (Line 8/Col 1) B\n"
      "INFO (Line 8/Col 1) b\n";
  const std::string run_merged =
      "INFO (Line 8/Col 1) a\nINFO (Line 8/Col 1) a\nINFO (Line 8/Col 1) B\n"
      "INFO (Line 8/Col 1) B\n";
  auto at = [](int64_t line, int64_t column) { return location{line, column, line, column}; };
  for (bool sorted : {false, true}) {
    for (bool unplaced_first : {false, true}) {
      for (std::size_t size :
           {std::size_t{1}, std::size_t{64}, std::size_t{100}, std::size_t{1} << 16}) {
        string_lines lines(size);
        driver_sink sink(3, sorted, lines);
        parse_context ctx;
        ctx.sink = &sink;
        if (unplaced_first) icm_report(ctx, Severity::Warning, nullptr, "100%%, %x", 255u);
        const char* model = "Model '%s' was not defined by a [Begin ICM Model] keyword.";
        location l1 = at(1, 1), l2 = at(2, 1), l3 = at(3, 1), l4 = at(4, 12), l5 = at(5, 2),
                 l5b = at(5, 3), l6 = at(6, 1), l7 = at(7, 9), l8 = at(8, 1);
        icm_report(ctx, Severity::Error, &l1, model, "");
        icm_report(ctx, Severity::Error, &l2, model, "q");
        icm_report(ctx, Severity::Error, &l3, model, name.c_str());
        icm_report(ctx, Severity::Warning, &l4, "%d of %ld: '%s'", INT32_MIN, INT64_MAX, "x");
        icm_report(ctx, Severity::Info, &l5, "[%c]", 0);
        icm_report(ctx, Severity::Info, &l5b, "[%c]", 'z');
        icm_report(ctx, Severity::Debug, &l6, "%5.2f|%s", 3.14159, "");
        icm_report(ctx, Severity::Error, &l7, "%s", huge.c_str());
        const related_place elsewhere{"data/s.s2p", {12, 0, 12, 0}};
        location l7b = at(7, 10);
        icm_report_related(ctx, Severity::Warning, &l7b, elsewhere, "port %d", 2);
        icm_report(ctx, Severity::Info, &l8, "a%cb", 0);
        icm_report(ctx, Severity::Info, &l8, "A%cc", 0);
        icm_report(ctx, Severity::Info, &l8, "%s", "B");
        icm_report(ctx, Severity::Info, &l8, "b%s", "");
        // Reported last, without a location, it puts sorted reports out of
        // order.
        if (!unplaced_first) icm_report(ctx, Severity::Warning, nullptr, "100%%, %x", 255u);
        sink.flush_sorted();
        const std::string expected =
            sorted ? unplaced + placed + run_merged
                   : (unplaced_first ? unplaced + placed + run_as_reported
                                     : placed + run_as_reported + unplaced);
        EXPECT_EQ(lines.written(), expected) << sorted << unplaced_first << size;
        if (size < 100) {
          EXPECT_GE(lines.carries(), 8) << size;
        }
      }
    }
  }
}

// Plain decimal conversions are written digit by digit where they go, in
// the lines and in the kept records: every value prints as std::to_string
// prints it, in both forms, among text on both sides.
TEST(DriverSink, DecimalsWrittenInPlace) {
  const std::vector<int> ints = {0, -1, 9, 10, 99, -100, 123456, INT32_MIN, INT32_MAX};
  const std::vector<long> longs = {0, 1000000000000, -1000000000000, INT64_MIN, INT64_MAX};
  std::string expected;
  for (int v : ints) expected += "ERROR (Line 2/Col 1) at " + std::to_string(v) + " of 7\n";
  for (long v : longs) expected += "ERROR (Line 3/Col 1) <" + std::to_string(v) + ">\n";
  for (bool sorted : {false, true}) {
    string_lines lines(80);
    std::string handed;
    driver_sink written(1, sorted, lines);
    driver_sink emitting(1, sorted, [&](const diagnostic& d) { handed += diagnostic_line(d); });
    for (driver_sink* sink : {&written, &emitting}) {
      parse_context ctx;
      ctx.sink = sink;
      location two{2, 1, 2, 1}, three{3, 1, 3, 1};
      for (int v : ints) icm_report(ctx, Severity::Error, &two, "at %d of %i", v, 7);
      for (long v : longs) icm_report(ctx, Severity::Error, &three, "<%ld>", v);
      sink->flush_sorted();
    }
    EXPECT_EQ(handed, lines.written()) << sorted;
    if (!sorted) {
      EXPECT_EQ(lines.written(), expected);
      continue;
    }
    // Sorted, the reports at one place go by their text: here the order of
    // the whole lines, as the texts hold no letters and none is the start
    // of another.
    std::vector<std::string> sorted_lines;
    std::string line;
    for (char c : expected) {
      line += c;
      if (c == '\n') sorted_lines.push_back(std::exchange(line, ""));
    }
    std::sort(sorted_lines.begin(), sorted_lines.end());
    std::string sorted_expected;
    for (const std::string& l : sorted_lines) sorted_expected += l;
    EXPECT_EQ(lines.written(), sorted_expected);
  }
}

// Sorted printing of reports in the shapes they come in: in order with
// steps back, jumps ahead and back, stretches in reverse, and at random,
// with places shared and texts that differ only in case.  The lines must be
// those of the rule worked out plainly: the reports ordered by line, column
// and severity, those at one place keeping the order they came in, then
// ordered by text, case-blind, and equal texts printing as the first.
TEST(DriverSink, SortedInEveryShapeReportsComeIn) {
  auto folded = [](const std::string& t) {
    std::string f = t;
    for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
  };
  auto expected_lines = [&](std::vector<report_case> in) {
    std::stable_sort(in.begin(), in.end(), [](const report_case& a, const report_case& b) {
      if (a.line != b.line) return a.line < b.line;
      if (a.column != b.column) return a.column < b.column;
      return a.severity < b.severity;
    });
    std::vector<std::string> out;
    for (std::size_t first = 0; first < in.size();) {
      std::size_t last = first;
      while (last < in.size() && in[last].line == in[first].line &&
             in[last].column == in[first].column && in[last].severity == in[first].severity)
        ++last;
      std::vector<report_case> group(in.begin() + static_cast<std::ptrdiff_t>(first),
                                     in.begin() + static_cast<std::ptrdiff_t>(last));
      std::stable_sort(group.begin(), group.end(), [&](const report_case& a, const report_case& b) {
        return folded(a.text) < folded(b.text);
      });
      for (std::size_t g = 0; g < group.size();) {
        std::size_t end = g;
        while (end < group.size() && folded(group[end].text) == folded(group[g].text)) ++end;
        for (std::size_t k = g; k < end; ++k)
          out.push_back(std::string(severity_name(group[g].severity)) + " (Line " +
                        std::to_string(group[g].line) + "/Col " +
                        std::to_string(group[g].column) + ") " + group[g].text + "\n");
        g = end;
      }
      first = last;
    }
    return out;
  };
  const char* texts[] = {"alpha", "Alpha", "beta", "BETA", "gamma"};
  std::mt19937 random(20);
  std::vector<std::vector<int>> shapes;
  std::vector<int> steps_back, jumps, reversed_stretches, at_random;
  for (int i = 0; i < 300; ++i) {
    steps_back.push_back(i % 7 == 3 ? i - 2 : i);
    jumps.push_back(i % 50 == 10 ? i + 40 : (i % 50 == 30 ? i - 25 : i));
    reversed_stretches.push_back(i % 40 < 20 ? i : 300 - i);
    at_random.push_back(static_cast<int>(random() % 60));
  }
  for (const auto& lines : {steps_back, jumps, reversed_stretches, at_random}) {
    std::vector<report_case> in;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto r = random();
      in.push_back({lines[i] / 2, static_cast<int>(r % 3),
                    static_cast<Severity>(1 + (r >> 4) % 4), texts[(r >> 8) % 5]});
    }
    EXPECT_EQ(run_sink(3, true, in), expected_lines(in));
  }
}

TEST(IcmReport, WithoutSinkOnlyCountsErrors) {
  parse_context ctx;
  icm_report(ctx, Severity::Error, nullptr, "x");
  icm_report(ctx, Severity::Warning, nullptr, "y");
  EXPECT_EQ(ctx.error_count, 1);
}

TEST(IcmReport, WithoutLocationPrintsLineAndColumnZero) {
  std::vector<std::string> printed;
  driver_sink sink(1, false, [&](const diagnostic& d) { printed.push_back(diagnostic_line(d)); });
  parse_context ctx;
  ctx.sink = &sink;
  icm_report(ctx, Severity::Warning, nullptr, "n=%d", 4);
  EXPECT_EQ(printed, (std::vector<std::string>{"WARNING (Line 0/Col 0) n=4\n"}));
}

}  // namespace
}  // namespace tessary
