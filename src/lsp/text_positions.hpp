// Positions in a document as the checker counts them and as editors do.
//
// The checker names a place by a 1-based line and a 1-based byte column, and
// a stretch by its first and last byte, both inclusive.  Editors speaking the
// Language Server Protocol count lines from 0 and characters in UTF-16 code
// units, and end a range just past its last character.  `source_text` holds
// a document's text with the start of every line and converts both ways; for
// ASCII text the counts are the same.  A byte that does not begin a valid
// UTF-8 sequence counts as one character, as an editor's decoder shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessary/tessary.hpp"

namespace tessary::lsp {

// 0-based line and UTF-16 character.
struct text_position {
  int64_t line = 0;
  int64_t character = 0;
  friend bool operator==(const text_position&, const text_position&) = default;
  friend auto operator<=>(const text_position&, const text_position&) = default;
};

// From `start` up to, not including, `end`.
struct text_range {
  text_position start;
  text_position end;
  friend bool operator==(const text_range&, const text_range&) = default;
  bool contains(text_position p) const { return start <= p && p <= end; }
};

class source_text {
 public:
  explicit source_text(std::string text);
  // Shares the text (a server keeps one copy of a large document).
  explicit source_text(std::shared_ptr<const std::string> text);

  const std::string& text() const { return *text_; }
  std::size_t line_count() const { return starts_.size(); }
  // Line `line` (0-based) without its line end; empty past the last line.
  std::string_view line(std::size_t line) const;

  // The position of byte column `column` (1-based) of line `line` (1-based);
  // a column past the line's end is its end.
  text_position position_of(int64_t line, int64_t column) const;
  // The range of a span: from its first byte to just past its last.  An
  // empty span (no place) is the start of the document; a last column of 0
  // or past the line's end reaches the end of that line.
  text_range range_of(const source_span& span) const;
  // The range of bytes [first, last) of line `line` (0-based).
  text_range range_of_bytes(std::size_t line, std::size_t first, std::size_t last) const;
  // The byte offset within its line of a position (clamped to the line).
  std::size_t byte_in_line(text_position p) const;

 private:
  std::shared_ptr<const std::string> text_;
  std::vector<std::size_t> starts_;  // byte offset of each line's first byte
};

// UTF-16 code units of the first `bytes` bytes of `line`.
int64_t utf16_length(std::string_view line, std::size_t bytes);
// The byte offset of UTF-16 character `character` in `line` (clamped).
std::size_t byte_of_utf16(std::string_view line, int64_t character);

}  // namespace tessary::lsp
