// One scanner over two inputs in turn, as a run that checks several files
// with one scanner does: once the first input is released, the second is
// attached afresh, its byte order mark dropped again and a skip to a keyword
// asked for during the first not carried over.
#include <gtest/gtest.h>

#include <string>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

// The tokens of `second` after `first` was scanned to its end with the same
// scanner and released; `skip_after` asks for a skip to a keyword after the
// first input's first token.
scan_result second_of_two(const std::string& first, const std::string& second,
                          bool skip_after) {
  session run(first);
  for (int call = 0; call < 100; ++call) {
    run.next();
    if (run.code == 0) break;
    if (skip_after && call == 0) run.scanner.scan_skip_to_keyword();
  }
  run.scanner.scan_release_input();
  memory_input next(second);
  run.sink.findings.clear();
  run.ctx.begin_parse(&next, {}, nullptr, nullptr, &run.sink);
  run.scanner.scan_reset();
  scan_result r;
  for (int call = 0; call < 100; ++call) {
    r.tokens.push_back(run.next());
    if (run.code == 0) break;
  }
  r.findings = run.sink.findings;
  return r;
}

// Worked by hand: the mark opening the second input is dropped with its
// warning at 1:1, and "[Begin Header]" after it fills columns 1 to 14 (the
// first input, one line with no line end, leaves the line count at 1).
TEST(ScannerSecondInput, ItsByteOrderMarkIsDroppedAgain) {
  for (bool skip_after : {false, true}) {
    SCOPED_TRACE(skip_after ? "a skip asked for in the first" : "no skip");
    const scan_result r =
        second_of_two("[Begin Header] x", "\xEF\xBB\xBF[Begin Header]\n", skip_after);
    EXPECT_EQ(r.tokens, (lines{"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
                               "end 1:15-1:15"}));
    EXPECT_EQ(r.findings, (lines{"WARNING 1:1 UTF-8 byte order mark ignored."}));
  }
}

}  // namespace
}  // namespace tessary::scanner_test
