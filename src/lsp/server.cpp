/*
 * Answers an editor over JSON-RPC: framed messages go in, and replies and diagnostics go out
 * through one byte sink. The message thread parses each body, sorts it into request or
 * notification, and keeps the text and version of each open document. A change becomes a check
 * job, which runs on the worker thread or, without one, at once in the caller. The finished
 * analysis is stored with its document, and most requests wait a limited time for it. `initialize`
 * must come first, and after `shutdown` only `exit` has an effect.
 */
#include "lsp/server.hpp"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "lsp/language.hpp"
#include "tessary/version.hpp"

namespace tessary::lsp {

using json = nlohmann::json;

namespace {

// After a check of a large document the heap holds the freed analysis; a
// server that runs for hours hands it back to the system.
void give_back_freed_memory() {
#ifdef __GLIBC__
  // The argument is the slack to keep at the top of the heap, here none. The worker calls this
  // after `check` has returned, when the replaced analysis is gone unless a request still holds
  // it.
  malloc_trim(0);
#endif
}

// The protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
// Sent both for params that are neither object nor array and for any JSON exception a request
// throws on the way, such as a missing key or a wrong type.
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;

// Deeper nesting than any message of the protocol is refused before it is
// parsed.
constexpr int nesting_limit = 256;

// Scans the raw bytes once without building anything, so the depth is known before the parser sees
// the body. Balance is not judged here; a stray closing bracket just lowers the count and the
// parser rejects it later.
bool nested_too_deeply(std::string_view body) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_string) {
      // Skips the escaped character, so that in "a\"[" the inner quote does not end the string and
      // the bracket after it is not counted.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Depth 256 still passes; the 257th bracket open at once is refused.
      if (++depth > nesting_limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The value of one hex digit in either case, or -1 for any other character, which `path_of_uri`
// uses to recognise a broken escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file: URI; empty for another scheme.
std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.substr(0, scheme.size()) != scheme) return {};
  uri.remove_prefix(scheme.size());
  // An authority (host) before the path is dropped.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // An escape needs two hex digits after the percent sign; otherwise the sign is copied as it
    // stands. "/a%20b" gives "/a b", while "/50%" stays "/50%".
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The reverse of `path_of_uri` for a path that starts with a slash. Slashes stay as separators,
// and bytes outside the unreserved set become escapes: a space, byte 0x20, becomes %20.
std::string uri_of_path(std::string_view path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // The cast matters twice: `isalnum` is undefined for negative values, and the shift below
    // needs 0 to 255 to index the digit table.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += digits[byte >> 4];
      uri += digits[byte & 15];
    }
  }
  return uri;
}

json position_json(const text_position& p) {
  return {{"line", p.line}, {"character", p.character}};
}

json range_json(const text_range& r) {
  return {{"start", position_json(r.start)}, {"end", position_json(r.end)}};
}

// Negative numbers are raised to 0, but no upper bound is applied here. A missing key or a value
// that is not a number throws a JSON exception, which `handle` turns into an invalid params reply.
text_position position_from(const json& p) {
  return {std::max<int64_t>(p.at("line").get<int64_t>(), 0),
          std::max<int64_t>(p.at("character").get<int64_t>(), 0)};
}

// Works through the children recursively, so the outline keeps its nesting. Detail and children
// are left out when empty rather than sent as empty values.
json symbol_json(const document_symbol& s) {
  json out = {{"name", s.name},
              {"kind", static_cast<int>(s.kind)},
              {"range", range_json(s.range)},
              {"selectionRange", range_json(s.selection)}};
  if (!s.detail.empty()) out["detail"] = s.detail;
  if (!s.children.empty()) {
    json children = json::array();
    for (const auto& child : s.children) children.push_back(symbol_json(child));
    out["children"] = std::move(children);
  }
  return out;
}

// Settings from a `tessary` object, or from the object itself.
void read_settings(const json& from, settings& into) {
  if (!from.is_object()) return;
  // The key is tested before it is read, because indexing a const object with an absent key is
  // undefined in this JSON library. Both `{"tessary": {"deep": true}}` and `{"deep": true}`
  // therefore set the same field.
  const json& s = from.contains("tessary") && from["tessary"].is_object() ? from["tessary"] : from;
  // From here on each value is taken only if it is present and of the right type; otherwise the
  // field keeps what it had. A partial settings object thus changes only what it names.
  if (auto v = s.find("version"); v != s.end() && v->is_string()) into.version = v->get<std::string>();
  if (auto v = s.find("deep"); v != s.end() && v->is_boolean()) into.deep = v->get<bool>();
  if (auto v = s.find("showInfo"); v != s.end() && v->is_boolean()) into.show_info = v->get<bool>();
  if (auto v = s.find("codePage"); v != s.end() && v->is_string()) into.code_page = v->get<std::string>();
}

// The texts are shared between a document, its pending check and its
// analysis: a large document is held once, not once per holder.
using shared_text = std::shared_ptr<const std::string>;

// `last` is null until the first check is published, and it may be older than `version` while a
// newer check is pending or running.
struct document_state {
  shared_text text;
  int64_t version = 0;
  std::shared_ptr<const analysis> last;  // the newest version checked and published
};

// One check waiting for the worker.
struct check_job {
  std::string uri;
  int64_t version = 0;
  shared_text text;
  // A copy made when the job is queued, so the worker never reads the live settings and one check
  // uses the same choices from start to end.
  settings chosen;
};

}  // namespace

class language_server::state {
 public:
  state(byte_sink out, server_options options) : out_(std::move(out)), options_(options) {
    // Started in the body, when every member is already initialised, since the new thread uses the
    // mutex, the conditions and the maps straight away.
    if (options_.checks_on_worker) worker_ = std::thread([this] { work(); });
  }

  // Jobs still pending are dropped, but a check already running is finished before the join
  // returns. The flag is set under the lock so that the worker cannot miss it between testing its
  // condition and going to sleep.
  ~state() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void receive(const framed_message& message) {
    switch (message.status) {
      case read_status::message: handle(message.body); return;
      case read_status::oversized:
        // The id of a skipped message is unknown, so the reply carries a null id, as JSON-RPC
        // asks.
        error(nullptr, invalid_request, "Message over the size limit skipped.");
        return;
      case read_status::bad_header:
        error(nullptr, invalid_request, "Header without a valid Content-Length skipped.");
        return;
      case read_status::end_of_input: return;
    }
  }

  bool exited() const { return exited_; }
  // The protocol wants 0 only when a shutdown request came before the exit.
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  // --- The wire ---------------------------------------------------------

  void send(const json& message) {
    // Document text may hold bytes that are not valid UTF-8. The replace handler writes a
    // substitute character for them, where the default handler would throw and the message would
    // be lost.
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    // Both threads send, and this lock keeps one frame from landing inside another. The sink runs
    // with it held, so it must not call back into `receive`. `check` comes here holding `mutex_`;
    // nothing may take the two locks in the opposite order.
    std::lock_guard lock(write_mutex_);
    out_(frame_message(body));
  }

  void respond(const json& id, json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }

  void error(const json& id, int code, std::string_view text) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
  }

  void notify(std::string_view method, json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // Validates from the outside in: nesting, JSON, object, id, protocol version, method, params.
  // Errors found before the id is known to be valid go out with a null id, later ones with the
  // message's own.
  void handle(std::string_view body) {
    if (nested_too_deeply(body)) {
      error(nullptr, parse_error, "Message nested too deeply.");
      return;
    }
    // With exceptions switched off, a syntax error gives a discarded value, tested next, instead
    // of a throw that the handler further down would not cover.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      error(nullptr, parse_error, "Malformed JSON.");
      return;
    }
    const json no_id;
    if (!message.is_object()) {
      error(no_id, invalid_request, "A message must be a JSON object.");
      return;
    }
    const auto id_at = message.find("id");
    // Presence of the key decides between request and notification, so a message with an explicit
    // null id still counts as a request and is answered.
    const bool has_id = id_at != message.end();
    const json id = has_id ? *id_at : no_id;
    const auto method_at = message.find("method");
    if (has_id && !id.is_number_integer() && !id.is_string() && !id.is_null()) {
      error(no_id, invalid_request, "The id must be a number or a string.");
      return;
    }
    if (message.value("jsonrpc", json()) != "2.0") {
      error(id, invalid_request, "Not a JSON-RPC 2.0 message.");
      return;
    }
    if (method_at == message.end()) {
      // A response to a request of ours; the server sends none it waits for.
      if (message.contains("result") || message.contains("error")) return;
      error(id, invalid_request, "A message needs a method.");
      return;
    }
    if (!method_at->is_string()) {
      error(id, invalid_request, "The method must be a string.");
      return;
    }
    const std::string method = method_at->get<std::string>();
    json no_params = json::object();
    const auto params_at = message.find("params");
    // Absent params become an empty object, so the handlers can look up keys without a test. The
    // reference is mutable because `notification` moves document texts out of it.
    json& params = params_at == message.end() ? no_params : *params_at;
    if (!params.is_object() && !params.is_array()) {
      if (has_id) error(id, invalid_params, "The params must be an object or an array.");
      return;
    }
    try {
      if (has_id)
        request(id, method, params);
      else
        notification(method, params);
    } catch (const json::exception& e) {
      // A notification has no reply, so one with unusable params is dropped without a message.
      if (has_id) error(id, invalid_params, std::string("Invalid params: ") + e.what());
    }
  }

  // --- Requests and notifications ---------------------------------------

  void request(const json& id, const std::string& method, const json& params) {
    if (method == "initialize") {
      // Tested before the shutdown state, so a second initialize gets this answer even after
      // `shutdown`.
      if (initialized_) {
        error(id, invalid_request, "initialize was already received.");
        return;
      }
      initialize(params);
      respond(id, capabilities());
      return;
    }
    if (!initialized_) {
      error(id, server_not_initialized, "The server is not initialized.");
      return;
    }
    if (shut_down_) {
      error(id, invalid_request, "The server is shut down.");
      return;
    }
    if (method == "shutdown") {
      shut_down_ = true;
      respond(id, nullptr);
    } else if (method == "textDocument/documentSymbol") {
      json out = json::array();
      // The analysis is null for a document that is not open or has no finished check; the reply
      // is then the empty array. The other requests that use `current_analysis` fall back in the
      // same way, to an empty array or to null.
      if (auto a = current_analysis(params)) 
        for (const auto& s : a->symbols()) out.push_back(symbol_json(s));
      respond(id, std::move(out));
    } else if (method == "textDocument/definition") {
      // Null is the protocol's answer for no definition. The analysis covers a single document, so
      // a definition found has the same URI as the request.
      json out = nullptr;
      const std::string uri = uri_in(params);
      if (auto a = current_analysis(params))
        if (auto site = a->definition(position_from(params.at("position"))))
          out = {{"uri", uri}, {"range", range_json(site->range)}};
      respond(id, std::move(out));
    } else if (method == "textDocument/references") {
      json out = json::array();
      const std::string uri = uri_in(params);
      bool with_definition = false;
      // Without a context object the definition is left out. An `includeDeclaration` that is not a
      // boolean throws and is answered as invalid params.
      if (auto c = params.find("context"); c != params.end() && c->is_object())
        with_definition = c->value("includeDeclaration", false);
      if (auto a = current_analysis(params))
        for (const auto& site : a->references(position_from(params.at("position")), with_definition))
          out.push_back({{"uri", uri}, {"range", range_json(site.range)}});
      respond(id, std::move(out));
    } else if (method == "textDocument/documentLink") {
      json out = json::array();
      if (auto a = current_analysis(params))
        for (const auto& link : a->links())
          out.push_back({{"range", range_json(link.range)}, {"target", uri_of_path(link.path)}});
      respond(id, std::move(out));
    } else if (method == "textDocument/foldingRange") {
      json out = json::array();
      if (auto a = current_analysis(params))
        for (const auto& f : a->folding())
          out.push_back({{"startLine", f.start_line}, {"endLine", f.end_line}, {"kind", "region"}});
      respond(id, std::move(out));
    } else if (method == "textDocument/hover") {
      json out = nullptr;
      if (auto a = current_analysis(params))
        if (auto h = a->hover(position_from(params.at("position"))))
          out = {{"contents", {{"kind", "markdown"}, {"value", h->markdown}}},
                 {"range", range_json(h->range)}};
      respond(id, std::move(out));
    } else if (method == "textDocument/completion") {
      respond(id, completion(params));
    } else {
      error(id, method_not_found, "Unknown method " + method + ".");
    }
  }

  // The texts of didOpen and didChange are moved out of `params`.
  void notification(const std::string& method, json& params) {
    // Accepted in any state, even before initialize. It only sets a flag, which
    // `run_language_server` reads after each message.
    if (method == "exit") {
      exited_ = true;
      return;
    }
    // Before initialize, notifications are dropped.
    if (!initialized_ || shut_down_) return;
    if (method == "textDocument/didOpen") {
      json& doc = params.at("textDocument");
      // `get_ref` throws if the text is not a string; otherwise the string is moved, which saves a
      // copy of a large document.
      update(doc.at("uri").get<std::string>(), doc.at("version").get<int64_t>(),
             std::move(doc.at("text").get_ref<std::string&>()));
    } else if (method == "textDocument/didChange") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      const int64_t version = params.at("textDocument").at("version").get<int64_t>();
      // Full text: the last change holds the whole document.
      json& changes = params.at("contentChanges");
      if (!changes.is_array() || changes.empty()) return;
      update(uri, version, std::move(changes.back().at("text").get_ref<std::string&>()));
    } else if (method == "textDocument/didSave") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      std::unique_lock lock(mutex_);
      auto doc = documents_.find(uri);
      if (doc == documents_.end()) return;
      if (auto text = params.find("text"); text != params.end() && text->is_string())
        doc->second.text = std::make_shared<const std::string>(std::move(text->get_ref<std::string&>()));
      // The save keeps the document's version number, so this job replaces a pending one for the
      // same URI and its result takes the place of the earlier analysis of that version.
      check_job job{uri, doc->second.version, doc->second.text, settings_};
      // `schedule` takes the same mutex, directly or through `check`, and a `std::mutex` cannot be
      // locked twice by one thread.
      lock.unlock();
      schedule(std::move(job));
    } else if (method == "textDocument/didClose") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      {
        std::lock_guard lock(mutex_);
        documents_.erase(uri);
        // A check already running is not stopped; it finds its document gone before publishing and
        // returns without sending.
        pending_.erase(uri);
      }
      // The empty list clears the editor's messages. Since `check` publishes under `mutex_` while
      // the document exists, any earlier list for this URI has been sent before this one.
      notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    } else if (method == "workspace/didChangeConfiguration") {
      if (auto s = params.find("settings"); s != params.end()) {
        std::vector<check_job> jobs;
        {
          std::lock_guard lock(mutex_);
          read_settings(*s, settings_);
          // New settings can change the findings of every open document, so each gets a job with
          // its present text and version. The jobs are collected first because `schedule` needs
          // the lock released.
          for (const auto& [uri, doc] : documents_)
            jobs.push_back({uri, doc.version, doc.text, settings_});
        }
        for (auto& job : jobs) schedule(std::move(job));
      }
    }
    // Other notifications ($/cancelRequest, initialized, ...) need nothing.
  }

  void initialize(const json& params) {
    initialized_ = true;
    if (auto o = params.find("initializationOptions"); o != params.end() && o->is_object()) {
      // No document can be open at this point, as earlier notifications are dropped, so the first
      // check already uses these options.
      read_settings(*o, settings_);
      // Only the tests set this: each check waits so long before it starts,
      // which lets a newer version overtake an older one on the way.
      if (auto d = o->find("testCheckDelayMilliseconds"); d != o->end() && d->is_number_unsigned())
        check_delay_ = std::chrono::milliseconds(std::min<uint64_t>(d->get<uint64_t>(), 10000));
    }
  }

  // These flags must agree with the methods handled in `request`. Change kind 1 asks for the full
  // text with each change, which `didChange` relies on when it reads only the last entry.
  json capabilities() const {
    return {
        {"capabilities",
         {{"positionEncoding", "utf-16"},
          {"textDocumentSync",
           {{"openClose", true}, {"change", 1}, {"save", {{"includeText", true}}}}},
          {"documentSymbolProvider", true},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentLinkProvider", {{"resolveProvider", false}}},
          {"hoverProvider", true},
          {"foldingRangeProvider", true},
          {"completionProvider", {{"triggerCharacters", {"[", " ", "="}}}}}},
        {"serverInfo", {{"name", "tessary"}, {"version", TESSARY_VERSION_STRING}}}};
  }

  // Does not wait for a check, unlike the other document requests, because the text being typed is
  // usually ahead of the last analysis. It pairs the current text with whatever analysis exists,
  // possibly none.
  json completion(const json& params) {
    const std::string uri = uri_in(params);
    std::unique_lock lock(mutex_);
    auto doc = documents_.find(uri);
    if (doc == documents_.end()) return json::array();
    const source_text current(doc->second.text);
    // Sharing ownership keeps this analysis alive after the unlock, even if the worker replaces it
    // in the document meanwhile.
    const std::shared_ptr<const analysis> last = doc->second.last;
    lock.unlock();
    json items = json::array();
    for (const auto& c : completions(current, last.get(), position_from(params.at("position")))) {
      json item = {{"label", c.label},
                   {"kind", static_cast<int>(c.kind)},
                   {"textEdit", {{"range", range_json(c.replace)}, {"newText", c.label}}}};
      if (!c.detail.empty()) item["detail"] = c.detail;
      if (!c.documentation.empty())
        item["documentation"] = {{"kind", "markdown"}, {"value", c.documentation}};
      items.push_back(std::move(item));
    }
    return {{"isIncomplete", false}, {"items", std::move(items)}};
  }

  static std::string uri_in(const json& params) {
    return params.at("textDocument").at("uri").get<std::string>();
  }

  // --- Documents and checks ---------------------------------------------

  void update(const std::string& uri, int64_t version, std::string text) {
    check_job job{uri, version, std::make_shared<const std::string>(std::move(text)), {}};
    {
      std::lock_guard lock(mutex_);
      document_state& doc = documents_[uri];
      doc.text = job.text;
      doc.version = version;
      job.chosen = settings_;
    }
    schedule(std::move(job));
  }

  void schedule(check_job job) {
    // Without a worker the check runs here and is finished on return, so the caller must not hold
    // `mutex_`.
    if (!options_.checks_on_worker) {
      check(std::move(job));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // A version not yet begun gives way to the newer one.
      pending_[job.uri] = std::move(job);
    }
    wake_.notify_all();
  }

  // The analysis of the document's current version, waiting a while for
  // the worker to finish it; else the newest there is.
  std::shared_ptr<const analysis> current_analysis(const json& params) {
    const std::string uri = uri_in(params);
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
      auto doc = documents_.find(uri);
      return doc == documents_.end() ||
             (doc->second.last && doc->second.last->version() == doc->second.version);
    };
    analysed_.wait_for(lock, std::chrono::seconds(10), ready);
    auto doc = documents_.find(uri);
    return doc == documents_.end() ? nullptr : doc->second.last;
  }

  // The lock is held except during the check itself, so the message thread can go on storing texts
  // and queueing jobs. It is taken again before the loop returns to the wait, which needs it held.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      // The map is ordered by URI, so with several documents waiting the first by name is taken,
      // not the first queued.
      check_job job = std::move(pending_.begin()->second);
      pending_.erase(pending_.begin());
      lock.unlock();
      check(std::move(job));
      give_back_freed_memory();
      lock.lock();
    }
  }

  // The answer can be out of date as soon as the lock is released. It only saves needless work;
  // `check` compares the versions again before it publishes.
  bool current(const check_job& job) {
    std::lock_guard lock(mutex_);
    auto doc = documents_.find(job.uri);
    return doc != documents_.end() && doc->second.version == job.version;
  }

  void check(check_job job) {
    if (check_delay_.count() > 0) std::this_thread::sleep_for(check_delay_);
    if (!current(job)) return;  // made stale before it began
    const std::string path = path_of_uri(job.uri);
    // The costly step, done without the lock. It works from the job's own text and settings, so
    // changes to the document meanwhile do not affect it.
    auto result = std::make_shared<const analysis>(job.text, job.version,
                                                   options_for(job.chosen, path), job.chosen);
    json diagnostics = json::array();
    for (const auto& d : result->diagnostics()) {
      json item = {{"range", range_json(d.range)},
                   {"severity", static_cast<int>(d.severity)},
                   {"source", "tessary"},
                   {"message", d.message}};
      // A message without a code gets neither the code nor the link, since the link is built from
      // the code.
      if (!d.code.empty()) {
        item["code"] = d.code;
        item["codeDescription"] = {{"href", code_link(job.chosen.code_page, d.code)}};
      }
      diagnostics.push_back(std::move(item));
    }
    // Published only while it is the document's current version; under the
    // lock, so that no newer version can be published in between.  The
    // analysis it replaces is freed after the lock is given up.
    std::shared_ptr<const analysis> replaced;
    // Declared after `replaced` on purpose: locals are destroyed in reverse order, so the lock
    // goes first and the old analysis after it.
    std::lock_guard lock(mutex_);
    auto doc = documents_.find(job.uri);
    if (doc == documents_.end() || doc->second.version != job.version) return;
    replaced = std::exchange(doc->second.last, result);
    notify("textDocument/publishDiagnostics",
           {{"uri", job.uri}, {"version", job.version}, {"diagnostics", std::move(diagnostics)}});
    // Wakes a request waiting in `current_analysis`, whose condition now holds because `last` was
    // set under the same lock.
    analysed_.notify_all();
  }

  byte_sink out_;
  server_options options_;
  std::mutex write_mutex_;

  // Touched by the message thread only.
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  std::chrono::milliseconds check_delay_{0};

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  // Signalled when a document gets a new analysis; `wake_`, by contrast, tells the worker of new
  // jobs or of the stop.
  std::condition_variable analysed_;
  bool stopping_ = false;
  settings settings_;
  std::map<std::string, document_state> documents_;
  // At most one job per URI, so fast typing does not build up a queue of outdated checks.
  std::map<std::string, check_job> pending_;
  // Not joinable when checks run in the caller, which is why the destructor tests it first.
  std::thread worker_;
};

language_server::language_server(byte_sink out, server_options options)
    : state_(std::make_unique<state>(std::move(out), options)) {}

// Defaulted here, where `state` is a complete type, as deleting it through the smart pointer
// requires.
language_server::~language_server() = default;

void language_server::receive(const framed_message& message) { state_->receive(message); }
bool language_server::exited() const { return state_->exited(); }
int language_server::exit_status() const { return state_->exit_status(); }

// Reads and handles one message at a time until `exit` or the end of the input. Either way the
// status is 0 only after a shutdown request. The server is destroyed on return, which waits for a
// running check.
int run_language_server(byte_source in, byte_sink out, const server_options& options) {
  message_reader reader(std::move(in), options.body_limit);
  language_server server(std::move(out), options);
  for (;;) {
    framed_message message = reader.next();
    // An input that ends without `exit` also stops the server, so it does not outlive an editor
    // that closed the stream.
    if (message.status == read_status::end_of_input) return server.exit_status() == 0 ? 0 : 1;
    server.receive(message);
    if (server.exited()) return server.exit_status();
  }
}

}  // namespace tessary::lsp
