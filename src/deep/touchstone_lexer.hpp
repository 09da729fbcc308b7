// The Touchstone reader's tokens: words, bracketed keywords and the '#' that
// opens an option line, each with its line and whether it begins that line.
// Comments ('!' to the end of the line) and blanks are dropped.  The text
// comes in chunks from a source (all of it at once from memory, a buffer at
// a time from a file); a token keeps at most max_token_bytes of its text and
// says whether it was longer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "deep/touchstone.hpp"

namespace tessary::deep {

// Hands out the text a chunk at a time; an empty chunk is the end.
class text_source {
 public:
  virtual ~text_source() = default;
  virtual std::string_view next_chunk() = 0;
};

class memory_source final : public text_source {
 public:
  explicit memory_source(std::string_view text) : text_(text) {}
  std::string_view next_chunk() override {
    std::string_view chunk = text_;
    text_ = {};
    return chunk;
  }

 private:
  std::string_view text_;
};

class file_source final : public text_source {
 public:
  explicit file_source(std::FILE* file) : file_(file), buffer_(1 << 18) {}
  std::string_view next_chunk() override {
    if (!file_) return {};
    std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
    return {buffer_.data(), n};
  }

 private:
  struct closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, closer> file_;
  std::vector<char> buffer_;
};

enum class token_kind { word, keyword, hash, end };

struct token {
  token_kind kind = token_kind::end;
  // A keyword's text is lower case with its blanks run together, brackets
  // kept: "[number of ports]".  Valid until the next token.
  std::string_view text;
  int64_t line = 1;
  bool line_start = false;
  bool too_long = false;
  bool unclosed = false;  // a keyword without its ']' on the line
};

class touchstone_lexer {
 public:
  explicit touchstone_lexer(text_source& source) : source_(source) {}

  token next();

 private:
  int peek() {
    if (pos_ == chunk_.size()) {
      chunk_ = source_.next_chunk();
      pos_ = 0;
      if (chunk_.empty()) return -1;
    }
    return static_cast<unsigned char>(chunk_[pos_]);
  }
  void keep(char c, token& t);
  void read_word(token& t);
  void skip_comment();

  text_source& source_;
  std::string_view chunk_;
  std::size_t pos_ = 0;
  int64_t line_ = 1;
  bool at_line_start_ = true;
  std::array<char, max_token_bytes> text_{};
  std::size_t length_ = 0;
};

}  // namespace tessary::deep
