// The protocol layer of the language server: JSON-RPC 2.0 messages in,
// Language Server Protocol answers out.
//
// `language_server` takes one framed message at a time (see transport.hpp),
// parses it, and answers through the byte sink it was given; the language
// layer (language.hpp) does the work on documents.  Checks run on a worker
// thread, one document version at a time: a version that a newer one has
// replaced before its check began is never checked, and one replaced while
// it was checked is dropped, so `publishDiagnostics` never follows a newer
// version's with an older one.  Bad input gets the protocol's error answers
// and the server goes on: malformed JSON (-32700), an invalid request
// (-32600), an unknown method (-32601), bad parameters (-32602), a request
// before `initialize` (-32002).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "lsp/transport.hpp"

namespace tessary::lsp {

// Writes bytes to the client.
using byte_sink = std::function<void(std::string_view bytes)>;

struct server_options {
  std::size_t body_limit = message_reader::default_body_limit;
  // False: each check runs on the message thread as the message arrives
  // (deterministic, for the fuzz target and tests).
  bool checks_on_worker = true;
};

class language_server {
 public:
  language_server(byte_sink out, server_options options = {});
  ~language_server();
  language_server(const language_server&) = delete;
  language_server& operator=(const language_server&) = delete;

  // Answers one message from the reader (a body, or what the reader dropped).
  void receive(const framed_message& message);
  // After the `exit` notification.
  bool exited() const;
  // The process's exit status: 0 when `shutdown` came before `exit`.
  int exit_status() const;

 private:
  class state;
  std::unique_ptr<state> state_;
};

// Serves one client until `exit` or the end of input; returns the exit
// status.
int run_language_server(byte_source in, byte_sink out, const server_options& options = {});

}  // namespace tessary::lsp
