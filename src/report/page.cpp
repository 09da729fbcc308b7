// The report page: summary, findings, models, sections and the source view.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/drawings.hpp"
#include "report/html.hpp"
#include "report/page_assets.hpp"
#include "tessary/report.hpp"

namespace tessary {

namespace report {
namespace {

// Findings listed in the table (and shown in the source view); the rest
// are counted.
constexpr std::size_t max_findings_listed = 1000;
// The source lines always shown, and the lines shown around each finding.
constexpr int64_t leading_lines = 2000;
constexpr int64_t context_lines = 3;
// The bytes of a source line that are shown.
constexpr std::size_t max_line_bytes = 240;
// What the drawings of the models, and those of the sections, may add up
// to; a drawing that would go past it is left out, saying so.
constexpr std::size_t model_budget = 1'250'000;
// Models and sections each have a drawing_sink of their own, so a page full of models leaves this
// allowance untouched. Only the bytes handed to put() count; section headings and notes are
// written beside it.
constexpr std::size_t section_budget = 2'000'000;

// The word goes unescaped into class names, data-severity attributes and visible text, so
// severity_text must return plain words free of markup characters.
const char* severity_word(Severity severity) {
  return severity_text(severity);
}

// "1 model", "2 models".
std::string counted(std::size_t count, std::string_view noun) {
  // Only a count of exactly 1 drops the "s", so zero reads "0 models". The noun must form its
  // plural with a plain "s".
  return std::to_string(count).append(" ").append(noun).append(count == 1 ? "" : "s");
}

// Leaves the body element open: each caller writes its own content and then the closing body and
// html tags. The title is escaped here, so callers pass it raw, while page_style is inserted as it
// is.
void write_page_head(std::ostream& out, std::string_view title) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<meta name=\"generator\" content=\"tessary\">\n<title>" << escaped{title}
      << "</title>\n<style>" << page_style << "</style>\n</head>\n<body>\n";
}

// Calls `line(number, text, cut)` for each line `wanted(number)` accepts,
// with at most max_line_bytes of its text (`cut`: the bytes left off), and
// `skipped(first, last)` for each run of lines it passes over.  Returns the
// number of lines.
class line_walker {
 public:
  // Works on text already in memory. The callbacks run in file order, and `wanted` is asked once
  // for each line with rising numbers. A run of passed-over lines is reported just before the next
  // accepted line, or after the loop when the text ends inside the run.
  template <class Wanted, class Line, class Skipped>
  int64_t walk_bytes(std::string_view bytes, Wanted wanted, Line line, Skipped skipped) {
    std::size_t at = 0;
    int64_t number = 0;
    // Lines count from 1, so 0 can stand for "no run is open".
    int64_t skip_from = 0;
    while (at < bytes.size()) {
      const void* found = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
      const std::size_t end =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
                : bytes.size();
      ++number;
      if (wanted(number)) {
        if (skip_from) skipped(skip_from, number - 1), skip_from = 0;
        std::string_view text = bytes.substr(at, end - at);
        // Drops the carriage return of a CRLF ending before the length is measured, so it is
        // neither shown nor counted among the bytes cut.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // A line of 300 bytes gives a cut of 60 and shows its first 240; a line of 240 bytes or
        // fewer gives 0. Testing first keeps the unsigned subtraction from wrapping.
        const std::size_t cut = text.size() > max_line_bytes ? text.size() - max_line_bytes : 0;
        line(number, text.substr(0, text.size() - cut), cut);
      } else if (!skip_from) {
        skip_from = number;
      }
      // Steps over the newline. A final newline therefore opens no extra line: "a\nb\n" and "a\nb"
      // both count two lines. Without a final newline `at` ends one past the size, which the loop
      // test allows for.
      at = end + 1;
    }
    // The run reached the end of the text, so no accepted line came after it to report it.
    if (skip_from) skipped(skip_from, number);
    return number;
  }

  // Gives the same callbacks and count as walk_bytes without loading the whole file. `wanted` may
  // be asked several times about one line, once for each block that holds part of it and again at
  // its end, so it must answer the same for a repeated number. The text passed to `line` points
  // into a buffer that is cleared afterwards, so it is valid only during the call.
  template <class Wanted, class Line, class Skipped>
  int64_t walk_file(const std::filesystem::path& path, Wanted wanted, Line line, Skipped skipped,
                    bool& opened) {
    std::ifstream in(path, std::ios::binary);
    // Reported apart from the return value because an empty file also yields 0 lines.
    opened = static_cast<bool>(in);
    if (!opened) return 0;
    // Reads in blocks; a line is held only up to what is shown of it.
    std::vector<char> block(1 << 20);
    std::string current;     // the line's first bytes, one more than is shown
    std::size_t length = 0;  // the line's bytes
    // Kept across blocks, so a carriage return that ends one block is still recognised when its
    // newline is the first byte of the next.
    char last = 0;
    int64_t number = 1;
    int64_t skip_from = 0;
    bool any = false;
    // Set once a line has a byte or its newline, cleared by finish(). It tells a last line without
    // a newline, which still has to be finished, from a file that ended cleanly after one.
    bool line_open = false;
    // Ends the current line: reports it or adds it to the skipped run, then resets the per-line
    // state and moves to the next number. It runs at each newline and once more for an
    // unterminated last line.
    auto finish = [&] {
      if (wanted(number)) {
        if (skip_from) skipped(skip_from, number - 1), skip_from = 0;
        const std::size_t text_length = length - (last == '\r' ? 1 : 0);
        // `current` holds the smaller of `length` and 241 bytes, so it always covers `shown`. For
        // 300 bytes plus a carriage return, length is 301, text_length 300, shown 240, and 60 are
        // reported as cut.
        const std::size_t shown = std::min(text_length, max_line_bytes);
        line(number, std::string_view(current).substr(0, shown), text_length - shown);
      } else if (!skip_from) {
        skip_from = number;
      }
      current.clear();
      length = 0;
      last = 0;
      ++number;
      line_open = false;
    };
    while (in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      // The last read usually comes up short and puts the stream in a failed state, yet its bytes
      // are valid. They are handled here before the loop tests the stream again.
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) break;
      any = true;
      std::size_t at = 0;
      while (at < got) {
        const void* found = std::memchr(block.data() + at, '\n', got - at);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data()) : got;
        line_open = true;
        // Lines that are passed over are neither copied nor measured. The test for at least one
        // byte also keeps block[end - 1] inside this line's data: an empty piece must leave `last`
        // as it was.
        if (end > at && wanted(number)) {
          // Both terms are capped at 241, so the room falls to 0 and never wraps. A very long line
          // keeps adding to `length` while `current` stops growing.
          const std::size_t room =
              max_line_bytes + 1 - std::min(current.size(), max_line_bytes + 1);
          current.append(block.data() + at, std::min(room, end - at));
          length += end - at;
          last = block[end - 1];
        }
        // The block ended inside a line. Its start is already in `current`, and the next block
        // continues it under the same number.
        if (!found) break;
        finish();
        at = end + 1;
      }
    }
    if (line_open) finish();
    // finish() has already moved `number` past the last line, hence the minus one: after "a\nb" it
    // stands at 3 and the file has 2 lines.
    const int64_t lines = any ? number - 1 : 0;
    if (skip_from) skipped(skip_from, lines);
    return lines;
  }
};

// A finding that has a source line. The index survives sorting by line and leads back to the
// diagnostic and to its table row, whose id is "F" plus index + 1.
struct finding_ref {
  int64_t line;
  std::size_t index;  // in the diagnostics
};

// Rows for optional values are left out when the value is absent. Text taken from the document or
// the options passes through `escaped`, as it may hold markup characters.
void write_summary(std::ostream& out, const load_result& result,
                   const html_report_options& options) {
  const auto& check = result.check;
  const auto& document = result.document;
  out << "<section id=\"summary\"><h2>Summary</h2><dl class=\"facts\">"
      << "<dt>File</dt><dd>" << escaped{options.file_label} << "</dd>"
      << "<dt>Rules</dt><dd>" << escaped{options.version_rules} << "</dd>";
  if (document.header && document.header->icm_ver)
    out << "<dt>[ICM Ver]</dt><dd>" << escaped{*document.header->icm_ver} << "</dd>";
  if (document.header && document.header->file_rev)
    out << "<dt>[File Rev]</dt><dd>" << escaped{*document.header->file_rev} << "</dd>";
  if (document.header && document.header->date)
    out << "<dt>[Date]</dt><dd>" << escaped{*document.header->date} << "</dd>";
  // The whole Contents row depends on the family, so without one the section count is not given
  // either.
  if (document.family) {
    out << "<dt>Family</dt><dd>" << escaped{document.family->name};
    if (document.family->manufacturer)
      out << " (" << escaped{*document.family->manufacturer} << ")";
    out << "</dd><dt>Contents</dt><dd>" << counted(document.family->models.size(), "model") << ", "
        << counted(document.family->pin_maps.size(), "pin map") << ", "
        << counted(document.family->node_maps.size(), "node map") << ", "
        << counted(document.sections.size(), "section") << "</dd>";
  }
  out << "<dt>Counts</dt><dd class=\"counts\"><span class=\"n-error\" id=\"count-errors\">"
      << counted(static_cast<std::size_t>(check.errors), "error")
      << "</span><span class=\"n-warning\" id=\"count-warnings\">"
      << counted(static_cast<std::size_t>(check.warnings), "warning")
      << "</span><span id=\"count-infos\">"
      << counted(static_cast<std::size_t>(check.infos), "info") << "</span>";
  out << "</dd><dt>Exit status</dt><dd id=\"exit-status\">" << check.exit_status << "</dd>";
  if (!check.fatal_message.empty())
    out << "<dt>Stopped</dt><dd>" << escaped{check.fatal_message} << "</dd>";
  out << "</dl>";
  if (!document.complete)
    out << "<p class=\"banner\">The check found ERRORs or stopped: what it built is drawn below, "
           "and blocks it could not read are missing.</p>";
  out << "</section>\n";
}

// `listed` must not exceed the number of diagnostics, since it is used directly as an index bound.
// Rows are written in the order of the diagnostics, and data-order records that position so it can
// be recovered after a sort.
void write_findings(std::ostream& out, const check_result& check, std::size_t listed,
                    bool has_source) {
  const auto& all = check.diagnostics;
  out << "<section id=\"findings\"><h2>Findings</h2>";
  if (all.empty()) {
    out << "<p>No findings.</p></section>\n";
    return;
  }
  // Only severities among the listed rows get a checkbox; one that occurs solely among the
  // findings left out would control nothing.
  std::set<Severity> present;
  for (std::size_t i = 0; i < listed; ++i) present.insert(all[i].severity);
  // Written hidden, because the controls do nothing by themselves: without a script the table
  // stays complete and the buttons stay out of sight.
  out << "<div id=\"finding-controls\" hidden>Show: ";
  // The fixed list sets the order of the checkboxes, from Error down to Debug, whatever order the
  // findings came in.
  for (Severity s : {Severity::Error, Severity::Warning, Severity::Info, Severity::Debug}) {
    if (!present.count(s)) continue;
    out << "<label><input type=\"checkbox\" checked data-severity=\"" << severity_word(s) << "\"> "
        << severity_word(s) << "</label>";
  }
  out << "<button type=\"button\" id=\"sort-by-line\" aria-pressed=\"false\">Sort by line</button> "
         "<span class=\"minor\" id=\"findings-shown\"></span></div>";
  out << "<table class=\"findings\" id=\"findings-table\"><thead><tr><th>Code</th><th>Severity</th>"
         "<th>Line</th><th>Message</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < listed; ++i) {
    const auto& d = all[i];
    const char* word = severity_word(d.severity);
    out << "<tr id=\"F" << i + 1 << "\" class=\"sev-" << word << "\" data-severity=\"" << word
        << "\" data-line=\"" << d.line() << "\" data-order=\"" << i << "\"><td>" << escaped{d.code}
        << "</td><td class=\"sev\">" << word << "</td><td class=\"line\">";
    // A line number links into the source view only when that view is written; otherwise it is
    // plain text. A finding without a positive line gets an empty cell.
    if (d.line() > 0 && has_source)
      out << "<a href=\"#L" << d.line() << "\">" << d.line() << "</a>";
    else if (d.line() > 0)
      out << d.line();
    out << "</td><td>" << escaped{d.text} << "</td></tr>\n";
  }
  out << "</tbody></table>";
  if (listed < all.size())
    out << "<p class=\"note\">The first " << listed << " findings are listed; "
        << all.size() - listed << " more are left out.</p>";
  out << "</section>\n";
}

// Writes the source view; false when the source could not be read.
void write_source(std::ostream& out, const check_result& check, std::size_t listed,
                  const html_report_options& options) {
  // Findings without a positive line have no place in the source and appear only in the table.
  // Both cursors below move forward only, so they rely on this list being sorted.
  std::vector<finding_ref> refs;
  for (std::size_t i = 0; i < listed; ++i)
    if (check.diagnostics[i].line() > 0) refs.push_back({check.diagnostics[i].line(), i});
  // By line, and in printing order on a line.
  std::sort(refs.begin(), refs.end(), [](const finding_ref& a, const finding_ref& b) {
    return a.line != b.line ? a.line < b.line : a.index < b.index;
  });
  out << "<section id=\"source\"><h2>Source</h2><p class=\"note\">A file of more than "
      << leading_lines << " lines is shown in part: its first " << leading_lines << " lines and "
      << context_lines << " lines around each finding.</p><div class=\"source\">\n";
  std::size_t next_ref = 0;    // the first finding at or after the current line
  std::size_t window_ref = 0;  // the first finding whose window may hold the line
  int64_t shown = 0;
  const auto wanted = [&](int64_t number) {
    if (number <= leading_lines) return true;
    while (window_ref < refs.size() && refs[window_ref].line + context_lines < number) ++window_ref;
    return window_ref < refs.size() && refs[window_ref].line - context_lines <= number;
  };
  const auto line = [&](int64_t number, std::string_view text, std::size_t cut) {
    ++shown;
    while (next_ref < refs.size() && refs[next_ref].line < number) ++next_ref;
    // next_ref now rests on the first finding of this line, if there is one. The loop below reads
    // on with its own index, and the next shown line moves next_ref past them all.
    const bool noted = next_ref < refs.size() && refs[next_ref].line == number;
    out << "<div class=\"l" << (noted ? " has-note" : "") << "\" id=\"L" << number
        << "\"><a class=\"n\" href=\"#L" << number << "\">" << number << "</a><span class=\"t\">"
        << escaped{text};
    // Closes the text span and opens one for the remark, so the single closing tag that follows
    // fits both cases.
    if (cut) out << "</span><span class=\"minor\"> ... (" << cut << " more bytes)";
    out << "</span>";
    if (noted) {
      out << "<span class=\"notes\">";
      for (std::size_t k = next_ref; k < refs.size() && refs[k].line == number; ++k) {
        const auto& d = check.diagnostics[refs[k].index];
        const char* word = severity_word(d.severity);
        out << "<span class=\"finding-note note-" << word << "\"><a href=\"#F" << refs[k].index + 1
            << "\"><b>" << word << "</b></a> " << escaped{d.text} << "</span>";
      }
      out << "</span>";
    }
    out << "</div>\n";
  };
  int64_t left_out = 0;
  const auto skipped = [&](int64_t first, int64_t last) {
    left_out += last - first + 1;
    out << "<div class=\"gap\">lines " << first << " to " << last << " are left out</div>\n";
  };
  line_walker walker;
  int64_t total = 0;
  bool opened = true;
  // Bytes in memory take precedence over the path, and `opened` then stays true because no file is
  // involved.
  if (options.source_bytes)
    total = walker.walk_bytes(*options.source_bytes, wanted, line, skipped);
  else
    total = walker.walk_file(options.source_path, wanted, line, skipped, opened);
  out << "</div>";
  if (!opened)
    out << "<p class=\"note\">The source could not be read again for this view.</p>";
  else if (left_out > 0)
    out << "<p class=\"note\">" << shown << " of the file's " << total << " lines are shown; "
        << left_out << " are left out.</p>";
  out << "</section>\n";
}

// Writes the drawings until they reach their budget.  The first that does
// not fit is named in a note; the ones after it are not even drawn, only
// counted, and each list ends with their number.
class drawing_sink {
 public:
  // Holds a reference to the stream, which must outlive the sink.
  drawing_sink(std::ostream& out, std::size_t budget) : out_(out), budget_(budget) {}
  bool full() const { return full_; }
  // Takes a finished drawing, so its size is known before any of it reaches the page and no
  // half-written element can appear. A part that lands exactly on the budget still fits. Once one
  // is refused, later ones are refused too, even if they are small enough for what remains.
  void put(const std::string& part, std::string_view what) {
    if (full_) {
      ++skipped_;
    } else if (used_ + part.size() > budget_) {
      full_ = true;
      out_ << "<p class=\"note left-out\">" << escaped{what}
           << " is not drawn: the page has reached its size limit.</p>\n";
    } else {
      used_ += part.size();
      out_ << part;
    }
  }
  // For callers that saw full() and did not build the drawing, so that it is still counted.
  void skip() { ++skipped_; }
  void end_list(std::string_view what) {
    if (skipped_ > 0)
      out_ << "<p class=\"note left-out\">" << skipped_ << " more " << what
           << " are not drawn either.</p>\n";
    // Only the count starts afresh for the next list. The sink stays full, so a list written later
    // through the same sink is counted but not drawn.
    skipped_ = 0;
  }

 private:
  std::ostream& out_;
  std::size_t budget_;
  std::size_t used_ = 0;
  std::size_t skipped_ = 0;
  bool full_ = false;
};

void write_models(std::ostream& out, const model::document& document) {
  // The same test decides the Models link in write_html_report; change both together, or the link
  // may point at nothing.
  if (!document.family || document.family->models.empty()) return;
  const auto& family = *document.family;
  out << "<section id=\"models\"><h2>Models</h2>\n";
  drawing_sink sink(out, model_budget);
  for (std::size_t m = 0; m < family.models.size(); ++m) {
    const auto& model = family.models[m];
    if (sink.full()) {
      sink.skip();
      continue;
    }
    // Built in a buffer of its own, as the sink needs the whole size before it can accept the
    // model.
    std::ostringstream part;
    part << "<div class=\"model\" id=\"model-" << id_part(model.name) << "\" data-name=\""
         << escaped{model.name} << "\"><h3>Model " << escaped{model.name}
         << "</h3><dl class=\"facts\">";
    if (!model.defined) part << "<dt>Definition</dt><dd>none: only listed</dd>";
    if (model.mating) part << "<dt>Mating</dt><dd>" << escaped{*model.mating} << "</dd>";
    part << "<dt>Slew</dt><dd>" << escaped{number(model.slew)} << " s</dd>";
    if (model.model_type) part << "<dt>Type</dt><dd>" << escaped{*model.model_type} << "</dd>";
    if (model.description)
      part << "<dt>Description</dt><dd>" << escaped{*model.description} << "</dd>";
    part << "</dl>";
    write_tree_path(part, model);
    write_nodal_path(part, model, document);
    // Several references of a model may lead to the same pin map; it is drawn once, at the first
    // of them. References without a target, or with an index outside the family's list, are passed
    // over.
    std::set<std::size_t> drawn_maps;
    for (const auto& reference : model.pin_maps) {
      if (!reference.target || *reference.target >= family.pin_maps.size()) continue;
      if (!drawn_maps.insert(*reference.target).second) continue;
      write_pin_map(part, family.pin_maps[*reference.target], &model);
    }
    write_swath(part, model);
    part << "</div>\n";
    sink.put(part.str(), std::string("Model ").append(model.name));
  }
  sink.end_list("models");
  // Pin maps no model names are still shown.
  std::set<std::size_t> named;
  // Gathered from all models, including those left out for size, so the pin maps of an undrawn
  // model do not turn up here as unnamed ones.
  for (const auto& model : family.models)
    for (const auto& reference : model.pin_maps)
      if (reference.target) named.insert(*reference.target);
  for (std::size_t p = 0; p < family.pin_maps.size(); ++p) {
    if (named.count(p)) continue;
    if (sink.full()) {
      sink.skip();
      continue;
    }
    std::ostringstream part;
    // The null pointer stands where the loop above passes the model, since no model refers to this
    // map.
    write_pin_map(part, family.pin_maps[p], nullptr);
    sink.put(part.str(), std::string("Pin map ").append(family.pin_maps[p].name));
  }
  sink.end_list("pin maps");
  out << "</section>\n";
}

// Follows the pattern of write_models: build each block in a buffer, offer it to the sink, and
// merely count once the sink is full.
void write_sections(std::ostream& out, const model::document& document,
                    const html_report_options& options) {
  if (document.sections.empty()) return;
  out << "<section id=\"sections\"><h2>Sections</h2>\n";
  drawing_sink sink(out, section_budget);
  for (const auto& section : document.sections) {
    if (sink.full()) {
      sink.skip();
      continue;
    }
    std::ostringstream part;
    part << "<div class=\"section-block\" id=\"section-" << id_part(section.name)
         << "\" data-name=\"" << escaped{section.name} << "\"><h3>Section " << escaped{section.name}
         << "</h3><dl class=\"facts\">";
    if (section.derivation_method)
      part << "<dt>Derivation</dt><dd>" << escaped{*section.derivation_method} << "</dd>";
    if (section.rows > 0)
      part << "<dt>Size</dt><dd>" << section.rows << " x " << section.columns << "</dd>";
    part << "</dl>";
    // Refers to the section's own vectors instead of copying them, which holds because the table
    // lives no longer than this pass over the section. Its order is the order on the page.
    const struct {
      const std::vector<model::matrix>& matrices;
      const char* label;
    } keywords[] = {{section.resistance, "Resistance"},
                    {section.inductance, "Inductance"},
                    {section.capacitance, "Capacitance"},
                    {section.conductance, "Conductance"}};
    for (const auto& keyword : keywords) {
      if (keyword.matrices.empty()) continue;
      part << "<div class=\"matrix-keyword\" data-keyword=\"" << keyword.label
           << "\" data-frequencies=\"" << keyword.matrices.size() << "\"><h4>" << keyword.label
           << " matrix <span class=\"minor\">" << keyword.matrices.size()
           << (keyword.matrices.size() == 1 ? " frequency" : " frequencies")
           << "</span></h4><div class=\"grid2\">";
      // The heat map shows the first matrix only, while the diagonal plot receives the whole list.
      // front() needs the check for an empty list above.
      write_heat_map(part, keyword.matrices.front(), keyword.label);
      write_diagonal_plot(part, keyword.matrices, keyword.label);
      part << "</div></div>";
    }
    if (section.s_parameter) {
      const auto& data = *section.s_parameter;
      part << "<div class=\"s-parameter\"><h4>S-parameters <span class=\"minor\">"
           << escaped{data.file_name.value_or("(no file named)")} << "</span></h4>";
      if (data.ports && !data.ports->empty()) {
        part << "<p class=\"note\">Ports: ";
        bool first = true;
        for (const auto& port : *data.ports) {
          part << (first ? "" : ", ") << escaped{port.port} << " = " << escaped{port.node_name};
          first = false;
        }
        part << "</p>";
      }
      write_s_parameter_plot(part, data, options.model_directory);
      part << "</div>";
    }
    part << "</div>\n";
    sink.put(part.str(), std::string("Section ").append(section.name));
  }
  sink.end_list("sections");
  out << "</section>\n";
}

}  // namespace
}  // namespace report

// Writes the page from top to bottom into the stream in one pass. The navigation comes before the
// parts it links to, so its conditions must match those under which the parts are written.
void write_html_report(std::ostream& out, const load_result& result,
                       const html_report_options& options) {
  using namespace report;
  // One limit serves both the table and the source view, so each note in the source has a table
  // row for its "#F" link to reach.
  const std::size_t listed = std::min(result.check.diagnostics.size(), max_findings_listed);
  const bool has_source = options.source_bytes || !options.source_path.empty();
  write_page_head(out, std::string("Tessary report: ").append(options.file_label));
  out << "<header class=\"top\"><h1>" << escaped{options.file_label} << "</h1><nav>"
      << "<a href=\"#summary\">Summary</a><a href=\"#findings\">Findings</a>";
  if (result.document.family && !result.document.family->models.empty())
    out << "<a href=\"#models\">Models</a>";
  if (!result.document.sections.empty()) out << "<a href=\"#sections\">Sections</a>";
  if (has_source) out << "<a href=\"#source\">Source</a>";
  out << "</nav></header>\n<main>\n";
  write_summary(out, result, options);
  write_findings(out, result.check, listed, has_source);
  write_models(out, result.document);
  write_sections(out, result.document, options);
  if (has_source) write_source(out, result.check, listed, options);
  out << "</main>\n<script>" << page_script << "</script>\n</body>\n</html>\n";
}

// Writes one row per entry in the order given. An empty list still yields a complete page with
// just the table head.
void write_html_index(std::ostream& out, std::span<const html_index_entry> entries) {
  using namespace report;
  write_page_head(out, "Tessary reports");
  out << "<header class=\"top\"><h1>Tessary reports</h1></header>\n<main>\n"
      << "<table class=\"index\" id=\"index-table\"><thead><tr><th>File</th><th>Errors</th>"
         "<th>Warnings</th><th>Infos</th><th>Exit status</th></tr></thead><tbody>\n";
  for (const auto& entry : entries) {
    // Two layers are needed: url_path prepares the path for use in a link, and `escaped` then
    // makes the result fit inside the quoted attribute.
    out << "<tr><td><a href=\"" << escaped{url_path(entry.page)} << "\">"
        << escaped{entry.file_label} << "</a></td><td>" << entry.errors << "</td><td>"
        << entry.warnings << "</td><td>" << entry.infos << "</td><td>" << entry.exit_status
        << "</td></tr>\n";
  }
  out << "</tbody></table>\n</main>\n</body>\n</html>\n";
}

}  // namespace tessary
