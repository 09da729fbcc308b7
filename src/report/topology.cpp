// Tree paths, nodal paths, pin maps and swaths.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/drawings.hpp"
#include "report/html.hpp"

namespace tessary::report {

namespace {

// Sizes are in SVG user units. A step is one box and the gap after it, 136 + 32 = 168, and both
// drawings advance x by it. Wires, junctions and stubs live in the gap, so narrowing it squeezes
// them.
constexpr double box_width = 136;
constexpr double box_height = 40;
constexpr double gap = 32;
constexpr double step = box_width + gap;
// A lane holds a box of 40 and leaves 24 free below it.
constexpr double lane_height = 64;
constexpr double margin = 12;
// Counts characters, not units; it has to suit box_width and the style sheet's font size.
constexpr std::size_t label_width = 18;

std::string extent_text(model::length_kind kind, double value) {
  return std::string(kind == model::length_kind::len ? "Len=" : "Mult=").append(number(value));
}

// Writes one box with its two lines of text; the full name is its title.
void write_box(std::ostream& svg, double x, double y, std::string_view css_class,
               std::string_view name, std::string_view second_line) {
  std::string storage;
  svg << "<rect class=\"" << css_class << "\" x=\"" << pixels(x) << "\" y=\"" << pixels(y)
      << "\" width=\"" << pixels(box_width) << "\" height=\"" << pixels(box_height)
      << "\" rx=\"4\"><title>" << escaped{name} << "</title></rect>"
      << "<text x=\"" << pixels(x + box_width / 2) << "\" y=\"" << pixels(y + 17)
      << "\" text-anchor=\"middle\">" << escaped{shortened(name, label_width, storage)}
      << "</text>";
  // The two baselines, 17 and 32 below the top, fit a box 40 high; without a second line the name
  // keeps its place.
  if (!second_line.empty()) {
    svg << "<text class=\"minor\" x=\"" << pixels(x + box_width / 2) << "\" y=\"" << pixels(y + 32)
        << "\" text-anchor=\"middle\">" << escaped{second_line} << "</text>";
  }
}

// The class picks the stroke in the style sheet, so a new class needs a rule there to be visible.
void write_line(std::ostream& svg, double x1, double y1, double x2, double y2,
                std::string_view css_class = "wire") {
  svg << "<line class=\"" << css_class << "\" x1=\"" << pixels(x1) << "\" y1=\"" << pixels(y1)
      << "\" x2=\"" << pixels(x2) << "\" y2=\"" << pixels(y2) << "\"/>";
}

// Lays a tree path out in lanes: the main path in lane 0, each Fork's path
// in the first lane below its parent's that is free where the Fork opens
// and along the Fork's own length, so that branches never overlap.
class tree_drawing {
 public:
  // Call it once, before the getters, whose values are all gathered during the walk. Lane 0 must
  // exist first, because walk indexes lanes_ without checking. Branch 0 stands for the main path.
  void draw(const std::vector<model::tree_element>& path) {
    lanes_.emplace_back();
    walk(path, 0, margin, 0);
  }

  std::size_t drawn() const { return drawn_; }
  std::size_t left_out() const { return left_out_; }
  double width() const { return right_ + margin; }
  // Takes off the free space below the last lane: one lane gives 24 + 64 - 24 = 64, a box with a
  // margin above and below, and two lanes give 128.
  double height() const {
    return margin * 2 + static_cast<double>(lanes_.size()) * lane_height -
           (lane_height - box_height);
  }
  std::string body() const { return svg_.str(); }

 private:
  // Both ends belong to the range.
  struct range {
    double first;
    double last;
  };

  double lane_y(std::size_t lane) const { return margin + static_cast<double>(lane) * lane_height; }

  // The width a path takes in its own lane: its elements but its Forks.
  static double own_width(const std::vector<model::tree_element>& path) {
    // Forks take no width because their members go to other lanes. The gap after the last box is
    // included, so three boxes take 504.
    double boxes = 0;
    for (const auto& element : path)
      if (element.kind != model::tree_element_kind::fork) boxes += 1;
    return boxes * step;
  }

  // Ranges that merely touch count as overlapping. A path of two boxes from x = 12 holds -20 to
  // 348; a Fork at 348 would start its range at 316 and is refused, while one at 516 starts at 484
  // and fits.
  bool lane_free(std::size_t lane, double first, double last) const {
    for (const auto& r : lanes_[lane])
      if (r.first <= last && first <= r.last) return false;
    return true;
  }

  // The range tested here must stay the same as the one walk records for the branch, or two
  // branches could share a place. The search begins below the parent, and a new lane is added at
  // the bottom when none is free. Adding one can move the inner vectors, so hold lane numbers and
  // not references across this call.
  std::size_t choose_lane(std::size_t parent, double x, double width) {
    for (std::size_t lane = parent + 1; lane < lanes_.size(); ++lane) {
      if (lane_free(lane, x - gap, x + width)) return lane;
    }
    lanes_.emplace_back();
    return lanes_.size() - 1;
  }

  // Draws `path` in `lane` from x; returns the x where the path ends.
  double walk(const std::vector<model::tree_element>& path, std::size_t lane, double x,
              std::size_t branch) {
    const double y = lane_y(lane);
    const double mid = y + box_height / 2;
    // Reserves the whole run at once, with one gap on the left for the wire that comes in from the
    // junction. A branch of three boxes opening at x = 180 holds 148 to 684, and a later Fork that
    // would cross this goes to another lane.
    lanes_[lane].push_back({x - gap, x + own_width(path)});
    bool first = true;
    bool ends_in_pin_map = false;
    for (const auto& element : path) {
      // The limit covers the whole tree, as drawn_ is shared by all the recursive calls. The loop
      // goes on after the limit only to count.
      if (drawn_ >= max_path_elements) {
        ++left_out_;
        continue;
      }
      if (element.kind == model::tree_element_kind::fork) {
        // A Fork does not advance x: its branch and the next box of this path both start at the
        // same x, one above the other.
        const std::size_t fork_lane = choose_lane(lane, x, own_width(element.members));
        // Numbers are handed out before the recursion, so a parent's number is lower than those of
        // its nested branches.
        const std::size_t fork_branch = ++branches_;
        // The junction sits in the middle of the gap before x, on the wire that joins the boxes on
        // either side: for x = 180 it is at 164.
        const double fork_x = x - gap / 2;
        const double fork_mid = lane_y(fork_lane) + box_height / 2;
        svg_ << "<g class=\"fork\" data-branch=\"" << fork_branch << "\" data-parent=\"" << branch
             << "\"><circle class=\"junction\" cx=\"" << pixels(fork_x) << "\" cy=\"" << pixels(mid)
             << "\" r=\"4\"/>";
        // Down from the junction to the branch's lane, then right to where its first box starts.
        write_line(svg_, fork_x, mid, fork_x, fork_mid);
        write_line(svg_, fork_x, fork_mid, x, fork_mid);
        // The Fork uses up one element of the limit itself, before its members are counted.
        ++drawn_;
        // The group stays open around the recursion, so nested branches are nested groups in the
        // SVG. The returned x is dropped, because a branch's length does not shift its parent.
        walk(element.members, fork_lane, x, fork_branch);
        svg_ << "</g>";
        continue;
      }
      // The first box gets no wire here; in a branch, the Fork has already drawn the one leading
      // to it.
      if (!first) write_line(svg_, x - gap, mid, x, mid);
      first = false;
      const bool is_pin_map = element.kind == model::tree_element_kind::pin_map;
      ends_in_pin_map = is_pin_map;
      svg_ << "<g class=\"" << (is_pin_map ? "pin-map-box" : "section-box") << "\" data-name=\""
           << escaped{element.name} << "\" data-branch=\"" << branch << "\">";
      if (is_pin_map) {
        const std::string side =
            element.side ? std::string("Side ").append(*element.side) : std::string("pin map");
        write_box(svg_, x, y, "pin-map", element.name, side);
      } else {
        // A section whose target was not resolved is still drawn, with the dashed style of the
        // missing class.
        write_box(svg_, x, y, element.target ? "section" : "section missing", element.name,
                  extent_text(element.length, element.value));
      }
      svg_ << "</g>";
      ++drawn_;
      x += step;
      // x is now past the gap, so the gap is taken off to get the box's right edge: a first box at
      // 12 moves x to 180 and right_ to 148. The maximum is needed because a branch may reach
      // further than the main path.
      right_ = std::max(right_, x - gap);
    }
    // A branch that does not reach a pin map ends as a stub.
    if (branch != 0 && !ends_in_pin_map) {
      // The right edge of the last box drawn, which means something only when there is one.
      const double end = x - gap;
      if (!first) write_line(svg_, end, mid, end + gap / 2, mid);
      // A branch without boxes gets its stub at x, where the Fork's wire ends; otherwise the stub
      // stands half a gap after the last box.
      const double at = first ? x : end + gap / 2;
      write_line(svg_, at, mid - 10, at, mid + 10, "stub");
      // The extra 2 keeps half of the stub's 3-wide stroke inside the drawing.
      right_ = std::max(right_, at + 2);
    }
    return x;
  }

  std::ostringstream svg_;
  // Indexed by lane number, top to bottom; each lane lists the ranges already taken in it.
  std::vector<std::vector<range>> lanes_;
  std::size_t drawn_ = 0;
  std::size_t left_out_ = 0;
  // The last branch number given out; 0 is the main path, so Forks start at 1.
  std::size_t branches_ = 0;
  // The rightmost x drawn so far, without the margin that width adds.
  double right_ = margin;
};

}  // namespace

void write_tree_path(std::ostream& out, const model::model_entry& model) {
  if (model.tree_path.empty()) return;
  tree_drawing drawing;
  // Has to come before the svg tag is written, since the tag needs the width and height that the
  // walk finds out.
  drawing.draw(model.tree_path);
  out << "<figure class=\"drawing\"><figcaption>Tree path</figcaption>"
      << "<div class=\"scroll\">";
  open_svg(out, "tree-path", drawing.width(), drawing.height());
  // open_svg leaves its tag open, and the bracket here closes it.
  out << ">" << drawing.body() << "</svg></div>";
  if (drawing.left_out() > 0) {
    out << "<p class=\"note\">The first " << drawing.drawn() << " elements are drawn; "
        << drawing.left_out() << " more are left out.</p>";
  }
  out << "</figure>\n";
}

void write_nodal_path(std::ostream& out, const model::model_entry& model,
                      const model::document& document) {
  if (!model.nodal_path || model.nodal_path->empty()) return;
  const auto& path = *model.nodal_path;
  struct node_place {
    double x;
    double y;
  };
  // Holds the one position of each node name, set where the name is first met.
  std::map<std::string, node_place, std::less<>> nodes;
  // The map sorts by name; this keeps the order of first appearance for the output.
  std::vector<std::string> node_order;
  // Kept apart because SVG paints in document order: wires go out first, then boxes over them,
  // then the node dots on top.
  std::ostringstream wires;
  std::ostringstream boxes;
  constexpr double node_gap = 22;
  constexpr double top = margin + 18;
  // Leaves room on the left for the first section's nodes and their names.
  double x = margin + 40;
  double bottom = top + box_height;
  std::size_t drawn = 0;
  std::size_t left_out = 0;
  std::vector<const model::node_map*> maps;
  std::vector<double> map_x;
  for (const auto& element : path) {
    if (drawn >= max_path_elements) {
      ++left_out;
      continue;
    }
    ++drawn;
    if (element.kind == model::nodal_element_kind::node_map) {
      const double at = x;
      boxes << "<g class=\"node-map-box\" data-name=\"" << escaped{element.name} << "\">";
      write_box(
          boxes, at, margin, "node-map", element.name,
          element.side ? std::string("Side ").append(*element.side) : std::string("node map"));
      boxes << "</g>";
      // The box is drawn in any case; only a target that lies within the family's node maps gets
      // ties. maps and map_x grow together, so one index serves both.
      if (element.target && document.family &&
          *element.target < document.family->node_maps.size()) {
        maps.push_back(&document.family->node_maps[*element.target]);
        map_x.push_back(at);
      }
      x += step;
      continue;
    }
    const std::size_t count = element.nodes.size();
    // The first half of the nodes goes on the left, with the odd one: five nodes give three on the
    // left and two on the right, and the fourth starts again at row 0.
    const std::size_t left_count = (count + 1) / 2;
    const double box_y = top + 8;
    // Grows with the left side, which is never the shorter: three rows take 66, while one row
    // keeps the usual 40.
    const double height =
        std::max(box_height, static_cast<double>(std::max<std::size_t>(left_count, 1)) * node_gap);
    for (std::size_t i = 0; i < count; ++i) {
      const bool left = i < left_count;
      const std::size_t row = left ? i : i - left_count;
      const auto& name = element.nodes[i];
      auto found = nodes.find(name);
      if (found == nodes.end()) {
        // A right-hand node lies at x + 152, which is also half a gap before the next box at x +
        // 168. A node that leaves one section and enters the next in the same row therefore joins
        // them in a straight line.
        const node_place place{left ? x - gap / 2 : x + box_width + gap / 2,
                               box_y + 11 + static_cast<double>(row) * node_gap};
        found = nodes.emplace(name, place).first;
        node_order.push_back(name);
      }
      const double edge = left ? x : x + box_width;
      const double wire_y = box_y + 11 + static_cast<double>(row) * node_gap;
      // Runs from the node's first position to this section's edge, so a name used again further
      // on gets a longer wire and not a second dot.
      write_line(wires, found->second.x, found->second.y, edge, wire_y);
    }
    boxes << "<g class=\"n-section\" data-name=\"" << escaped{element.name} << "\" data-nodes=\""
          << count << "\">";
    std::string storage;
    boxes << "<rect class=\"" << (element.target ? "section" : "section missing") << "\" x=\""
          << pixels(x) << "\" y=\"" << pixels(box_y) << "\" width=\"" << pixels(box_width)
          << "\" height=\"" << pixels(height) << "\" rx=\"4\"><title>" << escaped{element.name}
          << "</title></rect><text x=\"" << pixels(x + box_width / 2) << "\" y=\""
          << pixels(box_y + height / 2 - 2) << "\" text-anchor=\"middle\">"
          << escaped{shortened(element.name, label_width, storage)}
          << "</text><text class=\"minor\" x=\"" << pixels(x + box_width / 2) << "\" y=\""
          << pixels(box_y + height / 2 + 13) << "\" text-anchor=\"middle\">"
          << escaped{extent_text(element.length, element.value)} << "</text></g>";
    bottom = std::max(bottom, box_y + height);
    x += step;
  }
  // A node map's box ties to the nodes it names.
  for (std::size_t m = 0; m < maps.size(); ++m) {
    for (const auto& entry : maps[m]->entries) {
      auto found = nodes.find(entry.node_name);
      if (found == nodes.end()) continue;
      write_line(wires, map_x[m] + box_width / 2, margin + box_height, found->second.x,
                 found->second.y, "tie");
    }
  }
  std::ostringstream dots;
  for (const auto& name : node_order) {
    const auto& place = nodes.find(name)->second;
    dots << "<g class=\"node\" data-name=\"" << escaped{name} << "\"><circle cx=\""
         << pixels(place.x) << "\" cy=\"" << pixels(place.y) << "\" r=\"4\"><title>"
         << escaped{name} << "</title></circle><text class=\"minor\" x=\"" << pixels(place.x)
         << "\" y=\"" << pixels(place.y - 7) << "\" text-anchor=\"middle\">" << escaped{name}
         << "</text></g>";
    // Makes room for the lowest dot, whose radius is 4.
    bottom = std::max(bottom, place.y + 8);
  }
  // Taking the gap off x gives the right edge of the last box; the rest mirrors the space on the
  // left. One section from 52 ends at 188, and the width is 240.
  const double width = x - gap + margin + 40;
  out << "<figure class=\"drawing\"><figcaption>Nodal path</figcaption><div class=\"scroll\">";
  open_svg(out, "nodal-path", width, bottom + margin);
  out << ">" << wires.str() << boxes.str() << dots.str() << "</svg></div>";
  if (left_out > 0) {
    out << "<p class=\"note\">The first " << drawn << " elements are drawn; " << left_out
        << " more are left out.</p>";
  }
  out << "</figure>\n";
}

namespace {

// A null model or one without swath pins gives an empty set, and the pin map is then drawn without
// marks.
std::set<std::string, std::less<>> swath_pin_names(const model::model_entry* model) {
  std::set<std::string, std::less<>> names;
  if (model && model->swath_pins)
    for (const auto& pin : *model->swath_pins) names.insert(pin.pin);
  return names;
}

void write_pin_cell(std::ostream& out, const model::pin_entry& pin, bool swath, bool region) {
  out << "<td class=\"pin" << (swath ? " swath-pin" : "") << (region ? " swath-region" : "")
      << "\" data-pin=\"" << escaped{pin.column1} << "\" title=\"" << escaped{pin.column1} << ": "
      << escaped{pin.column2} << "\">" << escaped{pin.column1} << "<small>" << escaped{pin.column2}
      << "</small></td>";
}

}  // namespace

void write_pin_map(std::ostream& out, const model::pin_map& map, const model::model_entry* model) {
  const auto swath = swath_pin_names(model);
  const std::string order = map.pin_order.value_or("Unordered");
  const int32_t rows = map.num_of_rows.value_or(0);
  const int32_t columns = map.num_of_columns.value_or(0);
  // Each order needs only its own dimension, and that must be positive because it becomes the
  // divisor below. When it is absent or not positive, the pins are shown as a plain list.
  const bool row_ordered = order == "Row_ordered" && columns > 0;
  const bool column_ordered = order == "Column_ordered" && rows > 0;
  const std::size_t shown = std::min(map.pins.size(), max_pin_cells);
  out << "<figure class=\"pin-map\" data-name=\"" << escaped{map.name} << "\" data-order=\""
      << escaped{order} << "\" data-pins=\"" << map.pins.size() << "\"><figcaption>Pin map "
      << escaped{map.name} << " <span class=\"minor\">" << escaped{order};
  if (map.num_of_rows || map.num_of_columns) out << ", " << rows << " x " << columns;
  out << ", " << map.pins.size() << " pins</span></figcaption>";
  if (row_ordered || column_ordered) {
    // Each pin's place in the grid from its place in the list.
    const std::size_t across =
        row_ordered ? static_cast<std::size_t>(columns) : static_cast<std::size_t>(rows);
    // The other dimension comes from the number of pins shown, rounded up, and not from the map's
    // stated size, so each shown pin has a cell. Ten pins in rows of 4 give (10 + 3) / 4 = 3 grid
    // rows.
    std::size_t grid_rows = row_ordered ? (shown + across - 1) / across : across;
    std::size_t grid_columns = row_ordered ? across : (shown + across - 1) / across;
    // -1 marks a cell without a pin, such as the last two of those twelve.
    std::vector<long> cell(grid_rows * grid_columns, -1);
    // Starts inside out, with top beyond bottom, so that the first swath pin sets all four bounds.
    std::size_t top = grid_rows, left = grid_columns, bottom = 0, right = 0;
    for (std::size_t i = 0; i < shown; ++i) {
      // Row order fills across and column order fills down: with 3 rows, pin index 4 lands in row
      // 1, column 1, counting from 0.
      const std::size_t r = row_ordered ? i / across : i % across;
      const std::size_t c = row_ordered ? i % across : i / across;
      cell[r * grid_columns + c] = static_cast<long>(i);
      if (swath.count(map.pins[i].column1)) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
    }
    out << "<div class=\"scroll\"><table class=\"pin-grid\" data-rows=\"" << grid_rows
        << "\" data-columns=\"" << grid_columns << "\"><tbody>";
    for (std::size_t r = 0; r < grid_rows; ++r) {
      out << "<tr>";
      for (std::size_t c = 0; c < grid_columns; ++c) {
        const long i = cell[r * grid_columns + c];
        if (i < 0) {
          out << "<td class=\"empty\"></td>";
          continue;
        }
        const auto& pin = map.pins[static_cast<std::size_t>(i)];
        // The region is the rectangle around the swath pins, so pins inside it that are not in the
        // swath are shaded too. The first test keeps everything unshaded when no shown pin belongs
        // to the swath.
        const bool region = top <= bottom && r >= top && r <= bottom && c >= left && c <= right;
        write_pin_cell(out, pin, swath.count(pin.column1) > 0, region);
      }
      out << "</tr>";
    }
    out << "</tbody></table></div>";
  } else {
    out << "<ol class=\"pin-list\">";
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& pin = map.pins[i];
      out << "<li class=\"pin" << (swath.count(pin.column1) ? " swath-pin" : "") << "\" data-pin=\""
          << escaped{pin.column1} << "\"><b>" << escaped{pin.column1} << "</b> "
          << escaped{pin.column2} << "</li>";
    }
    out << "</ol>";
  }
  if (shown < map.pins.size())
    out << "<p class=\"note\">The first " << shown << " pins are shown; " << map.pins.size() - shown
        << " more are left out.</p>";
  if (!swath.empty()) {
    out << "<p class=\"note\">Outlined: the swath pins; shaded: the region they span.</p>";
  }
  out << "</figure>\n";
}

void write_swath(std::ostream& out, const model::model_entry& model) {
  if (!model.swath_pins || model.swath_pins->empty()) return;
  const auto& pins = *model.swath_pins;
  // The grid's size is the largest row and column used, since places count from 1. Starting at 0
  // also keeps both from being negative when they are converted below.
  int32_t rows = 0, columns = 0;
  for (const auto& pin : pins) {
    rows = std::max(rows, pin.row);
    columns = std::max(columns, pin.column);
  }
  // An absent or negative edge counts as 0, so it hatches nothing.
  const auto edge = [](const std::optional<int32_t>& value) {
    return std::max(0, value.value_or(0));
  };
  const model::swath_parameters none;
  const auto& parameters = model.swath ? *model.swath : none;
  const int32_t left = edge(parameters.left_edge), right = edge(parameters.right_edge);
  const int32_t top = edge(parameters.top_edge), bottom = edge(parameters.bottom_edge);
  // Widened before multiplying, because the product of two large int32_t values would overflow.
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  out << "<figure class=\"swath\" data-rows=\"" << rows << "\" data-columns=\"" << columns
      << "\" data-pins=\"" << pins.size() << "\"><figcaption>Swath <span class=\"minor\">" << rows
      << " x " << columns << "; edges: left " << left << ", right " << right << ", top " << top
      << ", bottom " << bottom << "</span></figcaption>";
  // Checked before the loops, as two pins far apart can ask for a huge grid. This way out has to
  // close the figure itself.
  if (cells > max_pin_cells) {
    out << "<p class=\"note\">The swath's grid of " << cells
        << " places is not drawn.</p></figure>\n";
    return;
  }
  std::map<std::pair<int32_t, int32_t>, std::string> at;
  // emplace keeps the first pin when two claim the same place.
  for (const auto& pin : pins) at.emplace(std::pair{pin.row, pin.column}, pin.pin);
  out << "<div class=\"scroll\"><table class=\"pin-grid swath-grid\"><tbody>";
  for (int32_t r = 1; r <= rows; ++r) {
    out << "<tr>";
    for (int32_t c = 1; c <= columns; ++c) {
      // With 6 columns, a left edge of 1 and a right edge of 2, columns 1, 5 and 6 are hatched.
      const bool is_edge = c <= left || c > columns - right || r <= top || r > rows - bottom;
      auto found = at.find({r, c});
      // A place inside the grid that no pin claims stays empty but can still be hatched.
      out << "<td class=\"" << (found != at.end() ? "pin swath-pin" : "empty")
          << (is_edge ? " swath-edge" : "") << "\">";
      if (found != at.end()) out << escaped{found->second};
      out << "</td>";
    }
    out << "</tr>";
  }
  out << "</tbody></table></div><p class=\"note\">Hatched: the edge rows and columns.</p></figure>\n";
}

}  // namespace tessary::report
