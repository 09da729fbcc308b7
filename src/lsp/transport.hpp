// Message framing of the language server's wire: JSON-RPC messages over a
// byte stream, each a header block of "Name: value" lines ended by an empty
// line, then a body of exactly Content-Length bytes.
//
// `message_reader` takes bytes from a source function and hands out one body
// at a time.  It never holds more than one body plus a bounded header block:
// a body longer than the limit is read past without being kept, a header
// block without a usable Content-Length is dropped up to its empty line, and
// a header block that never ends is dropped in bounded pieces.  So a peer can
// neither make the server grow without bound nor make it lose its place for
// longer than one message.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessary::lsp {

enum class read_status {
  message,       // `body` holds one message body
  end_of_input,  // the source has no more bytes
  bad_header,    // a header block without a usable Content-Length was dropped
  oversized,     // a body over the limit was read past and dropped
};

struct framed_message {
  read_status status = read_status::end_of_input;
  std::string body;
};

// Reads up to `size` bytes into `data`; returns 0 at the end of input.
using byte_source = std::function<std::size_t(char* data, std::size_t size)>;

class message_reader {
 public:
  static constexpr std::size_t default_body_limit = std::size_t{64} << 20;
  static constexpr std::size_t header_limit = std::size_t{64} << 10;

  explicit message_reader(byte_source source, std::size_t body_limit = default_body_limit);

  framed_message next();

 private:
  // Makes at least one more byte available; false at the end of input.
  bool fill();
  // Index just past the empty line that ends the header block, or npos.
  std::size_t header_end() const;

  byte_source source_;
  std::size_t body_limit_;
  std::string buffer_;      // bytes read and not yet handed out
  std::size_t start_ = 0;   // first unread byte of buffer_
  bool at_end_ = false;
};

// Parses the Content-Length of one header block (without its empty line).
// Header names are matched without regard to case; other headers are
// ignored.  False when there is none or it is not a plain decimal number.
bool content_length_of(std::string_view header_block, std::size_t& length);

// One message as it goes on the wire.
std::string frame_message(std::string_view body);

}  // namespace tessary::lsp
