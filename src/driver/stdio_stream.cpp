#include "driver/stdio_stream.hpp"

#include <cerrno>

#include "driver/command_line.hpp"

namespace tessary {

namespace {

[[noreturn]] void fail() { throw write_error_stop(errno ? errno : EIO); }

}  // namespace

stdio_output::stdio_output(std::FILE* file) : file_(file) {}

stdio_output::~stdio_output() {
  if (used_ != 0) std::fwrite(block_.get(), 1, used_, file_);
}

void stdio_output::write_block() {
  const std::size_t n = used_;
  // Emptied first: after a failed write the block is not written again.
  used_ = 0;
  if (n != 0 && std::fwrite(block_.get(), 1, n, file_) != n) fail();
}

void stdio_output::write_long(std::string_view text) {
  if (text.empty()) return;
  write_block();
  if (text.size() >= block_size) {
    // Too long for a block: straight onto the C stream.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail();
    return;
  }
  if (!block_) {
    block_ = std::make_unique_for_overwrite<char[]>(block_size);
    capacity_ = block_size;
  }
  text.copy(block_.get(), text.size());
  used_ = text.size();
}

char* stdio_output::fresh_room(std::size_t n) {
  if (n > block_size) return nullptr;
  write_block();
  if (!block_) {
    block_ = std::make_unique_for_overwrite<char[]>(block_size);
    capacity_ = block_size;
  }
  return block_.get();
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
  rdbuf(&buffer_);
  exceptions(std::ios::badbit);
}

}  // namespace tessary
