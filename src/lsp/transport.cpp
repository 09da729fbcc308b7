/*
 * Cuts a byte stream into messages framed by a Content-Length header, and frames outgoing bodies
 * the same way. The reader holds unread bytes in one buffer, with `start_` marking where they
 * begin; `next()` looks for the end of a header block, takes the length from it, then consumes
 * that many bytes, calling `fill()` whenever the buffer runs short. Bad headers and oversized
 * bodies are consumed and reported by status, so the caller can ask for the next message.
 */
#include "lsp/transport.hpp"

#include <algorithm>
#include <limits>

namespace tessary::lsp {

namespace {

constexpr std::string_view block_end = "\r\n\r\n";

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Other headers and lines without a colon are skipped. When the length is given twice the last one
// wins, but a malformed value in either fails the whole block.
bool content_length_of(std::string_view header_block, std::size_t& length) {
  bool found = false;
  while (!header_block.empty()) {
    std::size_t eol = header_block.find("\r\n");
    std::string_view line = header_block.substr(0, eol);
    header_block = eol == std::string_view::npos ? std::string_view{} : header_block.substr(eol + 2);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!same_ignoring_case(trimmed(line.substr(0, colon)), "content-length")) continue;
    std::string_view digits = trimmed(line.substr(colon + 1));
    if (digits.empty()) return false;
    std::size_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      std::size_t d = static_cast<std::size_t>(c - '0');
      // Tests before multiplying so that the sum cannot wrap. If the maximum were 255, then 25
      // followed by 6 is refused, as 25 > 249 / 10 = 24, while 25 followed by 5 passes.
      if (value > (std::numeric_limits<std::size_t>::max() - d) / 10) return false;
      value = value * 10 + d;
    }
    length = value;
    found = true;
  }
  return found;
}

// The length counts bytes, not characters.
std::string frame_message(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

message_reader::message_reader(byte_source source, std::size_t body_limit)
    : source_(std::move(source)), body_limit_(body_limit) {}

// May shift the unread bytes to the front, so an offset into the buffer other than `start_` is
// stale afterwards; `next()` searches for the header end anew after each call.
bool message_reader::fill() {
  if (at_end_) return false;
  if (start_ > 0 && start_ >= buffer_.size() / 2) {  // keep the unread part at the front
    buffer_.erase(0, start_);
    start_ = 0;
  }
  constexpr std::size_t chunk = 1 << 16;
  std::size_t old = buffer_.size();
  buffer_.resize(old + chunk);
  std::size_t got = source_(buffer_.data() + old, chunk);
  // The buffer was grown by a full chunk for the source to write into; this cuts it back to what
  // arrived. Zero bytes marks the end for good, and the source is not called again.
  buffer_.resize(old + got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

std::size_t message_reader::header_end() const {
  std::size_t at = buffer_.find(block_end, start_);
  return at == std::string::npos ? at : at + block_end.size();
}

framed_message message_reader::next() {
  framed_message out;
  // The header block.
  std::size_t end;
  while ((end = header_end()) == std::string::npos) {
    // Tested only while no empty line is in the buffer, so a complete block that is already
    // buffered is accepted whatever its size.
    if (buffer_.size() - start_ > header_limit) {
      // A header block that does not end: drop it but for the last bytes,
      // which may hold the start of the empty line.
      start_ = buffer_.size() - (block_end.size() - 1);
      out.status = read_status::bad_header;
      return out;
    }
    if (!fill()) {
      start_ = buffer_.size();
      out.status = read_status::end_of_input;
      return out;
    }
  }
  std::size_t length = 0;
  // Keeps the line end of the last header but not the empty line: for "Content-Length: 2" `end` is
  // 21 past `start_`, and 19 bytes are passed on.
  bool usable = content_length_of(
      std::string_view(buffer_).substr(start_, end - block_end.size() + 2 - start_), length);
  start_ = end;
  if (!usable) {
    out.status = read_status::bad_header;
    return out;
  }
  // The body: kept when within the limit, otherwise read past.
  bool keep = length <= body_limit_;
  if (keep) out.body.reserve(length);
  std::size_t left = length;
  while (left > 0) {
    // Everything buffered has been consumed here, so `fill()` discards it before reading on, and a
    // body over the limit does not pile up in memory.
    if (start_ == buffer_.size() && !fill()) {
      out.body.clear();
      out.status = read_status::end_of_input;
      return out;
    }
    std::size_t take = std::min(left, buffer_.size() - start_);
    if (keep) out.body.append(buffer_, start_, take);
    start_ += take;
    left -= take;
  }
  out.status = keep ? read_status::message : read_status::oversized;
  return out;
}

}  // namespace tessary::lsp
