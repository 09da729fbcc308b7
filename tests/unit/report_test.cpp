// The report page's own rules, on hand-built results: escaping, numbers,
// the source view of a large file, heat-map blocks, the sampling of long
// frequency lists, the page's size limit, and one page per input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/drawings.hpp"
#include "report/html.hpp"
#include "report/report_files.hpp"
#include "tessary/report.hpp"

namespace tessary {
namespace {

// A folder of this test run's own under the temporary folder.
std::filesystem::path scratch(std::string_view name) {
  // The process id keeps two runs at the same time out of each other's files. Nothing is created
  // here: a test makes the file or folder itself and removes it at its end.
  return std::filesystem::temp_directory_path() /
         std::string("tessary_").append(name).append("_").append(std::to_string(::getpid()));
}

// The values of every `name="..."` attribute in `text`, in order.
std::vector<std::string> attribute_values(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  // The leading blank makes `name` match as a whole attribute name: asking for "points" does not
  // also pick up an attribute such as data-points. An attribute that follows a line break instead
  // of a blank is not found.
  const std::string opening = std::string(" ").append(name).append("=\"");
  for (auto at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
    const auto first = at + opening.size();
    values.push_back(text.substr(first, text.find('"', first) - first));
  }
  return values;
}

// Counts occurrences that do not overlap, since the search goes on behind each match. `what` must
// not be empty, or the step would be zero and the loop would not end.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++count;
  return count;
}

TEST(ReportHtml, EscapesMarkupAndBadBytes) {
  // The fields are std::string so that a case can hold a NUL byte; that case passes its length, 9,
  // because construction from a bare literal would stop at the NUL. A tab becomes four blanks
  // whatever its column. Each byte of a bad sequence gets a replacement character of its own:
  // three for the surrogate, two for the overlong form.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"</script><script>", "&lt;/script&gt;&lt;script&gt;"},
      {"tab\there", "tab    here"},
      {std::string("nul\0bell\x07", 9), "nulbell"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                // valid UTF-8 kept
      {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},                // Latin-1 bytes replaced
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    report::write_escaped(out, c.in);
    EXPECT_EQ(out.str(), c.out) << c.in;
  }
}

TEST(ReportHtml, NumbersAndNames) {
  // Values keep six significant digits, so 123456789 loses its last three and reads 1.23457e+08.
  EXPECT_EQ(report::number(0.05), "0.05");
  EXPECT_EQ(report::number(1.5e-9), "1.5e-09");
  EXPECT_EQ(report::number(123456789.0), "1.23457e+08");
  EXPECT_EQ(report::pixels(12.0), "12");
  // 12.25 is exact in binary and so a true tie; it has to go up to 12.3, where printf's "%.1f"
  // would usually give 12.2. The next case rounds to zero and must not keep its sign as "-0".
  EXPECT_EQ(report::pixels(12.25), "12.3");
  EXPECT_EQ(report::pixels(-0.01), "0");
  EXPECT_EQ(report::diverging_colour(0), "#ffffff");
  EXPECT_EQ(report::diverging_colour(1), "#b2182b");
  EXPECT_EQ(report::diverging_colour(-1), "#2166ac");
  // Input beyond 1 is held at the end of the scale, so 7 gives the same red as 1.
  EXPECT_EQ(report::diverging_colour(7), "#b2182b");
  // Distinct names stay distinct as ids: '_' itself is escaped.
  EXPECT_EQ(report::id_part("pad_a"), "pad_5fa");
  // An escaped character becomes '_' and its hex code: 20 for a blank, 5f for '_'. If '_' stayed
  // bare, the name "a_20" would get the same id as "a" followed by a blank.
  EXPECT_EQ(report::id_part("pad a"), "pad_20a");
  EXPECT_NE(report::id_part("a_20"), report::id_part("a 20"));
  std::string storage;
  EXPECT_EQ(report::shortened("short", 18, storage), "short");
  // The limit counts the dots: seven characters of the name and three dots make 10.
  EXPECT_EQ(report::shortened("a_very_long_section_name", 10, storage), "a_very_...");
}

// Builds a finding that starts and ends at column 1 of a single line. The source view picks its
// lines by that line number, so the tests vary it along with severity and text; the code is the
// same for all.
check_diagnostic finding(Severity severity, int64_t line, std::string text) {
  check_diagnostic d;
  d.severity = severity;
  d.span = {line, 1, line, 1};
  d.code = "ICM9999";
  d.text = std::move(text);
  return d;
}

// Renders a page from source text held in memory. The label is fixed, so a page rendered from a
// file under the same label can be compared with this one as a whole.
std::string page_of(const load_result& result, std::string_view source) {
  html_report_options options;
  options.file_label = "test.icm";
  options.source_bytes = source;
  std::ostringstream out;
  write_html_report(out, result, options);
  return out.str();
}

// The last line ends in a newline too, and that newline starts no further line:
// numbered_lines(3000) must be reported as 3000 lines.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text.append("line ").append(std::to_string(i)).append("\n");
  return text;
}

TEST(ReportSource, SmallFileIsShownWhole) {
  load_result result;
  result.check.diagnostics.push_back(finding(Severity::Warning, 3, "look <here>"));
  const std::string page = page_of(result, "one\r\ntwo\nthree\nfour");
  for (int line = 1; line <= 4; ++line)
    EXPECT_NE(page.find(std::string("id=\"L").append(std::to_string(line)).append("\"")),
              std::string::npos)
        << line;
  EXPECT_EQ(page.find("id=\"L5\""), std::string::npos);
  EXPECT_EQ(page.find("left out"), std::string::npos);
  // The carriage return is no part of the line; the finding sits beside its line.
  EXPECT_NE(page.find("<span class=\"t\">one</span>"), std::string::npos);
  // The note sits inside the line's own element, its text is escaped, and its severity links to
  // #F1, the first finding.
  EXPECT_NE(
      page.find("id=\"L3\"><a class=\"n\" href=\"#L3\">3</a><span class=\"t\">three</span>"
                "<span class=\"notes\"><span class=\"finding-note note-WARNING\"><a href=\"#F1\">"
                "<b>WARNING</b></a> look &lt;here&gt;</span>"),
      std::string::npos);
  // The number beside the source line has class="n" ahead of its href, so this text can only match
  // another link to the line, one that leads from elsewhere on the page to the source.
  EXPECT_NE(page.find("<a href=\"#L3\">3</a>"), std::string::npos);
}

TEST(ReportSource, LargeFileKeepsTheFirstLinesAndThoseAroundFindings) {
  load_result result;
  // Printed out of line order; two findings close enough to share lines.
  result.check.diagnostics.push_back(finding(Severity::Error, 2600, "b"));
  // A finding brings three lines on either side with it. 2500 asks for 2497-2503 and 2504 for
  // 2501-2507; the shared lines must appear once, as one run of 11 with no gap note between them.
  result.check.diagnostics.push_back(finding(Severity::Info, 2500, "a"));
  result.check.diagnostics.push_back(finding(Severity::Info, 2504, "a2"));
  result.check.diagnostics.push_back(finding(Severity::Error, 1999, "early"));
  const std::string page = page_of(result, numbered_lines(3000));
  const auto shown = [&](int line) {
    return page.find(std::string("id=\"L").append(std::to_string(line)).append("\"")) !=
           std::string::npos;
  };
  // Lines 1-2000 and 2001-2002 after the finding at 1999, 2497-2507 and
  // 2597-2603: 2002 + 11 + 7.
  std::vector<int> want;
  for (int l = 1; l <= 2002; ++l) want.push_back(l);
  for (int l = 2497; l <= 2507; ++l) want.push_back(l);
  for (int l = 2597; l <= 2603; ++l) want.push_back(l);
  std::vector<int> got;
  for (int l = 1; l <= 3001; ++l)
    if (shown(l)) got.push_back(l);
  EXPECT_EQ(got, want);
  EXPECT_NE(page.find("lines 2003 to 2496 are left out"), std::string::npos);
  EXPECT_NE(page.find("lines 2508 to 2596 are left out"), std::string::npos);
  EXPECT_NE(page.find("lines 2604 to 3000 are left out"), std::string::npos);
  // The three gaps add up to the second number: 494 + 89 + 397 = 980, and 3000 - 980 = 2020.
  EXPECT_NE(page.find("2020 of the file's 3000 lines are shown; 980 are left out."),
            std::string::npos);
}

TEST(ReportSource, ReadsTheFileInBlocksAsItReadsBytes) {
  // A file past one read block, with a line longer than what is shown of it
  // across the block boundary: the page is the same as from the bytes.
  std::string text = numbered_lines(2100);
  text += std::string(3u << 20, 'x') + "\r\nlast line without newline";
  const auto path = scratch("report_source_test.icm");
  {
    // The inner scope closes the stream, which writes out what it still buffers, before the report
    // opens the file.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  load_result result;
  result.check.diagnostics.push_back(finding(Severity::Error, 2101, "long"));
  result.check.diagnostics.push_back(finding(Severity::Error, 2102, "end"));
  html_report_options from_file;
  from_file.file_label = "test.icm";
  from_file.source_path = path;
  std::ostringstream out;
  write_html_report(out, result, from_file);
  std::filesystem::remove(path);
  const std::string page = page_of(result, text);
  // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both pages in full on a
  // failure.
  EXPECT_TRUE(out.str() == page) << "the page from the file differs from the page from the bytes";
  // The first 240 bytes of the long line are shown and the rest is given as a count: 3145728 - 240
  // = 3145488.
  EXPECT_NE(
      page.find(std::string("(").append(std::to_string((3u << 20) - 240)).append(" more bytes)")),
      std::string::npos);
  EXPECT_NE(page.find("last line without newline"), std::string::npos);
  // The first 2000 lines and 2098-2102 are shown, which is 2005. The lines around the findings
  // stop at the end of the file, and 2001-2097 make the 97 left out.
  EXPECT_NE(page.find("2005 of the file's 2102 lines are shown; 97 are left out."),
            std::string::npos);
}

// Holds the upper triangle only, with 1-based indices: 2 on the diagonal and -1 divided by the
// distance from it elsewhere, so -1 next to the diagonal and -0.5 one further out. A drawing of
// all n x n cells has to mirror these entries.
model::matrix full_matrix(int n, double frequency) {
  model::matrix m;
  m.form = model::representation::full;
  m.rows = n;
  m.columns = n;
  m.frequency = frequency;
  for (int r = 1; r <= n; ++r)
    for (int c = r; c <= n; ++c) m.entries.push_back({r, c, r == c ? 2.0 : -1.0 / (c - r)});
  return m;
}

TEST(ReportMatrices, HeatMapsGoIntoBlocksAbove64) {
  const struct {
    int n;
    int cells;
    int block;
  } cases[] = {{1, 1, 1}, {64, 64, 1}, {65, 33, 2}, {128, 64, 2}, {129, 43, 3}, {200, 50, 4}};
  for (const auto& c : cases) {
    std::ostringstream out;
    report::write_heat_map(out, full_matrix(c.n, 1e9), "Inductance");
    const std::string svg = out.str();
    EXPECT_EQ(count_of(svg, "<rect class=\"cell\""), static_cast<std::size_t>(c.cells * c.cells))
        << c.n;
    EXPECT_NE(svg.find(std::string("data-block=\"").append(std::to_string(c.block)).append("\"")),
              std::string::npos)
        << c.n;
    EXPECT_EQ(svg.find("in blocks of") != std::string::npos, c.block > 1) << c.n;
  }
  // A 2 x 2 matrix: the diagonal at full red, the coupling -1 at half blue.
  std::ostringstream out;
  report::write_heat_map(out, full_matrix(2, 1e9), "Capacitance");
  const std::string svg = out.str();
  // Colours are scaled by the largest magnitude, here 2, so the diagonal is 2 / 2 = 1 and the
  // coupling -1 / 2 = -0.5. The coupling appears twice although the matrix stores it once. Another
  // element with a fill attribute in the drawing would break this comparison.
  EXPECT_EQ(attribute_values(svg, "fill"),
            (std::vector<std::string>{"#b2182b", report::diverging_colour(-0.5),
                                      report::diverging_colour(-0.5), "#b2182b"}));
}

TEST(ReportMatrices, LongFrequencyListsAreSampled) {
  const struct {
    int n;
    int frequencies;
    std::size_t points;  // per line
  } cases[] = {{2, 3, 3},       {2, 600, 600},    {2, 601, 600},
               {40, 8000, 400}, {100, 8000, 160}, {16, 100000, 600}};
  for (const auto& c : cases) {
    std::vector<model::matrix> matrices;
    for (int f = 0; f < c.frequencies; ++f) {
      model::matrix m;
      m.form = model::representation::diagonal;
      m.rows = m.columns = c.n;
      m.frequency = 1e6 * (f + 1);
      for (int r = 1; r <= c.n; ++r) m.entries.push_back({r, r, 1.0 + f});
      matrices.push_back(std::move(m));
    }
    std::ostringstream out;
    report::write_diagonal_plot(out, matrices, "Resistance");
    const std::string svg = out.str();
    const auto lines = attribute_values(svg, "points");
    for (const auto& points : lines)
      EXPECT_EQ(count_of(points, ","), c.points) << c.n << " x " << c.frequencies;
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.n));
    // Lines after the 16th are drawn thin: 24 of 40, 84 of 100. The condition keeps the unsigned
    // value from wrapping for smaller n.
    EXPECT_EQ(count_of(svg, "class=\"series thin\""),
              c.n > 16 ? static_cast<std::size_t>(c.n - 16) : 0u);
    // The note about sampling may appear only when points were dropped: for 601 frequencies, but
    // not for 600.
    EXPECT_EQ(svg.find("frequencies, evenly spaced") != std::string::npos,
              c.points < static_cast<std::size_t>(c.frequencies));
  }
}

TEST(ReportMatrices, SParameterPlotsFromTheTouchstoneFile) {
  const auto folder = scratch("report_touchstone_test");
  std::filesystem::create_directories(folder);
  // Two ports, three frequencies; |S21| = |S12| = 0.9: 0.9 is the largest,
  // 0.1 (-20 dB) the smallest value.
  std::ofstream(folder / "pair.s2p") << "# GHZ S MA R 50\n"
                                        "1 0.1 0 0.9 -10 0.9 -10 0.2 0\n"
                                        "2 0.2 0 0.9 -20 0.9 -20 0.3 0\n"
                                        "4 0.3 0 0.9 -40 0.9 -40 0.4 0\n";
  std::ofstream(folder / "admittance.s1p") << "# GHZ Y MA R 50\n1 0.5 0\n";
  const auto plot = [&](const char* file) {
    model::s_parameter data;
    data.file_name = file;
    std::ostringstream out;
    report::write_s_parameter_plot(out, data, folder);
    return out.str();
  };
  const std::string pair = plot("pair.s2p");
  std::vector<std::string> names = attribute_values(pair, "data-name");
  // The reflections come first and then the transmissions, which is not the order of the columns
  // in a two-port Touchstone file (S11, S21, S12, S22).
  EXPECT_EQ(names, (std::vector<std::string>{"S11", "S22", "S12", "S21"}));
  for (const auto& points : attribute_values(pair, "points")) EXPECT_EQ(count_of(points, ","), 3u);
  // 1, 2 and 4 GHz on a log axis: the second step is as long as the first.
  const std::string first = attribute_values(pair, "points").front();
  std::vector<double> xs;
  // std::stod stops at the comma and so reads the x of a point; the search for the next blank then
  // leads to the following point, and the last point has none after it.
  for (std::size_t at = 0; at < first.size();) {
    xs.push_back(std::stod(first.substr(at)));
    at = first.find(' ', at);
    if (at == std::string::npos) break;
    ++at;
  }
  ASSERT_EQ(xs.size(), 3u);
  // The tolerance leaves room for coordinates rounded to a tenth: each may be off by 0.05, and the
  // middle one counts twice, which adds up to 0.2.
  EXPECT_NEAR(xs[2] - xs[1], xs[1] - xs[0], 0.2);
  EXPECT_NE(pair.find(">-20<"), std::string::npos) << "the lowest tick is 20 log10(0.1)";
  EXPECT_NE(plot("admittance.s1p").find("holds Y-parameters; only S-parameters are plotted"),
            std::string::npos);
  // A file that cannot be read, like one of another parameter type, must give a message in place
  // of the plot and not an exception.
  EXPECT_NE(plot("missing.s4p").find("The S-parameter file missing.s4p could not be read"),
            std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(ReportPage, ManySectionsStayWithinTheSizeLimit) {
  // 60 sections of four 64 x 64 matrices would draw about 60 MB; the page
  // draws until its limit and says what it leaves out.
  load_result result;
  for (int s = 0; s < 60; ++s) {
    model::section section;
    section.name = std::string("s").append(std::to_string(s));
    section.rows = section.columns = 64;
    // Four matrices of 64 x 64 are 16384 cells per section, the most a matrix can draw before
    // cells are merged into blocks.
    section.resistance.push_back(full_matrix(64, 1e6));
    section.inductance.push_back(full_matrix(64, 1e6));
    section.capacitance.push_back(full_matrix(64, 1e6));
    section.conductance.push_back(full_matrix(64, 1e6));
    result.document.sections.push_back(std::move(section));
  }
  const std::string page = page_of(result, "");
  EXPECT_LT(page.size(), 5'000'000u);
  EXPECT_NE(page.find("id=\"section-s0\""), std::string::npos);
  // The first section that does not fit is named; the rest are counted.
  const std::string note = " is not drawn: the page has reached its size limit.";
  const auto at = page.find(note);
  ASSERT_NE(at, std::string::npos);
  // Searches backwards from the note to the name in front of it; the 9 skips "Section s", so that
  // the digits of the name are left for std::stoi.
  const auto name_at = page.rfind("Section s", at) + 9;
  const int first_left_out = std::stoi(page.substr(name_at, at - name_at));
  // At least section s0 has to be drawn, which also makes the section before the first one left
  // out a real one for the check below.
  EXPECT_GT(first_left_out, 0);
  EXPECT_EQ(page.find("id=\"section-s" + std::to_string(first_left_out) + "\""), std::string::npos);
  EXPECT_NE(page.find("id=\"section-s" + std::to_string(first_left_out - 1) + "\""),
            std::string::npos);
  // The sections are numbered 0 to 59, so 59 minus the number of the first one left out is how
  // many follow it: if s4 were the first, 55 more.
  EXPECT_NE(
      page.find(std::to_string(59 - first_left_out).append(" more sections are not drawn either.")),
      std::string::npos);
}

TEST(ReportFiles, OnePagePerInputAndAnIndex) {
  const auto folder = scratch("report_files_test");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "a");
  std::filesystem::create_directories(folder / "b");
  for (const char* dir : {"a", "b"}) {
    std::ofstream(folder / dir / "same.icm") << "[Begin Header]\n";
  }
  std::ofstream(folder / "a b#1.icm") << "[Begin Header]\n";
  // Two inputs share a file name in different folders, one name has characters that need escaping
  // in a link, and missing.icm is never created. The missing one still gets a page and a row in
  // the index.
  const std::vector<std::string> inputs = {
      (folder / "a" / "same.icm").string(), (folder / "b" / "same.icm").string(),
      (folder / "a b#1.icm").string(), (folder / "missing.icm").string()};
  std::ostringstream errors;
  // The folder "out" does not exist yet; write_reports has to create it.
  const auto outcome =
      report::write_reports((folder / "out").string(), inputs, check_options{}, errors);
  EXPECT_TRUE(outcome.written) << errors.str();
  EXPECT_EQ(outcome.worst_status, 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "same.icm.html"));
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "same.icm-2.html"));
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "missing.icm.html"));
  std::ifstream index(folder / "out" / "index.html");
  const std::string text((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
  EXPECT_EQ(count_of(text, "<tr><td><a href="), 4u);
  // The link of a name with a blank and a '#' reaches its page.
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "a b#1.icm.html"));
  // The link is percent-encoded while the file on disk keeps its plain name. A bare '#' would
  // start a fragment and cut the link short.
  EXPECT_NE(text.find("<a href=\"a%20b%231.icm.html\">"), std::string::npos);
  // The index keeps the order of the inputs. "same.icm.html" is no part of "same.icm-2.html", so
  // the two searches find different rows.
  EXPECT_LT(text.find("same.icm.html"), text.find("same.icm-2.html"));
  // A page names one input only.
  std::ostringstream refused;
  // A path ending in .html asks for a single page instead of a folder, so four inputs are refused.
  EXPECT_FALSE(
      report::write_reports((folder / "one.html").string(), inputs, check_options{}, refused)
          .written);
  EXPECT_NE(refused.str().find("a page holds one input"), std::string::npos);
  // A page that cannot be created is said, and nothing claims success.
  std::ostringstream unwritable;
  const auto page = folder / "no such folder" / "one.html";
  // Passes only the first input, so that the refusal comes from the folder that does not exist and
  // not from the number of inputs.
  EXPECT_FALSE(report::write_reports(page.string(), {inputs.data(), 1}, check_options{}, unwritable)
                   .written);
  EXPECT_EQ(unwritable.str(), page.string() + ": cannot be written\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessary
