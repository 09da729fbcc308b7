// The report sites of the sources, read from the C++ text: every call of
// icm_report, icm_vreport or icm_report_related under src/, with its severity and its format
// (adjacent literals joined and unescaped, so a literal split over lines
// reads as one).  For a bare "%s" report, the texts it can carry are found
// where they are written: assigned to the variable it prints, passed for the
// parameter it prints, or listed in the table it prints a field of; and so
// for a format passed on as a parameter.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::test {

struct source_file {
  std::string path;  // relative to src/
  std::string code;  // comments blanked out, literals kept
};

struct report_site {
  std::string where;                  // "path:line"
  std::string severity;               // "Error", ... or the expression when not a constant
  std::optional<std::string> format;  // unescaped; none when not literal
  std::string format_expression;      // as written
  std::string text_expression;        // for "%s": the argument printed
};

// Blanks out comments (keeping newlines, so lines still count) and leaves
// string and character literals as they are.
inline std::string without_comments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      std::size_t end = s.find("*/", i + 2);
      end = end == std::string::npos ? s.size() : end + 2;
      for (; i < end; ++i)
        if (s[i] == '\n') out += '\n';
      out += ' ';
    } else if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != quote) j += s[j] == '\\' ? 2 : 1;
      out.append(s, i, j + 1 - i);
      i = j + 1;
    } else {
      out += s[i++];
    }
  }
  return out;
}

inline std::vector<source_file> read_sources(const std::filesystem::path& root) {
  std::vector<source_file> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({std::filesystem::relative(entry.path(), root).generic_string(),
                     without_comments(text.str())});
  }
  return files;
}

inline bool identifier_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

inline std::string trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b + 1 - a);
}

// The arguments of the call whose '(' is at `open`, split at the top-level
// commas; `close` receives the position of the matching ')'.
inline std::vector<std::string> call_arguments(const std::string& s, std::size_t open,
                                               std::size_t* close = nullptr) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (std::size_t i = open + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      current.append(s, i, j + 1 - i);
      i = j;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        args.push_back(trimmed(current));
        if (close) *close = i;
        return args;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.push_back(trimmed(current));
      current.clear();
      continue;
    }
    current += c;
  }
  return args;
}

// The text of an expression made only of adjacent string literals, escapes
// undone; none for any other expression.
inline std::optional<std::string> literal_text(const std::string& expression) {
  std::string out;
  std::size_t i = 0;
  bool any = false;
  while (true) {
    while (i < expression.size() && std::isspace(static_cast<unsigned char>(expression[i]))) ++i;
    if (i == expression.size()) break;
    if (expression[i] != '"') return std::nullopt;
    any = true;
    for (++i; i < expression.size() && expression[i] != '"'; ++i) {
      if (expression[i] != '\\') {
        out += expression[i];
        continue;
      }
      const char e = expression[++i];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case '\\':
        case '"':
        case '\'':
        case '?':
          out += e;
          break;
        default:
          return std::nullopt;  // an escape no message uses
      }
    }
    ++i;
  }
  if (!any) return std::nullopt;
  return out;
}

inline int line_of(const std::string& s, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i < pos; ++i) line += s[i] == '\n';
  return line;
}

// The positions of `name` used as a call, `name (` with `name` a whole word.
inline std::vector<std::size_t> call_positions(const std::string& s, const std::string& name) {
  std::vector<std::size_t> found;
  for (std::size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) {
    if (at > 0 && identifier_char(s[at - 1])) continue;
    std::size_t after = at + name.size();
    if (after < s.size() && identifier_char(s[after])) continue;
    while (after < s.size() && std::isspace(static_cast<unsigned char>(s[after]))) ++after;
    if (after < s.size() && s[after] == '(') found.push_back(after);
  }
  return found;
}

// Whether the word before `at` is a return type, which makes the name a
// declaration or definition rather than a call.
inline bool declared_here(const std::string& s, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  std::size_t begin = end;
  while (begin > 0 && identifier_char(s[begin - 1])) --begin;
  return s.compare(begin, end - begin, "void") == 0;
}

inline std::vector<report_site> report_sites(const std::vector<source_file>& files) {
  std::vector<report_site> sites;
  for (const source_file& f : files) {
    for (const char* name : {"icm_report", "icm_vreport", "icm_report_related"}) {
      // icm_report_related names its second place before the format.
      const std::size_t format_at = std::string_view(name) == "icm_report_related" ? 4 : 3;
      for (std::size_t open : call_positions(f.code, name)) {
        std::size_t name_at = f.code.rfind(name, open);
        if (declared_here(f.code, name_at)) continue;
        std::vector<std::string> args = call_arguments(f.code, open);
        report_site site;
        site.where = f.path + ":" + std::to_string(line_of(f.code, open));
        std::string severity = args.size() > 1 ? args[1] : "";
        if (severity.rfind("Severity::", 0) == 0) severity.erase(0, 10);
        site.severity = severity;
        site.format_expression = args.size() > format_at ? args[format_at] : "";
        site.format = literal_text(site.format_expression);
        if (site.format == "%s" && args.size() > format_at + 1)
          site.text_expression = args[format_at + 1];
        sites.push_back(std::move(site));
      }
    }
  }
  return sites;
}

// Every literal assigned to `variable` (`variable = "..."`) in the sources.
inline std::vector<std::string> texts_assigned_to(const std::vector<source_file>& files,
                                                  const std::string& variable) {
  std::vector<std::string> texts;
  for (const source_file& f : files) {
    for (std::size_t at = f.code.find(variable); at != std::string::npos;
         at = f.code.find(variable, at + 1)) {
      if (at > 0 && identifier_char(f.code[at - 1])) continue;
      std::size_t i = at + variable.size();
      while (i < f.code.size() && f.code[i] == ' ') ++i;
      if (i + 1 >= f.code.size() || f.code[i] != '=' || f.code[i + 1] == '=') continue;
      std::size_t end = f.code.find(';', i);
      if (auto text = literal_text(f.code.substr(i + 1, end - i - 1))) texts.push_back(*text);
    }
  }
  return texts;
}

// Field `index` (0-based) of every entry of the initializer of the array
// `table`, where it is a literal.
inline std::vector<std::string> texts_listed_in(const std::vector<source_file>& files,
                                                const std::string& table, std::size_t index) {
  std::vector<std::string> texts;
  const std::string opening = table + "[] = {";
  for (const source_file& f : files) {
    std::size_t at = f.code.find(opening);
    if (at == std::string::npos) continue;
    for (const std::string& entry : call_arguments(f.code, at + opening.size() - 1)) {
      if (entry.empty() || entry.front() != '{') continue;
      std::vector<std::string> fields = call_arguments(entry, 0);
      if (index < fields.size())
        if (auto text = literal_text(fields[index])) texts.push_back(*text);
    }
  }
  return texts;
}

// The texts an argument can carry: a literal's own, or for a variable `x`
// (or `x.c_str()`) the literals assigned to it in `file`.
inline std::vector<std::string> texts_of_argument(const std::vector<source_file>& files,
                                                  const std::string& file,
                                                  const std::string& argument) {
  if (auto text = literal_text(argument)) return {*text};
  std::string variable = argument;
  if (variable.ends_with(".c_str()")) variable.resize(variable.size() - 8);
  std::vector<source_file> same;
  for (const source_file& f : files)
    if (f.path == file) same.push_back(f);
  return texts_assigned_to(same, variable);
}

// Every text passed as argument `index` (0-based) of `function`, literal or
// followed to what its variable is assigned.
inline std::vector<std::string> texts_passed_to(const std::vector<source_file>& files,
                                                const std::string& function, std::size_t index) {
  std::vector<std::string> texts;
  for (const source_file& f : files) {
    for (std::size_t open : call_positions(f.code, function)) {
      std::vector<std::string> args = call_arguments(f.code, open);
      if (index >= args.size()) continue;
      for (std::string& text : texts_of_argument(files, f.path, args[index]))
        texts.push_back(std::move(text));
    }
  }
  return texts;
}

}  // namespace tessary::test
