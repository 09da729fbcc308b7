#include "lsp/standard_streams.hpp"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "lsp/server.hpp"

namespace tessary::lsp {

int serve_standard_streams() {
  // A client that goes away shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const auto in = [](char* data, std::size_t size) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, data, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  };
  const auto out = [](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;  // the client is gone; its input ends soon
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  };
  return run_language_server(in, out);
}

}  // namespace tessary::lsp
