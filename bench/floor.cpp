// tessary_floor: the yardstick of the benchmark, the cost of reading the
// numbers of a file and nothing else.
//
//   tessary_floor <file>
//
// Reads the file in one pass in blocks of 1 MiB, splits it at ASCII
// whitespace and converts every token that starts like a number (a digit,
// a sign or a point) with std::from_chars.  A token that a block boundary
// cuts is carried over to the next block.  Prints the count of tokens, of
// numbers and their sum, so that no conversion can be left out.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block_size = 1 << 20;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool starts_like_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

struct totals {
  unsigned long tokens = 0;
  unsigned long numbers = 0;
  double sum = 0;

  void token(const char* first, const char* last) {
    ++tokens;
    if (!starts_like_number(*first)) return;
    double v;
    if (*first == '+') ++first;
    if (std::from_chars(first, last, v).ec == std::errc{}) {
      ++numbers;
      sum += v;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<char> block(block_size);
  std::string carried;  // the start of a token cut by the end of the last block
  totals t;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      std::perror(argv[1]);
      return 2;
    }
    const char* p = block.data();
    const char* end = p + got;
    if (got == 0) {
      if (!carried.empty()) t.token(carried.data(), carried.data() + carried.size());
      break;
    }
    if (!carried.empty()) {
      const char* q = p;
      while (q < end && !is_space(*q)) ++q;
      carried.append(p, q);
      if (q == end) continue;
      t.token(carried.data(), carried.data() + carried.size());
      carried.clear();
      p = q;
    }
    for (;;) {
      while (p < end && is_space(*p)) ++p;
      if (p == end) break;
      const char* q = p;
      while (q < end && !is_space(*q)) ++q;
      if (q == end) {
        carried.assign(p, q);
        break;
      }
      t.token(p, q);
      p = q;
    }
  }
  ::close(fd);
  std::printf("%lu tokens, %lu numbers, sum %.17g\n", t.tokens, t.numbers, t.sum);
  return 0;
}
