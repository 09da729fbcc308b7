#include "scanner/scan_buffer.hpp"

#include <algorithm>
#include <new>

#include "support/fatal.hpp"

namespace tessary {

namespace {

// Room for the characters plus the two end-of-data marks.
std::vector<char> make_storage() {
  try {
    return std::vector<char>(scan_buffer::capacity + 2, '\0');
  } catch (const std::bad_alloc&) {
    fatal_scanner_error("out of memory while creating the input buffer");
  }
}

}  // namespace

scan_buffer::scan_buffer() : data_(make_storage()) {}

void scan_buffer::end_missed() {
  fatal_scanner_error("internal error: end of buffer missed");
}

int scan_buffer::peek_beyond(std::size_t offset) {
  looked_past_end_ = true;
  while (position_ + offset >= held_) {
    if (!refill()) return end_of_data;
  }
  return static_cast<unsigned char>(data_[position_ + offset]);
}

bool scan_buffer::refill() {
  if (end_pending_ || !stream_) return false;
  std::size_t kept = held_ - position_;
  std::copy(data_.begin() + static_cast<std::ptrdiff_t>(position_),
            data_.begin() + static_cast<std::ptrdiff_t>(held_), data_.begin());
  position_ = 0;
  held_ = kept;
  if (kept + 1 >= capacity)
    fatal_scanner_error("input buffer overflow; the buffer cannot be enlarged");
  std::size_t room = std::min(capacity - kept - 1, block_size);
  std::size_t got = stream_->read(data_.data() + held_, room);
  if (got == 0) {
    if (stream_->error()) fatal_scanner_error("input failure");
    // With characters kept they are matched as the last text; the end of the
    // input is taken when the next match finds nothing held.
    if (kept > 0) end_pending_ = true;
    data_[held_] = data_[held_ + 1] = '\0';
    return false;
  }
  held_ += got;
  data_[held_] = data_[held_ + 1] = '\0';
  return true;
}

void scan_buffer::read_back(char c) {
  if (position_ == 0) {
    // Move what is left, with its end marks, to the end of the buffer.
    std::size_t count = held_ - position_ + 2;
    std::size_t start = data_.size() - count;
    std::copy_backward(data_.begin() + static_cast<std::ptrdiff_t>(position_),
                       data_.begin() + static_cast<std::ptrdiff_t>(held_ + 2), data_.end());
    position_ = start;
    held_ = data_.size() - 2;
    if (position_ == 0) fatal_scanner_error("push-back overflow");
  }
  data_[--position_] = c;
}

void scan_buffer::restart() {
  position_ = held_ = 0;
  data_[0] = data_[1] = '\0';
  end_pending_ = false;
  at_line_start_ = true;
}

void scan_buffer::hold_only(std::string_view bytes) {
  restart();
  stream_ = nullptr;
  held_ = std::min(bytes.size(), capacity);
  for (std::size_t i = 0; i < held_; ++i) data_[i] = bytes[i];
  data_[held_] = data_[held_ + 1] = '\0';
  looked_past_end_ = false;
}

}  // namespace tessary
