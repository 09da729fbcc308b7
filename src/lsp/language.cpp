/*
 * Turns an ICM buffer and the checker's results into what an editor shows: findings, outline, name
 * lookups, links, folds, hover texts and completions. Constructing an analysis runs the checker
 * once, after which name_indexer walks the resulting document and records where its names stand in
 * the text. The other analysis methods only read that stored text, result and name list. Spans in
 * the document count lines from 1, while editor positions and line indexes count from 0, so code
 * that crosses between them subtracts one. The free function completions works on the text it is
 * given and takes from an analysis only the names it may offer.
 */
#include "lsp/language.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>
#include <span>
#include <utility>

#include "lsp/vocabulary_help.hpp"
#include "output/codes.hpp"
#include "scanner/tokens.hpp"

namespace tessary::lsp {

namespace {

// Checking with the document model where the library has it; before it
// does, the findings alone (the outline and the names stay empty).
load_result load(std::string_view text, const check_options& options) {
#ifdef TESSARY_HAVE_MODEL
  return load_buffer(text, options);
#else
  return {check_buffer(text, options), {}};
#endif
}

// The carriage return counts as a blank so that the last word of a line ending in CR LF does not
// carry it and fail a comparison.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct word {
  std::size_t first = 0;  // byte offsets within the line
  std::size_t last = 0;   // just past
};

// The blank-separated words of line[from, to).
std::vector<word> words_of(std::string_view line, std::size_t from, std::size_t to) {
  // Offsets count from the start of the line, not from `from`, so callers can pass them straight
  // to substr. "a  bc" from 0 gives {0, 1} and {3, 5}.
  std::vector<word> out;
  // Clamping `to` lets callers pass a column past the line's end. A `from` at or beyond the
  // clamped end skips the loop and gives no words.
  to = std::min(to, line.size());
  std::size_t i = from;
  while (i < to) {
    while (i < to && is_blank(line[i])) ++i;
    // Trailing blanks end here; without this exit they would add an empty word.
    if (i >= to) break;
    const std::size_t start = i;
    while (i < to && !is_blank(line[i])) ++i;
    out.push_back({start, i});
  }
  return out;
}

// Which match find_name returns when several words equal the name. The last is used where earlier
// words on the line could happen to spell the same text.
enum class which { first, last };

// Where a name stands inside an element's span: the first or the last word
// equal to it, after `skip` leading words of the span (its keyword or
// subparameter).  None when the span does not hold it.
std::optional<text_range> find_name(const source_text& source, const source_span& span,
                                    std::string_view name, std::size_t skip, which pick) {
  // A span whose first line is below 1 has no place in the text, and an empty name could match
  // nothing useful.
  if (span.first_line < 1 || name.empty()) return std::nullopt;
  std::optional<text_range> found;
  // A last line that is unset or before the first is raised to the first, so the loop reads at
  // least one line.
  const int64_t last_line = std::max(span.last_line, span.first_line);
  // Counts words over the whole span, not per line, so the skipped words may be spread over
  // several lines.
  std::size_t seen = 0;
  for (int64_t l = span.first_line; l <= last_line; ++l) {
    const auto index = static_cast<std::size_t>(l - 1);
    const std::string_view line = source.line(index);
    std::size_t from = l == span.first_line && span.first_column > 0
                           ? static_cast<std::size_t>(span.first_column - 1)
                           : 0;
    // A keyword's words end at its closing bracket.
    if (l == span.first_line && from < line.size() && line[from] == '[') {
      // A keyword may hold blanks, so everything up to its bracket counts as one word. In "[Some
      // Words] x" with skip 1, `seen` is 1 after the bracket and x is the first word compared;
      // splitting at blanks would have made "Words]" the first.
      const std::size_t close = line.find(']', from);
      if (close != std::string_view::npos) {
        from = close + 1;
        ++seen;
      }
    }
    // The last column counts from 1 and is included, so the same number serves as the end offset
    // counted from 0. A column of 0 means the whole line.
    std::size_t to = l == last_line && span.last_column > 0
                         ? static_cast<std::size_t>(span.last_column)
                         : line.size();
    for (const word& w : words_of(line, from, to)) {
      // The increment must happen for skipped and compared words alike. Once `seen` has reached
      // `skip`, the test stays false for the rest of the span.
      if (seen++ < skip) continue;
      if (line.substr(w.first, w.last - w.first) != name) continue;
      // For which::last the search goes on and each later match overwrites this one.
      found = source.range_of_bytes(index, w.first, w.last);
      if (pick == which::first) return found;
    }
  }
  return found;
}

// The first line of a span.
text_range first_line_of(const source_text& source, const source_span& span) {
  source_span line = span;
  line.last_line = span.first_line;
  line.last_column = 0;
  return source.range_of(line);
}

// Fills `out` with one site per name found in the text. The order of the entries matters: site_at
// and definition return the first that fits, so a change in the walk can change which of two
// duplicates wins.
struct name_indexer {
  const source_text& source;
  std::vector<name_site>& out;

  void add(name_kind kind, const std::string& name, std::optional<text_range> at,
           bool definition) {
    // A name that find_name could not locate is dropped, so an entry in the document does not
    // guarantee a site.
    if (at) out.push_back({kind, name, *at, definition});
  }

  // A block's name on its opening keyword's line.
  void definition(name_kind kind, const std::string& name, const source_span& span) {
    // Only the opening line is searched, since the same word inside the block would be a use and
    // not the definition. Resetting the column to 0 makes find_name read that line to its end,
    // because the old column belonged to the block's last line.
    source_span line = span;
    line.last_line = span.first_line;
    line.last_column = 0;
    add(kind, name, find_name(source, line, name, 1, which::first), true);
  }

  // Records uses, not definitions. A pin map's name comes right after the leading subparameter, so
  // one word is skipped; a section's name comes after the subparameter and its length word, so two
  // are.
  void tree(const std::vector<model::tree_element>& path) {
    for (const auto& element : path) {
      switch (element.kind) {
        case model::tree_element_kind::pin_map:
          add(name_kind::pin_map, element.name,
              find_name(source, element.span, element.name, 1, which::first), false);
          break;
        case model::tree_element_kind::section:
          add(name_kind::section, element.name,
              find_name(source, element.span, element.name, 2, which::last), false);
          break;
        case model::tree_element_kind::fork:
          // A fork has no name of its own here; its members are walked in place, to any depth.
          tree(element.members);
          break;
      }
    }
  }

  // Same scheme as tree, but a nodal path has no forks. Whatever is not a node map is treated as a
  // section.
  void nodal(const std::vector<model::nodal_element>& path) {
    for (const auto& element : path) {
      if (element.kind == model::nodal_element_kind::node_map)
        add(name_kind::node_map, element.name,
            find_name(source, element.span, element.name, 1, which::first), false);
      else
        add(name_kind::section, element.name,
            find_name(source, element.span, element.name, 2, which::last), false);
    }
  }

  void document(const model::document& doc) {
    if (doc.family) {
      for (const auto& m : doc.family->models) {
        // The entry in the model list is recorded as a use, even for a model that is defined
        // further on. It has no leading keyword to skip, hence 0.
        add(name_kind::model, m.name, find_name(source, m.list_span, m.name, 0, which::first),
            false);
        // A model that is only listed has no block, so there is no definition or path to look
        // into.
        if (!m.defined) continue;
        definition(name_kind::model, m.name, m.span);
        tree(m.tree_path);
        if (m.nodal_path) nodal(*m.nodal_path);
      }
      for (const auto& p : doc.family->pin_maps) definition(name_kind::pin_map, p.name, p.span);
      for (const auto& n : doc.family->node_maps) definition(name_kind::node_map, n.name, n.span);
    }
    for (const auto& s : doc.sections) definition(name_kind::section, s.name, s.span);
  }
};

std::string_view kind_text(name_kind kind) {
  switch (kind) {
    case name_kind::model: return "Model";
    case name_kind::pin_map: return "Pin map";
    case name_kind::node_map: return "Node map";
    case name_kind::section: return "Section";
  }
  return "";
}

// %g keeps six significant digits: 1e9 prints as "1e+09" and 1234567 as "1.23457e+06". Values that
// differ only beyond that look alike, so the text is for display and not for comparison.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

const char* representation_text(model::representation form) {
  switch (form) {
    case model::representation::sparse: return "Sparse_matrix";
    case model::representation::diagonal: return "Diagonal_matrix";
    case model::representation::banded: return "Banded_matrix";
    case model::representation::full: return "Full_matrix";
  }
  return "";
}

// The distinct frequencies of a section's matrices.
std::size_t frequency_count(const model::section& s) {
  // Frequencies are compared as exact doubles across all four matrix kinds, so a resistance and a
  // capacitance matrix at the same frequency count once. Matrices without a frequency are not
  // counted.
  std::set<double> seen;
  for (const auto* list : {&s.resistance, &s.inductance, &s.capacitance, &s.conductance})
    for (const auto& m : *list)
      if (m.frequency) seen.insert(*m.frequency);
  return seen.size();
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// What a code means and how to mend the file; empty for a code without.
std::string_view explanation_of(std::string_view code) {
  // The first entry with the code wins; codes are compared exactly, case included.
  for (const auto& kind : message_kinds())
    if (kind.code == code) return kind.explanation;
  return {};
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // be, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The directory part of a path, with its separator; empty for none.
std::string directory_of(std::string_view path) {
  // The separator is kept because links() joins this directory and a file name by plain
  // concatenation: "/w/a.icm" gives "/w/".
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// What each kind of block is, in a line: "Section s1: Distributed, 4 x 4,
// 3 frequencies".
std::string summary(const model::section& s) {
  std::string text = "Section " + s.name;
  // Parts are collected first so that the colon appears only when there is something after it; a
  // section with no known facts reads just "Section s1".
  std::vector<std::string> parts;
  if (s.derivation_method) parts.push_back(*s.derivation_method);
  if (s.rows > 0) parts.push_back(std::to_string(s.rows) + " x " + std::to_string(s.columns));
  if (const std::size_t n = frequency_count(s)) parts.push_back(plural(n, "frequency", "frequencies"));
  if (s.s_parameter) parts.push_back("S-parameter data");
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? ": " : ", ") + parts[i];
  return text;
}

std::string summary(const model::pin_map& p) {
  // Each optional part brings its own trailing comma, and the pin count always closes the text:
  // "Pin map p: Row_ordered, 2 x 4, 8 pins".
  std::string text = "Pin map " + p.name + ": ";
  if (p.pin_order) text += *p.pin_order + ", ";
  if (p.num_of_rows && p.num_of_columns)
    text += std::to_string(*p.num_of_rows) + " x " + std::to_string(*p.num_of_columns) + ", ";
  return text + plural(p.pins.size(), "pin", "pins");
}

std::string summary(const model::node_map& n) {
  return "Node map " + n.name + ": " + plural(n.entries.size(), "node", "nodes");
}

std::string summary(const model::model_entry& m) {
  std::string text = "Model " + m.name;
  // Returns before the other fields are read, since without a block there is nothing to report
  // about type, slew or paths.
  if (!m.defined) return text + ": listed, not defined";
  text += ": " + m.model_type.value_or("SLM_general");
  if (m.mating) text += ", " + *m.mating;
  text += ", slew " + number_text(m.slew) + " s";
  if (!m.pin_maps.empty()) text += ", " + plural(m.pin_maps.size(), "pin map", "pin maps");
  if (m.nodal_path) text += ", nodal path";
  return text;
}

// The summary of the first element of `list` named `name`, if any.
template <typename List>
std::optional<std::string> summary_of(const List& list, const std::string& name) {
  // Picks the overload of summary by element type. Those overloads must stay declared above this
  // template: the model types live in another namespace, so argument-dependent lookup would not
  // find later ones. With duplicate names the first element is described.
  for (const auto& element : list)
    if (element.name == name) return summary(element);
  return std::nullopt;
}

// Outline entries by where they begin (no two begin at one place).
void in_file_order(std::vector<document_symbol>& symbols) {
  std::sort(symbols.begin(), symbols.end(), [](const document_symbol& a, const document_symbol& b) {
    return a.range.start < b.range.start;
  });
}

}  // namespace

std::string code_link(std::string_view code_page, std::string_view code) {
  return std::string(code_page) + "#" + lower(code);
}

check_options options_for(const settings& chosen, std::string_view path) {
  check_options options;
  // Informational findings are asked for only when the user wants them; the choice is made by the
  // checker's level, not by filtering afterwards.
  options.verbosity = chosen.show_info ? 2 : 1;
  options.sorted = true;
  // "file" honours the file's [ICM Ver], as the command line's bare -f does;
  // "1.1" is the command line's default; any other version forces its rules.
  if (chosen.version == "file") {
    options.version = version_mode::honour_file;
  } else if (chosen.version != "1.1") {
    // Only this branch passes the version text on; "1.1" leaves the version options at their
    // defaults.
    options.version = version_mode::force;
    options.forced_version_text = chosen.version;
  }
  options.deep = chosen.deep;
  // A buffer without a path keeps the default file name and directory. For "/w/a.icm" the name is
  // "a.icm" and the directory "/w/".
  if (!path.empty()) {
    const std::size_t slash = path.rfind('/');
    options.input_file_name =
        std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    options.model_directory = directory_of(path);
  }
  return options;
}

// result_ is loaded from source_, so source_ must be declared before result_ in the class: members
// are initialised in declaration order, whatever the order of this list.
analysis::analysis(std::shared_ptr<const std::string> text, int64_t version, const check_options& options,
                   const settings& chosen)
    : source_(std::move(text)),
      version_(version),
      model_directory_(options.model_directory.string()),
      code_page_(chosen.code_page),
      result_(load(source_.text(), options)) {
  // The indexer holds references to source_ and names_ and lives only for this statement. It has
  // to run in the body, when the document it walks is complete.
  name_indexer{source_, names_}.document(result_.document);
}

std::vector<diagnostic_item> analysis::diagnostics() const {
  std::vector<diagnostic_item> out;
  // One extra place for the fatal message that may be added at the end.
  out.reserve(result_.check.diagnostics.size() + 1);
  for (const auto& d : result_.check.diagnostics) {
    diagnostic_item item;
    item.range = source_.range_of(d.span);
    switch (d.severity) {
      case Severity::Error: item.severity = diagnostic_severity::error; break;
      case Severity::Warning: item.severity = diagnostic_severity::warning; break;
      case Severity::Info: item.severity = diagnostic_severity::information; break;
      // Severities other than these three are shown at the faintest level instead of being
      // dropped.
      default: item.severity = diagnostic_severity::hint; break;
    }
    item.code = d.code;
    item.message = d.text;
    out.push_back(std::move(item));
  }
  // A stop of the checker shows at the start of the file.
  if (!result_.check.fatal_message.empty())
    out.push_back({{}, diagnostic_severity::error, "", result_.check.fatal_message});
  return out;
}

std::vector<document_symbol> analysis::symbols() const {
  std::vector<document_symbol> out;
  const model::document& doc = result_.document;
  // Builds one outline entry and keeps its selection inside its range, which the language server
  // protocol demands.
  const auto block = [&](std::string name, std::string detail, symbol_kind kind,
                         const source_span& span, std::optional<text_range> name_at) {
    document_symbol s;
    s.name = name.empty() ? "(unnamed)" : std::move(name);
    s.detail = std::move(detail);
    s.kind = kind;
    s.range = source_.range_of(span);
    s.selection = name_at ? *name_at : first_line_of(source_, span);
    // A selection that starts outside the range collapses to an empty one at the range's start;
    // one that only ends outside collapses to its own start.
    if (!s.range.contains(s.selection.start)) s.selection = {s.range.start, s.range.start};
    if (!s.range.contains(s.selection.end)) s.selection.end = s.selection.start;
    return s;
  };
  const auto named = [&](std::string name, std::string detail, symbol_kind kind,
                         const source_span& span) {
    source_span line = span;
    line.last_line = span.first_line;
    line.last_column = 0;
    // The name is looked up in a separate statement because the next one moves it away.
    auto at = find_name(source_, line, name, 1, which::first);
    return block(std::move(name), std::move(detail), kind, span, at);
  };
  if (doc.header) {
    out.push_back(block("Header", doc.header->icm_ver ? "ICM " + *doc.header->icm_ver : "",
                        symbol_kind::namespace_, doc.header->span, std::nullopt));
  }
  // The top level keeps a fixed order: header, family, then sections. Only the children of models
  // and sections are sorted by position.
  if (doc.family) {
    const model::family& f = *doc.family;
    document_symbol family = named(f.name, "Family", symbol_kind::module, f.span);
    for (const auto& m : f.models) {
      // A model that is only listed has no block, so its entry points at its line in the model
      // list.
      document_symbol model = m.defined
                                  ? named(m.name, m.model_type.value_or(""), symbol_kind::class_,
                                          m.span)
                                  : block(m.name, "listed, not defined", symbol_kind::class_,
                                          m.list_span, std::nullopt);
      const auto path_entry = [&](const std::string& name, const char* what,
                                  const source_span& span) {
        model.children.push_back(block(name, what, symbol_kind::field, span, std::nullopt));
      };
      for (const auto& p : m.pin_maps) path_entry(p.name, "Model_pinmap", p.span);
      // The sections of the tree path, forks included, in path order.
      const auto sections = [&](const auto& self, const std::vector<model::tree_element>& path)
          -> void {
        for (const auto& e : path) {
          if (e.kind == model::tree_element_kind::section)
            path_entry(e.name, e.length == model::length_kind::len ? "Section Len" : "Section Mult",
                       e.span);
          else if (e.kind == model::tree_element_kind::fork)
            self(self, e.members);
        }
      };
      sections(sections, m.tree_path);
      for (const auto& n : m.node_maps) path_entry(n.name, "Model_nodemap", n.span);
      if (m.nodal_path)
        for (const auto& e : *m.nodal_path)
          if (e.kind == model::nodal_element_kind::section)
            path_entry(e.name, "N_section", e.span);
      // The children were added group by group, pin maps before sections before node maps, so they
      // need sorting to follow the text. This must happen before the model is moved into the
      // family.
      in_file_order(model.children);
      family.children.push_back(std::move(model));
    }
    for (const auto& p : f.pin_maps)
      family.children.push_back(
          named(p.name, "Pin map, " + plural(p.pins.size(), "pin", "pins"), symbol_kind::struct_,
                p.span));
    for (const auto& n : f.node_maps)
      family.children.push_back(
          named(n.name, "Node map, " + plural(n.entries.size(), "node", "nodes"),
                symbol_kind::struct_, n.span));
    out.push_back(std::move(family));
  }
  for (const auto& s : doc.sections) {
    document_symbol section = named(s.name, summary(s), symbol_kind::class_, s.span);
    const std::pair<const char*, const std::vector<model::matrix>*> kinds[] = {
        {"Resistance Matrix", &s.resistance},
        {"Inductance Matrix", &s.inductance},
        {"Capacitance Matrix", &s.capacitance},
        {"Conductance Matrix", &s.conductance}};
    // Matrices are gathered by kind here and put into text order after the loop.
    for (const auto& [title, list] : kinds) {
      for (const auto& m : *list) {
        std::string name = title;
        if (m.frequency) name += " at " + number_text(*m.frequency) + " Hz";
        section.children.push_back(block(std::move(name), representation_text(m.form),
                                         symbol_kind::array, m.span, std::nullopt));
      }
    }
    in_file_order(section.children);
    out.push_back(std::move(section));
  }
  return out;
}

// The pointer refers into names_, so it lives no longer than the analysis. Null means that no
// recorded name is under the position.
const name_site* analysis::site_at(text_position at) const {
  for (const auto& site : names_)
    if (site.range.contains(at)) return &site;
  return nullptr;
}

std::optional<name_site> analysis::definition(text_position at) const {
  const name_site* site = site_at(at);
  if (!site) return std::nullopt;
  // Kind and name must both match, so a pin map and a node map of the same name stay apart. When a
  // name is defined twice, the first recorded definition is returned, even if the cursor is on the
  // second.
  for (const auto& other : names_)
    if (other.definition && other.kind == site->kind && other.name == site->name) return other;
  return std::nullopt;
}

std::vector<name_site> analysis::references(text_position at, bool with_definition) const {
  std::vector<name_site> out;
  const name_site* site = site_at(at);
  if (!site) return out;
  // The site under the cursor is among the results, unless it is a definition and definitions were
  // not asked for.
  for (const auto& other : names_)
    if (other.kind == site->kind && other.name == site->name &&
        (with_definition || !other.definition))
      out.push_back(other);
  return out;
}

std::vector<document_link> analysis::links() const {
  std::vector<document_link> out;
  const model::document& doc = result_.document;
  if (doc.family) {
    for (const auto& m : doc.family->models) {
      if (!m.image) continue;
      // The image is sought after the first three words of the model's list entry, and the last
      // match is taken, so an equal word earlier in the entry is not linked instead.
      if (auto at = find_name(source_, m.list_span, *m.image, 3, which::last))
        out.push_back({*at, model_directory_ + *m.image});
    }
  }
  for (const auto& s : doc.sections) {
    if (!s.s_parameter || !s.s_parameter->file_name) continue;
    // The File_name line inside the section.
    const std::string& file = *s.s_parameter->file_name;
    // The document gives the name but this code needs its place, so the section's lines are
    // searched for it. Lines count from 1 here, hence the subtraction below.
    for (int64_t l = s.span.first_line; l <= s.span.last_line; ++l) {
      const std::string_view line = source_.line(static_cast<std::size_t>(l - 1));
      const auto words = words_of(line, 0, line.size());
      // The leading word is compared without regard to case, the name itself exactly.
      if (words.size() < 2 || lower(line.substr(words[0].first, words[0].last - words[0].first)) != "file_name")
        continue;
      const word& w = words[1];
      if (line.substr(w.first, w.last - w.first) != file) continue;
      out.push_back({source_.range_of_bytes(static_cast<std::size_t>(l - 1), w.first, w.last),
                     model_directory_ + file});
      // One link per section: the first matching line ends the search.
      break;
    }
  }
  return out;
}

std::vector<folding_range> analysis::folding() const {
  std::vector<folding_range> out;
  const auto fold = [&](const source_span& span) {
    if (span.first_line >= 1 && span.last_line > span.first_line)
      out.push_back({span.first_line - 1, span.last_line - 1});
  };
  const model::document& doc = result_.document;
  if (doc.header) fold(doc.header->span);
  if (doc.family) {
    fold(doc.family->span);
    for (const auto& m : doc.family->models)
      if (m.defined) fold(m.span);
    for (const auto& p : doc.family->pin_maps) fold(p.span);
    for (const auto& n : doc.family->node_maps) fold(n.span);
  }
  for (const auto& s : doc.sections) {
    fold(s.span);
    for (const auto* list : {&s.resistance, &s.inductance, &s.capacitance, &s.conductance})
      for (const auto& m : *list) fold(m.span);
  }
  // Blocks were added by kind, so the sort brings them into text order.
  std::sort(out.begin(), out.end(), [](const folding_range& a, const folding_range& b) {
    return a.start_line < b.start_line;
  });
  return out;
}

// Looks the name up in the document, not in the name list, so hovering over a use shows the same
// summary as hovering over the definition. A name without an entry reads like "Section s9: not
// defined".
std::string analysis::describe(const name_site& site) const {
  const model::document& doc = result_.document;
  std::optional<std::string> text;
  switch (site.kind) {
    case name_kind::section: text = summary_of(doc.sections, site.name); break;
    case name_kind::pin_map: if (doc.family) text = summary_of(doc.family->pin_maps, site.name); break;
    case name_kind::node_map: if (doc.family) text = summary_of(doc.family->node_maps, site.name); break;
    case name_kind::model: if (doc.family) text = summary_of(doc.family->models, site.name); break;
  }
  return text ? *text : std::string(kind_text(site.kind)) + " " + site.name + ": not defined";
}

namespace {

// The keyword a line is under: the last keyword at the start of a line up to
// and including `line`, or -1.
int keyword_above(const source_text& source, int64_t line) {
  // Lines count from 0 here. A position past the end starts at the last line, and an empty text
  // gives -1 without a pass through the loop.
  for (int64_t l = std::min<int64_t>(line, static_cast<int64_t>(source.line_count()) - 1); l >= 0;
       --l) {
    const std::string_view text = source.line(static_cast<std::size_t>(l));
    if (text.empty() || text[0] != '[') continue;
    const int k = keyword_at_line_start(text);
    // A bracketed line that is not a known keyword is passed over, so the lines below it still
    // belong to the keyword before it.
    if (k >= 0) return k;
  }
  return -1;
}

// The word under byte `at` of `line`.
std::optional<word> word_at(std::string_view line, std::size_t at) {
  // The end is exclusive: a position just after a word's last character is not on the word.
  for (const word& w : words_of(line, 0, line.size()))
    if (w.first <= at && at < w.last) return w;
  return std::nullopt;
}

}  // namespace

// Tries a recorded name first, then the keyword, then a subparameter, and uses the first that
// applies. Findings at the position are then appended whatever was found, so a place with nothing
// but a finding still gives a text.
std::optional<hover_text> analysis::hover(text_position at) const {
  std::string markdown;
  std::optional<text_range> range;
  const std::string_view line = source_.line(static_cast<std::size_t>(std::max<int64_t>(at.line, 0)));
  const std::size_t byte = source_.byte_in_line(at);
  const std::size_t close = line.find(']');
  const int keyword = keyword_at_line_start(line);
  if (const name_site* site = site_at(at)) {
    markdown = describe(*site);
    range = site->range;
  } else if (keyword >= 0 && byte <= close) {
    markdown = "**" + std::string(keyword_text(keyword)) + "**\n\n" +
               std::string(keyword_description(keyword));
    range = source_.range_of_bytes(static_cast<std::size_t>(at.line), 0, close + 1);
  } else if (auto w = word_at(line, byte)) {
    // A subparameter is known by the keyword it stands under; "Mult=1"
    // holds the name "Mult".
    std::string_view text = line.substr(w->first, w->last - w->first);
    // Without "=" the find gives npos and the whole word is kept. For "Mult=1" at byte 4 the text
    // becomes "Mult" and the range covers bytes 4 to 8, though the hover also answers on the
    // value.
    text = text.substr(0, text.find('='));
    const int above = keyword_above(source_, at.line);
    if (above >= 0) {
      const auto allowed = subparameters_under(keyword_token(above));
      if (const auto* sub = find_subparameter(allowed, text)) {
        markdown = "**" + std::string(sub->name) + "** (under " +
                   std::string(keyword_text(above)) + ")\n\n" + std::string(sub->description);
        range = source_.range_of_bytes(static_cast<std::size_t>(at.line), w->first,
                                       w->first + text.size());
      }
    }
  }
  // The findings reported here, each with its code's explanation.
  for (const auto& d : diagnostics()) {
    // Items with the default range have no position of their own, such as the message of a checker
    // stop, and would otherwise appear at the very start of the text.
    if (!d.range.contains(at) || d.range == text_range{}) continue;
    if (!markdown.empty()) markdown += "\n\n---\n\n";
    if (d.code.empty()) {
      markdown += d.message;
    } else {
      markdown += "**" + d.code + "**: " + d.message;
      if (const auto why = explanation_of(d.code); !why.empty()) markdown += "\n\n" + std::string(why);
      markdown += "\n\n[" + d.code + "](" + code_link(code_page_, d.code) + ")";
    }
    // The name or keyword already found keeps its range; otherwise the first finding supplies it.
    if (!range) range = d.range;
  }
  if (markdown.empty()) return std::nullopt;
  return hover_text{std::move(markdown), range.value_or(text_range{at, at})};
}

namespace {

// Words that one position expects, by the subparameter or keyword that
// leads the line.  They are the values the checker accepts there.
struct enumerated_values {
  // Bracketed leaders are compared with a keyword's canonical text, the others with the first word
  // of the line. Both comparisons are exact, so the spelling here must agree with the vocabulary.
  std::string_view leader;  // a subparameter, or a keyword's canonical text
  std::vector<std::string_view> values;
};

const std::vector<enumerated_values>& enumerations() {
  static const std::vector<enumerated_values> table = {
      {"ICM_model_type",
       {"SLM_general", "SLM_quiescent", "SLM_even_mode", "SLM_odd_mode", "MLM", "S-parameter"}},
      {"Pin_order", {"Row_ordered", "Column_ordered", "Unordered"}},
      {"[Derivation Method]", {"Lumped", "Distributed"}},
      {"[Redistribution]", {"Yes", "No", "Specific"}},
      {"[ICM Ver]", {"1.1", "1.0"}},
  };
  return table;
}

constexpr std::array<std::string_view, 3> matings = {"Mated", "Unmated_side_A", "Unmated_side_B"};

// The state of one completion request. `source` and `line` belong to the current text, while
// `last` is a separate analysis and may be null.
struct completion_context {
  const source_text& source;
  const analysis* last;
  text_position at;
  std::string_view line;
  std::size_t byte;  // the cursor's byte in the line
  std::vector<completion_entry> out;

  // The range of what is typed of the word that ends at the cursor.
  text_range typed() const {
    // With "Pin_order Row" and the cursor at byte 13, the start moves back to 10, so accepting an
    // entry replaces "Row" and not the text before it.
    std::size_t start = byte;
    while (start > 0 && !is_blank(line[start - 1])) --start;
    return source.range_of_bytes(static_cast<std::size_t>(at.line), start, byte);
  }

  void add(std::string_view label, completion_kind kind, std::string_view detail,
           std::string_view documentation, text_range replace) {
    out.push_back({std::string(label), kind, std::string(detail), std::string(documentation),
                   replace});
  }

  void names(name_kind kind, std::string_view detail) {
    if (!last) return;
    // A name defined more than once is offered once. Uses are left out, so an undefined name is
    // not suggested.
    std::set<std::string> seen;
    const text_range replace = typed();
    for (const auto& site : last->names())
      if (site.kind == kind && site.definition && seen.insert(site.name).second)
        add(site.name, completion_kind::reference, detail, "", replace);
  }

  void model_names() {
    // Unlike names(), this reads the family's model list, so models that are listed but not yet
    // defined are offered too.
    if (!last || !last->result().document.family) return;
    const text_range replace = typed();
    for (const auto& m : last->result().document.family->models)
      add(m.name, completion_kind::reference, "Model", "", replace);
  }

  void values(std::span<const std::string_view> list, std::string_view detail) {
    const text_range replace = typed();
    for (auto v : list) add(v, completion_kind::enum_member, detail, "", replace);
  }
};

}  // namespace

std::vector<completion_entry> completions(const source_text& current, const analysis* last,
                                          text_position at) {
  completion_context c{current, last, at, current.line(static_cast<std::size_t>(std::max<int64_t>(at.line, 0))), 0, {}};
  c.byte = current.byte_in_line(at);
  const std::string_view before = c.line.substr(0, c.byte);
  const auto words = words_of(before, 0, before.size());
  // When this is true, `before` ends in a non-blank and so holds at least one word, which keeps
  // the subtraction below from wrapping.
  const bool in_word = !before.empty() && !is_blank(before.back());
  // How many whole words stand before the word being typed.
  const std::size_t done = in_word ? words.size() - 1 : words.size();
  const auto word_text = [&](std::size_t i) {
    return before.substr(words[i].first, words[i].last - words[i].first);
  };

  // A keyword after a "[" in column 1.
  if (!before.empty() && before[0] == '[' && before.find(']') == std::string_view::npos) {
    // Replaces from the bracket to the cursor. All keywords are offered, without filtering by what
    // is typed.
    const text_range replace = current.range_of_bytes(static_cast<std::size_t>(at.line), 0, c.byte);
    for (int k = 0; k < keyword_count(); ++k)
      c.add(keyword_text(k), completion_kind::keyword, "Keyword", keyword_description(k), replace);
    // c.out is a member, not a local variable, so it would be copied without the explicit move.
    return std::move(c.out);
  }

  const int keyword = keyword_at_line_start(c.line);
  const int above = keyword_above(current, at.line);
  if (keyword >= 0) {
    // After the keyword on its own line: the words it takes.
    const std::size_t close = c.line.find(']');
    if (c.byte <= close) return std::move(c.out);
    const std::string_view canonical = keyword_text(keyword);
    // Only the first word after the keyword: none typed yet, or one begun.
    const std::size_t after = words_of(before, close + 1, before.size()).size();
    // One word is allowed only if it is still being typed. "[Redistribution] Y" has one word and a
    // limit of 1, so values are offered; with "[Redistribution] Yes " the limit is 0 and nothing
    // is. The byte test is there because the bracket itself also makes in_word true.
    if (after > (in_word && c.byte > close + 1 ? 1u : 0u)) return std::move(c.out);
    for (const auto& e : enumerations())
      if (e.leader == canonical) c.values(e.values, canonical);
    for (const auto& sub : subparameters_under(keyword_token(keyword)))
      c.add(sub.name, completion_kind::enum_member, canonical, sub.description, c.typed());
    if (keyword_token(keyword) == BEGIN_ICM_MODEL) c.model_names();
    return std::move(c.out);
  }
  if (above < 0) return std::move(c.out);
  // `above` is an index into the keyword list; the comparisons below need the scanner's token for
  // it.
  const int token = keyword_token(above);

  if (done == 0) {
    // The first word of a line: the subparameters of the keyword above.
    for (const auto& sub : subparameters_under(token))
      c.add(sub.takes_equals ? std::string(sub.name) + "=" : std::string(sub.name),
            completion_kind::property, keyword_text(above), sub.description, c.typed());
    return std::move(c.out);
  }

  // At least one whole word stands before the cursor from here on, so word_text(0) and
  // word_text(done - 1) are valid.
  const std::string_view leader = word_text(0);
  for (const auto& e : enumerations())
    if (done == 1 && e.leader == leader) c.values(e.values, leader);
  if (token == ICM_MODEL_LIST && done == 1) c.values(matings, "Mating");
  if (token == TREE_PATH_DESCRIPTION || token == NODAL_PATH_DESCRIPTION) {
    if (done == 1 && leader == "Model_pinmap") c.names(name_kind::pin_map, "Pin map");
    if (done == 1 && leader == "Model_nodemap") c.names(name_kind::node_map, "Node map");
    if (leader == "Section" || leader == "N_section") {
      // The section's name follows its Len= or Mult= word.
      const std::string_view previous = word_text(done - 1);
      if (previous.find('=') != std::string_view::npos) c.names(name_kind::section, "Section");
      else if (leader == "Section" && done == 1) {
        for (std::string_view extent : {"Len=", "Mult="})
          c.add(extent, completion_kind::property, "Section", "", c.typed());
      }
    }
  }
  return std::move(c.out);
}

}  // namespace tessary::lsp
