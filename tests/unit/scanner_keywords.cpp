// Keywords in column 1, unknown keywords, and subparameters in their
// keyword's context.
#include <gtest/gtest.h>

#include <string>

#include "scanner_harness.hpp"

namespace tessary::scanner_test {
namespace {

// Each case read as it is, where fewer bytes are held than the word keys
// read, and with blank lines after it, so that the keys and the candidate
// left alone by them are used, with and without that candidate run at once.
// The blank lines move only where the end of the input is found.
struct padded_scan {
  const char* what;
  bool padded;
  scan_options options;
  std::string padding() const { return padded ? std::string(40, '\n') : std::string(); }
  lines cut(const lines& tokens) const {
    return padded && !tokens.empty() ? lines(tokens.begin(), tokens.end() - 1) : tokens;
  }
};
const padded_scan padded_scans[] = {
    {"as written", false, {}},
    {"padded", true, {}},
    {"padded, sole candidates among the others", true, {.sole_candidates = false}},
};

struct keyword_case {
  const char* input;
  lines tokens;
  lines findings;
};

TEST(ScannerKeywords, Cases) {
  const keyword_case cases[] = {
      // Any letter case, an underscore between the words: the canonical text.
      {"[begin_header]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "end 1:15-1:15"},
       {}},
      // Two blanks between the words: unknown; the lines up to the next
      // keyword are skipped.
      {"[Begin Header]\n[Begin  Header]\nfoo\n[Date] x\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "DATE '[Date]' 4:1-4:6",
        "WORD 'x' 4:8-4:8", "END_OF_LINE 4:8-4:8", "end 4:8-4:8"},
       {"ERROR 2:1 Unknown keyword '[Begin  Header]'.", "ERROR 3:4 Orphaned line."}},
      // Not in column 1: words.
      {"[Begin Header]\n [ICM Ver]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "WORD '[ICM' 2:2-2:5",
        "WORD 'Ver]' 2:7-2:10", "END_OF_LINE 2:10-2:10", "end 2:10-2:10"},
       {"WARNING 2:2 Keyword [ICM Ver], is NOT in column 1."}},
      // Out of column 1 an unknown keyword is a word without a report;
      // [Comment Char] is warned about like any keyword.
      {"[Begin Header]\nx [Foo] [Comment Char]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "WORD 'x' 2:1-2:1",
        "WORD '[Foo]' 2:3-2:7", "WORD '[Comment' 2:9-2:16", "WORD 'Char]' 2:18-2:22",
        "END_OF_LINE 2:22-2:22", "end 2:22-2:22"},
       {"WARNING 2:9 Keyword [Comment Char], is NOT in column 1."}},
      // An unknown keyword followed by a letter: the letter orphans its line.
      {"[Begin Header]\n[Foo]x\nmore\n[End]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "END '[End]' 4:1-4:5",
        "END_OF_LINE 4:6-4:6", "end 4:6-4:6"},
       {"ERROR 2:1 Unknown keyword '[Foo]'.", "ERROR 2:7 Orphaned line.",
        "ERROR 3:5 Orphaned line."}},
      // After [End] nothing is read as a token.
      {"[Begin Header]\n[End]\n[Date] junk\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15", "END '[End]' 2:1-2:5",
        "END_OF_LINE 2:6-2:6", "end 3:12-3:12"},
       {}},
      // A second [Begin Header] is a keyword again.
      {"[Begin Header]\n[BEGIN HEADER]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
        "BEGIN_HEADER '[Begin Header]' 2:1-2:14", "END_OF_LINE 2:15-2:15", "end 2:15-2:15"},
       {}},
      {"[Begin Header]\n[ICM S-Parameter] [End ICM Section]\n",
       {"BEGIN_HEADER '[Begin Header]' 1:1-1:14", "END_OF_LINE 1:15-1:15",
        "ICM_S_PARAMETER '[ICM S-parameter]' 2:1-2:17", "WORD '[End' 2:19-2:22",
        "WORD 'ICM' 2:24-2:26", "WORD 'Section]' 2:28-2:35", "END_OF_LINE 2:35-2:35",
        "end 2:35-2:35"},
       {"WARNING 2:19 Keyword [End ICM Section], is NOT in column 1."}},
  };
  for (const keyword_case& c : cases)
    for (const padded_scan& way : padded_scans) {
      SCOPED_TRACE(c.input);
      SCOPED_TRACE(way.what);
      auto r = scan_text(c.input + way.padding(), {}, way.options);
      EXPECT_EQ(way.cut(r.tokens), way.cut(c.tokens));
      EXPECT_EQ(r.findings, c.findings);
    }
}

TEST(ScannerKeywords, AKeywordTokenTracesItsSpelling) {
  auto r = scan_text("[begin_HEADER]\n");
  EXPECT_EQ(r.debug[0], "DEBUG 1:1 lex token: type=259, keyword \"[begin_HEADER]\"");
}

struct subparameter_case {
  const char* body;  // after "[Begin Header]\n"
  bool disable_after_keyword;
  lines tokens;  // after the header line
  lines findings;
};

TEST(ScannerSubparameters, Cases) {
  const subparameter_case cases[] = {
      {"[Begin ICM Model] m\nref_impedance = 50\n",
       false,
       {"BEGIN_ICM_MODEL '[Begin ICM Model]' 2:1-2:17", "WORD 'm' 2:19-2:19",
        "END_OF_LINE 2:19-2:19", "Ref_impedance_EQ 'Ref_impedance' 3:1-3:13",
        "NUMBER '50' 3:17-3:18", "END_OF_LINE 3:19-3:19", "end 3:19-3:19"},
       {"ERROR 3:1 Subparameter 'ref_impedance' is not correctly cased.  Use 'Ref_impedance'."}},
      {"[Begin ICM Model] m\nRef_impedance 50\n",
       false,
       {"BEGIN_ICM_MODEL '[Begin ICM Model]' 2:1-2:17", "WORD 'm' 2:19-2:19",
        "END_OF_LINE 2:19-2:19", "Ref_impedance_EQ 'Ref_impedance' 3:1-3:13",
        "NUMBER '50' 3:15-3:16", "END_OF_LINE 3:17-3:17", "end 3:17-3:17"},
       {"ERROR 3:1 'Ref_impedance' must be separated from its value by an '='."}},
      // Subparameters disabled: a word, also where the keyword allows it.
      {"[ICM Model List]\nSide x\n",
       true,
       {"ICM_MODEL_LIST '[ICM Model List]' 2:1-2:16", "END_OF_LINE 2:17-2:17",
        "WORD 'Side' 3:1-3:4", "WORD 'x' 3:6-3:6", "END_OF_LINE 3:6-3:6", "end 3:6-3:6"},
       {}},
      {"[Tree Path Description]\nSide x\n",
       true,
       {"TREE_PATH_DESCRIPTION '[Tree Path Description]' 2:1-2:23", "END_OF_LINE 2:24-2:24",
        "WORD 'Side' 3:1-3:4", "WORD 'x' 3:6-3:6", "END_OF_LINE 3:6-3:6", "end 3:6-3:6"},
       {}},
      {"[Tree Path Description]\nSidexyz\n",
       false,
       {"TREE_PATH_DESCRIPTION '[Tree Path Description]' 2:1-2:23", "END_OF_LINE 2:24-2:24",
        "Side 'Side' 3:1-3:4", "WORD 'xyz' 3:5-3:7", "END_OF_LINE 3:7-3:7", "end 3:7-3:7"},
       {}},
      {"[ICM Model List]\nLen_abc 1\n",
       true,
       {"ICM_MODEL_LIST '[ICM Model List]' 2:1-2:16", "END_OF_LINE 2:17-2:17",
        "WORD 'Len_abc' 3:1-3:7", "WORD '1' 3:9-3:9", "END_OF_LINE 3:9-3:9", "end 3:9-3:9"},
       {}},
      // Out of its context an "=" form is part of a word.
      {"[ICM Pin Map] p\nMult=5\n",
       false,
       {"ICM_PIN_MAP '[ICM Pin Map]' 2:1-2:13", "WORD 'p' 2:15-2:15", "END_OF_LINE 2:15-2:15",
        "WORD 'Mult=5' 3:1-3:6", "END_OF_LINE 3:6-3:6", "end 3:6-3:6"},
       {}},
      // Every blank after the name is a shorter prefix to decline.
      {"[ICM Pin Map] p\nMult                                                                      "
       "                              =5\n",
       false,
       {"ICM_PIN_MAP '[ICM Pin Map]' 2:1-2:13", "WORD 'p' 2:15-2:15", "END_OF_LINE 2:15-2:15",
        "WORD 'Mult' 3:1-3:4", "WORD '=5' 3:105-3:106", "END_OF_LINE 3:106-3:106",
        "end 3:106-3:106"},
       {}},
      // The second rule of the name takes it under its own keyword.
      {"[Nodal Path Description] n\nMult = 5\n",
       false,
       {"NODAL_PATH_DESCRIPTION '[Nodal Path Description]' 2:1-2:24", "WORD 'n' 2:26-2:26",
        "END_OF_LINE 2:26-2:26", "Mult_EQ 'Mult' 3:1-3:4", "NUMBER '5' 3:8-3:8",
        "END_OF_LINE 3:9-3:9", "end 3:9-3:9"},
       {}},
      // The TABs and the "=" given back are read again in Number.
      {"[Tree Path Description]\nLen\t=\t5\n",
       false,
       {"TREE_PATH_DESCRIPTION '[Tree Path Description]' 2:1-2:23", "END_OF_LINE 2:24-2:24",
        "Len_EQ 'Len' 3:1-3:3", "NUMBER '5' 3:7-3:7", "END_OF_LINE 3:8-3:8", "end 3:8-3:8"},
       {"WARNING 3:4 One or more TAB characters were found. The use of TABs is discouraged."}},
      // N_section announces a node name.
      {"[Nodal Path Description]\nN_section (a1 b2)\n",
       false,
       {"NODAL_PATH_DESCRIPTION '[Nodal Path Description]' 2:1-2:24", "END_OF_LINE 2:25-2:25",
        "N_section 'N_section' 3:1-3:9", "( 3:11-3:11", "NODE_NAME 'a1' 3:12-3:13",
        "WORD 'b2)' 3:15-3:17", "END_OF_LINE 3:17-3:17", "end 3:17-3:17"},
       {}},
      {"[Resistance Matrix] Banded_matrix\n[Capacitance Matrix] full_MATRIX\n",
       false,
       {"RESISTANCE_MATRIX '[Resistance Matrix]' 2:1-2:19",
        "Banded_matrix 'Banded_matrix' 2:21-2:33", "END_OF_LINE 2:34-2:34",
        "CAPACITANCE_MATRIX '[Capacitance Matrix]' 3:1-3:20", "Full_matrix 'Full_matrix' 3:22-3:32",
        "END_OF_LINE 3:33-3:33", "end 3:33-3:33"},
       {"ERROR 3:22 Subparameter 'full_MATRIX' is not correctly cased.  Use 'Full_matrix'."}},
  };
  // With the subparameters out of context left untried and with every one
  // tried.
  for (bool guards : {true, false})
    for (const padded_scan& way : padded_scans)
      for (const subparameter_case& c : cases) {
        SCOPED_TRACE(c.body);
        SCOPED_TRACE(guards ? "guarded" : "every subparameter tried");
        SCOPED_TRACE(way.what);
        script s;
        bool disable = c.disable_after_keyword;
        s.after = [disable](Scanner& scanner, int code, int) {
          if (disable && code > BEGIN_HEADER && code < LAST_KEYWORD)
            scanner.scan_disable_subparameters();
        };
        scan_options options = way.options;
        options.context_guards = guards;
        auto r = scan_text(std::string("[Begin Header]\n") + c.body + way.padding(), s, options);
        ASSERT_GE(r.tokens.size(), 2u);
        EXPECT_EQ(way.cut(lines(r.tokens.begin() + 2, r.tokens.end())), way.cut(c.tokens));
        EXPECT_EQ(r.findings, c.findings);
      }
}

TEST(ScannerSubparameters, TracesNameTheSpellingThenTheCanonicalName) {
  auto r = scan_text("[Begin Header]\n[Begin ICM Model] m\nsgr 1:2\n");
  lines traces;
  for (const std::string& d : r.debug)
    if (d.find("lex token") != std::string::npos) traces.push_back(d);
  ASSERT_GE(traces.size(), 8u);
  EXPECT_EQ(traces[5], "DEBUG 3:1 lex token: subparameter \"sgr\"");
  EXPECT_EQ(traces[6], "DEBUG 3:1 lex token: type=301, string \"SGR\"");
  // SGR announces the ratio itself.
  EXPECT_EQ(traces[7], "DEBUG 3:5 lex token: type=332, string \"1:2\"");
}

}  // namespace
}  // namespace tessary::scanner_test
