/*
 * Cuts chunked text into tokens. next() passes over blanks, newlines and comments, then lets the
 * first character pick the kind: '#' stands alone, '[' opens a keyword, anything else starts a
 * word. Keywords and words gather in text_, which the next call overwrites. Text that does not fit
 * there is still consumed, so reading resumes after the whole token.
 */
#include "deep/touchstone_lexer.hpp"

#include <algorithm>
#include <cstring>

namespace tessary::deep {

namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool ends_word(char c) {
  return c == '\n' || c == '!' || is_blank(c);
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// A word runs to a blank, a newline, a '!' or the end; most of it is read
// straight from the chunk.
void touchstone_lexer::read_word(token& t) {
  while (peek() != -1) {
    const char* begin = chunk_.data() + pos_;
    const char* end = chunk_.data() + chunk_.size();
    const char* p = begin;
    while (p != end && !ends_word(*p)) ++p;
    const std::size_t n = static_cast<std::size_t>(p - begin);
    const std::size_t room = text_.size() - length_;
    std::memcpy(text_.data() + length_, begin, std::min(n, room));
    length_ += std::min(n, room);
    if (n > room) t.too_long = true;
    pos_ += n;
    // Reaching the chunk's end does not end the word: the loop refills and appends at length_, so
    // "50" and ".0" in two chunks give "50.0".
    if (p != end) return;
  }
}

void touchstone_lexer::skip_comment() {
  while (peek() != -1) {
    const void* newline = std::memchr(chunk_.data() + pos_, '\n', chunk_.size() - pos_);
    if (newline) {
      // Stops on the newline, not past it, so that next() still counts the line.
      pos_ = static_cast<std::size_t>(static_cast<const char*>(newline) - chunk_.data());
      return;
    }
    pos_ = chunk_.size();
  }
}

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
      skip_comment();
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
    // A newline or '!' stays unconsumed and leaves unclosed set.
    while ((c = peek()) != -1 && c != '\n' && c != '!') {
      ++pos_;
      if (is_blank(c)) {
        blank = true;
        continue;
      }
      // A blank is written only when more text follows, so "[ Number  of Ports ]" becomes "[number
      // of ports]".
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
    read_word(t);
  }
  t.text = std::string_view(text_.data(), length_);
  return t;
}

}  // namespace tessary::deep
