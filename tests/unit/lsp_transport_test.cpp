// The language server's message framing, fed from memory in pieces of every
// size, so that a header or body split across reads is taken whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "lsp/transport.hpp"

namespace tessary::lsp {
namespace {

// A source that hands out `wire` at most `piece` bytes at a time.
byte_source from(const std::string& wire, std::size_t piece) {
  auto at = std::make_shared<std::size_t>(0);
  return [wire, piece, at](char* data, std::size_t size) {
    std::size_t n = std::min({piece, size, wire.size() - *at});
    std::copy_n(wire.data() + *at, n, data);
    *at += n;
    return n;
  };
}

struct seen {
  read_status status;
  std::string body;
  friend bool operator==(const seen&, const seen&) = default;
};

std::vector<seen> read_all(const std::string& wire, std::size_t piece, std::size_t limit = 100) {
  message_reader reader(from(wire, piece), limit);
  std::vector<seen> out;
  for (;;) {
    framed_message m = reader.next();
    out.push_back({m.status, m.body});
    if (m.status == read_status::end_of_input) return out;
  }
}

TEST(LspTransport, MessagesInAnyPieces) {
  const std::string wire = "Content-Length: 2\r\n\r\n{}"
                           "content-type: application/vscode-jsonrpc; charset=utf-8\r\n"
                           "CONTENT-LENGTH:  5 \r\n\r\n[1,2]"
                           "Content-Length: 0\r\n\r\n";
  const std::vector<seen> expected = {{read_status::message, "{}"},
                                      {read_status::message, "[1,2]"},
                                      {read_status::message, ""},
                                      {read_status::end_of_input, ""}};
  for (std::size_t piece : std::initializer_list<std::size_t>{1, 2, 3, 7, 64, 100000})
    EXPECT_EQ(read_all(wire, piece), expected);
}

TEST(LspTransport, FaultsCostOneMessageOnly) {
  struct row {
    const char* name;
    std::string wire;
    std::vector<seen> expected;
  };
  const std::string good = "Content-Length: 2\r\n\r\nok";
  const std::vector<row> rows = {
      {"no length", "Content-Type: x\r\n\r\n" + good,
       {{read_status::bad_header, ""}, {read_status::message, "ok"}, {read_status::end_of_input, ""}}},
      {"length not a number", "Content-Length: 1x\r\n\r\n" + good,
       {{read_status::bad_header, ""}, {read_status::message, "ok"}, {read_status::end_of_input, ""}}},
      {"length overflows", "Content-Length: 99999999999999999999999\r\n\r\n" + good,
       {{read_status::bad_header, ""}, {read_status::message, "ok"}, {read_status::end_of_input, ""}}},
      // 150 bytes over a limit of 100: read past, and the next one is whole.
      {"oversized", "Content-Length: 150\r\n\r\n" + std::string(150, 'x') + good,
       {{read_status::oversized, ""}, {read_status::message, "ok"}, {read_status::end_of_input, ""}}},
      {"body cut short", "Content-Length: 10\r\n\r\nabc",
       {{read_status::end_of_input, ""}}},
      {"header cut short", "Content-Length: 10\r\n",
       {{read_status::end_of_input, ""}}},
  };
  for (const row& r : rows)
    for (std::size_t piece : std::initializer_list<std::size_t>{1, 5, 4096})
      EXPECT_EQ(read_all(r.wire, piece), r.expected) << r.name;
}

TEST(LspTransport, EndlessHeaderIsDroppedInBoundedPieces) {
  // A header line with no end, longer than the header limit, then a good
  // message: the reader reports the bad header and finds the message.
  std::string wire(message_reader::header_limit * 3, 'h');
  wire += "\r\n\r\nContent-Length: 2\r\n\r\nok";
  std::vector<seen> got = read_all(wire, 4096);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 2], (seen{read_status::message, "ok"}));
  for (std::size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i].status, read_status::bad_header);
}

TEST(LspTransport, FrameIsReadBack) {
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":null}";
  EXPECT_EQ(frame_message(body), "Content-Length: 38\r\n\r\n" + body);
  EXPECT_EQ(read_all(frame_message(body), 3),
            (std::vector<seen>{{read_status::message, body}, {read_status::end_of_input, ""}}));
}

}  // namespace
}  // namespace tessary::lsp
