// The drivers' output path: the block buffer onto a C stream, and the codes
// that an input's check looks up only when its form shows them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "context/diagnostics.hpp"
#include "driver/command_line.hpp"
#include "driver/extended/run_extended.hpp"
#include "driver/stdio_stream.hpp"
#include "support/fatal.hpp"

namespace tessary {
namespace {

std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string read;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) read.append(block, n);
  return read;
}

// Pieces below, at and above the size of a block, in an order that fills a
// block exactly, overflows one and passes one by: the stream receives all of
// them in order, and nothing before the flush that is not a whole block.
TEST(StdioOutput, WritesEveryPieceInOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::size_t block = 64 * 1024;
  const std::vector<std::size_t> sizes = {1, 100, block - 101, 1, block, 3 * block + 5, 7, 0, 2};
  std::string expected;
  {
    stdio_output buffer(file);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::string piece(sizes[i], static_cast<char>('a' + i));
      buffer.write(piece);
      expected += piece;
      if (i == 0) {
        EXPECT_EQ(contents(file), "");  // still in the block
        std::fseek(file, 0, SEEK_END);
      }
    }
    buffer.write("!");
    expected += '!';
    buffer.flush();
  }
  EXPECT_EQ(contents(file), expected);
  std::fclose(file);
}

// Room asked for between writes: what fits is written after what the block
// holds, what does not fit starts a fresh block after the full one went out,
// a whole block's room is still given, and more than a block is refused.
TEST(StdioOutput, RoomInTheBlockKeepsTheOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::size_t block = 64 * 1024;
  std::string expected;
  {
    stdio_output buffer(file);
    auto put = [&](std::size_t n, char c) {
      char* room = buffer.room(n);
      ASSERT_NE(room, nullptr) << n;
      std::memset(room, c, n);
      buffer.commit(n);
      expected.append(n, c);
    };
    put(10, 'a');
    buffer.write("b");
    expected += 'b';
    put(block - 20, 'c');
    EXPECT_EQ(contents(file), "");
    std::fseek(file, 0, SEEK_END);
    put(30, 'd');  // 9 bytes were left: the block went out first
    EXPECT_EQ(contents(file).size(), block - 9);
    std::fseek(file, 0, SEEK_END);
    put(block, 'e');
    EXPECT_EQ(buffer.room(block + 1), nullptr);
    buffer.write("f");
    expected += 'f';
    buffer.flush();
  }
  EXPECT_EQ(contents(file), expected);
  std::fclose(file);
}

// The command line's lines as written into its output: in place, cut at the
// text's first NUL, and a line longer than a block whole and in its turn.
TEST(StdioOutput, DiagnosticLinesInPlaceAndLongerThanABlock) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string long_text(70000, 'x');
  const char cut[] = "kept\0dropped";
  auto make = [](Severity severity, int64_t line, int64_t column, std::string_view text) {
    diagnostic d;
    d.severity = severity;
    d.loc = {line, column, line, column};
    d.text = text;
    return d;
  };
  {
    stdio_output buffer(file);
    write_diagnostic_line(buffer, make(Severity::Warning, 12, 3, "short"));
    write_diagnostic_line(buffer, make(Severity::Error, 4, 0, long_text));
    write_diagnostic_line(buffer, make(Severity::Info, 1, 1, std::string_view(cut, sizeof cut - 1)));
    write_diagnostic_line(buffer, make(Severity::Debug, INT64_MIN, INT64_MAX, ""));
    buffer.flush();
  }
  EXPECT_EQ(contents(file), "WARNING (Line 12/Col 3) short\n"
                            "ERROR (Line 4/Col 0) " + long_text + "\n"
                            "INFO (Line 1/Col 1) kept\n"
                            "DEBUG (Line -9223372036854775808/Col 9223372036854775807) \n");
  std::fclose(file);
}

// Pieces written in place through the block's room for them: one that
// outgrows what is left moves to a fresh block with what it held so far,
// after the bytes before it went out; one longer than a block gets a larger
// block; writes between them keep their turn.
TEST(StdioOutput, PiecesInPlaceMoveWithTheirBlock) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::size_t block = 64 * 1024;
  std::string expected;
  {
    stdio_output buffer(file);
    line_block& lines = buffer;
    // A piece in three steps, the last of them past the block's end.
    auto piece = [&](std::vector<std::size_t> steps) {
      char* at = lines.begin(steps[0]);
      for (std::size_t i = 0; i < steps.size(); ++i) {
        at = lines.need(at, steps[i]);
        std::memset(at, static_cast<char>('k' + i), steps[i]);
        at += steps[i];
        expected.append(steps[i], static_cast<char>('k' + i));
      }
      lines.finish(at);
    };
    buffer.write("a");
    expected += 'a';
    piece({10, block - 20, 30});  // moves: the "a" goes out alone
    EXPECT_EQ(contents(file), "a");
    std::fseek(file, 0, SEEK_END);
    buffer.write("b");
    expected += 'b';
    piece({5, 3 * block, 7});  // longer than a block
    EXPECT_EQ(contents(file).size(), 1 + block - 20 + 30 + 10 + 1);
    std::fseek(file, 0, SEEK_END);
    piece({block, 1});
    buffer.write("c");
    expected += 'c';
    buffer.flush();
  }
  EXPECT_EQ(contents(file), expected);
  std::fclose(file);
}

// A write that fails while a piece moves stops with status 2, and the stop
// is noted where the output was told to note it, on its way out.
TEST(StdioOutput, AFailedMoveIsNoted) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::exception_ptr noted;
  try {
    stdio_output buffer(full);
    buffer.note_failures_in(noted);
    buffer.write("held");
    line_block& lines = buffer;
    char* at = lines.begin(4);
    lines.need(at, 100000);
    ADD_FAILURE() << "no stop";
  } catch (const fatal_stop& stop) {
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(std::string(stop.line()), std::string("write error: ") + std::strerror(ENOSPC));
  }
  ASSERT_TRUE(noted);
  try {
    std::rethrow_exception(noted);
  } catch (const fatal_stop& stop) {
    EXPECT_EQ(stop.status(), 2);
  }
  std::fclose(full);
}

TEST(StdioBuffer, AStreamOverItWritesOnFlush) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    stdio_stream out(file);
    out << "count " << 42 << '\n';
    out.put('.');
    out.flush();
  }
  EXPECT_EQ(contents(file), "count 42\n.");
  std::fclose(file);
}

// A run that stops on its way out still hands what it wrote to the C
// stream, before the stop's own line.
TEST(StdioOutput, WhatIsLeftGoesOutWhenTheOutputGoes) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  try {
    stdio_output buffer(file);
    buffer.write("written before the stop\n");
    throw fatal_stop(2, "stop");
  } catch (const fatal_stop&) {
    std::fputs("stop\n", file);
  }
  EXPECT_EQ(contents(file), "written before the stop\nstop\n");
  std::fclose(file);
}

// A write that fails stops with status 2 and the system's reason, at the
// flush for a short text and as soon as a block is full for a long one; the
// stream over the block lets the stop through.
TEST(StdioOutput, AFailedWriteStopsTheRun) {
  const std::string reason = std::string("write error: ") + std::strerror(ENOSPC);
  for (std::size_t size : {std::size_t{10}, std::size_t{200000}}) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    const std::string text(size, 'z');
    for (bool through_stream : {false, true}) {
      try {
        if (through_stream) {
          stdio_stream out(full);
          out << text << std::flush;
        } else {
          stdio_output buffer(full);
          buffer.write(text);
          buffer.flush();
        }
        ADD_FAILURE() << "no stop for " << size;
      } catch (const fatal_stop& stop) {
        EXPECT_EQ(stop.status(), 2) << size;
        EXPECT_EQ(std::string(stop.line()), reason) << size;
      }
    }
    std::fclose(full);
  }
}

// The text form asks for no codes; the others get the codes of the kinds, and
// apart from the codes both checks hand over the same diagnostics.
TEST(CheckInputEntry, LooksUpCodesOnlyWhenAsked) {
  input_entry entry;
  entry.path = (std::filesystem::path(TESSARY_SOURCE_DIR) / "docs/examples/icm1002.icm").string();
  const checked_input with = check_input_entry(entry, {}, nullptr, nullptr, true);
  const checked_input without = check_input_entry(entry, {}, nullptr, nullptr, false);
  ASSERT_FALSE(with.result.diagnostics.empty());
  ASSERT_EQ(with.result.diagnostics.size(), without.result.diagnostics.size());
  bool tab_warning = false;
  for (std::size_t i = 0; i < with.result.diagnostics.size(); ++i) {
    const check_diagnostic& a = with.result.diagnostics[i];
    const check_diagnostic& b = without.result.diagnostics[i];
    if (a.text.find("TAB") != std::string::npos) {
      tab_warning = true;
      EXPECT_EQ(a.code, "ICM1002");
    }
    EXPECT_EQ(b.code, "") << b.text;
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.span, b.span);
    EXPECT_EQ(a.severity, b.severity);
  }
  EXPECT_TRUE(tab_warning);
  EXPECT_EQ(with.result.warnings, without.result.warnings);
  EXPECT_EQ(with.result.exit_status, without.result.exit_status);
}

}  // namespace
}  // namespace tessary
