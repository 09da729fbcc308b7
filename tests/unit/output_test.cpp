// The output forms over hand-made results: three inputs (a file with two
// findings, a file that could not be read, standard input with a finding
// that names no place), written in each form.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "output/writers.hpp"
#include "tessary/output.hpp"

namespace tessary {
namespace {

using nlohmann::json;

check_diagnostic finding(Severity severity, source_span span, std::string code, std::string text) {
  check_diagnostic d;
  d.severity = severity;
  d.span = span;
  d.code = std::move(code);
  d.text = std::move(text);
  return d;
}

// Builds a new vector on each call, so a test may change its copy without touching the others.
// Tests pick inputs by position: [0] has findings, [1] is unreadable, [2] is standard input. The
// counts are set by hand and not derived from the diagnostics, so a change to one needs a matching
// change to the other and to the expected texts.
std::vector<checked_input> three_inputs() {
  checked_input a;
  a.path = "lib/a.icm";
  a.result.errors = 1;
  a.result.warnings = 1;
  a.result.exit_status = 1;
  // One finding has a code and the other has none, so each form shows both cases: the empty code
  // becomes null in json, gives no brackets in gnu and no ruleId in sarif.
  a.result.diagnostics = {finding(Severity::Error, {3, 1, 3, 9}, "XX0001", "Bad thing."),
                          finding(Severity::Warning, {5, 7, 6, 2}, "", "Odd thing.")};
  checked_input b;
  b.path = "b.icm";
  b.result.exit_status = 1;
  b.result.input_read = false;
  // The reason already begins with the path, and the text form is expected to print it as it
  // stands, without a second "b.icm: " in front.
  b.result.fatal_message = "b.icm: No such file or directory";
  checked_input c;
  c.path = "<stdin>";
  c.from_stdin = true;
  c.result.warnings = 1;
  c.result.infos = 2;  // counted, not shown at verbosity 1
  c.result.diagnostics = {finding(Severity::Warning, {0, 0, 0, 0}, "XX0002", "Whole file.")};
  return {a, b, c};
}

TEST(OutputForms, TextNamesEachFileWhenThereAreSeveral) {
  std::ostringstream out, err;
  EXPECT_EQ(write_text(three_inputs(), {}, out, err), 1);
  // The unreadable file gets no count line here but is still one of the 3 files. The totals are
  // sums over the inputs: 1+0+0 errors and 1+0+1 warnings. The two infos stay out at the default
  // verbosity.
  EXPECT_EQ(out.str(),
            "Tessary, version 1.1.1\n"
            "lib/a.icm: Finished. ERRORS: 1 WARNINGS: 1\n"
            "<stdin>: Finished. ERRORS: 0 WARNINGS: 1\n"
            "Finished 3 files. ERRORS: 1 WARNINGS: 2\n");
  EXPECT_EQ(err.str(),
            "lib/a.icm: ERROR (Line 3/Col 1) Bad thing.\n"
            "lib/a.icm: WARNING (Line 5/Col 7) Odd thing.\n"
            "b.icm: No such file or directory\n"
            "<stdin>: WARNING (Line 0/Col 0) Whole file.\n");
}

TEST(OutputForms, TextOfOneInputIsTheLoneCheckAndQuietDropsTheCountLines) {
  // With one input the lines carry no path, and the closing "Finished N files" line is absent.
  std::vector<checked_input> one = {three_inputs()[2]};
  report_options verbose;
  // The higher verbosity adds the INFORMATIONAL count. Its 2 comes from the result's `infos`
  // field, as the list of diagnostics holds no info at all.
  verbose.verbosity = 2;
  std::ostringstream out, err;
  write_text(one, verbose, out, err);
  EXPECT_EQ(out.str(),
            "Tessary, version 1.1.1\nFinished. ERRORS: 0 WARNINGS: 1 INFORMATIONAL: 2\n");
  EXPECT_EQ(err.str(), "WARNING (Line 0/Col 0) Whole file.\n");

  // An unreadable lone input prints its reason and nothing else.
  std::ostringstream out2, err2;
  // No input was read, so even the version line is missing; only the status 1 and the reason
  // remain.
  EXPECT_EQ(write_text({three_inputs()[1]}, {}, out2, err2), 1);
  EXPECT_EQ(out2.str(), "");
  EXPECT_EQ(err2.str(), "b.icm: No such file or directory\n");

  // Quiet empties standard output, both the version line and the count lines, but the diagnostics
  // and the failure reason on standard error stay as they were.
  report_options quiet;
  quiet.quiet = true;
  std::ostringstream out3, err3;
  write_text(three_inputs(), quiet, out3, err3);
  EXPECT_EQ(out3.str(), "");
  EXPECT_EQ(err3.str(),
            "lib/a.icm: ERROR (Line 3/Col 1) Bad thing.\n"
            "lib/a.icm: WARNING (Line 5/Col 7) Odd thing.\n"
            "b.icm: No such file or directory\n"
            "<stdin>: WARNING (Line 0/Col 0) Whole file.\n");
}

TEST(OutputForms, TextShowsAStoppedCheckWithoutItsCountLine) {
  // This check was read but ended early: `input_read` keeps its default and only the fatal message
  // marks the stop. That is a different case from the unreadable file, whose `input_read` is
  // false.
  checked_input stopped;
  stopped.path = "big.icm";
  stopped.result.exit_status = 2;
  stopped.result.fatal_message = "Token too long.";
  stopped.result.errors = 1;
  stopped.result.diagnostics = {finding(Severity::Error, {1, 1, 1, 1}, "", "First.")};
  std::vector<checked_input> inputs = {stopped, three_inputs()[2]};
  std::ostringstream out, err;
  // The inputs have statuses 2 and 0, and the run reports the 2.
  EXPECT_EQ(write_text(inputs, {}, out, err), 2);
  // The stopped input counts as one of the 2 files, but its error is left out of the totals, so
  // the last line says ERRORS: 0 although one error was printed.
  EXPECT_EQ(out.str(),
            "Tessary, version 1.1.1\n"
            "<stdin>: Finished. ERRORS: 0 WARNINGS: 1\n"
            "Finished 2 files. ERRORS: 0 WARNINGS: 1\n");
  // The finding made before the stop comes first and the reason after it. Unlike the reason of an
  // unreadable file, this one names no path, so the form puts "big.icm: " in front.
  EXPECT_EQ(err.str(),
            "big.icm: ERROR (Line 1/Col 1) First.\n"
            "big.icm: Token too long.\n"
            "<stdin>: WARNING (Line 0/Col 0) Whole file.\n");
}

TEST(OutputForms, GnuLinesPlainAndColoured) {
  std::ostringstream err;
  EXPECT_EQ(write_gnu(three_inputs(), {}, err), 1);
  // A code follows the message in brackets only if there is one. The unreadable file is reported
  // under the tool's name, because its reason already holds the path, and the finding without a
  // place goes straight from the path to the severity.
  EXPECT_EQ(err.str(),
            "lib/a.icm:3:1: error: Bad thing. [XX0001]\n"
            "lib/a.icm:5:7: warning: Odd thing.\n"
            "tessary: error: b.icm: No such file or directory\n"
            "<stdin>: warning: Whole file. [XX0002]\n");

  // Info and debug findings are added so that all four severities appear with their colours. The
  // counts need no update, since the gnu form prints none.
  std::vector<checked_input> notes = {three_inputs()[0]};
  notes[0].result.diagnostics.push_back(finding(Severity::Info, {8, 2, 8, 2}, "XX0003", "Note."));
  notes[0].result.diagnostics.push_back(finding(Severity::Debug, {9, 1, 9, 1}, "", "Trace."));
  report_options colour;
  colour.color = true;
  std::ostringstream coloured;
  write_gnu(notes, colour, coloured);
  // Bold marks the path and place, and each severity has its own colour number: 31 for error, 35
  // for warning, 36 for note, 32 for debug. The code inside the brackets repeats the colour of its
  // severity, while the message and the brackets are plain. Info is labelled "note" in this form.
  EXPECT_EQ(coloured.str(),
            "\33[01m\33[Klib/a.icm:3:1:\33[m\33[K \33[01;31m\33[Kerror: \33[m\33[KBad thing. "
            "[\33[01;31m\33[KXX0001\33[m\33[K]\n"
            "\33[01m\33[Klib/a.icm:5:7:\33[m\33[K \33[01;35m\33[Kwarning: \33[m\33[KOdd thing.\n"
            "\33[01m\33[Klib/a.icm:8:2:\33[m\33[K \33[01;36m\33[Knote: \33[m\33[KNote. "
            "[\33[01;36m\33[KXX0003\33[m\33[K]\n"
            "\33[01m\33[Klib/a.icm:9:1:\33[m\33[K \33[01;32m\33[Kdebug: \33[m\33[KTrace.\n");
}

// The three inputs, then one whose check stopped after a finding and one
// without any.
std::vector<checked_input> line_inputs() {
  // The order matters, because a `case_` takes its inputs from the front: a count of 1 is
  // lib/a.icm alone, a count of 5 is the whole list.
  std::vector<checked_input> all = three_inputs();
  checked_input c;
  c.path = "c.icm";
  c.result.exit_status = 2;
  c.result.errors = 1;
  c.result.fatal_message = "Token too long.";
  c.result.diagnostics = {finding(Severity::Error, {12, 40, 12, 40}, "XX0004", "First.")};
  all.push_back(c);
  // Everything but the path stays at its default. Such an input yields a count line of zeros in
  // the text form and no line at all in the gnu form.
  checked_input d;
  d.path = "d.icm";
  all.push_back(d);
  return all;
}

// An aggregate filled by position, so the order of the fields must match the braces in the tests
// below. `name` only labels a failed expectation.
struct case_ {
  const char* name;
  output_format format;
  bool colour;
  bool quiet;
  // It must not exceed the five inputs of line_inputs(), since write() adds it to the begin
  // iterator without a check.
  std::size_t count;  // the first `count` inputs
};

// What one run of write() produced: `out` and `err` from the pass with separate streams, `both`
// from the pass with a shared one.
struct written {
  std::string out, err, both;
};

// The line forms written as the checks go: lines made one diagnostic at a
// time and written in pieces, then the input's end, give the bytes that
// add() gives for the same input with its diagnostics.  Writes the inputs either way: with
// `pieces`, each input's lines are made by append_lines and written in two pieces before add() of
// the input without its diagnostics.  `both` has standard output and standard error as one stream,
// which shows the order of the two.
written write(const case_& c, bool pieces) {
  report_options options;
  options.color = c.colour;
  options.quiet = c.quiet;
  written w;
  // Two passes over the same inputs, each with new streams and a new writer, so nothing the writer
  // remembers, such as a start line already written, carries over from one pass to the next.
  for (bool shared : {false, true}) {
    std::ostringstream out, err, one;
    // Declared after the streams, so it is destroyed before them.
    std::unique_ptr<output::line_writer> writer =
        output::make_line_writer(c.format, options, shared ? one : out, shared ? one : err);
    // The number of inputs has to be known before any line is made, as it settles whether text
    // lines carry the path: with 1 they are bare, with 5 each begins with its input's path.
    writer->start(c.count);
    const std::vector<checked_input> all = line_inputs();
    // Each input is a copy, because the pieces branch clears its diagnostics before add().
    for (checked_input input : std::vector<checked_input>(
             all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.count))) {
      if (pieces) {
        std::string bytes;
        for (const check_diagnostic& d : input.result.diagnostics)
          writer->append_lines(bytes, input.path, output::line_view(d));
        // The cut falls at a byte count, not at a line end. For c.icm in the gnu form the line has
        // 36 bytes, so the first piece is "c.icm:12:40: error" and the second starts with the
        // colon. A writer that put anything between two pieces would fail the comparison.
        const std::size_t half = bytes.size() / 2;
        // These two conditions avoid empty writes: an input without diagnostics, such as b.icm or
        // d.icm, makes no write_lines call and reaches the writer through add() alone.
        if (half) writer->write_lines(std::string_view(bytes).substr(0, half));
        if (!bytes.empty()) writer->write_lines(std::string_view(bytes).substr(half));
        // The lines are already out, so leaving the diagnostics in would have add() write them
        // twice. The counts, status and fatal message stay, and from them add() still writes the
        // count line or the reason.
        input.result.diagnostics.clear();
      }
      writer->add(input);
    }
    // The status is the same fixed value in both ways of writing, so it cannot cause a difference
    // between them.
    writer->finish(1);
    if (shared) {
      w.both = one.str();
    } else {
      w.out = out.str();
      w.err = err.str();
    }
  }
  return w;
}

TEST(LineWriters, LinesWrittenInPiecesAreThoseOfAdd) {
  // The counts 5 and 1 cover lines with and without the path in the text form. Quiet covers the
  // case where the diagnostics are written but the start and count lines are not.
  const case_ cases[] = {
      {"text, several", output_format::text, false, false, 5},
      {"text, one", output_format::text, false, false, 1},
      {"text, quiet", output_format::text, false, true, 5},
      {"gnu", output_format::gnu, false, false, 5},
      {"gnu, coloured", output_format::gnu, true, false, 5},
      {"gnu, one", output_format::gnu, false, false, 1},
  };
  for (const case_& c : cases) {
    const written whole = write(c, false), pieces = write(c, true);
    EXPECT_EQ(pieces.out, whole.out) << c.name;
    EXPECT_EQ(pieces.err, whole.err) << c.name;
    EXPECT_EQ(pieces.both, whole.both) << c.name;
    // Guards against two empty results passing as equal. It holds for the quiet case too, because
    // the diagnostics are still written.
    EXPECT_FALSE(whole.both.empty()) << c.name;
  }
}

// The start line goes out before the first lines of the first input that
// was read, also when those lines are written before its add(); the stopped
// check ends in its reason without a count line.
TEST(LineWriters, StartLineComesBeforeTheFirstLinesWritten) {
  // The shared stream is used because separate ones could not show that the version line precedes
  // the first error. In the last line all 5 files count, but the error of the stopped c.icm does
  // not, hence ERRORS: 1.
  const written text = write({"text", output_format::text, false, false, 5}, true);
  EXPECT_EQ(text.both,
            "Tessary, version 1.1.1\n"
            "lib/a.icm: ERROR (Line 3/Col 1) Bad thing.\n"
            "lib/a.icm: WARNING (Line 5/Col 7) Odd thing.\n"
            "lib/a.icm: Finished. ERRORS: 1 WARNINGS: 1\n"
            "b.icm: No such file or directory\n"
            "<stdin>: WARNING (Line 0/Col 0) Whole file.\n"
            "<stdin>: Finished. ERRORS: 0 WARNINGS: 1\n"
            "c.icm: ERROR (Line 12/Col 40) First.\n"
            "c.icm: Token too long.\n"
            "d.icm: Finished. ERRORS: 0 WARNINGS: 0\n"
            "Finished 5 files. ERRORS: 1 WARNINGS: 2\n");
  // A check that stopped gives "fatal error" under its own path, whereas the file that could not
  // be read gives "error" under the tool's name. This form has no start, count or closing lines,
  // so d.icm leaves no trace.
  const written gnu = write({"gnu", output_format::gnu, false, false, 5}, true);
  EXPECT_EQ(gnu.both,
            "lib/a.icm:3:1: error: Bad thing. [XX0001]\n"
            "lib/a.icm:5:7: warning: Odd thing.\n"
            "tessary: error: b.icm: No such file or directory\n"
            "<stdin>: warning: Whole file. [XX0002]\n"
            "c.icm:12:40: error: First. [XX0004]\n"
            "c.icm: fatal error: Token too long.\n");
}

// The gnu form writes the whole message, also past a NUL it quotes; the text
// form's lines, as the checker's own, end the text there.
TEST(LineWriters, AQuotedNul) {
  // The length is needed because a string built from the bare literal would end at the NUL. The 13
  // bytes are five up to "<", the NUL, and seven after it.
  const std::string text("Odd <\0> byte.", 13);
  output::line_diagnostic d{Severity::Warning, 2, 5, text, ""};
  std::ostringstream out, err;
  std::string gnu, plain;
  // Neither writer is started, and append_lines only adds to the string it is given. For the text
  // form this means a line without "x.icm: ", as for a single input.
  output::make_line_writer(output_format::gnu, {}, out, err)->append_lines(gnu, "x.icm", d);
  output::make_line_writer(output_format::text, {}, out, err)->append_lines(plain, "x.icm", d);
  // 34 bytes: 20 for "x.icm:2:5: warning: ", the 13 of the message and the newline.
  EXPECT_EQ(gnu, std::string("x.icm:2:5: warning: Odd <\0> byte.\n", 34));
  EXPECT_EQ(plain, "WARNING (Line 2/Col 5) Odd <\n");
  // A document form has no line writer, so a caller must test the pointer before using it.
  EXPECT_EQ(output::make_line_writer(output_format::json, {}, out, err), nullptr);
}

TEST(OutputForms, StrictRaisesAWarningToStatusOne) {
  // An input with one warning and exit status 0, the case that strict is expected to change.
  std::vector<checked_input> warned = {three_inputs()[2]};
  report_options strict;
  strict.strict = true;
  std::ostringstream out, err;
  EXPECT_EQ(write_text(warned, {}, out, err), 0);
  EXPECT_EQ(write_text(warned, strict, out, err), 1);
  EXPECT_EQ(input_status(warned[0].result, true), 1);
  // Strict does not lower or replace a status that is already a failure: 3 with a warning stays 3.
  check_result stopped;
  stopped.exit_status = 3;
  stopped.warnings = 1;
  EXPECT_EQ(input_status(stopped, true), 3);
  // No inputs means nothing to raise, so the status is 0 even with strict.
  EXPECT_EQ(run_status({}, true), 0);
}

TEST(OutputForms, JsonDocument) {
  std::ostringstream out;
  report_options strict;
  strict.strict = true;
  // Strict shows inside the document as well: standard input has an exit status of 0 in its result
  // but is written with 1, because it has a warning.
  EXPECT_EQ(write_json(three_inputs(), strict, out), 1);
  const json expected = R"({
    "tool": {"name": "tessary", "version": "1.1.1"},
    "exit_status": 1,
    "inputs": [
      {"path": "lib/a.icm", "stdin": false, "read": true, "exit_status": 1, "failure": null,
       "counts": {"errors": 1, "warnings": 1, "infos": 0, "debugs": 0},
       "diagnostics": [
         {"code": "XX0001", "severity": "error", "message": "Bad thing.",
          "first_line": 3, "first_column": 1, "last_line": 3, "last_column": 9},
         {"code": null, "severity": "warning", "message": "Odd thing.",
          "first_line": 5, "first_column": 7, "last_line": 6, "last_column": 2}]},
      {"path": "b.icm", "stdin": false, "read": false, "exit_status": 1,
       "failure": "b.icm: No such file or directory",
       "counts": {"errors": 0, "warnings": 0, "infos": 0, "debugs": 0}, "diagnostics": []},
      {"path": "<stdin>", "stdin": true, "read": true, "exit_status": 1, "failure": null,
       "counts": {"errors": 0, "warnings": 1, "infos": 2, "debugs": 0},
       "diagnostics": [
         {"code": "XX0002", "severity": "warning", "message": "Whole file.",
          "first_line": 0, "first_column": 0, "last_line": 0, "last_column": 0}]}]})"_json;
  // Comparing parsed values ignores spacing and the order of members; the next test checks those
  // byte by byte.
  EXPECT_EQ(json::parse(out.str()), expected);
  // Parsing skips trailing whitespace, so the final newline needs its own check.
  EXPECT_EQ(out.str().back(), '\n');
}

// The json document's bytes are those of its tree written with an indent of
// two, the members in their order: for no input, for the three inputs, and
// for inputs whose text runs to megabytes.
TEST(OutputForms, JsonDocumentTextIsTheTreeIndentedByTwo) {
  using ordered = nlohmann::ordered_json;
  // Builds the expected tree for one input independently of the writer. It must be an
  // ordered_json, since the plain json type sorts its members by name and the dumped bytes would
  // differ. The status is taken unchanged, which fits only because the documents here are written
  // without strict.
  auto entry = [](const checked_input& input) {
    const check_result& r = input.result;
    ordered e = {{"path", input.path},
                 {"stdin", input.from_stdin},
                 {"read", r.input_read},
                 {"exit_status", r.exit_status},
                 {"failure", r.fatal_message.empty() ? ordered(nullptr) : ordered(r.fatal_message)},
                 {"counts",
                  {{"errors", r.errors},
                   {"warnings", r.warnings},
                   {"infos", r.infos},
                   {"debugs", r.debugs}}},
                 {"diagnostics", ordered::array()}};
    // Only error and warning are told apart, which is enough for the inputs of this test; an info
    // or debug finding would need its own name here.
    for (const check_diagnostic& d : r.diagnostics)
      e["diagnostics"].push_back({{"code", d.code.empty() ? ordered(nullptr) : ordered(d.code)},
                                  {"severity", d.severity == Severity::Error ? "error" : "warning"},
                                  {"message", d.text},
                                  {"first_line", d.span.first_line},
                                  {"first_column", d.span.first_column},
                                  {"last_line", d.span.last_line},
                                  {"last_column", d.span.last_column}});
    return e;
  };
  checked_input many;
  many.path = "many.icm";
  many.result.errors = 30000;
  many.result.exit_status = 1;
  // Every third finding has no code, so null and string codes alternate throughout the long list:
  // 1 and 2 have XX0001, 3 has none.
  for (int64_t i = 1; i <= 30000; ++i)
    many.result.diagnostics.push_back(finding(Severity::Error, {i, 2, i, 9}, i % 3 ? "XX0001" : "",
                                              "Finding number " + std::to_string(i) + "."));
  std::vector<checked_input> big = three_inputs();
  // The order becomes lib/a.icm, many, b.icm, standard input, many, so the long input is tried
  // both between others and as the last one.
  big.insert(big.begin() + 1, many);
  big.push_back(many);
  // The empty list checks how an empty array is laid out, which the other two cannot show for
  // "inputs".
  for (const std::vector<checked_input>& inputs :
       {std::vector<checked_input>{}, three_inputs(), big}) {
    ordered document = {{"tool", {{"name", "tessary"}, {"version", "1.1.1"}}},
                        {"exit_status", run_status(inputs, false)},
                        {"inputs", ordered::array()}};
    for (const checked_input& input : inputs) document["inputs"].push_back(entry(input));
    std::ostringstream out;
    write_json(inputs, {}, out);
    EXPECT_EQ(out.str(), document.dump(2) + "\n") << inputs.size() << " inputs";
  }
}

TEST(OutputForms, SarifLog) {
  std::vector<checked_input> inputs = three_inputs();
  // This becomes level "note" with an end column of 5, one past the 4 given here.
  inputs[0].result.diagnostics.push_back(finding(Severity::Info, {8, 2, 8, 4}, "XX0003", "Note."));
  // The only use of XX0004 is at debug severity, so the log must hold neither a result nor a rule
  // for it.
  inputs[0].result.diagnostics.push_back(
      finding(Severity::Debug, {9, 1, 9, 1}, "XX0004", "Trace."));
  // A second finding with a code seen before must reuse rule index 0 and not add another rule.
  inputs[0].result.diagnostics.push_back(
      finding(Severity::Error, {10, 1, 10, 1}, "XX0001", "Again."));
  std::ostringstream out;
  // The status also appears in the log as exitCode, and the one unreadable input makes
  // executionSuccessful false for the whole run. Standard input has no URI and is described in
  // words instead.
  EXPECT_EQ(write_sarif(inputs, {}, out), 1);
  // Rules sorted by code, only for codes that occur outside DEBUG; the end
  // column is one past the last; the unreadable input is a notification.
  const json expected = R"({
    "$schema": "https://json.schemastore.org/sarif-2.1.0.json",
    "version": "2.1.0",
    "runs": [{
      "tool": {"driver": {"name": "tessary", "version": "1.1.1", "rules": [
        {"id": "XX0001", "defaultConfiguration": {"level": "error"}},
        {"id": "XX0002", "defaultConfiguration": {"level": "warning"}},
        {"id": "XX0003", "defaultConfiguration": {"level": "note"}}]}},
      "invocations": [{"executionSuccessful": false, "exitCode": 1,
        "toolExecutionNotifications": [{"level": "error",
          "message": {"text": "b.icm: No such file or directory"},
          "locations": [{"physicalLocation": {"artifactLocation": {"uri": "b.icm"}}}]}]}],
      "columnKind": "unicodeCodePoints",
      "results": [
        {"ruleId": "XX0001", "level": "error", "message": {"text": "Bad thing."},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "lib/a.icm"},
           "region": {"startLine": 3, "startColumn": 1, "endLine": 3, "endColumn": 10}}}],
         "ruleIndex": 0},
        {"level": "warning", "message": {"text": "Odd thing."},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "lib/a.icm"},
           "region": {"startLine": 5, "startColumn": 7, "endLine": 6, "endColumn": 3}}}]},
        {"ruleId": "XX0003", "level": "note", "message": {"text": "Note."},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "lib/a.icm"},
           "region": {"startLine": 8, "startColumn": 2, "endLine": 8, "endColumn": 5}}}],
         "ruleIndex": 2},
        {"ruleId": "XX0001", "level": "error", "message": {"text": "Again."},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "lib/a.icm"},
           "region": {"startLine": 10, "startColumn": 1, "endLine": 10, "endColumn": 2}}}],
         "ruleIndex": 0},
        {"ruleId": "XX0002", "level": "warning", "message": {"text": "Whole file."},
         "locations": [{"physicalLocation": {"artifactLocation":
           {"description": {"text": "standard input"}}}}],
         "ruleIndex": 1}]}]})"_json;
  EXPECT_EQ(json::parse(out.str()), expected);
}

// A diagnostic that names a place in another file (a Touchstone file's line,
// or the file as a whole): json gives it as "related", sarif as a related
// location whose region is the line alone, or none for the whole file.
// Both documents, kept as text while the inputs come, are their own trees
// written with an indent of two, also when they run to megabytes: results
// with and without a code (whose rule index comes last), a related place,
// inputs without findings and one that could not be read.
TEST(OutputForms, DocumentsAreTheirTreesIndentedByTwo) {
  checked_input many;
  many.path = "many.icm";
  many.result.errors = 20000;
  many.result.exit_status = 1;
  // The remainders mix the cases: 1 is an error and 2 a warning, both with XX0001; 3 has no code;
  // 15 has XX0002. One code thus occurs at two severities.
  for (int64_t i = 1; i <= 20000; ++i)
    many.result.diagnostics.push_back(
        finding(i % 2 ? Severity::Error : Severity::Warning, {i, 2, i, 9},
                i % 3 ? "XX0001" : (i % 5 ? "" : "XX0002"), "Finding " + std::to_string(i) + "."));
  // Index 7 is finding 8, a warning with code XX0001, so this result has both a related place and
  // a rule index.
  many.result.diagnostics[7].related = related_location{"t.s2p", {4, 1, 4, 3}};
  checked_input none;
  none.path = "none.icm";
  std::vector<checked_input> big = three_inputs();
  big.insert(big.begin() + 1, many);
  big.push_back(none);
  big.push_back(many);
  for (const std::vector<checked_input>& inputs :
       {std::vector<checked_input>{}, std::vector<checked_input>{none}, three_inputs(), big})
    for (auto write : {write_json, write_sarif}) {
      std::ostringstream out;
      write(inputs, {}, out);
      const std::string text = out.str();
      // The text is compared with its own parsed tree, so this proves the layout and that the
      // document parses, not that the values are right. ordered_json keeps the members as they
      // were read; with sorted members the dump would not match.
      EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n") << inputs.size();
    }
}

TEST(OutputForms, ARelatedPlaceIsASecondLocation) {
  checked_input a;
  a.path = "m/a.icm";
  a.result.errors = 1;
  a.result.exit_status = 1;
  a.result.diagnostics = {finding(Severity::Error, {7, 11, 7, 16}, "XX0005", "t.s2p line 4: bad."),
                          finding(Severity::Info, {7, 11, 7, 16}, "XX0006", "t.s2p: fine.")};
  // Column 0 means that only the line is known: json repeats the zeros, while sarif gives a region
  // with startLine 4 and nothing more.
  a.result.diagnostics[0].related = related_location{"m/t.s2p", {4, 0, 4, 0}};
  // The empty span stands for the file as a whole, so sarif leaves out the region and json shows
  // four zeros.
  a.result.diagnostics[1].related = related_location{"m/t.s2p", {}};
  std::ostringstream json_out;
  write_json({a}, {}, json_out);
  // Copied out of the parsed document, which is a temporary and is gone after this statement.
  const json diagnostics = json::parse(json_out.str())["inputs"][0]["diagnostics"];
  EXPECT_EQ(diagnostics[0]["related"], R"({"path": "m/t.s2p", "first_line": 4, "first_column": 0,
                                           "last_line": 4, "last_column": 0})"_json);
  EXPECT_EQ(diagnostics[1]["related"], R"({"path": "m/t.s2p", "first_line": 0, "first_column": 0,
                                           "last_line": 0, "last_column": 0})"_json);
  std::ostringstream sarif_out;
  write_sarif({a}, {}, sarif_out);
  const json results = json::parse(sarif_out.str())["runs"][0]["results"];
  EXPECT_EQ(results[0]["relatedLocations"], R"([{"id": 0,
    "physicalLocation": {"artifactLocation": {"uri": "m/t.s2p"}, "region": {"startLine": 4}},
    "message": {"text": "the place in the file the model names"}}])"_json);
  EXPECT_EQ(results[1]["relatedLocations"], R"([{"id": 0,
    "physicalLocation": {"artifactLocation": {"uri": "m/t.s2p"}},
    "message": {"text": "the place in the file the model names"}}])"_json);
  // Without a related place there is no such field.
  std::ostringstream plain;
  write_json(three_inputs(), {}, plain);
  EXPECT_FALSE(json::parse(plain.str())["inputs"][0]["diagnostics"][0].contains("related"));
}

TEST(OutputForms, SarifUrisAreRelativeAndEscaped) {
  struct uri_case {
    std::string path;
    std::string uri;
  };
  // The directory the test runs in is read at run time, as the third case needs an absolute path
  // below it to show that this part is removed.
  const std::string here = std::filesystem::current_path().string();
  // In turn: a leading "./" and a doubled slash are dropped; colon, space and "#" are
  // percent-escaped, since a bare colon could be read as the end of a URI scheme; a path under the
  // working directory becomes relative; a leading ".." is kept.
  const uri_case cases[] = {
      {"./lib//a.icm", "lib/a.icm"},
      {"c:odd name#1.icm", "c%3Aodd%20name%231.icm"},
      {here + "/sub/x.icm", "sub/x.icm"},
      {"../up.icm", "../up.icm"},
  };
  for (const auto& c : cases) {
    checked_input input;
    input.path = c.path;
    // One finding is enough to give the log a results[0], from which the URI is read.
    input.result.diagnostics = {finding(Severity::Error, {1, 1, 1, 1}, "", "E.")};
    std::ostringstream out;
    write_sarif({input}, {}, out);
    json log = json::parse(out.str());
    EXPECT_EQ(
        log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
        c.uri)
        << c.path;
  }
}

TEST(OutputForms, DocumentsStayValidUtf8WhateverTheMessageHolds) {
  std::vector<checked_input> inputs = {three_inputs()[0]};
  // The path holds a byte that is invalid in UTF-8, as paths go into the documents too. In the
  // message below the literal is split because b, c and d are hex digits and would otherwise be
  // taken into the escape before them.
  inputs[0].path = "bad\xff.icm";
  // A lone continuation byte, a NUL, a cut two-byte sequence, a valid "é".
  inputs[0].result.diagnostics[0].text = std::string(
      "a\x80"
      "b\0c\xc3"
      "d\xc3\xa9",
      10);
  for (output_format format : {output_format::json, output_format::sarif}) {
    std::ostringstream out;
    write_report(format, inputs, {}, out, out);
    json document = json::parse(out.str());  // throws on invalid UTF-8
    const json& message = format == output_format::json
                              ? document["inputs"][0]["diagnostics"][0]["message"]
                              : document["runs"][0]["results"][0]["message"]["text"];
    // Each of the two invalid bytes becomes the three bytes of U+FFFD, while the NUL and the valid
    // "é" pass unchanged. The 10 bytes given, nine plus the literal's closing NUL, thus grow by
    // two times two to 14.
    EXPECT_EQ(message.get<std::string>(), std::string("a\xef\xbf\xbd"
                                                      "b\0c\xef\xbf\xbd"
                                                      "d\xc3\xa9",
                                                      14))
        << output_format_name(format);
  }
  std::ostringstream out;
  write_json(inputs, {}, out);
  EXPECT_EQ(json::parse(out.str())["inputs"][0]["path"], "bad\xef\xbf\xbd.icm");
}

TEST(OutputForms, FormatNames) {
  // Each name must lead back to its own format, so a new format needs an entry in both directions
  // and in this list.
  for (output_format f :
       {output_format::text, output_format::gnu, output_format::json, output_format::sarif})
    EXPECT_EQ(output_format_named(output_format_name(f)), f);
  // Names are matched with their case, and an empty name gives no value instead of a default
  // format.
  EXPECT_EQ(output_format_named("Text"), std::nullopt);
  EXPECT_EQ(output_format_named(""), std::nullopt);
}

}  // namespace
}  // namespace tessary
