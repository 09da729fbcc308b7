// tessary_docgen: writes docs/diagnostics.md from the table of message codes,
// or checks that the committed page is what the table gives.
//
//   tessary_docgen --write  PAGE EXAMPLES_DIR   write the page
//   tessary_docgen --check  PAGE EXAMPLES_DIR   exit 1 when the page is stale
//   tessary_docgen --print  EXAMPLES_DIR        the page on standard output
//
// The page quotes each example file (a long one is only linked), so a changed
// example makes it stale too.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "context/diagnostics.hpp"
#include "example_check.hpp"
#include "output/codes.hpp"
#include "tessary/tessary.hpp"

namespace {

using tessary::code_match;
using tessary::message_kind;

struct stage {
  char digit;
  const char* title;
  const char* about;
};

constexpr stage stages[] = {
    {'1', "Scanner (ICM1xxx)",
     "Characters, lines, keywords and the lexical form of values, found while the file is "
     "read."},
    {'2', "Grammar (ICM2xxx)",
     "The order of keywords and subparameters, their values, and the recovery after a syntax "
     "error."},
    {'3', "Checks (ICM3xxx)",
     "The rules that hold between the parts of a finished model: required keywords, "
     "references, path descriptions and section data."},
    {'5', "Data checks (ICM5xxx)",
     "Given only with --deep: what the numbers say.  Values that are not finite, RLGC matrices "
     "that no passive line can have (judged per section and frequency on the full symmetric "
     "matrix, in its own units, with a tolerance of 1e-6 for the six digits printed data "
     "carry), and the Touchstone file of each S-parameter section: its syntax, its ports "
     "against the Port_assignment, its passivity and reciprocity.  A finding of a Touchstone "
     "file stands at the File_name and begins with the file's name and line; the gnu, json "
     "and sarif forms add the place in the Touchstone file as a second location."},
    {'9', "Traces (ICM9xxx)",
     "DEBUG messages, shown with -v given twice, that follow the work of each stage.  They report "
     "nothing "
     "wrong with the model."},
};

std::string read_file(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A code span that holds any text: fenced by more backticks than it holds
// in a row.
std::string code_span(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  const bool pad = !text.empty() && (text.front() == '`' || text.back() == '`' ||
                                     text.front() == ' ' || text.back() == ' ');
  return fence + (pad ? " " : "") + std::string(text) + (pad ? " " : "") + fence;
}

// Examples up to this many lines are quoted whole; of a longer one, the line
// the message is reported at.
constexpr long longest_quoted_example = 12;

// The example's text for the page: a byte outside printable ASCII (other
// than a TAB or a line end) is shown as <XX>, its value in hex.
std::string shown(const std::string& text) {
  std::string out;
  for (char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

std::string line_of(const std::string& text, int64_t number) {
  std::size_t begin = 0;
  for (int64_t n = 1; n < number && begin != std::string::npos; ++n) {
    begin = text.find('\n', begin);
    if (begin != std::string::npos) ++begin;
  }
  if (begin == std::string::npos || begin >= text.size()) return {};
  return text.substr(begin, text.find('\n', begin) - begin);
}

// The example, and what the checker reports of its kind there, as the text
// form prints it.
void write_example(std::ostream& out, const message_kind& k, const std::filesystem::path& examples,
                   bool& ok) {
  bool read = false;
  const std::string text = read_file(examples / k.example, read);
  const tessary::check_result result = tessary::check_example(k, examples);
  const tessary::check_diagnostic* first = nullptr;
  for (const tessary::check_diagnostic& d : result.diagnostics)
    if (d.code == k.code && !first) first = &d;
  if (!read || !first) {
    std::cerr << "tessary_docgen: the example " << (examples / k.example)
              << (read ? " does not produce " + std::string(k.code) : " cannot be read") << "\n";
    ok = false;
    return;
  }
  const auto lines = std::count(text.begin(), text.end(), '\n');
  out << "\nExample, [" << k.example << "](examples/" << k.example << ")";
  if (lines <= longest_quoted_example) {
    out << ":\n\n```\n"
        << shown(text) << (text.empty() || text.back() == '\n' ? "" : "\n")
        << "```\n\nreports:\n\n```\n";
  } else {
    out << ", " << lines << " lines; at its line " << first->line() << ":\n\n```\n"
        << shown(line_of(text, first->line())) << "\n```\n\nit reports:\n\n```\n";
  }
  out << shown(tessary::diagnostic_line(first->severity, first->line(), first->column(),
                                        first->text.c_str()))
      << "```\n";
}

// A table cell: its bars escaped.
std::string table_cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

void write_kind(std::ostream& out, const message_kind& k, const std::filesystem::path& examples,
                bool& ok) {
  out << "### " << k.code << "\n\n";
  out << "- Severity: " << tessary::severity_text(k.severity) << "\n";
  switch (k.match) {
    case code_match::format:
      out << "- Message: " << code_span(k.format) << "\n";
      break;
    case code_match::text:
      out << "- Message (whole text): " << code_span(k.format) << "\n";
      break;
    case code_match::text_prefix:
      out << "- Message (text beginning): " << code_span(k.format) << "\n";
      break;
  }
  if (!k.explanation.empty()) out << "\n" << k.explanation << "\n";
  if (k.internal_fault)
    out << "\nThis reports a state of the checker itself, not a mistake in the model; no "
           "example file gives it.\n";
  if (!k.example.empty())
    write_example(out, k, examples, ok);
  else if (!k.explanation.empty() && !k.internal_fault)
    out << "\nNo example file that gives this message is known yet.\n";
  out << "\n";
}

std::string page(const std::filesystem::path& examples, bool& ok) {
  std::ostringstream out;
  out << "<!-- Generated by tessary_docgen from the table of message codes "
         "(src/output/codes.cpp); do not edit.  Regenerate with "
         "`cmake --build --preset release --target diagnostics_doc`. -->\n\n";
  out << "# Diagnostics\n\n";
  out << "Every message tessary prints has a stable code: the gnu, json and sarif output "
         "forms and the library's diagnostics carry it, the text form does not.  A code "
         "never changes meaning; a new message takes a new code.  Each message is shown as "
         "its printf format (`%s` a word or name from the file, `%d` a number, "
         "`%#.5g` a real number).\n\n";
  out << "The codes are grouped by the stage that reports them; ICM5xxx are the checks of "
         "the data, which --deep adds.  Each ERROR and WARNING comes with an "
         "example file in [examples/](examples/): a small model of a two-pin connector with "
         "the one mistake that gives the message (other messages it causes follow from the "
         "same mistake).\n\n";
  out << "| Code | Severity | Message |\n|---|---|---|\n";
  for (const message_kind& k : tessary::message_kinds()) {
    std::string anchor(k.code);
    for (char& c : anchor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out << "| [" << k.code << "](#" << anchor << ") | " << tessary::severity_text(k.severity)
        << " | " << table_cell(code_span(k.format))
        << (k.match == code_match::text_prefix ? " ..." : "") << " |\n";
  }
  out << "\n";
  for (const stage& s : stages) {
    out << "## " << s.title << "\n\n" << s.about << "\n\n";
    for (const message_kind& k : tessary::message_kinds())
      if (k.code.size() > 3 && k.code[3] == s.digit) write_kind(out, k, examples, ok);
  }
  return out.str();
}

int usage() {
  std::cerr << "usage: tessary_docgen --write PAGE EXAMPLES_DIR\n"
               "       tessary_docgen --check PAGE EXAMPLES_DIR\n"
               "       tessary_docgen --print EXAMPLES_DIR\n";
  return 2;
}

}  // namespace

// The page of the examples in `examples_dir`.  The examples are checked from
// the directory above theirs, so that the directory a message names is the
// same relative one ("examples/") wherever the tree lies.
std::string page_of(const char* examples_dir, bool& ok) {
  namespace fs = std::filesystem;
  fs::path dir = fs::absolute(examples_dir).lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();
  std::error_code failed;
  fs::current_path(dir.parent_path(), failed);
  if (failed) {
    std::cerr << "tessary_docgen: cannot enter " << dir.parent_path() << "\n";
    ok = false;
    return {};
  }
  return page(dir.filename(), ok);
}

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view mode = argv[1];
  bool ok = true;
  if (mode == "--print" && argc == 3) {
    const std::string generated = page_of(argv[2], ok);
    std::cout << generated;
    return ok ? 0 : 1;
  }
  if (argc != 4 || (mode != "--write" && mode != "--check")) return usage();
  const std::filesystem::path page_path = std::filesystem::absolute(argv[2]);
  const std::string generated = page_of(argv[3], ok);
  if (!ok) return 1;
  if (mode == "--write") {
    std::ofstream out(page_path, std::ios::binary);
    out << generated;
    return out ? 0 : 1;
  }
  bool read = false;
  const std::string committed = read_file(page_path, read);
  if (read && committed == generated) return 0;
  std::cerr << "tessary_docgen: " << argv[2]
            << " is not what the table of message codes gives; regenerate it with "
               "`cmake --build --preset release --target diagnostics_doc`\n";
  return 1;
}
