// Writing a JSON document for the JSON and SARIF forms.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace tessary::output {

using json = nlohmann::ordered_json;

// `value` as the documents write it: indented by two, text that is not
// valid UTF-8 with U+FFFD in place of each invalid byte sequence.
std::string json_text(const json& value);

// Writes `document` indented by two, with a final newline.  Text that is not
// valid UTF-8 is written with U+FFFD in place of each invalid byte sequence.
void write_json_document(const json& document, std::ostream& out);

}  // namespace tessary::output
