// Message codes: every kind of message the checker reports, with its stable
// code, held as data in one table.
//
// A kind is known by its severity and by the printf format it is reported
// with, exactly as the reporting site passes it.  A report whose format is a
// bare "%s" carries its whole text in the argument; its kind is then known by
// that text (the whole text, or a leading part of it).  The codes are written
// into the table and never derived from positions: a new message takes a free
// code and no other code changes.  Codes are grouped by the stage that
// reports them:
//
//   ICM1xxx  the scanner (characters, lines, keywords, lexical values)
//   ICM2xxx  the grammar (syntax, recovery, keywords and their values)
//   ICM3xxx  the checks over the finished model
//   ICM5xxx  the data checks (--deep): values, RLGC matrices, Touchstone files
//   ICM9xxx  DEBUG traces of every stage
//
// The table and its lookup are immutable; the lookup is safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tessary/severity.hpp"

namespace tessary {

// How an entry recognises its reports.
enum class code_match : uint8_t {
  format,       // the report's format equals the entry's
  text,         // a "%s" report whose text equals the entry's
  text_prefix,  // a "%s" report whose text begins with the entry's
};

struct message_kind {
  std::string_view code;
  Severity severity;
  code_match match;
  // The printf format, or for the text matches the text (or its beginning).
  std::string_view format;
  // For every ERROR and WARNING: what the message means and how to mend the
  // model file.  Empty for INFO and DEBUG.
  std::string_view explanation;
  // For every ERROR and WARNING: the example file (in docs/examples) that
  // produces the message.  Empty for INFO and DEBUG, and for a report of the
  // checker's own state, which no model file produces.
  std::string_view example;
  // A report of the checker's own state (a fault of its own, or memory run
  // out) rather than of the model.
  bool internal_fault = false;
};

// Every kind, in the order of the codes.
std::span<const message_kind> message_kinds();

// The kind of a report, or null when no entry matches.  `text` is only read
// for a bare "%s" format.
const message_kind* find_message_kind(Severity severity, std::string_view format,
                                      std::string_view text);

// The code of a report; empty when no entry matches.
std::string_view message_code(Severity severity, std::string_view format, std::string_view text);

}  // namespace tessary
