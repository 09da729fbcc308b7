// Where the scanner reads its characters: block reads with an error
// indicator, over a C stream or over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace tessary {

class input_stream {
 public:
  virtual ~input_stream() = default;
  // Reads up to `size` bytes; 0 at the end of the input or on a failure.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Whether the last read failed.
  virtual bool error() const = 0;
};

// A C stream that the caller owns (standard input, say).
class file_input final : public input_stream {
 public:
  explicit file_input(std::FILE* file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    return std::fread(buffer, 1, size, file_);
  }
  bool error() const override { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

// Bytes in memory that outlive the parse.
class memory_input final : public input_stream {
 public:
  explicit memory_input(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t n = bytes_.size() < size ? bytes_.size() : size;
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return n;
  }
  bool error() const override { return false; }

 private:
  std::string_view bytes_;
};

}  // namespace tessary
