/*
 * Gathers text in one heap block and passes it to a C stream in large writes, throwing a stop when
 * a write fails. `at_` marks the end of the held bytes and `end_` the end of the block. The slow
 * paths empty the block before they place new text, which keeps the output in order. The stream
 * classes forward to the same kind of block.
 */
#include "driver/stdio_stream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/command_line.hpp"

namespace tessary {

namespace {

// EIO stands in when the failed call left errno at zero.
[[noreturn]] void fail() { throw write_error_stop(errno ? errno : EIO); }

}  // namespace

stdio_output::stdio_output(std::FILE* file) : file_(file) {}

stdio_output::~stdio_output() {
  const auto n = static_cast<std::size_t>(at_ - block_.get());
  if (n != 0) std::fwrite(block_.get(), 1, n, file_);
}

void stdio_output::write_block() {
  const auto n = static_cast<std::size_t>(at_ - block_.get());
  // Emptied first: after a failed write the block is not written again.
  at_ = block_.get();
  if (n != 0 && std::fwrite(block_.get(), 1, n, file_) != n) fail();
}

void stdio_output::renew_block(std::size_t size, const char* from, std::size_t kept) {
  auto fresh = std::make_unique_for_overwrite<char[]>(size);
  // `from` may point into the old block, so the copy must come before that block is released.
  if (kept != 0) std::memcpy(fresh.get(), from, kept);
  block_ = std::move(fresh);
  at_ = block_.get();
  end_ = at_ + size;
}

void stdio_output::write_long(std::string_view text) {
  if (text.empty()) return;
  write_block();
  if (text.size() >= block_size) {
    // Too long for a block: straight onto the C stream.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail();
    return;
  }
  if (!block_) renew_block(block_size, nullptr, 0);
  text.copy(at_, text.size());
  at_ += text.size();
}

char* stdio_output::fresh_room(std::size_t n) {
  if (n > block_size) return nullptr;
  write_block();
  if (!block_) renew_block(block_size, nullptr, 0);
  return at_;
}

char* stdio_output::carry(char* at, std::size_t n) {
  // Saved before write_block resets `at_`; the unfinished piece's bytes stay in place behind it.
  const char* begun = at_;
  const auto kept = static_cast<std::size_t>(at - at_);
  try {
    write_block();
  } catch (...) {
    if (noted_) *noted_ = std::current_exception();
    throw;
  }
  const auto size = static_cast<std::size_t>(end_ - block_.get());
  // With 60000 bytes kept in a block of 65536, 10000 more need 70000, and the new block gets
  // 131072.
  if (!block_ || kept + n > size) {
    // A piece longer than the block: a larger one, which stays.
    renew_block(std::max({block_size, kept + n, 2 * size}), begun, kept);
  } else if (kept != 0) {
    std::memmove(at_, begun, kept);
  }
  return at_ + kept;
}

void stdio_output::flush() {
  write_block();
  if (std::fflush(file_) != 0) fail();
}

stdio_buffer::int_type stdio_buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char one = traits_type::to_char_type(c);
  output_.write(std::string_view(&one, 1));
  return c;
}

std::streamsize stdio_buffer::xsputn(const char* s, std::streamsize n) {
  output_.write(std::string_view(s, static_cast<std::size_t>(n)));
  return n;
}

int stdio_buffer::sync() {
  output_.flush();
  return 0;
}

stdio_stream::stdio_stream(std::FILE* file) : std::ostream(nullptr), buffer_(file) {
  // Attached here because the base is constructed before `buffer_`. This also clears the badbit
  // set by the null buffer, on which the next line would otherwise throw.
  rdbuf(&buffer_);
  exceptions(std::ios::badbit);
}

}  // namespace tessary
