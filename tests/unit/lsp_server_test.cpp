// The protocol layer of the language server: messages in, answers out, with
// the checks on the message thread so that every answer is there when
// `receive` returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/server.hpp"

namespace tessary::lsp {
namespace {

using json = nlohmann::json;

// A server whose answers are collected, unframed.
struct harness {
  // Declared before `server`, so it is built first and destroyed last: the callback below appends
  // to it and must find it alive as long as the server exists.
  std::string wire;
  // The callback holds this harness's address, so a harness must stay where it was made; a copy's
  // server would still write into the first one's `wire`.
  language_server server{[this](std::string_view bytes) { wire += bytes; },
                         server_options{message_reader::default_body_limit, false}};

  // The body goes in as an already unframed message, while the answers come back framed through
  // `wire`, which `take` decodes.
  std::vector<json> send(const std::string& body) {
    server.receive({read_status::message, body});
    return take();
  }
  std::vector<json> take() {
    std::vector<json> out;
    // Each read removes from `wire` what it hands over, and an empty `wire` gives 0 bytes, which
    // the reader takes as the end of input. The next `take` thus sees only newer answers.
    message_reader reader([this](char* data, std::size_t size) {
      const std::size_t n = std::min(size, wire.size());
      wire.copy(data, n);
      wire.erase(0, n);
      return n;
    });
    // Any status other than `message` ends the loop, so a badly framed answer shows up as a
    // missing one.
    for (framed_message m = reader.next(); m.status == read_status::message; m = reader.next())
      out.push_back(json::parse(m.body));
    return out;
  }
  void initialize() {
    // A fatal assertion returns from this function only; the calling test runs on after a failure
    // here.
    ASSERT_EQ(send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})").size(), 1u);
  }
};

// The error code of the one answer, and its id.
std::pair<int, json> error_of(const std::vector<json>& answers) {
  // The expected codes are all negative, so this 0 can match none of them, and the failure output
  // shows the text in place of the id.
  if (answers.size() != 1 || !answers[0].contains("error")) return {0, "no single error"};
  return {answers[0]["error"]["code"].get<int>(), answers[0]["id"]};
}

TEST(LspServer, BadInputGetsTheProtocolsErrors) {
  struct row {
    const char* what;
    std::string body;
    int code;
    // The id the answer must carry, with its JSON type kept: 3 stays a number and "a" a string. It
    // is null where no usable id can be read, and also for the batch, although its one element has
    // id 1.
    json id;
  };
  const std::vector<row> rows = {
      {"malformed JSON", "{\"jsonrpc\":\"2.0\",", -32700, nullptr},
      {"not JSON at all", "\x01\xff", -32700, nullptr},
      {"nesting past any message", std::string(100000, '[') + std::string(100000, ']'), -32700, nullptr},
      {"a batch", R"([{"jsonrpc":"2.0","id":1,"method":"shutdown"}])", -32600, nullptr},
      {"no jsonrpc member", R"({"id":3,"method":"shutdown"})", -32600, 3},
      {"another JSON-RPC", R"({"jsonrpc":"1.0","id":"a","method":"shutdown"})", -32600, "a"},
      {"a method that is no string", R"({"jsonrpc":"2.0","id":4,"method":5})", -32600, 4},
      {"an id that is an object", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", -32600, nullptr},
      {"an unknown method", R"({"jsonrpc":"2.0","id":5,"method":"textDocument/rename","params":{}})", -32601, 5},
      {"params of the wrong type", R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":{"textDocument":{"uri":7},"position":{"line":0,"character":0}}})", -32602, 6},
      {"params missing", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/definition"})", -32602, 7},
      {"params that are a number", R"({"jsonrpc":"2.0","id":8,"method":"textDocument/definition","params":3})", -32602, 8},
      {"a second initialize", R"({"jsonrpc":"2.0","id":9,"method":"initialize","params":{}})", -32600, 9},
  };
  // One server takes all the rows, so a bad message that upset its state would show in the rows
  // after it. The refused `shutdown` rows must not shut it down either.
  harness h;
  // Needed first: requests before it get -32002, and the row with the second `initialize` relies
  // on this one.
  h.initialize();
  for (const auto& r : rows) EXPECT_EQ(error_of(h.send(r.body)), std::make_pair(r.code, r.id)) << r.what;
  // Dropped messages: one over the limit, one without a usable header.
  h.server.receive({read_status::oversized, ""});
  EXPECT_EQ(error_of(h.take()), std::make_pair(-32600, json(nullptr)));
  h.server.receive({read_status::bad_header, ""});
  EXPECT_EQ(error_of(h.take()), std::make_pair(-32600, json(nullptr)));
  // Unknown notifications and answers to the server go unanswered.
  EXPECT_TRUE(h.send(R"({"jsonrpc":"2.0","method":"$/setTrace","params":{}})").empty());
  // With an id but no `method` this is a response, not a request, so the id alone must not draw an
  // answer.
  EXPECT_TRUE(h.send(R"({"jsonrpc":"2.0","id":10,"result":null})").empty());
  // The server still answers.
  EXPECT_EQ(h.send(R"({"jsonrpc":"2.0","id":11,"method":"shutdown"})").at(0)["result"], nullptr);
}

TEST(LspServer, RequestsBeforeInitializeAreRefusedAndExitEndsIt) {
  harness h;
  EXPECT_EQ(error_of(h.send(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/documentSymbol","params":{}})")),
            std::make_pair(-32002, json(1)));
  // A document opened before initialize is not taken.
  EXPECT_TRUE(h.send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a.icm","version":1,"text":"x"}}})").empty());
  // This expects exactly one message back, so diagnostics published late for the document sent
  // above would fail here.
  h.initialize();
  EXPECT_FALSE(h.server.exited());
  EXPECT_TRUE(h.send(R"({"jsonrpc":"2.0","method":"exit"})").empty());
  EXPECT_TRUE(h.server.exited());
  EXPECT_EQ(h.server.exit_status(), 1);  // without shutdown first
}

TEST(LspServer, DiagnosticsCarryTheirVersionCodeAndLink) {
  harness h;
  h.initialize();
  // Line 2 holds a keyword the checker does not know.
  const std::string text = "[Begin Header]\\n[No Such Keyword] x\\n";
  // `text` holds a backslash and an n, not a line break: it is pasted into a JSON string, where a
  // raw line break is invalid, and the JSON parser makes the newline.
  const auto answers = h.send(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m/x%20y.icm","languageId":"icm","version":12,"text":")" +
      text + R"("}}})");
  ASSERT_FALSE(answers.empty());
  const json& published = answers[0];
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  // The URI comes back as it was sent, with %20 left undecoded, so that the client can match it to
  // its document.
  EXPECT_EQ(published["params"]["uri"], "file:///m/x%20y.icm");
  EXPECT_EQ(published["params"]["version"], 12);
  bool unknown = false;
  // The short text may draw other diagnostics too, so the one wanted is searched for by its code,
  // not by position.
  for (const auto& d : published["params"]["diagnostics"]) {
    if (d.value("code", "") != "ICM1101") continue;
    unknown = true;
    EXPECT_EQ(d["severity"], 1);
    EXPECT_EQ(d["range"]["start"], (json{{"line", 1}, {"character", 0}}));
    EXPECT_EQ(d["codeDescription"]["href"].get<std::string>().substr(0, 7), "file://");
    EXPECT_TRUE(d["codeDescription"]["href"].get<std::string>().ends_with("#icm1101"));
  }
  // Without this flag the test would pass when the loop never met the code.
  EXPECT_TRUE(unknown);
  // Closing clears the document's diagnostics.
  const auto closed = h.send(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///m/x%20y.icm"}}})");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["diagnostics"], json::array());
  // A closed document has nothing to tell.
  EXPECT_EQ(h.send(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///m/x%20y.icm"}}})")
                .at(0)["result"],
            json::array());
}

TEST(LspServer, SettingsChangeWhatIsShown) {
  harness h;
  // Sent by hand because `initialize` of the harness passes no options.
  ASSERT_EQ(h.send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"initializationOptions":{"showInfo":true}}})").size(), 1u);
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a.icm","version":1,"text":"[Begin Header]\n"}}})";
  const auto severities = [](const json& published) {
    std::vector<int> out;
    for (const auto& d : published["params"]["diagnostics"]) out.push_back(d["severity"].get<int>());
    return out;
  };
  const auto with_info = severities(h.send(open).at(0));
  // Severity 3 is Information in the protocol. At least one is needed here, or the comparison
  // after the change would prove nothing.
  EXPECT_NE(std::count(with_info.begin(), with_info.end(), 3), 0);
  // Turned off, the open document is checked again, without its INFO lines.
  const auto without =
      h.send(R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration","params":{"settings":{"tessary":{"showInfo":false}}}})");
  // One document is open, so one publication is expected, and the notification itself gets no
  // answer.
  ASSERT_EQ(without.size(), 1u);
  const auto shown = severities(without[0]);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 3), 0);
  // Only the INFO entries may go: severities {1, 3, 3} before would have to leave 3 - 2 = 1 entry.
  EXPECT_EQ(shown.size(), with_info.size() - static_cast<std::size_t>(std::count(
                                                 with_info.begin(), with_info.end(), 3)));
}

}  // namespace
}  // namespace tessary::lsp
