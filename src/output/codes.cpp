/*
 * Holds the table of messages and finds the entry, and so the code, that belongs to a severity, a
 * format and a text. The table is written as string literals, packed at compile time into one
 * character block with offsets, and turned back into entries with string views on first use. A
 * hash index over these entries, also built on first use, answers the lookups. The views point
 * into the packed block and the index points into the unpacked entries, so both must stay in place
 * and unchanged while the program runs. No set-up call is needed, since each stage builds the one
 * before it.
 */
#include "output/codes.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tessary {

namespace {

// The entries by severity and match; an ERROR or WARNING comes with its
// explanation and example.
constexpr message_kind error(std::string_view code, std::string_view format,
                             std::string_view explanation, std::string_view example) {
  // The braces fill message_kind by position: code, severity, match, format, explanation, example
  // and then the fault flag, which is left to its default here. The last three texts are
  // neighbours of the same type, so swapping two of them still compiles and puts the wrong text
  // under the code.
  return {code, Severity::Error, code_match::format, format, explanation, example};
}
// Takes a message whose caller passes "%s" as the format and the finished message as the text.
// Choose between this and error by the form of that call, not by whether the message has
// placeholders: ICM1205 has none, yet it is entered with error and so is found only when its
// literal is itself the format.
constexpr message_kind error_text(std::string_view code, std::string_view text,
                                  std::string_view explanation, std::string_view example) {
  // The fixed text goes into the format member. From there kind_index takes it as the key of
  // by_text_, and rule_of_code hands it out as the message format.
  return {code, Severity::Error, code_match::text, text, explanation, example};
}
// For a message whose end varies but which reaches the lookup already composed, so that neither
// its format nor its whole text could identify it. ICM2001 is the one entry of this kind: it fits
// whatever item the text names after "syntax error, unexpected ".
constexpr message_kind error_text_beginning(std::string_view code, std::string_view beginning,
                                            std::string_view explanation,
                                            std::string_view example) {
  // The beginning is compared character by character, its trailing blank included. A text starting
  // with "syntax error, unexpectedly" would therefore not be taken for ICM2001, and dropping the
  // blank from the entry would widen what it matches.
  return {code, Severity::Error, code_match::text_prefix, beginning, explanation, example};
}
// Warnings have no variant for whole texts. As the table stands, a warning that is passed as "%s"
// with a finished text finds no entry, whatever the text says. A constant warning such as ICM1002
// is found by its literal used as the format. A warning that has to go through "%s" would first
// need a helper like error_text.
constexpr message_kind warning(std::string_view code, std::string_view format,
                               std::string_view explanation, std::string_view example) {
  // The severity is part of the lookup key, so a warning may share its format with an error: "File
  // '%s' does not exist within directory '%s'." is ICM2414 as a warning and ICM2738 as an error.
  // Changing the severity of an entry therefore also changes which messages find it.
  return {code, Severity::Warning, code_match::format, format, explanation, example};
}
// Takes no explanation or example, so a call that tries to pass them does not compile. An INFO
// that should carry them needs another helper, and the comment on code_rule::explanation would
// then no longer hold.
constexpr message_kind info(std::string_view code, std::string_view format) {
  // The empty braces give default string views. They are packed with length 0, come back as empty
  // views and reach the caller of rule_of_code as an empty explanation.
  return {code, Severity::Info, code_match::format, format, {}, {}};
}
// Serves the hints on the form of a value, ICM2020 to ICM2028, which are found by their whole
// text. Two blanks after a full stop count like any other character, so the wording here and the
// wording of the message given to the lookup have to change together; otherwise the message has no
// code.
constexpr message_kind info_text(std::string_view code, std::string_view text) {
  // With code_match::text the characters are compared as they stand. A percent sign in such a text
  // would have to occur in the finished message as well; it would not stand for an argument.
  return {code, Severity::Info, code_match::text, text, {}, {}};
}
// Traces entered here are matched on the format before its arguments are filled in. "lex state:
// Default (%d)" finds ICM9003, while "lex state: Default (3)" given as the format finds nothing.
// The conversions are part of the comparison too, so %ld and %li make two different formats
// although they print the same.
constexpr message_kind trace(std::string_view code, std::string_view format) {
  // Severity::Debug keeps a trace apart from an INFO with the same words, because the two would
  // have different keys. The traces take the codes from ICM9001 upwards.
  return {code, Severity::Debug, code_match::format, format, {}, {}};
}
// Both kinds of trace stand side by side in the scanner's range: ICM9003 carries a number and is
// found by its format, ICM9004 is found by its whole text. ICM9002 shows that a trace without
// arguments can be entered by its format as well.
constexpr message_kind trace_text(std::string_view code, std::string_view text) {
  // A text entry is kept in by_text_ alone, so "lex state: String" passed as the format itself,
  // instead of through "%s", yields no entry.
  return {code, Severity::Debug, code_match::text, text, {}, {}};
}
// An ERROR that reports a state of the checker, not of the model.
constexpr message_kind internal_fault(std::string_view code, std::string_view format,
                                      std::string_view explanation) {
  // The final true sets the fault flag, which pack_kinds and unpacked_kinds carry through to the
  // entry that callers see. The empty braces before it hold the place of the example and cannot be
  // dropped: true would then be meant for a string view, and the initialisation would not compile.
  return {code, Severity::Error, code_match::format, format, explanation, {}, true};
}
// Makes ICM2002. Its text starts with "syntax error" like that of ICM2001, but goes on with a
// semicolon, so the beginning stored for ICM2001 does not cover it and it needs an entry of its
// own.
constexpr message_kind internal_fault_text(std::string_view code, std::string_view text,
                                           std::string_view explanation) {
  // The flag plays no part in the lookup. The severity is Error, as for a fault of the model file,
  // and kind_index files both in the same way, so code that wants to tell them apart has to read
  // internal_fault from the entry it gets.
  return {code, Severity::Error, code_match::text, text, explanation, {}, true};
}

// Every kind of message, in the order of the codes.  A new message takes a
// free code in its stage's range; the codes of the others never change, and
// the code of a message that is gone is not given again (gone: ICM2901,
// ICM2902 and ICM2904, faults of the checker that now stop it instead).
//
// The list is read at compile time only: the program holds it packed below,
// its texts in one block and the entries as places in that block, so that
// nothing of it has to be fixed up when the program is loaded.
consteval auto kinds_written() {
  // std::to_array counts the list, so a new entry needs no number changed elsewhere: kind_count,
  // the text size and the packed arrays all follow. Position matters, though. Callers see the
  // entries in this order, rule_of_code stops at the first entry with a code, and of two entries
  // with equal severity, match and format the lookup finds only the first. Entries may differ by
  // very little: ICM2405 ends in "Keyword." and ICM2421 in "keyword.", and ICM2010 and ICM2011
  // differ by the full stop alone.
  return std::to_array<message_kind>({
    // The scanner: characters and lines.
    error("ICM1001", "Line contains %li characters.  The maximum is %li.",
          "A line holds more than 120 characters, the longest an ICM file allows. Break the "
          "line: a text block may go on over several lines, and a long comment can be split "
          "into several comment lines.",
          "icm1001.icm"),
    warning("ICM1002", "One or more TAB characters were found. The use of TABs is discouraged.",
            "The file holds TAB characters. Fields are separated by blanks, and a TAB shows "
            "differently in every editor, so its use is discouraged. Replace each TAB by "
            "spaces. The warning is given once, at the first TAB.",
            "icm1002.icm"),
    error("ICM1003", "Invalid character: <'%02.2x'> ignored.",
          "The file holds a byte that is not a printable ASCII character (a letter with an "
          "accent, a control character, a byte of UTF-8). The byte is skipped. Write the text "
          "in plain ASCII: replace the character by its unaccented form or spell it out.",
          "icm1003.icm"),
    error_text("ICM1004", "Orphaned line.",
               "The line is text that belongs to nothing: it follows a keyword that was not "
               "recognised (the text of an unknown keyword is skipped up to the next keyword, "
               "and each of its lines is reported), or a keyword that was refused. Remove the "
               "line, make it a comment, or correct the keyword before it.",
               "icm1004.icm"),
    error_text("ICM1005", "Unexpected text precedes newline.",
               "Text follows the value of a keyword on the same line, where the keyword takes "
               "nothing more. Remove the extra text or make it a comment by putting the comment "
               "character before it.",
               "icm1005.icm"),
    warning("ICM1006", "UTF-8 byte order mark ignored.",
            "The file begins with the three bytes of a UTF-8 byte order mark, which some "
            "editors on Windows write in front of a text. An ICM file is plain ASCII, so the "
            "mark is skipped and the text after it is read from column 1 of line 1. Save the "
            "file without the mark (\"UTF-8 without BOM\" or plain ASCII).",
            "icm1006.icm"),

    // The scanner: keywords and subparameter names.
    error("ICM1101", "Unknown keyword '%s'.",
          "A word in square brackets at the start of a line is not an ICM keyword. It may be "
          "misspelt, or hold two blanks between its words; blanks and underscores between words "
          "and the case of the letters do not matter, but the words must be the keyword's. The "
          "lines up to the next keyword are skipped. Correct the keyword, or make the line a "
          "comment.",
          "icm1101.icm"),
    warning("ICM1102", "Keyword %s, is NOT in column 1.",
            "A keyword stands after one or more blanks. A keyword is recognised only in column "
            "1; elsewhere it is read as plain words, which usually gives a syntax error too. "
            "Remove the blanks before the keyword.",
            "icm1102.icm"),
    error("ICM1103", "Use of the %s keyword is prohibited before the [ICM Ver] keyword.",
          "[Comment Char] appears before [ICM Ver]. The comment character may only be changed "
          "once the version is known, so [Comment Char] must follow the [ICM Ver] line. Move it "
          "after [ICM Ver].",
          "icm1103.icm"),
    error("ICM1104", "'%s' must be separated from its value by an '='.",
          "A subparameter that takes its value after an equals sign (such as Num_of_rows, Mult "
          "or Len) is written without one. Write the name, an '=' and the value, as in "
          "'Num_of_rows = 2'.",
          "icm1104.icm"),
    error("ICM1105", "Subparameter '%s' is not correctly cased.  Use '%s'.",
          "A subparameter is written in another case than its own. Subparameter names are case "
          "sensitive. Write it as the message suggests.",
          "icm1105.icm"),

    // The scanner: the lexical form of values.
    error("ICM1201", "'%c_char' is not a permitted comment character.",
          "The value of [Comment Char] names a character that cannot be the comment character. "
          "The value is the character followed by '_char', as in '#_char', and the character is "
          "one of the punctuation marks ! \" # $ % & ' ( ) * , : ; < > ? @ \\ ^ ` { | } ~; "
          "letters, digits and the characters that values need (such as '.', '-', '+', '=' and "
          "the brackets) cannot be it.",
          "icm1201.icm"),
    error("ICM1202", "'_char' does not specify a comment character.",
          "The value of [Comment Char] is '_char' without a character before it. Write the new "
          "comment character directly before '_char', as in '#_char'.",
          "icm1202.icm"),
    info("ICM1203", "Comment Character changed from '%c' to '%c'."),
    error("ICM1204", "Malformed SGR ratio '%s'.  Use 'INT:INT' without embedded white space.",
          "The SGR ratio is not two integers joined by a colon. Write the ratio of signal to "
          "ground pins as 'INT:INT' with no blanks around the colon, for example 'SGR 2:1'.",
          "icm1204.icm"),
    error("ICM1205", "File Name contains illegal characters or is malformed.",
          "A file name holds characters that a file name in an ICM file cannot hold, or has the "
          "wrong form. File names are written in lower case letters, digits, '_' and '-', with "
          "an optional extension of up to three characters after a single dot. Rename the file, "
          "and the reference, to that form.",
          "icm1205.icm"),

    // The scanner: restarts.
    info("ICM1301", "Reinitializing lexical analyzer for '[ICM Ver] %s' parse"),

    // The grammar: syntax errors and recovery.
    error_text_beginning("ICM2001", "syntax error, unexpected ",
                         "The file does not follow the grammar at this point: the message names "
                         "the item found and, when there are few, the items that could stand "
                         "there. Common causes are a missing value, a value on the wrong line, "
                         "an extra word, or a keyword out of its place. The checker skips ahead "
                         "to a point where it can go on, which it reports as an INFO, so one "
                         "mistake may hide others until it is mended.",
                         "icm2001.icm"),
    internal_fault_text("ICM2002", "syntax error; also virtual memory exhausted",
                        "Memory ran out while the checker composed the text of a syntax error.  "
                        "The syntax error stands, without its detail; check the file again with "
                        "more memory free."),
    error_text("ICM2003", "parser stack overflow",
               "The file nests deeper than the checker follows (for example thousands of Fork "
               "subparameters without their Endfork). Checking stops here. Close every Fork "
               "with an Endfork; a real model never nests this deep.",
               "icm2003.icm"),
    info("ICM2010", "Resuming parse here."),
    info("ICM2011", "Resuming parse here"),
    info("ICM2012", "Resuming parse at this point."),
    info("ICM2013", "Resuming parse at next keyword."),
    info("ICM2014", "Resuming parse after [End ICM Section] %s."),
    info("ICM2015", "Hint: 'Section {Len|Mult}=<number> <section-name>'"),
    info("ICM2016", "Hint: 'N_section ( list of names ) {Len|Mult}=<number> <section-name>'"),
    info_text("ICM2020", "Node names consist of alpha, numeric, and '_' characters only."),
    info_text("ICM2021",
              "Words are white space delineated sequences of any dark printing characters."),
    info_text("ICM2022",
              "An SGR ratio is 'SIGs:GNDs', without white space. SIGs and GNDs are positive "
              "integers."),
    info_text("ICM2023",
              "A text string is basically the remainder of an input line.  It cannot be empty."),
    info_text("ICM2024",
              "An optional text string is basically the remainder of an input line.  It may be "
              "empty."),
    info_text("ICM2025", "A text block is everything until the next keyword.  It cannot be empty."),
    info_text("ICM2026",
              "A file name a sequence of lower case alpha, digits and '-', and an optional 3 "
              "character extension."),
    info_text("ICM2027",
              "A real number is an integer, a real, or either followed by an exponent or "
              "standard unit."),
    info_text("ICM2028",
              "An integer is a whole number.  If a decimal point is present, the fractional "
              "part must be zero."),

    // The grammar: the blocks of the file.
    error("ICM2101", "Nothing to parse.  Missing required [Begin Header] Keyword?",
          "The file holds no ICM keyword that can start a model: [Begin Header] is missing or "
          "misspelt, or the file is not an ICM file. Start the file with [Begin Header] in "
          "column 1.",
          "icm2101.icm"),
    error("ICM2102", "Missing required [End] Keyword.  [End] assumed.",
          "The file ends without the [End] keyword. Add [End] on its own line after the last "
          "section.",
          "icm2102.icm"),
    error("ICM2103", "[Begin Header] must be the first keyword in the file.",
          "A header block stands after the family or a section. The header comes first in the "
          "file, before the family and the sections; a file has only one. Move the header "
          "keywords into the header at the top of the file.",
          "icm2103.icm"),
    error("ICM2104", "Redundant [Begin Header] or [End Header].",
          "The file holds a second header. A file has exactly one [Begin Header] ... [End "
          "Header] block; merge the two, or remove the second.",
          "icm2104.icm"),
    error("ICM2105", "[Begin ICM Family] must follow [End Header].",
          "[Begin ICM Family] appears where it cannot: the family follows the header directly. "
          "Move the family block after [End Header], before every section.",
          "icm2105.icm"),
    error("ICM2106", "Redundant [Begin ICM Family] or [End ICM Family].",
          "The file holds a second family. A file describes one family, in one [Begin ICM "
          "Family] ... [End ICM Family] block; put every model of it into that block, or split "
          "the families into files of their own.",
          "icm2106.icm"),
    error("ICM2107",
          "[Begin ICM Section] must follow either [End ICM Family] or a previous [End ICM "
          "Section].",
          "A section appears before the family is complete. Sections follow [End ICM Family] or "
          "another [End ICM Section]; move the section after the family.",
          "icm2107.icm"),
    error("ICM2108", "Missing required [End Header] keyword.  [End Header] assumed.",
          "The header is not closed by [End Header] before the next block. Add [End Header] "
          "after the last header keyword.",
          "icm2108.icm"),
    error("ICM2109", "Missing required [End ICM Family] keyword.  [End ICM Family] assumed.",
          "The family is not closed by [End ICM Family] before the next block. Add [End ICM "
          "Family] after the last pin or node map.",
          "icm2109.icm"),
    error("ICM2110", "Missing required [End ICM Model] keyword.  [End ICM Model] assumed.",
          "A model is not closed by [End ICM Model] before the next block. Add [End ICM Model] "
          "after the model's path description.",
          "icm2110.icm"),
    error("ICM2111", "Missing required [End ICM Section].  [End ICM Section] assumed.",
          "A section is not closed by [End ICM Section] before the next keyword that cannot "
          "belong to it. Add [End ICM Section] after the section's data.",
          "icm2111.icm"),
    info("ICM2112", "%s found, beginning IBIS ICM Model compilation."),
    info("ICM2113", "%s found, finishing IBIS ICM Model compilation."),

    // The grammar: the header and the version.
    error("ICM2201", "The [ICM Ver] keyword must be the first keyword following [Begin Header].",
          "A header keyword stands between [Begin Header] and [ICM Ver]. The version decides "
          "how the rest of the file is read, so [ICM Ver] must be the first keyword after "
          "[Begin Header]. Move the [ICM Ver] line up.",
          "icm2201.icm"),
    error("ICM2202", "Unrecognized version '[ICM Ver] %s'.",
          "[ICM Ver] names a version that does not exist. The versions are 1.0 and 1.1; the "
          "file is checked as 1.1. Write the version the file was written for.",
          "icm2202.icm"),
    warning("ICM2203", "Attempting to continue as if '[ICM Ver] %s' was read.",
            "Follows ICM2202: the file is checked by the ICM 1.1 rules, as if it said so. "
            "Correct the version in [ICM Ver].",
            "icm2203.icm"),
    error("ICM2204", "Unsupported version '[ICM Ver] %s'.",
          "The version named cannot be checked here: it is not one of the versions these rules "
          "cover (a second header asking for another version, or a version forced on the "
          "command line that does not exist). The file is checked by the rules of the version "
          "named next. Write a version the checker knows.",
          "icm2204.icm"),
    warning("ICM2205", "Attempting to continue as '[ICM Ver] %s'.",
            "Follows a missing or unsupported version: the file is checked by the ICM 1.1 "
            "rules. Give the file an [ICM Ver] line with its real version.",
            "icm2205.icm"),
    warning("ICM2206", "Attempting to continue as '[ICM ver] %s'.",
            "Follows ICM2204 in a file read by the ICM 1.0 rules: the rest is checked as ICM "
            "1.0. Remove the keyword that asks for another version.",
            "icm2206.icm"),
    info("ICM2207",
         "'[ICM Ver] %s' disregarded; the parser default is to always parse using ICM v'%s' "
         "rules."),
    info("ICM2208",
         "This is an '[ICM Ver] %s' file; the parser has been requested to honor this keyword."),
    info("ICM2209",
         "'[ICM Ver] %s' disregarded; the parser has been compelled to parse using ICM v'%s' "
         "rules."),
    error("ICM2210", "The %s keyword argument is limited to 40 characters.",
          "The value of [Date] is longer than 40 characters. Shorten the date; put any longer "
          "remark into [Notes].",
          "icm2210.icm"),
    warning("ICM2211", "Assuming '[Redistribution] No'.",
            "[Redistribution] has no value it can use; the file is taken as not "
            "redistributable. Write Yes, No or Specific after the keyword.",
            "icm2211.icm"),
    warning("ICM2212", "[File Name] '%s' is not the same as the input file '%s'.",
            "The name in [File Name] differs from the name of the file checked. The keyword "
            "must name the file it stands in; a renamed copy keeps the old name. Correct [File "
            "Name] or rename the file.",
            "icm2212.icm"),
    error("ICM2213", "'%s' is not one of 'Yes', 'No', or 'Specific'.",
          "The value of [Redistribution] is none of the three it may take. Write Yes (the model "
          "may be passed on), No, or Specific (then [Redistribution Text] says how).",
          "icm2213.icm"),

    // The grammar: values.
    error("ICM2301", "'%s' is not a real number.",
          "A number cannot be read as a real number. A real number is an integer or a decimal "
          "number, optionally followed by an exponent (E+3) or by one scale letter (such as n, "
          "p or k); units after it are ignored. Correct the number.",
          "icm2301.icm"),
    error("ICM2302", "'%s' is not an integer number.",
          "A number where an integer is expected cannot be read at all. Write a whole number "
          "such as 2.",
          "icm2302.icm"),
    error("ICM2303", "'%s' is a non-integer value.  Converted to '%d'",
          "A whole number is expected but the value has a fractional part; it is cut to the "
          "integer shown. Write the whole number meant.",
          "icm2303.icm"),
    warning("ICM2304", "'%s' is an integer value expressed in non-integer format",
            "A whole number is written with a decimal point or an exponent, as in 2.0 or 1e0. "
            "It is read as the integer it stands for; write it as a plain integer.",
            "icm2304.icm"),
    error("ICM2305", "Empty text string.  Non-blank content is expected.",
          "A keyword that takes a line of text has only blanks after it. Write the text, or "
          "remove the keyword if it is optional.",
          "icm2305.icm"),
    error("ICM2306", "Empty text block.  Non-blank content is expected.",
          "A keyword that takes a block of text is followed by blanks only, up to the next "
          "keyword. Write the text, or remove the keyword if it is optional.",
          "icm2306.icm"),
    error("ICM2307", "An SGR ratio must be composed of two positive, non-zero integers.",
          "An SGR ratio has a zero or negative part. The ratio counts signal pins to ground "
          "pins; both counts are positive integers, as in 'SGR 2:1'.",
          "icm2307.icm"),
    warning("ICM2308", "SGR '%s' has a common divisor of '%d'.  Use '%u:%u'.",
            "The two parts of the SGR ratio share a common divisor. Write the ratio in lowest "
            "terms, as the message suggests.",
            "icm2308.icm"),
    error("ICM2309", "'%s' is not correctly cased.  Use '%s'.",
          "A word that must be one of a fixed set is written in another case. These words are "
          "case sensitive; the value is kept as written, so it also fails the rules that look "
          "for the correct word. Write it as the message suggests.",
          "icm2309.icm"),

    // The grammar: the family, its model list and its models.
    error("ICM2401", "[Manufacturer] expected before models.",
          "A model comes with no [Manufacturer] before it. The family's keywords come first: "
          "[Manufacturer], [ICM Family Description] and [ICM Model List], then the models. Move "
          "the missing keyword before the first [Begin ICM Model].",
          "icm2401.icm"),
    error("ICM2402", "[ICM Family Description] expected before this point.",
          "A model, pin map or node map comes with no [ICM Family Description] before it. Give "
          "the family its description before the model list and the models.",
          "icm2402.icm"),
    error("ICM2403", "[ICM Model List] expected before this point.",
          "A model, pin map or node map comes with no [ICM Model List] before it. List the "
          "family's models in [ICM Model List] before the first [Begin ICM Model].",
          "icm2403.icm"),
    error("ICM2404", "All [Begin ICM Model] keywords expected before this point.",
          "A pin map or node map stands before the first model. The [Begin ICM Model] blocks of "
          "the family come first, then the maps. Move the map after the models.",
          "icm2404.icm"),
    error("ICM2405", "Duplicate %s Keyword.",
          "A family keyword appears twice. The first value is kept; remove the second.",
          "icm2405.icm"),
    error("ICM2406", "[Manufacturer] expected before the model list.",
          "[ICM Model List] comes with no [Manufacturer] before it. Put [Manufacturer] first in "
          "the family.",
          "icm2406.icm"),
    error("ICM2407", "[ICM Family Description] expected before the model list.",
          "[ICM Model List] comes with no [ICM Family Description] before it. Describe the "
          "family before listing its models.",
          "icm2407.icm"),
    error("ICM2408", "Duplicate [ICM Model List] Keyword.",
          "The family holds a second [ICM Model List]. List every model in one list; the second "
          "is ignored.",
          "icm2408.icm"),
    error("ICM2409", "Duplicate Model Name '%s'",
          "The model list names a model twice. Each name in [ICM Model List] is listed once; "
          "remove the second line.",
          "icm2409.icm"),
    warning("ICM2410", "Assuming 'Mated'.",
            "A model list entry has no usable mating value; Mated is assumed. Write Mated, "
            "Unmated_side_A or Unmated_side_B after the model name.",
            "icm2410.icm"),
    error("ICM2411", "'%s' is not one of: 'Mated', 'Unmated_side_A', or 'Unmated_side_B'.",
          "The mating column of the model list holds a word that is none of the three it may "
          "take. Write Mated for a mated connector, or Unmated_side_A or Unmated_side_B for one "
          "half of it.",
          "icm2411.icm"),
    warning("ICM2412", "Questionable negative value '%#.5g'.  Slew rates should be positive.",
            "The slew time of a model list entry is negative. The slew time is the rise time "
            "the model was made for and is positive; remove the minus sign.",
            "icm2412.icm"),
    warning("ICM2413", "File '%s' does not exist in the current working directory.",
            "The image file named in the model list is not in the working directory, where it "
            "is looked for when the model is read from standard input. The image only "
            "illustrates the model, so this is a warning; put the file there, or correct its "
            "name.",
            "icm2413.icm"),
    warning("ICM2414", "File '%s' does not exist within directory '%s'.",
            "The image file named in the model list is not in the directory of the model file. "
            "Put the image beside the model file, or correct its name.",
            "icm2414.icm"),
    warning("ICM2415", "Model '%s' was not found in the Model List.",
            "A model is defined by [Begin ICM Model] but not listed in [ICM Model List]. List "
            "it there, with its mating and slew time, or remove the model.",
            "icm2415.icm"),
    error("ICM2416", "Duplicate definition of Model '%s'",
          "Two model blocks have the same name. Each listed model is defined once; rename or "
          "remove the second.",
          "icm2416.icm"),
    error("ICM2417", "Model '%s' does not specify an ICM_model_type.",
          "A model block ends without an ICM_model_type subparameter; SLM_general is assumed. "
          "State the type right after [Begin ICM Model].",
          "icm2417.icm"),
    warning("ICM2418", "Model '%s' defaulting to 'ICM_model_type %s'.",
            "The model gives no ICM_model_type where one is needed (see ICM2417 and ICM2423), "
            "so it is checked as the type named. Give the model its ICM_model_type.",
            "icm2418.icm"),
    error("ICM2419", "Subparameter '%s' must immediately follow [Begin ICM Model]",
          "ICM_model_type comes after SGR or Ref_impedance. The model type is the first "
          "subparameter of the model and immediately follows [Begin ICM Model]; move it up.",
          "icm2419.icm"),
    error("ICM2420",
          "'%s' is not one of: 'SLM_general', 'SLM_quiescent', 'SLM_even_mode', 'SLM_odd_mode', "
          "'MLM', or 'S-parameter'.",
          "ICM_model_type names no known model type. The types are SLM_general, SLM_quiescent, "
          "SLM_even_mode, SLM_odd_mode (single-line models), MLM (multi-line) and S-parameter.",
          "icm2420.icm"),
    error("ICM2421", "Duplicate %s keyword.",
          "A keyword that may appear once appears again in the same block. Remove the "
          "repetition; the first value is kept.",
          "icm2421.icm"),
    error("ICM2422", "Duplicate '%s' subparameter.",
          "A model subparameter is given twice. Keep one.", "icm2422.icm"),
    error("ICM2423", "ICM_model_type expected before this point.",
          "Something that depends on the model type (SGR, Ref_impedance, a path description or "
          "the swathing keywords) comes before ICM_model_type. The type comes first after "
          "[Begin ICM Model].",
          "icm2423.icm"),

    // The grammar: pin maps, node maps and swathing.
    error("ICM2501", "[ICM Pin Map] '%s' lacks the required Pin_list.",
          "A pin map has no Pin_list. A pin map lists its pins after the Pin_list subparameter, "
          "one pin and its signal per line.",
          "icm2501.icm"),
    error("ICM2502", "Subparameter 'Num_of_rows' disallowed by 'Pin_order Unordered'.",
          "A pin map with 'Pin_order Unordered' gives Num_of_rows. An unordered pin map has no "
          "rows and columns; remove Num_of_rows, or choose Row_ordered or Column_ordered.",
          "icm2502.icm"),
    error("ICM2503", "Subparameter 'Num_of_columns' disallowed by 'Pin_order Unordered'.",
          "A pin map with 'Pin_order Unordered' gives Num_of_columns. Remove Num_of_columns, or "
          "choose Row_ordered or Column_ordered.",
          "icm2503.icm"),
    error("ICM2504", "Subparameter 'Num_of_rows' is required but missing.",
          "An ordered pin map gives no Num_of_rows; one row is assumed. A Row_ordered or "
          "Column_ordered pin map states its rows and columns; add 'Num_of_rows = N'.",
          "icm2504.icm"),
    warning("ICM2505", "Assuming 'Num_of_rows = 1'",
            "Follows ICM2504: the pin map is taken to have one row. Add Num_of_rows.",
            "icm2505.icm"),
    error("ICM2506", "Subparameter 'Num_of_columns' is required but missing.",
          "An ordered pin map gives no Num_of_columns; one column is assumed. Add "
          "'Num_of_columns = N'.",
          "icm2506.icm"),
    warning("ICM2507", "Assuming 'Num_of_columns = 1'",
            "Follows ICM2506: the pin map is taken to have one column. Add Num_of_columns.",
            "icm2507.icm"),
    error("ICM2508", "Pin List '%s' (%d by %d) requires %d entries, but the list has %d.",
          "The pin list of an ordered pin map does not hold rows times columns pins. Each "
          "position of the pin array has one line in the Pin_list; add the missing pins, remove "
          "the extra ones, or correct Num_of_rows and Num_of_columns.",
          "icm2508.icm"),
    error("ICM2509", "Redundant subparameter '%s'.",
          "A pin map subparameter is given twice. Keep one.", "icm2509.icm"),
    error("ICM2510", "Expected subparameter Pin_order before this point.",
          "A pin map gives Num_of_rows, Num_of_columns or its Pin_list before Pin_order. "
          "Pin_order comes first in the pin map; without it the map is taken as Unordered.",
          "icm2510.icm"),
    warning("ICM2511", "Assuming 'Pin_order Unordered'.",
            "A pin map has no usable Pin_order; Unordered is assumed. Give Pin_order "
            "Row_ordered, Column_ordered or Unordered first in the pin map.",
            "icm2511.icm"),
    error("ICM2512", "Expected subparameter Num_of_rows before this point.",
          "An ordered pin map gives Num_of_columns or its Pin_list before Num_of_rows. Write "
          "Num_of_rows first, then Num_of_columns, then the Pin_list.",
          "icm2512.icm"),
    error("ICM2513", "Expected subparameter Num_of_columns before this point.",
          "An ordered pin map reaches its Pin_list without Num_of_columns. Add Num_of_columns "
          "before Pin_list.",
          "icm2513.icm"),
    error("ICM2514", "Subparameter '%s' requires a positive, non-zero integer value.",
          "Num_of_rows or Num_of_columns is zero or negative; 1 is assumed. A pin array has at "
          "least one row and one column.",
          "icm2514.icm"),
    warning("ICM2515", "Assuming '%s = 1'",
            "Follows ICM2514: the value 1 is used instead. Write the real count.", "icm2515.icm"),
    error("ICM2516", "'%s' is not one of: 'Row_ordered', 'Column_ordered', or 'Unordered'.",
          "Pin_order names no known order. A pin map is Row_ordered, Column_ordered or "
          "Unordered.",
          "icm2516.icm"),
    error("ICM2517", "Node Name '%s' exceeds the maximum of 20 characters.",
          "A node name is longer than 20 characters. Shorten the name wherever it appears: in "
          "the node map and in the N_section lines.",
          "icm2517.icm"),
    error("ICM2530", "Swath pin entry (%d, %d) is missing.",
          "A position of the swath pin array has no entry. The swath pin numbers fill the whole "
          "array, one entry per row and column, up to the highest row and column used; add the "
          "missing entry.",
          "icm2530.icm"),
    error("ICM2531", "Swath pin entry (%d, %d) is duplicated.",
          "Two swath pin entries give the same row and column. Each position of the array holds "
          "one pin; correct the row or column of one of them.",
          "icm2531.icm"),
    info("ICM2532",
         "The other %lld swath pin entries of the array are missing; they are not listed."),
    error("ICM2533", "Illegal negative value '%d'. '%s' must be non-negative.",
          "A swath edge (Left_edge, Right_edge, Top_edge or Bottom_edge) is negative; 0 is "
          "assumed. An edge counts the rows or columns left out at that side and is zero or "
          "more.",
          "icm2533.icm"),
    warning("ICM2534", "Assuming '%s = 0'.",
            "Follows ICM2533: the edge is taken as 0. Write the real edge.", "icm2534.icm"),
    error("ICM2535",
          "The swath pin array is %d by %d [%d elements], but there are %d swath pin entries.",
          "The number of swath pin entries is not rows times columns of the array they span. "
          "List one entry for every position of the array.",
          "icm2535.icm"),
    error("ICM2536", "Swath List Physical Row '%d' must be greater than 0.",
          "A swath pin entry gives a row of zero or less; row 1 is assumed. Rows are counted "
          "from 1.",
          "icm2536.icm"),
    warning("ICM2537", "Assuming Row '1'.",
            "Follows ICM2536: the entry is put in row 1. Correct its row.", "icm2537.icm"),
    error("ICM2538", "Swath List Physical Column '%d' must be greater than 0.",
          "A swath pin entry gives a column of zero or less; column 1 is assumed. Columns are "
          "counted from 1.",
          "icm2538.icm"),
    warning("ICM2539", "Assuming Column '1'.",
            "Follows ICM2538: the entry is put in column 1. Correct its column.", "icm2539.icm"),
    error("ICM2540", "%s is disallowed due to the use of [ICM Swath Parameters].",
          "A model with [ICM Swath Parameters] uses a [Nodal Path Description]. Swathing "
          "repeats a tree path over a pin array and works with tree paths only; describe the "
          "model by a tree path, or remove the swathing.",
          "icm2540.icm"),

    // The grammar: tree and nodal paths.
    error("ICM2601", "%s is disallowed due to the use of [Nodal Path Description].",
          "A model with a [Nodal Path Description] uses [ICM Swath Parameters] or [ICM Swath "
          "Pin Numbers]. Swathing works with tree paths only; remove the swathing keywords, or "
          "describe the model by a tree path.",
          "icm2601.icm"),
    error("ICM2602", "%s must begin with a Model_pinmap.",
          "The tree path does not start with Model_pinmap. A tree path runs from a pin map "
          "through one or more sections, so its first line is 'Model_pinmap NAME'.",
          "icm2602.icm"),
    error("ICM2603", "%s %s '%s' is not at either end of the tree path.",
          "A Model_pinmap stands in the middle of the tree path. A pin map is at the start of "
          "the path or at its end (or at the end of a fork); split the path or move the pin map.",
          "icm2603.icm"),
    error("ICM2604", "%s requires at least one Section.",
          "The tree path holds no Section. Add the section that connects the pin map to the "
          "other end.",
          "icm2604.icm"),
    error("ICM2605", "%s requires at least one Model_pinmap.",
          "The tree path holds no Model_pinmap. Start it with 'Model_pinmap NAME'.", "icm2605.icm"),
    error("ICM2606", "%s is empty.  There must be a pinmap, at least one section, and a pinmap.",
          "Under the ICM 1.0 rules a [Tree Path Description] holds nothing. List a pin map, at "
          "least one section and a pin map.",
          ""),
    error("ICM2607", "%s must have at least one Section.",
          "Under the ICM 1.0 rules the tree path has no Section before its last line. The path "
          "runs pin map, section(s), pin map.",
          "icm2607.icm"),
    error("ICM2608", "%s must end with a Model_pinmap.",
          "Under the ICM 1.0 rules the tree path does not end with a Model_pinmap. End it with "
          "the pin map of the other side.",
          "icm2608.icm"),
    error("ICM2609", "Pin Map '%s' must be the last member of the fork.",
          "A fork holds a Model_pinmap before its last member. A pin map ends a fork: move it "
          "to the end, before Endfork.",
          "icm2609.icm"),
    error("ICM2610", "A fork may have at most one Pin Map.",
          "A fork holds two Model_pinmap lines. A fork ends at one pin map; use a second fork "
          "for the other.",
          "icm2610.icm"),
    error("ICM2611", "'Mult = %d' must use a positive, non-zero integer",
          "A Mult= value is zero or negative; 1 is assumed. Mult counts how many times the "
          "section is repeated and is a positive integer.",
          "icm2611.icm"),
    warning("ICM2612", "Assuming 'Mult = 1'.",
            "Follows ICM2611: the section is taken once. Write the real count.", "icm2612.icm"),
    error("ICM2613", "'Len = %#.5g' must use a positive, non-zero real number",
          "A Len= value is zero or negative; 1.0 is assumed. Len is the length of a distributed "
          "section and is positive.",
          "icm2613.icm"),
    warning("ICM2614", "Assuming 'Len = 1.0'.",
            "Follows ICM2613: the length is taken as 1.0. Write the real length.", "icm2614.icm"),
    error("ICM2615", "S-parameter models may not use a [Tree Path Description]",
          "An S-parameter model uses a [Tree Path Description]. S-parameter data connects "
          "nodes, not pins; describe the model by a [Nodal Path Description].",
          "icm2615.icm"),
    error("ICM2616", "%s keyword excluded due to presence of [Nodal Path Description].",
          "A model holds both path descriptions, the tree path after the nodal path. A model is "
          "described by one of them; remove the other.",
          "icm2616.icm"),
    error("ICM2617", "%s keyword excluded due to presence of [Tree Path Description].",
          "A model holds both path descriptions, the nodal path after the tree path. A model is "
          "described by one of them; remove the other.",
          "icm2617.icm"),
    error("ICM2618", "%s requires at least one Model_nodemap.",
          "A [Nodal Path Description] holds no Model_nodemap. A nodal path names the node map "
          "at each end; add 'Model_nodemap NAME'.",
          "icm2618.icm"),
    error("ICM2619", "[Nodal Path Description] requires at least one Model_nodemap.",
          "Under the ICM 1.0 rules a [Nodal Path Description] holds no Model_nodemap. Add "
          "'Model_nodemap NAME'.",
          "icm2619.icm"),
    error("ICM2620", "%s requires at least one N_section.",
          "A [Nodal Path Description] holds no N_section. Add the N_section lines that connect "
          "the node maps.",
          "icm2620.icm"),
    error("ICM2621", "[Nodal Path Description] requires at least one N_section.",
          "Under the ICM 1.0 rules a [Nodal Path Description] holds no N_section. Add the "
          "N_section lines.",
          "icm2621.icm"),
    error("ICM2622", "Missing required Endfork subparameter.  Endfork assumed.",
          "A Fork is not closed by an Endfork before the path ends. Add Endfork after the "
          "fork's last member.",
          "icm2622.icm"),

    // The grammar: sections and their matrices.
    error("ICM2701", "[Derivation Method] is required before all section data.",
          "Section data stands before [Derivation Method]. The derivation method tells how the "
          "data are read, so it comes first in the section. Move [Derivation Method] up.",
          "icm2701.icm"),
    warning("ICM2702", "Malformed port assignment entry.",
            "A line of the Port_assignment list is not a port number followed by a node name. "
            "Write each port on its own line as 'PORT NODE'.",
            "icm2702.icm"),
    error("ICM2703", "[Frequency] must be non-negative.",
          "A [Frequency] is negative; 0 is assumed. Frequencies are zero (for the DC values) or "
          "positive.",
          "icm2703.icm"),
    warning("ICM2704", "Assuming '[Frequency] 0.0'.",
            "Follows ICM2703: the frequency is taken as 0. Write the real frequency.",
            "icm2704.icm"),
    error("ICM2705", "%s has bad dimensionality, it is %d X %d.",
          "A matrix is not square: its rows and columns differ in number. An RLGC matrix has "
          "one row and one column per conductor; complete the missing rows or columns.",
          "icm2705.icm"),
    error("ICM2706", "%s row %d has %d entries, but %d are expected.",
          "A row of a full matrix does not reach the last column. A full matrix gives its upper "
          "triangle: row N holds the entries from column N to the last column. Complete the row.",
          "icm2706.icm"),
    warning("ICM2707", "%s has questionable dimensionality, it is %d X %d.",
            "A sparse matrix has more rows than its highest column. A sparse matrix names the "
            "column of each entry; its last row has an entry on the diagonal. Give the diagonal "
            "entry of the last row.",
            ""),
    error("ICM2708", "%s has bad bandwidth at row %d, %d entr%s expected.",
          "A row of a banded matrix does not hold the number of entries the bandwidth asks for. "
          "Row N of a banded matrix holds the diagonal entry and the next [Bandwidth] entries "
          "to its right, fewer near the last row.",
          "icm2708.icm"),
    error("ICM2709", "%s '[Frequency] %#.5g' element (%d, %d) should not exist.",
          "A matrix given at several frequencies has, at a later frequency, an entry that the "
          "first frequency does not have. Every frequency of a matrix gives the same positions; "
          "add the entry to the first frequency or remove it here.",
          "icm2709.icm"),
    error("ICM2710", "%s '[Frequency] %#.5g' element (%d, %d) is missing.",
          "A matrix given at several frequencies lacks, at a later frequency, an entry that the "
          "first frequency has. Every frequency of a matrix gives the same positions; add the "
          "entry.",
          "icm2710.icm"),
    warning("ICM2711", "[Begin ICM Section] name '%s' does not match [End ICM Section] name '%s'.",
            "Under the ICM 1.0 rules the name after [End ICM Section] is not the section's "
            "name. Repeat the name given to [Begin ICM Section].",
            "icm2711.icm"),
    error("ICM2712",
          "The [End ICM Section] keyword stands alone as of v1.1.  Please remove the argument "
          "'%s'.",
          "[End ICM Section] is followed by a name. Since ICM 1.1 the keyword stands alone; "
          "remove the name.",
          "icm2712.icm"),
    error("ICM2713", "A Section name is required.",
          "[Begin ICM Section] has no name. Every section has a name, by which the path "
          "descriptions refer to it.",
          "icm2713.icm"),
    error("ICM2714", "Redundant [Derivation Method] Keyword.",
          "A section gives [Derivation Method] twice. Keep one.", "icm2714.icm"),
    warning("ICM2715", "Assuming '[Derivation Method] Lumped'.",
            "[Derivation Method] has no usable value; Lumped is assumed. Write Lumped or "
            "Distributed.",
            "icm2715.icm"),
    error("ICM2716", "The presence of [S-parameter] data precludes the use of the RLGC data.",
          "A section that holds S-parameter data also gives an RLGC matrix. A section is "
          "described by either RLGC matrices or an S-parameter file; move the matrix into a "
          "section of its own.",
          "icm2716.icm"),
    error("ICM2717", "%s (%d by %d) is dimensionally inconsistent with Section '%s' (%d by %d).",
          "A matrix has another size than the section's first matrix. All matrices of a section "
          "have one row and column per conductor of the section; make their sizes agree.",
          "icm2717.icm"),
    error("ICM2718", "Redundant %s",
          "A section gives the same RLGC matrix keyword twice. Give each matrix once; to give "
          "it at several frequencies, list the frequencies under the one keyword.",
          "icm2718.icm"),
    error("ICM2719", "The presence of RLGC data precludes the use of the %s data.",
          "A section that holds RLGC matrices also has [ICM S-parameter]. A section is "
          "described by either RLGC matrices or an S-parameter file; put the S-parameter data "
          "into a section of its own.",
          "icm2719.icm"),
    error("ICM2720", "Redundant %s Keyword.",
          "A section keyword that may appear once appears again. Keep one.", "icm2720.icm"),
    error("ICM2721", "The presence of RLGC data precludes the use of the %s subparameter.",
          "A section that holds RLGC matrices gives an S-parameter subparameter such as "
          "File_name. Remove it, or move the S-parameter data into a section of its own.",
          "icm2721.icm"),
    error("ICM2722", "Redundant %s subparameter.",
          "An S-parameter subparameter such as File_name is given twice. Keep one.", "icm2722.icm"),
    error("ICM2723", "Redundant '%s' subparameter.",
          "Port_assignment is given twice in a section. List every port in one Port_assignment.",
          "icm2723.icm"),
    error("ICM2724", "'%s' is not one of: 'Lumped', or 'Distributed'.",
          "[Derivation Method] names no known method. A section is Lumped (values for the whole "
          "section) or Distributed (values per unit of length).",
          "icm2724.icm"),
    error("ICM2725", "[Bandwidth] must be non-negative.",
          "[Bandwidth] is negative; 0 is assumed. The bandwidth counts the entries right of the "
          "diagonal and is zero or more.",
          "icm2725.icm"),
    warning("ICM2726", "Assuming '[Bandwidth] 0'.",
            "Follows ICM2725: the bandwidth is taken as 0. Write the real bandwidth.",
            "icm2726.icm"),
    info("ICM2727", "[Frequency] unspecified.  Defaulting to '[Frequency] 0.0'"),
    error("ICM2728", "Duplicate '[Frequency] %#.5g'.  Discarding duplicate values.",
          "A matrix gives the same [Frequency] twice; the second set of values is dropped. Give "
          "each frequency once.",
          "icm2728.icm"),
    error("ICM2729", "[Row] %d has no values.",
          "A [Row] holds no values. Write the row's entries after the [Row] line, or remove the "
          "line.",
          "icm2729.icm"),
    error("ICM2730", "[Row] number '%d' must be greater than '0'.",
          "A [Row] number is zero or negative; row 1 is assumed. Rows are numbered from 1.",
          "icm2730.icm"),
    warning("ICM2731", "Assuming '[Row] 1'.",
            "Follows ICM2730: the row is taken as row 1. Correct its number.", "icm2731.icm"),
    error("ICM2732", "Expected '[Row] 1'.",
          "A matrix does not start at [Row] 1. Rows are given in order from 1.", "icm2732.icm"),
    error("ICM2733", "Duplicate '[Row] %d'.",
          "A [Row] number appears twice in one matrix; the second row is dropped. Give each row "
          "once.",
          "icm2733.icm"),
    error("ICM2734", "Expected '[Row] %d'.",
          "A [Row] number skips a row. Rows are given in order, each one more than the one "
          "before.",
          "icm2734.icm"),
    error("ICM2735", "Column '%d' must be greater than Row '%d'.",
          "An entry of a sparse matrix names a column left of the diagonal; the diagonal is "
          "assumed. A sparse row N lists entries of columns N and up, each as 'COLUMN VALUE'.",
          "icm2735.icm"),
    warning("ICM2736", "Assuming Column '%d'.",
            "Follows ICM2735: the entry is put on the diagonal. Correct its column.",
            "icm2736.icm"),
    error("ICM2737", "File '%s' does not exist in the current working directory.",
          "The S-parameter file named by File_name is not in the working directory. The checker "
          "looks for it there when the model is read from standard input; put the file there or "
          "correct its name.",
          "icm2737.icm"),
    error("ICM2738", "File '%s' does not exist within directory '%s'.",
          "The S-parameter file named by File_name is not in the directory of the model file. "
          "The data of the section are in that file, so it must be there: copy it beside the "
          "model, or correct its name.",
          "icm2738.icm"),

    // Faults of the checker itself.
    internal_fault("ICM2903",
                   "FIXME: Internal fault, impossible matrix consistency result '%d' detected.",
                   "Comparing the entries of a matrix at two of its frequencies gave a count "
                   "that cannot happen."),

    // The checks: header and family.
    error("ICM3001", "Required keyword [ICM Ver] is missing.",
          "The header has no [ICM Ver]. Every ICM file states the version of the format it is "
          "written in, right after [Begin Header]: add '[ICM Ver] 1.1'.",
          "icm3001.icm"),
    error("ICM3002", "Required keyword [File Name] is missing.",
          "The header has no [File Name]. Add '[File Name]' with the name of the file itself.",
          "icm3002.icm"),
    error("ICM3003", "Required keyword [File Rev] is missing.",
          "The header has no [File Rev]. Add '[File Rev]' with the revision of the file, and "
          "raise it with each change.",
          "icm3003.icm"),
    error("ICM3004", "Required keyword [Redistribution] is missing.",
          "The header has no [Redistribution]. State whether the model may be passed on: add "
          "'[Redistribution] Yes', No or Specific.",
          "icm3004.icm"),
    error("ICM3005",
          "'[Redistribution] Specific' requires the use of keyword [Redistribution Text].",
          "'[Redistribution] Specific' says that the terms of redistribution are given, but the "
          "header has no [Redistribution Text]. Add [Redistribution Text] with the terms.",
          "icm3005.icm"),
    error("ICM3006", "Missing [Manufacturer] keyword.",
          "The family has no [Manufacturer]. Add the name of the maker of the connector.",
          "icm3006.icm"),
    error("ICM3007", "Missing [ICM Family Description] keyword.",
          "The family has no [ICM Family Description]. Add a short description of the connector "
          "family.",
          "icm3007.icm"),
    error("ICM3008", "Missing [ICM Model List] keyword.",
          "The family has no [ICM Model List]. List every model of the family, with its mating "
          "and slew time, in [ICM Model List].",
          "icm3008.icm"),
    error("ICM3009", "Model '%s' was not defined by a [Begin ICM Model] keyword.",
          "A model of the model list has no [Begin ICM Model] block. Define the model, or "
          "remove it from the list.",
          "icm3009.icm"),
    error("ICM3010", "Missing ICM Family (due to previous errors?)",
          "The file has no usable family block: it is missing, or errors made it unreadable. "
          "Mend the errors reported before; every file holds one [Begin ICM Family] ... [End "
          "ICM Family] block after the header.",
          "icm3010.icm"),

    // The checks: models and swathing.
    error("ICM3101", "Model '%s' [ICM Swath Parameters] %s cannot be zero.",
          "One edge of a pair of opposite swath edges is zero while the other is not. Left_edge "
          "and Right_edge are both zero or both non-zero, and so are Top_edge and Bottom_edge.",
          "icm3101.icm"),
    error("ICM3102", "Model '%s' is missing [ICM Swath Parameters] subparameter %s.",
          "[ICM Swath Parameters] lacks one of the edges; 0 is assumed. Give all four of "
          "Left_edge, Right_edge, Top_edge and Bottom_edge.",
          "icm3102.icm"),
    warning("ICM3103", "Assuming '%s = 0'",
            "Follows ICM3102: the missing edge is taken as 0. Give the edge.", "icm3103.icm"),
    error("ICM3104",
          "Model '%s' [ICM Swath Parameters] must have at least one pair of non-zero edges.",
          "All four swath edges are zero. Swathing needs a non-zero pair of opposite edges; "
          "give the edges that are cut, or remove the swathing.",
          "icm3104.icm"),
    error("ICM3105", "Model '%s' is missing required keyword [ICM Swath Pin Numbers].",
          "A swathed model has no [ICM Swath Pin Numbers]. Swathing places the tree path over "
          "the pins of an array: add [ICM Swath Pin Numbers] with the row and column of each "
          "pin.",
          "icm3105.icm"),
    error("ICM3106",
          "Model '%s' top/bottom swath edges (%ld) exceeds the available Swath Pin rows (%d).",
          "The top and bottom edges together leave no rows of the swath pin array. Make the "
          "edges smaller, or give more rows of pins.",
          "icm3106.icm"),
    error("ICM3107",
          "Model '%s' left/right swath edges (%ld) exceeds the available Swath Pin columns (%d).",
          "The left and right edges together leave no columns of the swath pin array. Make the "
          "edges smaller, or give more columns of pins.",
          "icm3107.icm"),
    error("ICM3110", "ICM_model_type '%s' requires the presence of an SGR.",
          "A single-line model (an SLM_* type) has no SGR. A single-line model gives the ratio "
          "of signal to ground pins it was made for; add 'SGR S:G'.",
          "icm3110.icm"),
    warning("ICM3111", "SGR should not be used with ICM_model_type '%s'.",
            "A model that is not a single-line model gives an SGR. The SGR only applies to "
            "SLM_* models; remove it.",
            "icm3111.icm"),
    info("ICM3112", "Model '%s' defaulting to 'Ref_impedance = %#.5g' ohms."),
    warning("ICM3113", "The Ref_impedance subparameter is valid only in SLM_* models",
            "A model that is not a single-line model gives Ref_impedance. The reference "
            "impedance only applies to SLM_* models; remove it.",
            "icm3113.icm"),
    error("ICM3114", "Either [Tree Path Description] or [Nodal Path Description] must be present.",
          "A model has no path description. Every model describes its connections by a [Tree "
          "Path Description] or a [Nodal Path Description].",
          "icm3114.icm"),

    // The checks: pin maps and node maps of the models.
    error("ICM3201", "Model '%s' references undefined Pin Map '%s'.",
          "The tree path names a pin map that the family does not define. Correct the name, or "
          "add the [ICM Pin Map].",
          "icm3201.icm"),
    error("ICM3202", "Model '%s' incorrectly uses swathing with Unordered Pin Map '%s'.",
          "A swathed model uses a pin map with 'Pin_order Unordered'. Swathing needs the pins "
          "in rows and columns; make the pin map Row_ordered or Column_ordered.",
          "icm3202.icm"),
    warning("ICM3203",
            "Model '%s' references Pin maps '%s' and '%s', which have an inconsistent pin order.",
            "The pin maps at the two ends of a tree path have different pin orders (one "
            "Row_ordered, the other Column_ordered). Use the same order at both ends, so that "
            "the pins correspond.",
            "icm3203.icm"),
    error("ICM3204",
          "Model '%s' references Pin Maps '%s' and '%s', which have an inconsistent number of "
          "pins.",
          "The pin maps at the two ends of a tree path hold different numbers of pins. Each "
          "path connects pin to pin; give both maps the same number of pins.",
          "icm3204.icm"),
    error("ICM3205", "Model '%s' references undefined Node Map '%s'.",
          "The nodal path names a node map that the family does not define. Correct the name, "
          "or add the [ICM Node Map].",
          "icm3205.icm"),
    warning("ICM3206", "Node Map '%s' node '%s' is not connected to any N_section in Model '%s'.",
            "A node of the node map is not among the nodes of any N_section of the model. "
            "Connect the node in an N_section line, or remove it from the node map.",
            "icm3206.icm"),
    error("ICM3207", "Model %s uses undistinguished %s '%s'.  Specify a Side.",
          "A model names the same pin map or node map twice without a Side. When one map is "
          "used at both ends, 'Side Left' or 'Side Right' after each Model_pinmap or "
          "Model_nodemap line tells the ends apart.",
          "icm3207.icm"),
    error("ICM3208", "Model %s uses non-unique %s '%s' Side '%s'.",
          "A model names the same pin map or node map twice with the same Side. Give each use "
          "of the map its own Side.",
          "icm3208.icm"),

    // The checks: tree paths.
    error("ICM3301", "Model '%s' references non-existant Section '%s'.",
          "The tree path names a section that the file does not define. Correct the name, or "
          "add the section.",
          "icm3301.icm"),
    error("ICM3302",
          "Model '%s' incorrectly references S-parameter Section '%s' using [Tree Path "
          "Description].",
          "A tree path uses a section that holds S-parameter data. S-parameter sections connect "
          "nodes and are used from a [Nodal Path Description] only.",
          "icm3302.icm"),
    error("ICM3303", "Model '%s' section '%s' is dimensionally inconsistent with section '%s'.",
          "Two sections of a tree path have different sizes. Each section of a tree path "
          "carries the same conductors, so their matrices have the same number of rows.",
          "icm3303.icm"),
    error("ICM3304", "Model '%s' is of type '%s', but references non-diagonal RLGC Section '%s'.",
          "Under the ICM 1.0 rules a single-line model uses an RLGC section with coupling "
          "between its lines (a non-zero entry off the diagonal). An SLM_* model has no "
          "coupling; use diagonal data, or make the model MLM.",
          "icm3304.icm"),
    error("ICM3305",
          "'%s' is an SLM_* model, but uses Section '%s' which has non 'Diagonal_matrix' data.",
          "A single-line model uses a section whose matrices are not written as "
          "Diagonal_matrix. An SLM_* model has no coupling between its lines; write its "
          "matrices as Diagonal_matrix, or make the model MLM.",
          "icm3305.icm"),
    error("ICM3306", "Model '%s' pinmap '%s' does not connect to any Section.",
          "The pin map that begins a tree path is followed by no section on its own level (a "
          "fork comes first). The path runs from the pin map through a section; put a Section "
          "line after the Model_pinmap.",
          "icm3306.icm"),
    error("ICM3307", "Section '%s' has fewer rows than pinmap '%s', but Model '%s' is not swathed.",
          "A section has fewer rows than the pin map has pins, and the model is not swathed. "
          "Without swathing a section carries every pin of the map: give it one row per pin, or "
          "swath the model.",
          "icm3307.icm"),
    error("ICM3308", "Model '%s' is swathed, but incorrectly uses Unordered pinmap '%s'.",
          "A swathed model uses a pin map with 'Pin_order Unordered' in its tree path. Swathing "
          "needs the pins in rows and columns; make the pin map Row_ordered or Column_ordered.",
          "icm3308.icm"),
    error("ICM3309", "Section '%s' has more rows than pinmap '%s' has pins.",
          "A section has more rows than the pin map has pins. Give the section one row per pin "
          "of the map.",
          "icm3309.icm"),
    error("ICM3310", "Model '%s' incorrectly uses 'Mult=' with Distributed RLGC section '%s'.",
          "A Section line uses Mult= for a distributed section. The data of a distributed "
          "section are per unit of length: give its length with Len=.",
          "icm3310.icm"),
    error("ICM3311", "Model '%s' incorrectly uses 'Len=' with Lumped RLGC section '%s'.",
          "A Section line uses Len= for a lumped section. A lumped section stands for a whole "
          "piece: repeat it with Mult=.",
          "icm3311.icm"),

    // The checks: nodal paths.
    error("ICM3401",
          "N_section '%s' node count (%d) does not match Port_assignment Node count (%d).",
          "An N_section names another number of nodes than the S-parameter section has ports. "
          "List one node per port of the Port_assignment.",
          "icm3401.icm"),
    error("ICM3402",
          "N_section '%s' Node '%s' is not present in the [S-parameter] Port_assignment.",
          "An N_section names a node that the S-parameter section's Port_assignment does not "
          "list. Use the node names of the Port_assignment.",
          "icm3402.icm"),
    error("ICM3403", "Section '%s' Port_assignment Node '%s' is not present in the N_section.",
          "A node of the S-parameter section's Port_assignment is missing from the N_section "
          "that uses it. Name every port's node in the N_section.",
          "icm3403.icm"),
    error("ICM3404",
          "Model '%s' is of type '%s', but incorrectly references S-parameter N_section '%s'.",
          "A model that is neither MLM nor S-parameter uses an S-parameter section. S-parameter "
          "data fit MLM and S-parameter models; change the model type.",
          "icm3404.icm"),
    error("ICM3405", "Model '%s' must not use 'Len=' with S-parameter N_section '%s'.",
          "An N_section uses Len= with an S-parameter section. S-parameter data describe a "
          "whole piece and have no length: use 'Mult=1'.",
          "icm3405.icm"),
    error("ICM3406", "Model '%s' must use 'Mult=1' with S-parameter N_section '%s'.",
          "An N_section uses a Mult= other than 1 with an S-parameter section. Use 'Mult=1'; to "
          "repeat the data, list the N_section again.",
          "icm3406.icm"),
    error("ICM3407",
          "Model '%s' N_section '%s' must have an even number of nodes since it uses an RLGC "
          "Section",
          "An N_section that uses an RLGC section names an odd number of nodes. Each conductor "
          "has a node at each end, so the nodes come in pairs.",
          "icm3407.icm"),
    error("ICM3408",
          "Model '%s' N_section '%s' requires %ld node%s because the RLGC Section has %d rows.",
          "An N_section that uses an RLGC section names another number of nodes than twice the "
          "section's rows. Name a node at each end of every conductor.",
          "icm3408.icm"),
    error("ICM3409", "Model '%s' references non-existant N_section '%s'.",
          "The nodal path names a section that the file does not define. Correct the name, or "
          "add the section.",
          "icm3409.icm"),
    error("ICM3410", "Model '%s' is of type '%s', but incorrectly references RLGC N_section '%s'.",
          "An S-parameter model uses an RLGC section. An S-parameter model uses S-parameter "
          "sections only; make the model MLM, or use S-parameter data.",
          "icm3410.icm"),
    error("ICM3411", "Model '%s' sections '%s' and '%s' mix RLGC and S-parameter data.",
          "A nodal path mixes RLGC and S-parameter sections. A nodal path uses one kind of "
          "data; split the model or convert the data.",
          "icm3411.icm"),

    // The checks: sections.
    error("ICM3501",
          "Missing required [Derivation Method] Keyword.  Assuming '[Derivation Method] Lumped'.",
          "A section has no [Derivation Method]; Lumped is assumed. Add '[Derivation Method] "
          "Lumped' or Distributed right after [Begin ICM Section].",
          "icm3501.icm"),
    error("ICM3502", "Section '%s' [S-parameter] File_name is missing.",
          "An S-parameter section has no File_name. Name the Touchstone file that holds the "
          "data.",
          "icm3502.icm"),
    error("ICM3503", "Section '%s' [S-parameter] Port_assignment is missing.",
          "An S-parameter section has no Port_assignment. List, for each port of the Touchstone "
          "file, the node it connects to.",
          "icm3503.icm"),
    error("ICM3504", "Section '%s' has no S-parameter data.",
          "A section with [ICM S-parameter] names no S-parameter file. Add File_name with the "
          "Touchstone file.",
          "icm3504.icm"),
    error("ICM3505", "Section '%s' erroneously uses both RLGC and S-parameter data.",
          "A section holds both RLGC matrices and S-parameter data. Use one kind of data per "
          "section.",
          "icm3505.icm"),
    error("ICM3506", "Section '%s' S-parameter data must use the Lumped derivation method.",
          "An S-parameter section is Distributed. S-parameter data describe a whole piece: "
          "write '[Derivation Method] Lumped'.",
          "icm3506.icm"),
    error("ICM3507", "Section '%s' has no RLGC data.",
          "A section holds no data: neither RLGC matrices nor S-parameter data. Give the "
          "section its matrices, or remove it.",
          "icm3507.icm"),
    error("ICM3508", "Section '%s' Lumped derivation requires at least one RLGC Matrix.",
          "A lumped section holds no RLGC matrix. Give at least one of its resistance, "
          "inductance, conductance and capacitance matrices.",
          "icm3508.icm"),
    error("ICM3509",
          "Section '%s' must have an [Inductance Matrix] since it's derivation method is "
          "distributed.",
          "A distributed section has no [Inductance Matrix]. A distributed section is a "
          "transmission line and needs its inductance per unit length.",
          "icm3509.icm"),
    error("ICM3510",
          "Section '%s' must have a [Capacitance Matrix] since it's derivation method is "
          "distributed.",
          "A distributed section has no [Capacitance Matrix]. A distributed section is a "
          "transmission line and needs its capacitance per unit length.",
          "icm3510.icm"),
    error("ICM3511", "Section '%s' '%s' frequency %#.5g does not match '%s' frequency %#.5g.",
          "Two matrices of a section are given at different frequencies. The matrices of one "
          "section share their list of frequencies; give each at the same frequencies.",
          "icm3511.icm"),
    error("ICM3512", "Section '%s' '%s' does not have the same number of frequencies as '%s'.",
          "Two matrices of a section are given at different numbers of frequencies. The "
          "matrices of one section share their list of frequencies.",
          "icm3512.icm"),
    info("ICM3513", "Section '%s' '%s' is non-diagonal."),

    // The checks: what is defined but not used.
    warning("ICM3601", "Pin Map '%s' was defined but not used.",
            "A pin map is defined but no model uses it. Remove it, or use it in a tree path.",
            "icm3601.icm"),
    warning("ICM3602", "Node Map '%s' was defined but not used.",
            "A node map is defined but no model uses it. Remove it, or use it in a nodal path.",
            "icm3602.icm"),
    warning("ICM3603", "Section '%s' was defined but not used.",
            "A section is defined but no model uses it. Remove it, or use it in a path "
            "description.",
            "icm3603.icm"),

    // The data checks (--deep): values, RLGC matrices, Touchstone files.
    error("ICM5001", "Section '%s' %s%s has an entry that is not finite at row %d, column %d.",
          "A matrix value is infinite or not a number: it was written beyond the range of a "
          "double (1e999999), so any simulator fails on it. Write the value as meant, in the "
          "range of the other entries.",
          "icm5001.icm"),
    error("ICM5002", "Section '%s' %s has a [Frequency] value that is not finite.",
          "The frequency a matrix is given at is infinite: it was written beyond the range of a "
          "double. Write the frequency as meant.",
          "icm5002.icm"),
    error("ICM5003", "Model '%s' %s '%s' has a Len= value that is not finite.",
          "The length of a section in a path is infinite: it was written beyond the range of a "
          "double. Write the length as meant, in the unit of the section's per-unit values.",
          "icm5003.icm"),
    error("ICM5011", "Section '%s' %s%s is not positive semidefinite: its smallest eigenvalue is "
                     "%.6g%s.",
          "A passive line stores energy in its inductance and capacitance and dissipates it in "
          "its resistance and conductance, so each of those matrices has no negative eigenvalue. "
          "This one has an eigenvalue below -1e-6 times its largest; for L and C the pair of "
          "rows whose coupling coefficient |Mij| / sqrt(Mii Mjj) exceeds 1 the most is named, "
          "but a matrix can fail with every coupling below 1. Check the signs and the units of "
          "the off-diagonal entries, and that each entry stands in its row and column.",
          "icm5011.icm"),
    warning("ICM5012", "Section '%s' %s%s is singular: its smallest eigenvalue is %.6g, its "
                       "largest %.6g.",
            "An inductance or capacitance matrix has an eigenvalue within 1e-6 of zero, relative "
            "to its largest: some combination of conductors stores no energy. Matrices that "
            "include ground pins come close to this; if the matrix is meant to be regular, "
            "check for rows that repeat another row.",
            "icm5012.icm"),
    warning("ICM5013", "Section '%s' %s%s is not in Maxwell form: %s.",
            "A capacitance matrix in Maxwell form has positive diagonal entries, no positive "
            "off-diagonal entry and each diagonal entry at least the sum of the magnitudes of "
            "the rest of its row (within 1e-6 of the diagonal). The first entry or row that "
            "breaks this is named. Give the coupling capacitances as negative values, and "
            "check that each diagonal entry holds the capacitance to all other conductors.",
            "icm5013.icm"),
    info("ICM5014", "Section '%s' %s: the diagonal entry of row %d %s from %.6g%s to %.6g%s."),
    error("ICM5101", "%s: %s.",
          "The Touchstone file a section names is malformed: a keyword, option line or number "
          "is wrong, values are missing or left over, the port count disagrees with the file "
          "name, or the frequencies do not rise. The message names the Touchstone file's line. "
          "The rest of the file is not read. Mend the Touchstone file.",
          "icm5101.icm"),
    warning("ICM5102", "%s: %s.",
            "A part of the Touchstone file is passed over: an option line after the first, or "
            "mixed-mode data. Remove it, or check that the file holds what is meant.",
            "icm5102.icm"),
    warning("ICM5103", "%s: %s; the file is not read.",
            "The file a section names is neither a Touchstone 1.x file by its extension (.s1p "
            "to .s9p) nor a Touchstone 2.0 file by its [Version] 2.0 line, so its data cannot be "
            "judged. Name the file with its .sNp extension, or begin it with [Version] 2.0.",
            "icm5103.icm"),
    warning("ICM5104", "%s: %s; its passivity and reciprocity are not judged.",
            "The Touchstone file holds Y, Z, H or G parameters, but an S-parameter section takes "
            "S parameters. Convert the data to S parameters.",
            "icm5104.icm"),
    info("ICM5105", "%s: %ld more findings are not shown."),
    error("ICM5111", "Section '%s' Port_assignment lists %ld ports, but '%s' has %d.",
          "The Port_assignment must name every port of the Touchstone file once: as many "
          "entries as the file has ports. List one line per port.",
          "icm5111.icm"),
    error("ICM5112", "Section '%s' Port_assignment port '%s' is not a whole number from 1 to %d.",
          "A port of the Port_assignment is a port number of the Touchstone file: a whole "
          "number from 1 to the file's port count. Correct the port number.",
          "icm5112.icm"),
    error("ICM5113", "Section '%s' Port_assignment port '%s' is port %d again.",
          "The Port_assignment names one port of the Touchstone file twice, so another port "
          "is left without a node. Assign each port once.",
          "icm5113.icm"),
    warning("ICM5121",
            "%s: the network is not passive: the largest singular value of S is %.6g at %s "
            "(above 1 + 1e-3 at %ld of %ld frequencies).",
            "A passive network gives out no more power than it takes in: no singular value of "
            "S exceeds 1. This file's largest singular value exceeds 1 + 1e-3 at some "
            "frequency; the worst is named. Measurement noise near 0 dB can do this; a "
            "simulator may go unstable on it. Check the calibration, or enforce passivity.",
            "icm5121.icm"),
    info("ICM5122", "%s: the largest singular value of S is %.6g, at %s."),
    warning("ICM5123",
            "%s: the network is not reciprocal: |S%d,%d - S%d,%d| is %.6g at %s, above its "
            "tolerance %.6g (at %ld of %ld frequencies).",
            "A network of passive, linear materials is reciprocal: Sij equals Sji. This file's "
            "|Sij - Sji| exceeds 1e-2 x max(|Sij|, |Sji|) + 1e-4; the pair and frequency that "
            "exceed it the most are named. Check the order of the values: a 2-port Touchstone "
            "1.x file is ordered S11 S21 S12 S22.",
            "icm5123.icm"),

    // Traces of the scanner.
    trace("ICM9001", "lex input stream: flushing keyword"),
    trace("ICM9002", "lex state: Fundamental"),
    trace("ICM9003", "lex state: Default (%d)"),
    trace_text("ICM9004", "lex state: String"),
    trace_text("ICM9005", "lex state: Block"),
    trace_text("ICM9006", "lex state: FileName"),
    trace_text("ICM9007", "lex state: WORD"),
    trace_text("ICM9008", "lex state: NodeName"),
    trace_text("ICM9009", "lex state: Number"),
    trace_text("ICM9010", "lex state: SGR Ratio"),
    trace("ICM9011", "newline found at end of token."),
    trace("ICM9012", "Advancing input stream to the next keyword"),
    trace("ICM9013", "FLUSH KEYWORD: possible resync at col %ld char '%c' bol %d"),
    trace("ICM9014", "lex newline: autosupressed a nil input line."),
    trace("ICM9015", "lex token: returned a newline."),
    trace("ICM9016", "lex token: type=%d, keyword \"%s\""),
    trace("ICM9017", "lex token: subparameter \"%s\""),
    trace("ICM9018", "lex token: type=%d, string \"%s\""),
    trace("ICM9019", "lex token: printable character, \"%c\""),
    trace("ICM9020", "lex numeric: numeric value \"%s\" has standard unit \"%c\""),
    trace("ICM9021", "lex numeric: the conversion result is \"%s\""),

    // Traces of the grammar.
    trace("ICM9201", "Real conversion result: '%#.5g'."),
    trace("ICM9202", "Integer conversion result: '%d'"),
    trace_text("ICM9203", "Assuming NODE_NAME is ''."),
    trace_text("ICM9204", "Assuming WORD is ''."),
    trace_text("ICM9205", "Assuming SGR is '1:1'."),
    trace_text("ICM9206", "Assuming TEXT_STRING is ''."),
    trace_text("ICM9207", "Assuming optional TEXT_STRING is ''."),
    trace_text("ICM9208", "Assuming TEXT_BLOCK is ''."),
    trace_text("ICM9209", "Assuming FILENAME is ''."),
    trace_text("ICM9210", "Assuming Real NUMBER is '0.0'."),
    trace_text("ICM9211", "Assuming Integer NUMBER is '0'."),
    trace("ICM9212", "Capturing Port_assignment entry ('%s', '%s')"),
    trace("ICM9213", "Examining %d Swath entries organized %d by %d."),
    trace("ICM9214", "Swath pin entry (%d, %d) is just right."),

    // Traces of the checks.
    trace("ICM9301", "Examining S-parameter section '%s', referencing N_section[%d] has %d nodes."),
    trace("ICM9302", "Examining RLGC '%s', referencing N_section[%d] has %d nodes."),
    trace("ICM9303", "Examining Model '%s' Nodal Paths.  There are a total of %d"),
    trace("ICM9304", "*_edge(s) are left %d, right %d, top %d, bottom %d"),
    trace("ICM9305", "Node Map '%s' node '%s' is connected to N_section '%s' in Model '%s'."),
});
}

// A text of the packed table: where it starts in the block, and its length.
struct packed_text {
  // Counted in characters from the beginning of packed.texts. An offset is the same wherever the
  // program is loaded, which a pointer is not. 32 bits reach over a block of 4 GiB and take half
  // the room of size_t on a 64-bit platform.
  uint32_t start = 0;
  // Has to be stored, because the block has no terminator between its texts. A length of 0 is
  // valid and is what an INFO has for its explanation and example; the start of such a text equals
  // the start of the text put after it.
  uint32_t length = 0;
};

// The counterpart of message_kind with offsets in place of string views. A member added to
// message_kind also has to be added here, filled in pack_kinds and copied back in unpacked_kinds,
// or its value does not reach the callers.
struct packed_kind {
  // Listed in the order in which pack_kinds appends them, so the four texts of an entry lie next
  // to each other in the block. For the first entry the code is {0, 7} and the format {7, 50}, and
  // the explanation starts at 57.
  packed_text code, format, explanation, example;
  // The default only matters until the array is filled: pack_kinds assigns each element, and the
  // helpers above give every entry a real severity, so Severity::Unused does not remain in the
  // table.
  Severity severity = Severity::Unused;
  // Carried over unchanged. After unpacking, the constructor of kind_index reads it to choose the
  // container, and so the way in which the entry can be found.
  code_match match = code_match::format;
  // Set through internal_fault and internal_fault_text, which make ICM2903 and ICM2002. It is no
  // part of a lookup key.
  bool internal_fault = false;
};

// Adds up the text lengths beforehand, because the size of packed_kinds::texts is a template
// argument and must be a constant. The sum has to cover the same texts as the put calls in
// pack_kinds. With one left out here, the packing would run past the array and the build would
// stop; with one too many, unused zero characters would remain at the end.
consteval std::size_t written_text_size() {
  // A size_t since it becomes an array bound. The total is also the upper limit of each
  // packed_text::start, so it has to stay within 32 bits.
  std::size_t size = 0;
  // The array that kinds_written returns is a temporary, which the range for keeps alive until the
  // loop ends. size() leaves out the terminating zero of a literal, so "ICM1001" adds 7 and not 8;
  // put copies without that zero as well, and the two counts agree.
  for (const message_kind& k : kinds_written())
    size += k.code.size() + k.format.size() + k.explanation.size() + k.example.size();
  // The same number that end reaches in pack_kinds after the last text.
  return size;
}

// Counted from the table itself, so it cannot fall behind when an entry is added or removed. It
// sizes the array of packed entries and the reservation in unpacked_kinds.
constexpr std::size_t kind_count = kinds_written().size();

// Consists of characters, numbers and enumerators, with no pointer among them. A string_view
// member would bring addresses back into the constant and undo the purpose of the packing. Both
// array sizes derive from kinds_written, so the struct grows and shrinks with the table.
struct packed_kinds {
  // The texts end to end, without separators, in table order. The empty braces set the characters
  // to zero first, and pack_kinds then writes over each of them. Taken by itself the block cannot
  // be split into texts again; that needs the offsets in kinds.
  std::array<char, written_text_size()> texts{};
  // One element per message, at the index the message has in kinds_written, so the order of the
  // codes survives the packing.
  std::array<packed_kind, kind_count> kinds{};
};

// Goes through the entries once, appends their texts to the block and records where each one went.
// Being consteval, it runs in the compiler at all times, so an index beyond an array bound is a
// build error and not a fault at run time. The result holds copies of the characters and does not
// refer to the literals any more.
consteval packed_kinds pack_kinds() {
  // Begins with a zeroed block and default entries, as the member initialisers say. A constant may
  // not hold indeterminate values, so those initialisers are needed even though everything is
  // overwritten.
  packed_kinds packed;
  // The next free place in the block, shared by all calls of put. It only moves forward, by the
  // length of each text: 0 at the start, 7 after the first code, 57 after the first format.
  uint32_t end = 0;
  // Captures by reference, because each call has to change packed and end themselves. It returns
  // the place of the text rather than a view of it. An empty text copies nothing, leaves end where
  // it is and gets the length 0.
  auto put = [&](std::string_view text) {
    // Made before the copying, while end still marks the start of this text; after the loop it
    // marks the start of the next. The cast is needed because a braced list does not accept the
    // narrowing from size_t to uint32_t.
    packed_text placed{end, static_cast<uint32_t>(text.size())};
    // Copies even a text that is already in the block, such as the format shared by ICM2413 and
    // ICM2737. That keeps the sum of written_text_size right; sharing equal texts would need the
    // same rule there. A write beyond the array ends the constant evaluation with an error.
    for (char c : text) packed.texts[end++] = c;
    // Still has the old value of end as its start: for the format of ICM1001 it is {7, 50}, while
    // end is already 57.
    return placed;
  };
  // Kept in a variable so that the list is made once for the loop and not anew for each access.
  // Its views refer to the literals, and it exists only during the compile-time call.
  const auto written = kinds_written();
  // An index and not a range for, since the same i selects the source in written and the target in
  // packed.kinds. Both arrays have kind_count elements, so one bound serves both.
  for (std::size_t i = 0; i < written.size(); ++i) {
    const message_kind& k = written[i];
    // The elements of a braced list are evaluated from left to right, so the put calls append
    // code, format, explanation and example in exactly this order. As arguments of an ordinary
    // function call they would have no fixed order, and the layout of the block could vary. The
    // positions follow packed_kind, which has its texts first, whereas message_kind has severity
    // and match after the code.
    packed.kinds[i] = {put(k.code),   put(k.format),  put(k.explanation),
                       put(k.example), k.severity,    k.match,
                       k.internal_fault};
  }
  // At this point end equals the size of texts, and every element of kinds has been assigned.
  return packed;
}

// Lives in static storage, which is essential, because the string views handed to callers point
// into its texts. Being a constant, it is ready before any dynamic initialisation, so even the
// constructor of a global object can use the lookups. The variable of the same name inside
// pack_kinds is a separate object.
constexpr packed_kinds packed = pack_kinds();

// The kinds as the callers see them, made once from the packed table.
const std::vector<message_kind>& unpacked_kinds() {
  // Filled by a lambda that is called on the spot, so that the vector can be const once it is
  // complete. The language lets one thread build it while others that arrive meanwhile wait. If
  // building throws, for instance because an allocation fails, the static counts as not built and
  // the next call tries again.
  static const std::vector<message_kind> kinds = [] {
    // Turns an offset and a length back into a view without copying: {0, 7} gives "ICM1001". No
    // terminator follows such a view; the character after that code is the L that begins its
    // format. Use the views with their length and do not pass data() on as a C string. Nothing
    // needs to be captured, since packed has namespace scope.
    auto text = [](packed_text t) { return std::string_view(packed.texts.data() + t.start, t.length); };
    // Allocates room for the entries only. The characters stay in the packed block, and the views
    // made here share them.
    std::vector<message_kind> all;
    // kind_count is the exact number of entries, so a single allocation is enough and push_back
    // does not have to move what is already there.
    all.reserve(kind_count);
    // Puts the members back into the order of message_kind, with severity and match between the
    // code and the format. Explanation and example are of the same type, so mixing them up would
    // compile. The entries keep the order of the table, which is the order that message_kinds
    // shows to its callers.
    for (const packed_kind& k : packed.kinds)
      all.push_back({text(k.code), k.severity, k.match, text(k.format), text(k.explanation),
                     text(k.example), k.internal_fault});
    // Becomes kinds by a move or without any copy. Addresses of entries are taken only afterwards,
    // by kind_index, so none of them can refer to this local.
    return all;
  }();
  // Refers to the one static vector. That matters because kind_index keeps addresses of its
  // elements and message_kinds returns a span over them; with a copy returned by value, both would
  // be left pointing at a vector that is gone.
  return kinds;
}

// The key of both maps. The text alone would not do, because a format can occur under two
// severities: "File '%s' does not exist in the current working directory." is the warning ICM2413
// and the error ICM2737. The key only borrows its text, so the characters must outlive it. For the
// keys in the maps they lie in the packed block; for a key made for one lookup they belong to the
// caller.
struct kind_key {
  // Must be equal for a match, and the lookup does not fall back to another severity. The format
  // of ICM2413 asked for as an INFO finds nothing.
  Severity severity;
  // A format in the keys of by_format_ and a finished message in those of by_text_. The key does
  // not say which of the two it is; that follows from the map it is used with.
  std::string_view text;
  // The default comparison takes both members, and it compares the text by its characters, not by
  // its address. This is needed because the caller's literal and the copy in the packed block are
  // different objects even when they read the same.
  friend bool operator==(const kind_key&, const kind_key&) = default;
};

// Supplies the hash that std::unordered_map needs, since the standard library has none for this
// struct. It may use only what operator== compares, so that equal keys have equal hashes. A member
// added to kind_key and left out here would still give right results, with more collisions.
struct kind_key_hash {
  // Const because the maps call it from const lookups such as kind_index::found. It reads the
  // whole text, so for by_text_ the cost of a lookup grows with the length of the message.
  std::size_t operator()(const kind_key& k) const {
    // Combines the text hash h and the severity s as h * 31 + s. Two keys with the same text and
    // different severities thus get different hashes, close to each other, and need not share a
    // bucket. The product may exceed size_t; unsigned arithmetic then wraps, and equal keys wrap
    // alike.
    return std::hash<std::string_view>{}(k.text) * 31 + static_cast<std::size_t>(k.severity);
  }
};

// The lookup over the table, built once: formats and whole texts by hash,
// the few text beginnings by a scan.
class kind_index {
 public:
  // Runs once, for the static in index(). Calling unpacked_kinds builds the vector first if that
  // has not happened yet. Since the vector is complete before the index is, it is also destroyed
  // after it, so the pointers stored here remain valid for as long as the index exists.
  kind_index() {
    // The reference is essential: &k has to be the address of the element in the static vector.
    // With a copy made in each round, the containers would keep addresses of a loop variable that
    // no longer exists.
    for (const message_kind& k : unpacked_kinds()) {
      // Each entry goes into one container, and that settles how it can be found later. A new
      // value of code_match needs a case here and a step in find; without the case, its entries
      // would be passed over silently and their messages would have no code.
      switch (k.match) {
        // Covers constant messages too, as long as the caller passes the literal itself as the
        // format; ICM2010 is one.
        case code_match::format:
          // emplace does not replace an existing key. If two entries had the same severity and
          // format, the earlier one would answer every lookup, and the later one would be listed
          // by message_kinds but not found. A new entry therefore needs a format that differs
          // somewhere, however slightly: the warnings ICM2534 and ICM3103 differ by the final full
          // stop alone.
          by_format_.emplace(kind_key{k.severity, k.format}, &k);
          // Without this, a format would also be entered as a whole text.
          break;
        case code_match::text:
          // The format member is the right one here too, because the helpers for texts store the
          // fixed text in it. As above, the first of two equal keys stays.
          by_text_.emplace(kind_key{k.severity, k.format}, &k);
          break;
        // A hash is made from a whole string, so a beginning cannot be looked up in a map. These
        // entries are kept in a list and compared one after the other.
        case code_match::text_prefix:
          // The order of the table becomes the order of the scan. If one beginning were itself the
          // start of another with the same severity, the longer one would have to stand first in
          // the table, or it would not be reached.
          by_prefix_.push_back(&k);
          break;
      }
    }
  }

  // Tries the ways of matching from the exact to the loose. A format other than "%s" decides
  // alone, and text is then ignored. With "%s" the format says nothing about the message, so text
  // is looked up as a whole and then by its beginning. The result is null when nothing fits.
  // Otherwise it points into the static vector: the caller does not own it and may keep it. The
  // arguments are read during the call only.
  const message_kind* find(Severity severity, std::string_view format,
                           std::string_view text) const {
    // Returns even when nothing is found, so an unknown format is not tried as a text. As an
    // Error, "Unknown keyword '%s'." gives ICM1101 whatever keyword the text names. Only a format
    // of exactly these two characters goes on to the text; "%s" followed by a line break would be
    // looked up as a format and missed.
    if (format != "%s") return found(by_format_, {severity, format});
    // Comes before the beginnings, so that an entry for a whole text wins over a beginning that
    // fits it as well. An Error with the text "parser stack overflow" ends here as ICM2003.
    if (const message_kind* k = found(by_text_, {severity, text})) return k;
    // The severity is compared by hand, since these entries have no kind_key. An Error with the
    // text "syntax error, unexpected X" passes by_text_ without a match and becomes ICM2001 here;
    // the same text as a warning matches nothing. A text that ends right after the beginning
    // matches as well. Each "%s" message that by_text_ does not hold comes through this loop, so
    // its length matters if many beginnings are added.
    for (const message_kind* k : by_prefix_)
      if (k->severity == severity && text.starts_with(k->format)) return k;
    // An ordinary result and not a failure: the table has no such message. message_code turns it
    // into an empty code.
    return nullptr;
  }

 private:
  using map = std::unordered_map<kind_key, const message_kind*, kind_key_hash>;

  // Used for both maps and needs nothing from the object, hence static. The braces at its calls
  // build the kind_key from the two arguments, and as that key only holds a view, a lookup copies
  // no text.
  static const message_kind* found(const map& m, const kind_key& key) {
    // Uses find because operator[] is not available on a const map and would insert a null entry
    // for an unknown key.
    auto it = m.find(key);
    // The iterator is tested first, since using end() as an element is undefined. The pointer
    // returned is the stored value, which refers to the vector of entries and not to a node of the
    // map.
    return it == m.end() ? nullptr : it->second;
  }

  // Filled by the constructor and not changed afterwards, so several threads may search it at the
  // same time without a lock. The same holds for the other two containers.
  map by_format_;
  // Asked only when the format is "%s". A miss here is not final, because the beginnings are still
  // to come.
  map by_text_;
  // In table order, and at present with one element, ICM2001. Like the values of the maps, the
  // pointers refer to the static vector and own nothing.
  std::vector<const message_kind*> by_prefix_;
};

// Gives the one index of the program and builds it at the first lookup. A caller that only lists
// the entries through message_kinds does not cause the maps to be built.
const kind_index& index() {
  // Built when control first comes here, and only once even if several threads arrive together. As
  // a variable of the namespace it would be built at every start, needed or not, and might not
  // exist yet when the constructor of a global object elsewhere asks for a code.
  static const kind_index built;
  // Returned by reference, as a copy would duplicate both maps for each lookup.
  return built;
}

}  // namespace

// Lists the entries in table order for callers that need the whole set, as rule_of_code does. The
// span owns nothing: the entries lie in the static vector and their texts in the packed block.
// rule_of_code searches here by code, which the index cannot do, since its keys are severity and
// text.
std::span<const message_kind> message_kinds() {
  // The vector converts to a span of const entries, so callers can read but not alter the entries
  // that the index points to.
  return unpacked_kinds();
}

// Pass the severity and the format exactly as the message has them, with the conversions still in
// the format, and the finished message as the text, which counts only when the format is "%s".
// Test the result for null before using it. This is the way to the explanation, the example and
// the fault flag of a message; message_code gives its code alone.
const message_kind* find_message_kind(Severity severity, std::string_view format,
                                      std::string_view text) {
  // The first call builds the entries and the index and can throw if memory runs out. Later calls
  // only search and allocate nothing.
  return index().find(severity, format, text);
}

// As an example, Severity::Error with the format "Duplicate '[Row] %d'." gives ICM2733, whatever
// the text is. The view returned points into the packed block and not into the arguments, so it
// may be kept after they are gone.
std::string_view message_code(Severity severity, std::string_view format, std::string_view text) {
  // Goes through find_message_kind, so the code and the entry that callers get for the same
  // message agree.
  const message_kind* k = find_message_kind(severity, format, text);
  // An empty view stands for a message without an entry, which spares the caller a test for null.
  // No entry of the table has an empty code, so the two cases cannot be confused.
  return k ? k->code : std::string_view();
}

}  // namespace tessary
