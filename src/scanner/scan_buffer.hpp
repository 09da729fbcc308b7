// The scanner's input buffer: the characters read from the input stream and
// not yet consumed, with the position of the next match.
//
// It starts with room for 16384 characters followed by two end-of-data
// marks, and reads blocks of at most 8192 bytes.  On a refill the characters
// of the match in progress move to the front; since a match may be declined
// and retried on a shorter prefix, all of it stays held, and a match too long
// for the buffer doubles it.  A match is never scanned again from its start
// because the buffer grew, so a long match costs time linear in its length;
// once it is consumed the buffer returns to its first size, and it never
// holds much more than twice the longest match.  Memory running
// out while the buffer grows is the out-of-memory stop.  Characters can be
// read back in front of the position.  The end of the input is seen by `peek`
// as `end_of_data`; after it the buffer reads the same stream again.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "context/input_stream.hpp"

namespace tessary {

class scan_buffer {
 public:
  static constexpr std::size_t initial_capacity = 16384;
  static constexpr std::size_t block_size = 8192;
  static constexpr int end_of_data = -1;

  scan_buffer();

  bool attached() const { return stream_ != nullptr; }
  void attach(input_stream* stream) { stream_ = stream; }
  void detach() { stream_ = nullptr; }

  // The byte at `offset` from the position, reading more of the
  // stream when it is not held yet; end_of_data when the input has ended.
  int peek(std::size_t offset) {
    if (position_ + offset < held_) return static_cast<unsigned char>(data_[position_ + offset]);
    return peek_beyond(offset);
  }

  // The `length` characters at the position; valid until the next peek or
  // read-back.
  std::string_view view(std::size_t length) const { return {data_.get() + position_, length}; }

  // The characters held from the position on; the stream is not read.  The
  // byte after them is an end mark, a NUL, so a loop over a class of
  // characters that leaves out NUL stops there without counting.
  std::string_view held() const { return {data_.get() + position_, held_ - position_}; }

  // How many characters from the position on are `c`, among those held: the
  // stream is not read.
  std::size_t held_run(char c) const {
    std::size_t p = position_;
    while (p < held_ && data_[p] == c) ++p;
    return p - position_;
  }

  // Consumes `length` characters.
  void advance(std::size_t length) {
    if (position_ + length > held_) end_missed();
    position_ += length;
  }
  // Moves the position back over `length` characters just consumed.
  void give_back(std::size_t length) { position_ -= length; }
  // Replaces the held character at `offset` from the position.
  void overwrite(std::size_t offset, char c) { data_[position_ + offset] = c; }
  // Puts `c` in front of the position, as the next character to read.
  void read_back(char c) {
    if (position_ == 0) make_room_in_front();
    data_[--position_] = c;
  }

  // After the end of the input: drop what is held and read the stream anew.
  void restart();
  // Forget every held character.
  void discard() { restart(); }

  bool at_line_start() const { return at_line_start_; }

  // How many characters the buffer can hold now.
  std::size_t capacity() const { return capacity_; }
  // Back to the first size when a grown buffer holds little from the
  // position on; called once a long match is consumed.
  void shrink_to_held() {
    if (oversized()) reallocate(initial_capacity);
  }

  // Holds `bytes` alone (at most the capacity), with no stream behind them.
  // A pattern run on them then tells whether its rule can match text that
  // starts with them: it matched, or it looked past them
  // (`looked_past_end`), since patterns read only as far as they can still
  // match.
  void hold_only(std::string_view bytes);
  bool looked_past_end() const { return looked_past_end_; }

 private:
  int peek_beyond(std::size_t offset);
  // Moves what is held to the end of the storage, for characters read back
  // in front of it.
  void make_room_in_front();
  [[noreturn]] static void end_missed();
  // Reads one block behind the match in progress; false when nothing came.
  bool refill();
  // Moves the characters from the position on, with the end marks, to the
  // front of new storage for `capacity` characters.
  void reallocate(std::size_t capacity);
  // Grown, and holding from the position on what the first size holds with
  // a block of room.
  bool oversized() const {
    return capacity_ > initial_capacity && held_ - position_ + 1 + block_size <= initial_capacity;
  }

  std::unique_ptr<char[]> data_;  // capacity_ characters and the two end marks
  std::size_t capacity_ = initial_capacity;
  std::size_t position_ = 0;  // the start of the next match
  std::size_t held_ = 0;      // one past the last character held
  bool end_pending_ = false;  // the stream ended while a match was in progress
  bool at_line_start_ = true;
  bool looked_past_end_ = false;  // a peek went past the characters held
  input_stream* stream_ = nullptr;
};

}  // namespace tessary
