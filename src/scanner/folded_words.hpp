// The scanner's words compared with the input: keywords and subparameters
// folded as the input is folded, compared in place eight bytes at a time.
// Shared by the keyword and subparameter patterns and by the matching loop,
// which takes their spans inline rather than through a pattern pointer.  Everything here
// reads the input exactly as the patterns define: the stream only where a
// comparison runs into the end of the characters held.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner/patterns.hpp"
#include "scanner/scan_buffer.hpp"
#include "scanner/vocabulary.hpp"

namespace tessary {

constexpr int lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// How many characters of `cls` follow from `from` on.  The characters held
// are looked at in place; the stream is read only when the run reaches
// their end, as a look at each character in turn would read it.
inline int64_t run_from(scan_buffer& in, int64_t from, uint32_t cls) {
  const std::string_view held = in.held();
  const auto* p = reinterpret_cast<const unsigned char*>(held.data());
  auto n = static_cast<std::size_t>(from);
  while (n < held.size() && (char_classes[p[n]] & cls) != 0) ++n;
  if (n < held.size()) return static_cast<int64_t>(n) - from;
  while (has_class(in.peek(n), cls)) ++n;
  return static_cast<int64_t>(n) - from;
}

// A byte as a keyword's text compares it: letters in lower case, "_" as the
// blank it may stand for.
constexpr std::array<unsigned char, 256> make_keyword_folding() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c == '_' ? ' ' : lower(c));
  return t;
}
inline constexpr std::array<unsigned char, 256> keyword_folding = make_keyword_folding();

// A byte in lower case, as a subparameter's name compares it.
constexpr std::array<unsigned char, 256> make_lower_case() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(lower(c));
  return t;
}
inline constexpr std::array<unsigned char, 256> lower_case = make_lower_case();

// A word to compare the input with, folded as the input will be, with its
// length, and the same as pieces of eight bytes compared a word at a time.
// A piece holds the folded text at its offset, the first byte lowest; the
// case bit (0x20) of each byte that holds a letter, which set in the input
// byte makes either case the lower one; and the one other byte that folds
// like the text's byte ("_" where a keyword has a blank), or the text's byte
// again.  A word of eight bytes or more is covered by pieces at 0, 8, ...
// and a last one ending at its end (overlapping the one before); a shorter
// word is one piece whose bytes past the word do not count.
struct folded_word {
  static constexpr std::size_t room = 32;
  static constexpr std::size_t most_pieces = room / 8;
  std::array<unsigned char, room> text{};
  std::size_t length = 0;
  std::size_t pieces = 0;
  std::array<std::size_t, most_pieces> offset{};
  std::array<uint64_t, most_pieces> folded{};
  std::array<uint64_t, most_pieces> case_bits{};
  std::array<uint64_t, most_pieces> other{};
  std::array<uint64_t, most_pieces> counted{};  // the top bit of each byte that counts
};

// The words of `entries` folded by `folding`; `underscore_is_blank` when
// the folding makes "_" a blank (the keywords').
template <std::size_t N, class Entry, class Text>
constexpr std::array<folded_word, N> fold_words(const Entry (&entries)[N], Text text_of,
                                                const std::array<unsigned char, 256>& folding,
                                                bool underscore_is_blank) {
  std::array<folded_word, N> words{};
  for (std::size_t w = 0; w < N; ++w) {
    folded_word& word = words[w];
    const char* text = text_of(entries[w]);
    std::size_t i = 0;
    for (; text[i]; ++i) {
      // No canonical text holds "_" where "_" and a blank compare alike, nor
      // outgrows the room.
      if ((underscore_is_blank && text[i] == '_') || i + 1 >= word.text.size())
        throw "a word that does not fold";
      word.text[i] = folding[static_cast<unsigned char>(text[i])];
    }
    word.length = i;
    word.pieces = (word.length + 7) / 8;
    for (std::size_t k = 0; k < word.pieces; ++k) {
      const bool last = k + 1 == word.pieces;
      const std::size_t at = last && word.length >= 8 ? word.length - 8 : 8 * k;
      word.offset[k] = at;
      for (std::size_t b = 0; b < 8; ++b) {
        const std::size_t shift = 8 * b;
        if (at + b >= word.length) continue;  // past a short word: not counted
        const unsigned char c = word.text[at + b];
        const bool letter = c >= 'a' && c <= 'z';
        const unsigned char alike = underscore_is_blank && c == ' ' ? '_' : c;
        word.folded[k] |= uint64_t{c} << shift;
        word.case_bits[k] |= uint64_t{letter ? 0x20u : 0u} << shift;
        word.other[k] |= uint64_t{alike} << shift;
        word.counted[k] |= uint64_t{0x80} << shift;
      }
    }
  }
  return words;
}

inline constexpr auto folded_keywords = fold_words(
    keywords, [](const keyword_entry& k) { return k.canonical; }, keyword_folding, true);
inline constexpr auto folded_subparameters = fold_words(
    subparameters, [](const subparameter_entry& s) { return s.name; }, lower_case, false);

// Which words could be spelled at a position, told by a few of its bytes:
// for each chosen place and byte value, the words (one bit each, by their
// index) whose folded text has that byte there or ends before it.  The
// words that the bytes at a position spell once folded are among those of
// every chosen place, so the bits of all places together hold every word
// that could match and, for words that differ at one of the places, only
// the one.  Read only where the bytes of every place are held.
template <std::size_t Places>
struct word_key {
  std::array<std::size_t, Places> place{};
  std::array<std::array<uint64_t, 256>, Places> words{};

  // The words that could be spelled at `p`, where at least `reach()` bytes
  // are held.
  uint64_t candidates(const unsigned char* p) const {
    uint64_t bits = ~uint64_t{0};
    for (std::size_t k = 0; k < Places; ++k) bits &= words[k][p[place[k]]];
    return bits;
  }
  constexpr std::size_t reach() const { return place[Places - 1] + 1; }
};

template <std::size_t Places, std::size_t N>
constexpr word_key<Places> make_word_key(const std::array<folded_word, N>& words,
                                         const std::array<unsigned char, 256>& folding,
                                         std::array<std::size_t, Places> places) {
  static_assert(N <= 64, "one bit per word");
  word_key<Places> key{};
  key.place = places;
  for (std::size_t k = 0; k < Places; ++k) {
    // The words that end before the place, and those with each folded byte
    // there.
    uint64_t ended = 0;
    std::array<uint64_t, 256> with{};
    for (std::size_t w = 0; w < N; ++w) {
      if (words[w].length <= places[k])
        ended |= uint64_t{1} << w;
      else
        with[words[w].text[places[k]]] |= uint64_t{1} << w;
    }
    for (std::size_t b = 0; b < 256; ++b) key.words[k][b] = ended | with[folding[b]];
  }
  return key;
}

// The places that tell the keywords apart after the "[" and first letter
// the dispatch table narrows by (the five kinds of "[ICM ..." at 5, a
// model's list and description at 11), and those that tell apart the
// subparameter names of one keyword (the pin list and order at 4, rows and
// columns at 7).
inline constexpr auto keyword_key =
    make_word_key(folded_keywords, keyword_folding, std::array<std::size_t, 3>{1, 5, 11});
inline constexpr auto subparameter_key =
    make_word_key(folded_subparameters, lower_case, std::array<std::size_t, 4>{0, 1, 4, 7});

// Where this many bytes are held, a keyword's or subparameter's comparison
// with the input reads only held bytes (the longest word with the bytes past
// it that the word key reads), so taking the words a key names, or every
// word in turn, reads the same.
inline constexpr std::size_t word_key_hold = folded_word::room;

// Whether the bytes at `p` spell `word` once folded, a piece at a time, the
// last piece first (words of another length mostly differ there); at least
// eight bytes and the word's length are held at `p`.  A byte differs from
// the folded one unless, with its case bit set where the word has a letter,
// it is that byte, or it is the other byte that folds alike; a letter's
// other byte is the folded one itself, which the first comparison takes
// anyway.  The top bit of each byte of `v` tells whether the byte is not
// zero, exactly, without carries between bytes.
inline bool spells_by_pieces(const unsigned char* p, const folded_word& word) {
  constexpr uint64_t low_bits = 0x7F7F7F7F7F7F7F7F;
  auto nonzero = [](uint64_t v) { return ((v & low_bits) + low_bits) | v; };
  for (std::size_t k = word.pieces; k-- > 0;) {
    uint64_t x;
    std::memcpy(&x, p + word.offset[k], sizeof x);
    const uint64_t differs =
        nonzero((x | word.case_bits[k]) ^ word.folded[k]) & nonzero(x ^ word.other[k]);
    if (differs & word.counted[k]) return false;
  }
  return true;
}

// Whether the characters at the position spell `word` once folded.  When all
// of its length is held the bytes are compared in place; otherwise one by
// one up to the first that differs, so the stream is read as far as the
// comparison can still succeed.
inline bool spells_folded(scan_buffer& in, const folded_word& word,
                          const std::array<unsigned char, 256>& folding) {
  const std::string_view held = in.held();
  if (held.size() >= word.length) {
    const auto* p = reinterpret_cast<const unsigned char*>(held.data());
    // The pieces are read as little-endian words.
    if (std::endian::native == std::endian::little && held.size() >= 8)
      return spells_by_pieces(p, word);
    // The last character first: words of another length mostly differ
    // there.
    if (word.length > 0 && folding[p[word.length - 1]] != word.text[word.length - 1]) return false;
    for (std::size_t i = 0; i + 1 < word.length; ++i)
      if (folding[p[i]] != word.text[i]) return false;
    return true;
  }
  for (std::size_t i = 0; i < word.length; ++i) {
    const int c = in.peek(i);
    if (c == scan_buffer::end_of_data || folding[static_cast<std::size_t>(c)] != word.text[i])
      return false;
  }
  return true;
}

// The span of a subparameter of `form` whose name of `name` characters is
// spelled at the position and followed by `blanks` blanks and TABs (any
// number where the form is none).
inline match_span subparameter_span_after(scan_buffer& in, equals_form form, int64_t name,
                                          int64_t blanks) {
  if (form == equals_form::none) return {name, name, 0};
  if (form == equals_form::without_equals) return {name, name + blanks, 0};
  if (in.peek(static_cast<std::size_t>(name + blanks)) != '=') return {};
  return {name + blanks + 1, name + blanks + 1, 0};
}

// The span of the subparameter `subparameters[entry]` at the position, with
// its equals form (match_subparameter).
inline match_span subparameter_span(scan_buffer& in, int entry) {
  const subparameter_entry& s = subparameters[entry];
  const folded_word& folded = folded_subparameters[static_cast<std::size_t>(entry)];
  if (!spells_folded(in, folded, lower_case)) return {};
  const auto name = static_cast<int64_t>(folded.length);
  const int64_t blanks = s.form == equals_form::none ? 0 : run_from(in, name, cc_blank | cc_tab);
  return subparameter_span_after(in, s.form, name, blanks);
}

// For each subparameter entry, the first entry with the same name.
inline constexpr auto subparameter_first_of_name = [] {
  std::array<int, subparameter_entry_count> first{};
  for (std::size_t e = 0; e < first.size(); ++e) {
    first[e] = static_cast<int>(e);
    for (std::size_t o = 0; o < e; ++o)
      if (std::string_view(subparameters[o].name) == subparameters[e].name) {
        first[e] = static_cast<int>(o);
        break;
      }
  }
  return first;
}();

// The span of the keyword `keywords[keyword]` at the position
// (match_keyword): a blank in the canonical text matches a blank or "_", any
// other character itself in either case, since both fold to the same byte.
// Where the keyword's length is held, its last byte, "]", which only "]"
// folds to, is looked at first: most keywords listed for a position have
// another length.
inline match_span keyword_span(scan_buffer& in, int keyword) {
  const folded_word& k = folded_keywords[static_cast<std::size_t>(keyword)];
  const std::string_view held = in.held();
  if (held.size() >= k.length && held[k.length - 1] != ']') return {};
  if (!spells_folded(in, k, keyword_folding)) return {};
  const auto length = static_cast<int64_t>(k.length);
  return {length, length, 0};
}

}  // namespace tessary
