#include "driver/stdio_stream.hpp"

#include <cerrno>
#include <cstring>

#include "driver/command_line.hpp"

namespace tessary {

namespace {

constexpr std::size_t block_size = 64 * 1024;

[[noreturn]] void fail() { throw write_error_stop(errno ? errno : EIO); }

}  // namespace

stdio_buffer::stdio_buffer(std::FILE* file)
    : file_(file), block_(std::make_unique_for_overwrite<char[]>(block_size)) {
  setp(block_.get(), block_.get() + block_size);
}

void stdio_buffer::write_block() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  // Emptied first: after a failed write the block is not written again.
  setp(block_.get(), block_.get() + block_size);
  if (n != 0 && std::fwrite(block_.get(), 1, n, file_) != n) fail();
}

stdio_buffer::int_type stdio_buffer::overflow(int_type c) {
  write_block();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize stdio_buffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t size = static_cast<std::size_t>(n);
  std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  write_block();
  if (size >= block_size) {
    // Too long for a block: straight onto the C stream.
    if (std::fwrite(s, 1, size, file_) != size) fail();
    return n;
  }
  std::memcpy(pptr(), s, size);
  pbump(static_cast<int>(n));
  return n;
}

int stdio_buffer::sync() {
  write_block();
  if (std::fflush(file_) != 0) fail();
  return 0;
}

stdio_stream::stdio_stream(std::FILE* file) : std::ostream(nullptr), buffer_(file) {
  rdbuf(&buffer_);
  exceptions(std::ios::badbit);
}

}  // namespace tessary
