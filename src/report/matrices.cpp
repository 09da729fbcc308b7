// Heat maps of matrices and plots over frequency.
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "deep/touchstone.hpp"
#include "report/drawings.hpp"
#include "report/html.hpp"

namespace tessary::report {

namespace {

// "1 GHz", "100 MHz", "0 Hz".
std::string frequency_text(double hz) {
  // The scales run from large to small because the first one that fits is taken: 2.5e9 matches GHz
  // and gives "2.5 GHz".
  static constexpr struct {
    double scale;
    const char* unit;
  } units[] = {{1e12, "THz"}, {1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}};
  for (const auto& u : units)
    if (std::abs(hz) >= u.scale) return number(hz / u.scale, 4).append(" ").append(u.unit);
  return number(hz, 4).append(" Hz");
}

// The line colours of the named lines.
constexpr const char* palette[max_named_lines] = {
    "#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf",
    "#bcbd22", "#7f7f7f", "#393b79", "#ad494a", "#637939", "#8c6d31", "#843c39", "#7b4173"};

// A value may be NaN where the line has no data; write_plot leaves it out of the value range.
struct series {
  std::string name;
  std::vector<double> values;  // one per frequency of the plot
};

// The frequencies a plot draws when there are `count`: all of them, or an
// even sample that keeps the first and the last.
std::vector<std::size_t> sample(std::size_t count, std::size_t lines) {
  // The budget of the whole plot is shared among its lines: 20 lines would get 800 points each and
  // are held to 600, 100 lines get 160. The floor of 2 keeps both ends and keeps the division by
  // keep - 1 below from being by zero.
  std::size_t keep =
      std::min(max_points_per_line,
               std::max<std::size_t>(2, max_points_per_plot / std::max<std::size_t>(lines, 1)));
  std::vector<std::size_t> picked;
  if (count <= keep) {
    for (std::size_t i = 0; i < count; ++i) picked.push_back(i);
    return picked;
  }
  // Here count exceeds keep, so the step is above 1 and no index is picked twice. With 1001
  // frequencies and 160 points the step is about 6.29: the picks start 0, 6, 13 and end at 1000.
  for (std::size_t k = 0; k < keep; ++k)
    picked.push_back(static_cast<std::size_t>(std::llround(
        static_cast<double>(k) * static_cast<double>(count - 1) / static_cast<double>(keep - 1))));
  return picked;
}

// A plot of lines over a logarithmic frequency axis.  Frequencies of 0 Hz
// and below have no place on it; they are drawn on a "DC" line at its left.
void write_plot(std::ostream& out, std::string_view css_class, std::string_view caption,
                std::string_view unit, const std::vector<double>& frequencies,
                const std::vector<series>& lines) {
  // Every line must hold a value for each entry of `frequencies`, since both are read with the
  // same picked indices.
  const std::size_t total = frequencies.size();
  const auto picked = sample(total, lines.size());
  constexpr double width = 680, height = 300, left = 92, right = 36, top = 14, bottom = 40;
  constexpr double dc_room = 26;
  const double plot_left = left + dc_room, plot_right = width - right;
  const double plot_top = top, plot_bottom = height - bottom;

  // The axis is fitted to the picked frequencies alone. Zero, negative and non-finite ones stay
  // out of the range and only set has_dc, as their logarithm would spoil it.
  double low = std::numeric_limits<double>::infinity(), high = 0;
  bool has_dc = false;
  for (std::size_t i : picked) {
    const double f = frequencies[i];
    if (f > 0 && std::isfinite(f)) {
      low = std::min(low, f);
      high = std::max(high, f);
    } else {
      has_dc = true;
    }
  }
  const bool has_positive = high > 0;
  // The axis covers whole decades: 3 MHz to 2 GHz gives exponents 6 to 10.
  double decade_low = has_positive ? std::floor(std::log10(low)) : 0;
  double decade_high = has_positive ? std::ceil(std::log10(high)) : 1;
  // A lone frequency of exactly 1 GHz gives 9 for both ends; without the extra decade x_of would
  // divide by zero.
  if (decade_high <= decade_low) decade_high = decade_low + 1;
  // The plot area runs from x = 118 to 644, so with exponents 6 to 10 a frequency of 100 MHz lands
  // halfway, at 381. The DC position is 105, left of the frame.
  const auto x_of = [&](double f) {
    if (!(f > 0) || !std::isfinite(f)) return left + dc_room / 2;
    return plot_left +
           (std::log10(f) - decade_low) / (decade_high - decade_low) * (plot_right - plot_left);
  };

  double v_low = std::numeric_limits<double>::infinity();
  double v_high = -std::numeric_limits<double>::infinity();
  for (const auto& line : lines)
    for (std::size_t i : picked)
      if (std::isfinite(line.values[i])) {
        v_low = std::min(v_low, line.values[i]);
        v_high = std::max(v_high, line.values[i]);
      }
  // No finite value was found, so any non-empty range will do to draw the axes.
  if (!std::isfinite(v_low)) v_low = 0, v_high = 1;
  // A flat set of lines has no height to scale by. It is padded by 5 percent each way, so a
  // constant 50 is drawn on an axis from 47.5 to 52.5; a constant 0 gets -1 to 1.
  if (v_high - v_low <= std::abs(v_high) * 1e-12) {
    const double pad = v_high == 0 ? 1 : std::abs(v_high) * 0.05;
    v_low -= pad;
    v_high += pad;
  }
  // SVG counts y downwards, hence the subtraction from the bottom edge.
  const auto y_of = [&](double v) {
    return plot_bottom - (v - v_low) / (v_high - v_low) * (plot_bottom - plot_top);
  };

  out << "<figure class=\"drawing plot-figure\"><figcaption>" << escaped{caption}
      << "</figcaption><div class=\"scroll\">";
  open_svg(out, css_class, width, height);
  // open_svg leaves the tag open, so the closing '>' has to come here, after the last attribute.
  out << " data-frequencies=\"" << picked.size() << "\" data-lines=\"" << lines.size() << "\">";
  // Axes, decade ticks, value ticks.
  out << "<g class=\"axes\"><rect class=\"frame\" x=\"" << pixels(plot_left) << "\" y=\""
      << pixels(plot_top) << "\" width=\"" << pixels(plot_right - plot_left) << "\" height=\""
      << pixels(plot_bottom - plot_top) << "\"/>";
  for (double d = decade_low; d <= decade_high; d += 1) {
    const double x =
        plot_left + (d - decade_low) / (decade_high - decade_low) * (plot_right - plot_left);
    out << "<line class=\"grid\" x1=\"" << pixels(x) << "\" y1=\"" << pixels(plot_top) << "\" x2=\""
        << pixels(x) << "\" y2=\"" << pixels(plot_bottom) << "\"/><text x=\"" << pixels(x)
        << "\" y=\"" << pixels(plot_bottom + 16) << "\" text-anchor=\"middle\">"
        << escaped{frequency_text(std::pow(10.0, d))} << "</text>";
  }
  if (has_dc)
    out << "<text x=\"" << pixels(left + dc_room / 2) << "\" y=\"" << pixels(plot_bottom + 16)
        << "\" text-anchor=\"middle\">DC</text>";
  // Enough digits that neighbouring ticks differ.
  const double span_magnitude = std::max(std::abs(v_low), std::abs(v_high));
  // The magnitude over the tick step tells how many digits separate two ticks. From 1000 to 1001
  // the step is 0.25 and the ratio 4004, which gives 4 + 2 = 6 digits, enough for "1000.25". The
  // padding above guarantees a step that is not zero.
  const int digits = std::clamp(
      static_cast<int>(std::ceil(std::log10(span_magnitude / ((v_high - v_low) / 4)))) + 2, 3, 10);
  for (int k = 0; k <= 4; ++k) {
    const double v = v_low + (v_high - v_low) * k / 4;
    const double y = y_of(v);
    out << "<line class=\"grid\" x1=\"" << pixels(plot_left) << "\" y1=\"" << pixels(y)
        << "\" x2=\"" << pixels(plot_right) << "\" y2=\"" << pixels(y) << "\"/><text x=\""
        << pixels(left - 4) << "\" y=\"" << pixels(y + 4) << "\" text-anchor=\"end\">"
        << escaped{number(v, digits)} << "</text>";
  }
  out << "<text x=\"" << pixels((plot_left + plot_right) / 2) << "\" y=\"" << pixels(height - 6)
      << "\" text-anchor=\"middle\">frequency (log)</text><text x=\"12\" y=\""
      << pixels((plot_top + plot_bottom) / 2)
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 12 "
      << pixels((plot_top + plot_bottom) / 2) << ")\">" << escaped{unit} << "</text></g>";
  // The thin lines first, so that the named ones lie on top.
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const bool named = l < max_named_lines;
      // Pass 0 skips the named lines and pass 1 the others. Which lines are named depends only on
      // their position, so callers put the most important ones first; the same test keeps `l`
      // within the palette.
      if (named != (pass == 1)) continue;
      out << "<polyline class=\"series" << (named ? "" : " thin") << "\" data-name=\""
          << escaped{lines[l].name} << "\"" << (named ? " stroke=\"" : "")
          << (named ? palette[l] : "") << (named ? "\"" : "") << " points=\"";
      bool first = true;
      for (std::size_t i : picked) {
        // A non-finite value is put on the bottom edge, as it has no usable coordinate; the
        // polyline stays unbroken and keeps one point per picked frequency.
        const double v = lines[l].values[i];
        out << (first ? "" : " ") << pixels(x_of(frequencies[i])) << ","
            << pixels(std::isfinite(v) ? y_of(v) : plot_bottom);
        first = false;
      }
      out << "\"><title>" << escaped{lines[l].name} << "</title></polyline>";
    }
  }
  out << "</svg></div><ul class=\"legend\">";
  // The legend uses the same index into the palette as the strokes above, so both must change
  // together.
  for (std::size_t l = 0; l < lines.size() && l < max_named_lines; ++l)
    out << "<li><span class=\"swatch\" style=\"background:" << palette[l] << "\"></span>"
        << escaped{lines[l].name} << "</li>";
  if (lines.size() > max_named_lines)
    out << "<li><span class=\"swatch thin\"></span>" << lines.size() - max_named_lines
        << " more, drawn thin</li>";
  out << "</ul>";
  if (picked.size() < total)
    out << "<p class=\"note\">Drawn through " << picked.size() << " of the " << total
        << " frequencies, evenly spaced in the list.</p>";
  out << "</figure>\n";
}

// "11" for ports below 10, "(1,12)" otherwise.
std::string index_pair(std::size_t row, std::size_t column, std::size_t size) {
  // The size of the matrix, not the index itself, decides the form, so that all labels of one plot
  // look alike. From 10 on, plain digits would be ambiguous: "112" could be (1,12) or (11,2).
  if (size < 10) return std::to_string(row) + std::to_string(column);
  return std::string("(")
      .append(std::to_string(row))
      .append(",")
      .append(std::to_string(column))
      .append(")");
}

}  // namespace

void write_heat_map(std::ostream& out, const model::matrix& matrix, std::string_view label) {
  const std::size_t n = matrix.dimension();
  if (n == 0) return;
  const std::vector<double> values = matrix.dense();
  // Both divisions round up. 64 rows give blocks of 1 and 64 cells, 65 rows give blocks of 2 and
  // 33 cells, 200 rows give blocks of 4 and 50 cells.
  const std::size_t block = (n + max_heat_cells - 1) / max_heat_cells;
  const std::size_t cells = (n + block - 1) / block;
  std::vector<double> cell(cells * cells, 0.0);
  // Blocks at the right and bottom edges can be smaller, so the values in each are counted: with
  // 65 rows the last corner block holds a single value. Every cell covers at least one value, so
  // the division below is never by zero.
  std::vector<double> count(cells * cells, 0.0);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) {
      cell[(r / block) * cells + c / block] += values[r * n + c];
      count[(r / block) * cells + c / block] += 1;
    }
  double largest = 0;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    cell[i] /= count[i];
    // One NaN in a block makes its mean NaN. Such a cell is kept out of the scale here, so it
    // cannot disturb the colours of the others.
    if (std::isfinite(cell[i])) largest = std::max(largest, std::abs(cell[i]));
  }
  // The map aims at 384 pixels a side: 50 cells get 7 pixels each, while 12 cells would get 32 and
  // are held to 28.
  const double size = std::clamp(std::floor(384.0 / static_cast<double>(cells)), 5.0, 28.0);
  const double offset = 28;
  const double side = offset + size * static_cast<double>(cells) + 4;
  out << "<figure class=\"drawing heat-figure\"><figcaption>" << escaped{label};
  if (matrix.frequency) out << " at " << escaped{frequency_text(*matrix.frequency)};
  out << " <span class=\"minor\">" << n << " x " << n;
  if (block > 1) out << ", in blocks of " << block << " x " << block << " (the mean of each)";
  out << "</span></figcaption><div class=\"scroll\">";
  open_svg(out, "heat-map", side, side);
  out << " data-n=\"" << n << "\" data-cells=\"" << cells << "\" data-block=\"" << block << "\">";
  // Every fifth index (and the first and last) labelled along both sides.
  for (std::size_t k = 0; k < cells; ++k) {
    if (!(k == 0 || k + 1 == cells || (k + 1) % 5 == 0) || size < 5) continue;
    const double at = offset + size * (static_cast<double>(k) + 0.5);
    // The label is the first matrix index of the block, counted from 1: the fifth cell with blocks
    // of 4 is labelled 17.
    const std::string text = std::to_string(k * block + 1);
    out << "<text class=\"minor\" x=\"" << pixels(at) << "\" y=\"" << pixels(offset - 6)
        << "\" text-anchor=\"middle\">" << text << "</text><text class=\"minor\" x=\""
        << pixels(offset - 4) << "\" y=\"" << pixels(at + 4) << "\" text-anchor=\"end\">" << text
        << "</text>";
  }
  // Blocking starts above 64 rows and then leaves at least 33 cells, so a titled map always has
  // blocks of 1 and the indices in its titles are those of the matrix. Raising this limit past 32
  // would break that.
  const bool titled = cells <= 24;
  for (std::size_t r = 0; r < cells; ++r)
    for (std::size_t c = 0; c < cells; ++c) {
      // Colours are relative to the largest magnitude, so zero is white and the sign picks red or
      // blue. A matrix of zeros takes the 0 branch, because 0 / 0 would come out as the grey of
      // non-finite values.
      const double v = cell[r * cells + c];
      out << "<rect class=\"cell\" x=\"" << pixels(offset + size * static_cast<double>(c))
          << "\" y=\"" << pixels(offset + size * static_cast<double>(r)) << "\" width=\""
          << pixels(size) << "\" height=\"" << pixels(size) << "\" fill=\""
          << diverging_colour(largest > 0 ? v / largest : 0) << "\"";
      if (titled)
        out << "><title>(" << r + 1 << "," << c + 1 << ") " << escaped{number(v)}
            << "</title></rect>";
      else
        out << "/>";
    }
  out << "</svg></div><p class=\"note scale\"><span class=\"swatch\" style=\"background:"
      << diverging_colour(-1) << "\"></span>" << escaped{number(-largest, 4)}
      << " <span class=\"swatch\" style=\"background:#ffffff\"></span>0 <span class=\"swatch\" style=\"background:"
      << diverging_colour(1) << "\"></span>" << escaped{number(largest, 4)} << "</p></figure>\n";
}

void write_diagonal_plot(std::ostream& out, std::span<const model::matrix> matrices,
                         std::string_view label) {
  // A single matrix gives one point per line, which is no curve.
  if (matrices.size() < 2) return;
  std::size_t n = 0;
  // The matrices may differ in size; the largest decides the number of lines.
  for (const auto& m : matrices) n = std::max(n, m.dimension());
  if (n == 0) return;
  // The letter of the keyword's lines and the unit of its values.
  static constexpr struct {
    std::string_view keyword, symbol, unit;
  } keywords[] = {{"Resistance", "R", "\u03a9"},
                  {"Inductance", "L", "H"},
                  {"Capacitance", "C", "F"},
                  {"Conductance", "G", "S"}};
  // A label not in the table falls back to its own first letter as symbol and to the whole label
  // as unit.
  std::string_view symbol = label.substr(0, 1), unit = label;
  for (const auto& k : keywords)
    if (k.keyword == label) symbol = k.symbol, unit = k.unit;
  std::vector<double> frequencies;
  std::vector<series> lines(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string name(symbol);
    name += index_pair(i + 1, i + 1, n);
    lines[i].name = std::move(name);
    // Diagonal entries that a matrix does not list stay NaN, which keeps them apart from a listed
    // zero.
    lines[i].values.assign(matrices.size(), std::numeric_limits<double>::quiet_NaN());
  }
  for (std::size_t k = 0; k < matrices.size(); ++k) {
    // A matrix without a frequency counts as 0 Hz and so lands on the DC position.
    frequencies.push_back(matrices[k].frequency.value_or(0.0));
    // Rows and columns in the entries count from 1, the lines from 0. The range check keeps a
    // stray row number from indexing outside `lines`.
    for (const auto& entry : matrices[k].entries)
      if (entry.row == entry.column && entry.row >= 1 && static_cast<std::size_t>(entry.row) <= n)
        lines[static_cast<std::size_t>(entry.row - 1)].values[k] = entry.value;
  }
  write_plot(out, "plot diagonal-plot", std::string(label).append(": the diagonal over frequency"),
             unit, frequencies, lines);
}

void write_s_parameter_plot(std::ostream& out, const model::s_parameter& data,
                            const std::filesystem::path& directory) {
  if (!data.file_name) return;
  const auto path = directory / *data.file_name;
  const deep::touchstone_data file = deep::load_touchstone_file(path);
  const auto& findings = file.summary.findings;
  // Only findings of severity Error stop the plot; the first one is quoted to the reader. Lesser
  // findings are passed over.
  const auto error = std::find_if(findings.begin(), findings.end(),
                                  [](const auto& f) { return f.severity == Severity::Error; });
  // The three cases share one note. A file with no error and some frequencies but no ports gets
  // the bare sentence without a reason.
  if (error != findings.end() || file.frequencies_hz.empty() || file.ports() <= 0) {
    out << "<p class=\"note s-parameter-unread\">The S-parameter file " << escaped{*data.file_name}
        << " could not be read";
    if (error != findings.end()) {
      out << ": ";
      if (error->line > 0) out << "line " << error->line << ": ";
      out << escaped{error->text};
    } else if (file.frequencies_hz.empty()) {
      out << ": it holds no frequencies";
    }
    out << ".</p>\n";
    return;
  }
  if (file.summary.header.parameter != deep::parameter_kind::S) {
    out << "<p class=\"note\">" << escaped{*data.file_name} << " holds "
        << deep::parameter_name(file.summary.header.parameter)
        << "-parameters; only S-parameters are plotted.</p>\n";
    return;
  }
  const auto ports = static_cast<std::size_t>(file.ports());
  const std::size_t count = file.frequencies_hz.size();
  // The floor keeps a magnitude of zero from becoming minus infinity: it is drawn as -300 dB. A
  // magnitude of 0.1 gives -20 dB.
  const auto db = [](std::complex<double> s) {
    return 20.0 * std::log10(std::max(std::abs(s), 1e-15));
  };
  // These are sums over all frequencies, never divided by the count; the divisor would be the same
  // for each pair and the comparison below needs only the order.
  std::vector<double> mean(ports * ports, 0.0);
  for (std::size_t k = 0; k < count; ++k) {
    const auto m = file.matrix(k);
    for (std::size_t i = 0; i < ports; ++i)
      for (std::size_t j = 0; j < ports; ++j)
        mean[i * ports + j] +=
            std::abs(m(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
  }
  std::vector<std::pair<std::size_t, std::size_t>> chosen;
  // The diagonal goes first so that it takes the named lines first. With 8 ports all 16 lines are
  // named; with 10 ports the last 4 of the 20 are thin.
  for (std::size_t i = 0; i < ports; ++i) chosen.emplace_back(i, i);
  for (std::size_t i = 0; i < ports && ports > 1; ++i) {
    // The search must start off the diagonal, or a strong reflection Sii could win. On a tie the
    // lowest column stays, since only a larger sum replaces it. A single port has no partner, so
    // the loop is skipped.
    std::size_t best = i == 0 ? 1 : 0;
    for (std::size_t j = 0; j < ports; ++j)
      if (j != i && mean[i * ports + j] > mean[i * ports + best]) best = j;
    // The partner is chosen once over the whole band, so a line stays with one pair even where
    // another is stronger at some frequency.
    chosen.emplace_back(i, best);
  }
  std::vector<series> lines;
  for (const auto& [i, j] : chosen) {
    series line{std::string("S").append(index_pair(i + 1, j + 1, ports)), {}};
    line.values.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
      line.values.push_back(
          db(file.matrix(k)(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j))));
    lines.push_back(std::move(line));
  }
  write_plot(out, "plot s-parameter-plot",
             std::string(*data.file_name).append(": |Sii| and each port's strongest |Sij|"), "dB",
             file.frequencies_hz, lines);
}

}  // namespace tessary::report
