// A block of output bytes that a writer fills in place.
//
// A writer asks for room at the block's end, writes a piece there (a line,
// say) in as many steps as it likes, asking for more room after what it has
// written so far, and ends the piece, which then counts as written.  When
// the room asked for is not left, the block's owner hands on what the block
// holds up to the piece begun and moves the piece begun to the front of a
// block with the room (larger than before if need be), so that a piece is
// always written whole, in one place, and pieces go out in the order they
// were ended.  Bytes past the end of the last piece ended are scratch.
#pragma once

#include <cstddef>

namespace tessary {

class line_block {
 public:
  line_block(const line_block&) = delete;
  line_block& operator=(const line_block&) = delete;

  // Where a new piece begins, with room for `n` bytes.
  char* begin(std::size_t n) { return need(at_, n); }
  // Room for `n` more bytes after `at`, in the piece begun: where they go
  // (the piece moves when the block is full; what it held so far moves along).
  char* need(char* at, std::size_t n) {
    if (static_cast<std::size_t>(end_ - at) < n) return carry(at, n);
    return at;
  }
  // Ends the piece begun at `end`: its bytes count as written.
  void finish(char* end) { at_ = end; }

 protected:
  line_block() = default;
  ~line_block() = default;

  // Hands on the block up to `at_`, then moves the bytes from `at_` to `at`
  // to the front of a block with room for `n` more after them, and returns
  // where those go.  May throw (a failed write); the piece is then lost.
  virtual char* carry(char* at, std::size_t n) = 0;

  char* at_ = nullptr;   // the end of the last piece ended
  char* end_ = nullptr;  // the end of the block
};

}  // namespace tessary
