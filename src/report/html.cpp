/*
 * Turns text, numbers and colours into the pieces of markup that the report's drawings are written
 * from. Text goes through write_escaped byte by byte, with utf8_length deciding whether a byte
 * above ASCII starts a valid sequence. Ids and URLs share one hex escaper and differ only in the
 * bytes kept and the mark. Numbers go through std::to_chars, which ignores the locale. No state is
 * kept between calls.
 */
#include "report/html.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tessary::report {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`; 0 when the
// bytes there are no such sequence.
std::size_t utf8_length(std::string_view text) {
  // `text` must not be empty. Leads 0xC0, 0xC1 and those above 0xF4 fall through to 0, since no
  // valid sequence starts with them.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // E2 82 AC thus gives 0x20AC.
  uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  // `least` rejects overlong forms such as E0 80 80, which would spell a character in more bytes
  // than it needs.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// `text` with ASCII letters, digits and the bytes of `kept` as they are and
// every other byte as `mark` and two hex digits.
std::string hex_escaped(std::string_view text, std::string_view kept, char mark, bool upper) {
  const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || kept.find(c) != std::string_view::npos) {
      escaped += c;
    } else {
      escaped += mark;
      escaped += hex[byte >> 4];
      escaped += hex[byte & 15];
    }
  }
  return escaped;
}

}  // namespace

void write_escaped(std::ostream& out, std::string_view text) {
  std::size_t plain = 0;  // start of the run of bytes written as they are
  auto flush = [&](std::size_t end) {
    if (end > plain) out.write(text.data() + plain, static_cast<std::streamsize>(end - plain));
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    std::size_t taken = 1;
    switch (byte) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&quot;";
        break;
      case '\'':
        replacement = "&#39;";
        break;
      case '\t':
        replacement = "    ";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // An empty replacement drops the byte, while a null one leaves it in the plain run.
          replacement = "";
        } else if (byte >= 0x80) {
          taken = utf8_length(text.substr(i));
          if (taken == 0) {
            replacement = "\xEF\xBF\xBD";
            // Only the offending byte is consumed, so a valid character right after it is still
            // recognised.
            taken = 1;
          }
        }
    }
    if (replacement) {
      flush(i);
      out << replacement;
      plain = i + taken;
    }
    i += taken;
  }
  flush(text.size());
}

std::string number(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  if (ec != std::errc{}) return "?";
  return std::string(buffer, end);
}

std::string pixels(double value) {
  // Adding 0.0 below turns a negative zero into a positive one: -0.04 rounds to -0.0 and is
  // written as "0".
  const double rounded = std::round(value * 10.0) / 10.0;
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded + 0.0, std::chars_format::fixed, 1);
  if (ec != std::errc{}) return "0";
  std::string text(buffer, end);
  if (text.size() >= 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  if (text == "-0") text = "0";
  return text;
}

std::string diverging_colour(double t) {
  if (!std::isfinite(t)) return "#888888";
  // At 0.5 the channels are 216.5, 139.5 and 149, which round to "#d98c95".
  t = std::clamp(t, -1.0, 1.0);
  // From white towards #b2182b (red) or #2166ac (blue).
  const double r = t >= 0 ? 255 + t * (0xb2 - 255) : 255 + -t * (0x21 - 255);
  const double g = t >= 0 ? 255 + t * (0x18 - 255) : 255 + -t * (0x66 - 255);
  const double b = t >= 0 ? 255 + t * (0x2b - 255) : 255 + -t * (0xac - 255);
  static constexpr char hex[] = "0123456789abcdef";
  std::string colour = "#";
  for (double channel : {r, g, b}) {
    const int v = static_cast<int>(std::lround(channel));
    colour += hex[v >> 4];
    colour += hex[v & 15];
  }
  return colour;
}

std::string url_path(std::string_view name) {
  return hex_escaped(name, "-._~", '%', true);
}

void open_svg(std::ostream& out, std::string_view css_class, double width, double height) {
  out << "<svg class=\"" << css_class << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
      << pixels(width) << "\" height=\"" << pixels(height) << "\" viewBox=\"0 0 " << pixels(width)
      << " " << pixels(height) << "\" role=\"img\"";
}

std::string id_part(std::string_view text) {
  // The underscore is not in the kept set, so it becomes "_5f" itself and different texts cannot
  // give the same id.
  return hex_escaped(text, "-", '_', false);
}

std::string_view shortened(std::string_view text, std::size_t width, std::string& storage) {
  if (text.size() <= width) return text;
  // The width counts bytes, dots included: 10 keeps at most 7 bytes of text. The returned view
  // points into `text` or `storage`, so both must outlive it.
  std::size_t cut = width > 3 ? width - 3 : 0;
  // Never cut inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  storage.assign(text.substr(0, cut));
  storage += "...";
  return storage;
}

}  // namespace tessary::report
