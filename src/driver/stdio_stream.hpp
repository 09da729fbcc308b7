// The programs' one way of writing onto standard output and standard error.
//
// Text gathers in a block of the buffer's own and goes onto the C stream in
// one write per block, so a run that prints many lines makes few calls into
// the C library; `pubsync` (or flushing the stream) writes the block out and
// flushes the C stream.  A write that fails stops the run with the stop of a
// failed write (status 2), as every other write of the programs does.
#pragma once

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>

namespace tessary {

class stdio_buffer final : public std::streambuf {
 public:
  explicit stdio_buffer(std::FILE* file);
  stdio_buffer(const stdio_buffer&) = delete;
  stdio_buffer& operator=(const stdio_buffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes what the block holds onto the C stream and empties the block.
  void write_block();

  std::FILE* file_;
  std::unique_ptr<char[]> block_;
};

// A stream over a `stdio_buffer` that lets the buffer's stop through.
class stdio_stream final : public std::ostream {
 public:
  explicit stdio_stream(std::FILE* file);

 private:
  stdio_buffer buffer_;
};

}  // namespace tessary
