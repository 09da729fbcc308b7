// The small pieces every part of the report page is written with: escaped
// text, numbers in a fixed locale-free form, colours of a diverging scale.
//
// Everything here writes deterministically: the same values give the same
// bytes on every machine and in every locale.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tessary::report {

// Text as HTML content or attribute value: & < > " ' escaped, bytes that
// are not printable ASCII or valid UTF-8 shown as U+FFFD, controls dropped.
void write_escaped(std::ostream& out, std::string_view text);

struct escaped {
  std::string_view text;
};
inline std::ostream& operator<<(std::ostream& out, escaped e) {
  write_escaped(out, e.text);
  return out;
}

// A value with up to `digits` significant digits, shortest form ("0.05",
// "1.5e-09"); "NaN" / "inf" for the values that have no other form.
std::string number(double value, int digits = 6);

// A coordinate in pixels with one decimal at most ("12", "12.5").
std::string pixels(double value);

// The colour "#rrggbb" of t in [-1, 1]: blue for -1, white for 0, red for 1.
std::string diverging_colour(double t);

// A name that is safe in an id attribute: letters, digits, '-' and '_'
// kept, every other byte as "_xx" in hex.
std::string id_part(std::string_view text);

// A file name as a relative URL: bytes other than letters, digits and
// "-._~" percent-encoded, so that "a b#1.html" links to that very file.
std::string url_path(std::string_view name);

// Opens an inline SVG drawing: `<svg class=... width height viewBox role`,
// left open for the caller's own attributes and its closing '>'.
void open_svg(std::ostream& out, std::string_view css_class, double width, double height);

// A name cut to at most `width` characters for a drawing, with "..." when cut.
std::string_view shortened(std::string_view text, std::size_t width, std::string& storage);

}  // namespace tessary::report
