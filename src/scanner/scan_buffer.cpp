#include "scanner/scan_buffer.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "support/fatal.hpp"

namespace tessary {

namespace {

// Room for the characters plus the two end-of-data marks.  The characters
// are left unset: only those read are ever looked at.
std::unique_ptr<char[]> make_storage(std::size_t capacity) {
  return std::make_unique_for_overwrite<char[]>(capacity + 2);
}

}  // namespace

// Memory running out here stops the run as it does anywhere else.
scan_buffer::scan_buffer() {
  try {
    data_ = make_storage(capacity_);
  } catch (const std::bad_alloc&) {
    fatal_system_error();
  }
  data_[0] = data_[1] = '\0';
}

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

void scan_buffer::reallocate(std::size_t capacity) {
  std::unique_ptr<char[]> bigger = make_storage(capacity);
  const std::size_t kept = held_ - position_;
  std::memcpy(bigger.get(), data_.get() + position_, kept + 2);
  data_ = std::move(bigger);
  capacity_ = capacity;
  position_ = 0;
  held_ = kept;
}

bool scan_buffer::refill() {
  if (end_pending_ || !stream_) return false;
  const std::size_t kept = held_ - position_;
  // A match that leaves less than a block of room doubles the buffer; the
  // buffer goes back to its first size at the first refill that holds
  // little.  Both copy only the characters kept.
  if (capacity_ - kept - 1 < block_size) {
    reallocate(2 * capacity_);
  } else if (oversized()) {
    reallocate(initial_capacity);
  } else if (position_ > 0) {
    std::memmove(data_.get(), data_.get() + position_, kept);
    position_ = 0;
    held_ = kept;
  }
  const std::size_t room = std::min(capacity_ - kept - 1, block_size);
  const std::size_t got = stream_->read(data_.get() + held_, room);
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

void scan_buffer::make_room_in_front() {
  // Move what is left, with its end marks, to the end of the buffer; a full
  // buffer doubles first.
  if (held_ + 1 > capacity_) reallocate(2 * capacity_);
  const std::size_t count = held_ + 2;
  const std::size_t size = capacity_ + 2;
  std::memmove(data_.get() + size - count, data_.get(), count);
  position_ = size - count;
  held_ = size - 2;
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
  held_ = std::min(bytes.size(), capacity_);
  std::copy_n(bytes.data(), held_, data_.get());
  data_[held_] = data_[held_ + 1] = '\0';
  looked_past_end_ = false;
}

}  // namespace tessary
