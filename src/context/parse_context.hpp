// The parse context: what the grammar actions and the checks need to know
// about one run.
//
// It holds the forced version, the input file's name and directory, the sink
// reports go to, the error count, the name table and the records of the run,
// and the result the accepting action stores.  One context serves one run;
// nothing of a run lives outside it, so runs can be repeated in one process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/diagnostics.hpp"
#include "context/input_stream.hpp"
#include "context/records.hpp"
#include "support/name_table.hpp"
#include "tessary/version_mode.hpp"

namespace tessary {

// What check_file_exists answers.
enum class file_presence { exists, missing_in_working_directory, missing_in_model_directory };

// The rules asked for at [ICM Ver]: a mode and, for version_mode::force,
// the version to apply.
struct version_request {
  version_mode mode = version_mode::default_rules;
  const char* forced = nullptr;
};

// Words that records are compared with (model types, pin orders, matrix
// forms and section kinds), interned once for the context.
struct known_words {
  explicit known_words(name_table& names)
      : slm_general(names.intern_name("SLM_general")),
        s_parameter(names.intern_name("S-parameter")),
        unordered(names.intern_name("Unordered")),
        lumped(names.intern_name("Lumped")),
        distributed(names.intern_name("Distributed")),
        diagonal_matrix(names.intern_name("Diagonal_matrix")) {}

  Name slm_general, s_parameter, unordered, lumped, distributed, diagonal_matrix;
};

class parse_context {
 public:
  parse_context() = default;
  parse_context(const parse_context&) = delete;
  parse_context& operator=(const parse_context&) = delete;

  // Sets up a parse: the input, the version rules, the model directory (null
  // keeps the previous one), the input file name (null for standard input)
  // and the sink.  Clears the result and the error count.
  void begin_parse(input_stream* input, version_request version, const char* directory,
                   const char* file_name, message_sink* sink);

  Name intern(std::string_view text) { return names_.intern_name(text); }
  name_table& names() { return names_; }
  // The known words, in this context's name table.
  const known_words& words() const { return words_; }
  // The interned words that the checks keep for the constant text `key`
  // (a list of values, say), and how often they were asked for: empty and
  // 0 at first, then as the checks left them, for as long as the context
  // lives.
  struct kept_words {
    std::vector<Name> words;
    uint32_t asked = 0;
  };
  kept_words& words_for(const char* key);
  record_arena& records() { return records_; }

  version_mode version_rules() const { return version_mode_; }
  // The version that version_mode::force applies; null in the other modes.
  Name forced_version() const { return forced_version_; }
  Name input_file_name() const { return input_file_name_; }
  // The directory files named by the model are looked up in; possibly empty.
  Name model_directory() const { return model_directory_name_; }
  const std::string& model_directory_text() const { return model_directory_; }

  void set_result(icm_file* file) { result = file; }

  // `exists` when the name is empty or the file opens for reading next to the
  // input file; otherwise missing in the model directory for a named input
  // file, and in the working directory for standard input.
  file_presence check_file_exists(const char* name) const;
  // Where a file the model names is opened: next to the input file.
  std::string named_file_path(const char* name) const;

  input_stream* input = nullptr;
  message_sink* sink = nullptr;
  icm_file* result = nullptr;
  // The root as soon as the first top-level part is attached, also when
  // ERRORs keep it from becoming the result.  It lives as long as the
  // context's records.
  icm_file* built = nullptr;
  int32_t error_count = 0;
  // Keep what only a reader of the records needs, not the checks: the span
  // of every [Row].  Set before the parse; a plain check leaves it off.
  bool retain_records = false;
  // The checks may take their exact shortcuts: an enumerated value matched
  // by its interned text, a node map's few nodes found by a walk along the
  // path.  Off, they take the general ways (letter by letter, the sorted
  // nodes), for proving the shortcuts against them.
  bool check_shortcuts = true;

 private:
  name_table names_;
  known_words words_{names_};
  record_arena records_;
  // A few constant texts, each with its words (see words_for).
  std::vector<std::pair<const char*, kept_words>> words_for_;
  version_mode version_mode_ = version_mode::default_rules;
  Name forced_version_ = nullptr;
  std::string model_directory_;
  Name model_directory_name_ = nullptr;
  Name input_file_name_ = nullptr;
};

// When the sink only counts reports of `severity`, counts one as
// `icm_report` would (an ERROR for the context as well) and answers true;
// otherwise answers false and counts nothing.  `icm_report` starts with it;
// the hottest traces call it inline first and make the variadic call only
// when it answers false.
inline bool icm_counted_only(parse_context& ctx, Severity severity) {
  if (!ctx.sink || !ctx.sink->only_counts(severity)) return false;
  if (severity == Severity::Error) ++ctx.error_count;
  ctx.sink->count_only(severity);
  return true;
}

}  // namespace tessary
