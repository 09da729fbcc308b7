// The language layer of the language server: what an editor asks about an
// ICM document, answered from the checker's findings and document model.
//
// An `analysis` is one checked version of one document: its text, the
// check's result and the document model, and an index of every name the
// file defines or uses.  It is made once (on the checking thread), never
// changes after, and answers the outline, definitions, references, links,
// folding and hover.  Completion reads the text being typed, which may be
// newer than the last analysis, and takes the defined names from the last
// analysis.  Everything here works on plain values: no JSON, no wire; the
// protocol layer turns these into messages.  Positions are the editor's:
// 0-based lines, UTF-16 characters, ends exclusive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/text_positions.hpp"
#include "tessary/model.hpp"

namespace tessary::lsp {

// The page that explains the codes, as the build names it.
#ifdef TESSARY_CODE_PAGE
inline constexpr const char* default_code_page = TESSARY_CODE_PAGE;
#else
inline constexpr const char* default_code_page = "file:///usr/share/doc/tessary/diagnostics.md";
#endif

// What the editor's user chose; `workspace/didChangeConfiguration` and the
// initialization options carry it.
struct settings {
  // "file": the rules of the file's [ICM Ver]; any other text: the rules of
  // that version whatever the file says ("1.1", "1.0").
  std::string version = "file";
  // Also check the data of the files a model names.  Passed on to the
  // checker once it has such checks (see options_for).
  bool deep = false;
  // Show INFO messages beside ERRORs and WARNINGs.
  bool show_info = false;
  // Where the explanation of each code is; a code's link is this with
  // "#<code in lower case>" appended.
  std::string code_page = default_code_page;
};

// The checker's options for a document at `path` (empty for one without a
// file): its name for [File Name], its folder for the files it names.
check_options options_for(const settings& chosen, std::string_view path);

// Kinds of outline entries, numbered as the protocol numbers them.
enum class symbol_kind : int {
  file = 1, module = 2, namespace_ = 3, package = 4, class_ = 5, method = 6, property = 7,
  field = 8, enum_ = 10, interface = 11, function = 12, variable = 13, constant = 14,
  array = 18, object = 19, key = 20, struct_ = 23, event = 24,
};

struct document_symbol {
  std::string name;
  std::string detail;
  symbol_kind kind = symbol_kind::object;
  text_range range;      // the whole element
  text_range selection;  // its name, or its first line
  std::vector<document_symbol> children;
};

// Severities as the protocol numbers them.
enum class diagnostic_severity : int { error = 1, warning = 2, information = 3, hint = 4 };

struct diagnostic_item {
  text_range range;
  diagnostic_severity severity = diagnostic_severity::error;
  std::string code;  // empty where the message has none
  std::string message;
};

enum class name_kind { model, pin_map, node_map, section };

// One place a file names a model, pin map, node map or section.
struct name_site {
  name_kind kind = name_kind::model;
  std::string name;
  text_range range;         // the name itself
  bool definition = false;  // the block's own name line
};

struct document_link {
  text_range range;
  std::string path;  // the file named, resolved against the model's folder
};

struct folding_range {
  int64_t start_line = 0;
  int64_t end_line = 0;
};

struct hover_text {
  std::string markdown;
  text_range range;
};

enum class completion_kind : int {
  text = 1, keyword = 14, property = 10, value = 12, enum_member = 20, reference = 18,
  module = 9, struct_ = 22, class_ = 7,
};

struct completion_entry {
  std::string label;
  completion_kind kind = completion_kind::text;
  std::string detail;
  std::string documentation;
  text_range replace;  // the text the entry replaces (what is typed of it)
};

class analysis {
 public:
  // Checks `text` with `options` and indexes what it names.
  analysis(std::shared_ptr<const std::string> text, int64_t version, const check_options& options,
           const settings& chosen);
  analysis(std::string text, int64_t version, const check_options& options,
           const settings& chosen)
      : analysis(std::make_shared<const std::string>(std::move(text)), version, options, chosen) {}

  int64_t version() const { return version_; }
  const source_text& source() const { return source_; }
  const load_result& result() const { return result_; }
  const std::vector<name_site>& names() const { return names_; }

  std::vector<diagnostic_item> diagnostics() const;
  std::vector<document_symbol> symbols() const;
  // The definition of the name at `at`, when it names a kept block.
  std::optional<name_site> definition(text_position at) const;
  // Every site of the name at `at`; its definition only when asked.
  std::vector<name_site> references(text_position at, bool with_definition) const;
  std::vector<document_link> links() const;
  std::vector<folding_range> folding() const;
  // What is under `at`: a keyword, a subparameter, a name, a diagnostic.
  std::optional<hover_text> hover(text_position at) const;

 private:
  const name_site* site_at(text_position at) const;
  std::string describe(const name_site& site) const;

  source_text source_;
  int64_t version_;
  std::string model_directory_;
  std::string code_page_;
  load_result result_;
  std::vector<name_site> names_;
};

// What may be typed at `at` in `current` (the text in the editor), with the
// defined names taken from `last` (the latest analysis, maybe older than the
// text; none before the first).
std::vector<completion_entry> completions(const source_text& current, const analysis* last,
                                          text_position at);

// The link of a code's explanation.
std::string code_link(std::string_view code_page, std::string_view code);

}  // namespace tessary::lsp
