#include "support/page_memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define TESSARY_MAPPED_REGIONS 1
#else
#define TESSARY_MAPPED_REGIONS 0
#endif

namespace tessary {

namespace {

#if TESSARY_MAPPED_REGIONS
// A region of `bytes` (a multiple of large_size) at an address that is a
// multiple of large_size: mapped with room for the alignment, the ends past
// it given back.
char* map_aligned(std::size_t bytes) {
  constexpr std::size_t align = page_memory::large_size;
  const std::size_t mapped = bytes + align;
  void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<uintptr_t>(start);
  const uintptr_t aligned = (at + align - 1) & ~uintptr_t{align - 1};
  const std::size_t head = aligned - at;
  if (head) ::munmap(start, head);
  if (align - head) ::munmap(reinterpret_cast<char*>(aligned) + bytes, align - head);
  char* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only a wish: a system without large pages keeps the region as it is.
  ::madvise(region, bytes, MADV_HUGEPAGE);
#endif
  return region;
}
#endif

}  // namespace

page_memory::page_memory(std::size_t bytes, bool zeroed) {
  if (bytes == 0) return;
#if TESSARY_MAPPED_REGIONS
  if (bytes >= large_size) {
    const std::size_t whole = (bytes + large_size - 1) & ~(large_size - 1);
    data_ = map_aligned(whole);
    size_ = whole;
    return;
  }
#endif
  void* block = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (!block) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  size_ = bytes;
}

void page_memory::release() noexcept {
  if (!data_) return;
#if TESSARY_MAPPED_REGIONS
  if (size_ >= large_size) {
    ::munmap(data_, size_);
    data_ = nullptr;
    return;
  }
#endif
  std::free(data_);
  data_ = nullptr;
}

}  // namespace tessary
