// The checker's vocabulary as an editor shows it: which keyword a line
// holds, which subparameters a keyword allows, and a one-paragraph
// description of every keyword and subparameter for hover and completion.
//
// The keyword and subparameter lists are the scanner's own tables
// (scanner/vocabulary.hpp); this module adds only the words for people.
#pragma once

#include <string_view>
#include <vector>

namespace tessary::lsp {

// The index in the scanner's keyword table of the keyword at the start of
// `line` ("[ICM  pin_map] x" holds "[ICM Pin Map]": blanks and underscores
// between words and the case of letters do not matter), or -1.
int keyword_at_line_start(std::string_view line);

// The canonical text of keyword `index` and its scanner token (0 for a
// keyword without one).
std::string_view keyword_text(int index);
int keyword_token(int index);
int keyword_count();

// The description of keyword `index`.
std::string_view keyword_description(int index);

struct allowed_subparameter {
  std::string_view name;
  bool takes_equals;  // written "Name=value"
  std::string_view description;
};

// The subparameters allowed after the keyword with scanner token
// `keyword_token`, each once, in the scanner's order.
std::vector<allowed_subparameter> subparameters_under(int keyword_token);

// The subparameter `name` (any case) allowed under `keyword_token`, if any.
const allowed_subparameter* find_subparameter(const std::vector<allowed_subparameter>& allowed,
                                              std::string_view name);

}  // namespace tessary::lsp
