#include "deep/touchstone_lexer.hpp"

namespace tessary::deep {

namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void touchstone_lexer::keep(char c, token& t) {
  if (length_ < text_.size())
    text_[length_++] = c;
  else
    t.too_long = true;
}

token touchstone_lexer::next() {
  int c;
  for (;;) {
    c = peek();
    // The end stands on the last line, not on the empty one after it.
    if (c == -1) return token{token_kind::end, {}, at_line_start_ && line_ > 1 ? line_ - 1 : line_};
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
    } else if (c == '!') {
      while ((c = peek()) != -1 && c != '\n') ++pos_;
      continue;
    } else if (!is_blank(c)) {
      break;
    }
    ++pos_;
  }
  token t;
  t.line = line_;
  t.line_start = at_line_start_;
  at_line_start_ = false;
  length_ = 0;
  if (c == '#') {
    ++pos_;
    t.kind = token_kind::hash;
    t.text = "#";
    return t;
  }
  if (c == '[') {
    t.kind = token_kind::keyword;
    bool blank = false;
    t.unclosed = true;
    while ((c = peek()) != -1 && c != '\n' && c != '!') {
      ++pos_;
      if (is_blank(c)) {
        blank = true;
        continue;
      }
      if (blank && length_ > 1 && c != ']') keep(' ', t);
      blank = false;
      keep(lower(static_cast<char>(c)), t);
      if (c == ']') {
        t.unclosed = false;
        break;
      }
    }
  } else {
    t.kind = token_kind::word;
    while ((c = peek()) != -1 && c != '\n' && c != '!' && !is_blank(c)) {
      ++pos_;
      keep(static_cast<char>(c), t);
    }
  }
  t.text = std::string_view(text_.data(), length_);
  return t;
}

}  // namespace tessary::deep
