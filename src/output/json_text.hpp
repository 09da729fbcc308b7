// Writing a JSON document for the JSON and SARIF forms.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary::output {

using json = nlohmann::ordered_json;

// `value` as the documents write it: indented by two, text that is not
// valid UTF-8 with U+FFFD in place of each invalid byte sequence.
std::string json_text(const json& value);

// Text kept in blocks of about a megabyte, so that keeping much of it never
// copies what is kept already.  What one call of append_indented adds lies
// in one block.
class kept_text {
 public:
  bool empty() const { return blocks_.empty(); }
  // The block that takes the next text.
  std::string& back() {
    if (blocks_.empty() || blocks_.back().size() >= block_size) {
      blocks_.emplace_back();
      blocks_.back().reserve(block_size + block_size / 8);
    }
    return blocks_.back();
  }
  std::size_t block_count() const { return blocks_.size(); }
  const std::string& block(std::size_t i) const { return blocks_[i]; }
  void write(std::ostream& out) const {
    for (const std::string& b : blocks_) out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }

 private:
  static constexpr std::size_t block_size = 1 << 20;
  std::vector<std::string> blocks_;
};

// Appends `dumped` (a value written by json_text) as it reads `indent`
// places deeper in a document: each of its lines moved right.  A string in
// the text never holds a line break of its own (it is escaped).
void append_indented(kept_text& out, std::string_view dumped, std::size_t indent);

// Writes `document` indented by two, with a final newline.  Text that is not
// valid UTF-8 is written with U+FFFD in place of each invalid byte sequence.
void write_json_document(const json& document, std::ostream& out);

}  // namespace tessary::output
