// The programs' one way of writing onto standard output and standard error.
//
// `stdio_output` gathers text in a block of its own and hands it to the C
// stream in one write per block, so a run that prints many lines makes few
// calls into the C library; `flush` writes the block out and flushes the C
// stream.  A write that fails stops the run with the stop of a failed write
// (status 2), as every other write of the programs does.  `stdio_stream` is
// a std::ostream over the same block, for the writers of the output forms;
// the plain command line writes into a `stdio_output` directly, which needs
// no locale, and the findings' lines are written into its block in place
// (it is a `line_block`).
#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "support/line_block.hpp"

namespace tessary {

class stdio_output final : public line_block {
 public:
  explicit stdio_output(std::FILE* file);
  // Hands what the block still holds to the C stream, as the C stream's own
  // buffer would have held it (a run that stops on its way out still prints
  // it before the stop's line); a failure here goes unreported.
  ~stdio_output();
  stdio_output(const stdio_output&) = delete;
  stdio_output& operator=(const stdio_output&) = delete;

  void write(std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(end_ - at_) && !text.empty()) {
      text.copy(at_, text.size());
      at_ += text.size();
    } else {
      write_long(text);
    }
  }
  // Room for `n` more bytes at the end of the block (what the block holds
  // is written out first when they do not fit), which `commit` then counts
  // as written; null when `n` is more than a block.
  char* room(std::size_t n) {
    if (n <= static_cast<std::size_t>(end_ - at_)) return at_;
    return fresh_room(n);
  }
  void commit(std::size_t n) { at_ += n; }
  void flush();
  // Notes in `thrown` the failure of a write made for a writer of pieces in
  // place (on its way out of the writer's call), until the output goes.
  void note_failures_in(std::exception_ptr& thrown) { noted_ = &thrown; }

 private:
  static constexpr std::size_t block_size = 64 * 1024;

  // Writes what the block holds onto the C stream and empties the block.
  void write_block();
  // A write that does not fit into what is left of the block.
  void write_long(std::string_view text);
  // Room that does not fit into what is left of the block.
  char* fresh_room(std::size_t n);
  // A block of at least `size` bytes, holding the `kept` bytes from `from`
  // at its front.
  void renew_block(std::size_t size, const char* from, std::size_t kept);
  char* carry(char* at, std::size_t n) override;

  std::FILE* file_;
  std::unique_ptr<char[]> block_;  // made at the first write
  std::exception_ptr* noted_ = nullptr;
};

class stdio_buffer final : public std::streambuf {
 public:
  explicit stdio_buffer(std::FILE* file) : output_(file) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  stdio_output output_;
};

// A stream over a `stdio_buffer` that lets the buffer's stop through.
class stdio_stream final : public std::ostream {
 public:
  explicit stdio_stream(std::FILE* file);

 private:
  stdio_buffer buffer_;
};

}  // namespace tessary
