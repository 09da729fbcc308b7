/*
 * Converts between byte offsets and UTF-16 counts within a line, and between the checker's
 * 1-based, inclusive byte spans and the editor's 0-based, half-open ranges. Both directions rest
 * on one walk over a line's characters, so they agree on how wide each character is, broken bytes
 * included. The line starts are indexed once at construction; each later conversion looks up its
 * line there and walks that line from its beginning.
 */
#include "lsp/text_positions.hpp"

#include <algorithm>

namespace tessary::lsp {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when none begins
// there.
std::size_t sequence_length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned int value = 0;
  // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards only values past U+10FFFF, so
  // they fall through to 0, as does a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

// Walks `line` character by character: calls step(byte offset, units) for
// each, until it returns false.
template <typename Step>
void walk_characters(std::string_view line, Step step) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t length = sequence_length(line, at);
    // An invalid byte is stepped over alone, so the walk always advances and picks up again at the
    // next byte.
    const std::size_t taken = length == 0 ? 1 : length;
    // A four-byte sequence encodes a value from U+10000 up, which UTF-16 writes as a surrogate
    // pair, hence two units.
    if (!step(at, taken, length == 4 ? 2 : 1)) return;
    at += taken;
  }
}

}  // namespace

int64_t utf16_length(std::string_view line, std::size_t bytes) {
  bytes = std::min(bytes, line.size());
  int64_t units = 0;
  walk_characters(line, [&](std::size_t at, std::size_t, int64_t width) {
    // A character counts in full once it begins before `bytes`, so an offset inside a character
    // rounds up past it.
    if (at >= bytes) return false;
    units += width;
    return true;
  });
  return units;
}

std::size_t byte_of_utf16(std::string_view line, int64_t character) {
  std::size_t result = line.size();
  int64_t units = 0;
  walk_characters(line, [&](std::size_t at, std::size_t, int64_t width) {
    // A position in the middle of a surrogate pair resolves to the character's first byte: with a
    // four-byte character after "a", both 1 and 2 give byte 1, and 3 gives byte 5.
    if (units + width > character) {
      result = at;
      return false;
    }
    units += width;
    return true;
  });
  return character <= 0 ? 0 : result;
}

source_text::source_text(std::string text)
    : source_text(std::make_shared<const std::string>(std::move(text))) {}

source_text::source_text(std::shared_ptr<const std::string> text) : text_(std::move(text)) {
  const std::string& bytes = *text_;
  starts_.push_back(0);
  // A newline that is the text's last byte opens no further line: "a\nb\n" has starts 0 and 2.
  // Empty text still has one line, from the 0 pushed above.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && i + 1 < bytes.size()) starts_.push_back(i + 1);
}

// The view points into the shared text, so it must not outlive the last owner of that text.
std::string_view source_text::line(std::size_t line) const {
  if (line >= starts_.size()) return {};
  const std::size_t start = starts_[line];
  const std::string& bytes = *text_;
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : bytes.size();
  if (end > start && bytes[end - 1] == '\n') --end;
  if (end > start && bytes[end - 1] == '\r') --end;
  return std::string_view(bytes).substr(start, end - start);
}

text_position source_text::position_of(int64_t line, int64_t column) const {
  if (line < 1) return {};
  const auto index = static_cast<std::size_t>(line - 1);
  // Column c has c - 1 bytes before it; with a two-byte character first, column 3 becomes
  // character 1.
  const std::size_t bytes = column < 1 ? 0 : static_cast<std::size_t>(column - 1);
  return {line - 1, utf16_length(this->line(index), bytes)};
}

text_range source_text::range_of(const source_span& span) const {
  if (span.first_line < 1) return {};
  const text_position start = position_of(span.first_line, span.first_column);
  const int64_t last_line = std::max(span.last_line, span.first_line);
  const std::string_view last = line(static_cast<std::size_t>(last_line - 1));
  std::size_t end_byte = last.size();
  if (span.last_column >= 1 && static_cast<std::size_t>(span.last_column) < last.size()) {
    // A 1-based inclusive column equals the 0-based offset just past that byte, so no adjustment
    // is needed.
    end_byte = static_cast<std::size_t>(span.last_column);
    // Just past the last byte's whole character.
    while (end_byte < last.size() && (static_cast<unsigned char>(last[end_byte]) & 0xC0) == 0x80)
      ++end_byte;
  }
  text_position end{last_line - 1, utf16_length(last, end_byte)};
  // A span whose end precedes its start collapses to an empty range at the start.
  if (end < start) end = start;
  return {start, end};
}

text_range source_text::range_of_bytes(std::size_t line, std::size_t first,
                                       std::size_t last) const {
  const std::string_view text = this->line(line);
  const auto l = static_cast<int64_t>(line);
  return {{l, utf16_length(text, first)}, {l, utf16_length(text, last)}};
}

std::size_t source_text::byte_in_line(text_position p) const {
  if (p.line < 0) return 0;
  return byte_of_utf16(line(static_cast<std::size_t>(p.line)), p.character);
}

}  // namespace tessary::lsp
