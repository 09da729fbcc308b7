// Memory for the large tables and arenas of a run, in whole regions.
//
// A `page_memory` owns one region of bytes, zero-filled when asked.  A region
// of `large_size` bytes or more is taken whole from the system, aligned to
// `large_size`, and marked as one the system may back with large pages where
// it offers them: a table of tens of megabytes read at random then costs a
// handful of address translations instead of one per 4 KB page.  A smaller
// region comes from the heap, so that a short input's blocks share pages.
#pragma once

#include <cstddef>

namespace tessary {

class page_memory {
 public:
  // The size from which a region is taken whole from the system.
  static constexpr std::size_t large_size = std::size_t{2} << 20;

  page_memory() = default;
  // A region of `bytes` bytes (none for 0), zero-filled when `zeroed`; a
  // region taken from the system always is.  Throws std::bad_alloc.
  explicit page_memory(std::size_t bytes, bool zeroed = true);
  page_memory(page_memory&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  page_memory& operator=(page_memory&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  page_memory(const page_memory&) = delete;
  page_memory& operator=(const page_memory&) = delete;
  ~page_memory() { release(); }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tessary
