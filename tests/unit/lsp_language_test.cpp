// The language layer of the language server, tested on plain values: the
// positions editors count, the vocabulary by context, completion on typed
// text, and the answers an analysis gives over a shipped example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/language.hpp"
#include "lsp/text_positions.hpp"
#include "lsp/vocabulary_help.hpp"
#include "scanner/vocabulary.hpp"

namespace tessary::lsp {
namespace {

// "a", "é" (2 bytes), an emoji outside the basic plane (4 bytes, two UTF-16
// units), "b".
const std::string mixed = "a\xC3\xA9\xF0\x9F\x98\x80" "b";

TEST(LspPositions, Utf16UnitsOfEachPrefix) {
  struct row {
    std::string line;
    std::size_t bytes;
    int64_t units;
  };
  const std::vector<row> rows = {
      {mixed, 0, 0}, {mixed, 1, 1}, {mixed, 3, 2}, {mixed, 7, 4}, {mixed, 8, 5},
      // Past the end counts the whole line.
      {mixed, 99, 5},
      // Inside a character: the character counts once it has begun.
      {mixed, 2, 2}, {mixed, 4, 4},
      // A Latin-1 byte is no UTF-8 sequence: one character each.
      {"a\xE9" "b", 3, 3}, {"\xE9\xE9", 1, 1},
      // A lead byte whose sequence is cut short, an overlong form, a
      // surrogate: each byte one character.
      {"\xF0\x9F" "x", 3, 3}, {"\xC0\xAF", 2, 2}, {"\xED\xA0\x80", 3, 3},
  };
  for (const auto& r : rows) EXPECT_EQ(utf16_length(r.line, r.bytes), r.units) << r.bytes;
}

TEST(LspPositions, ByteOfEachUtf16Character) {
  const std::vector<std::pair<int64_t, std::size_t>> rows = {
      {0, 0}, {1, 1}, {2, 3}, {3, 3} /* inside the pair: its start */, {4, 7}, {5, 8}, {9, 8}, {-1, 0}};
  for (const auto& [character, byte] : rows) EXPECT_EQ(byte_of_utf16(mixed, character), byte) << character;
}

TEST(LspPositions, SpansBecomeExclusiveRanges) {
  const source_text text("ab\r\nxyz\xC3\xA9" "12\nlast");
  EXPECT_EQ(text.line_count(), 3u);
  EXPECT_EQ(text.line(0), "ab");  // without its CR LF
  EXPECT_EQ(text.line(5), "");
  struct row {
    source_span span;
    text_range range;
  };
  const std::vector<row> rows = {
      // Bytes 3 to 5 of line 2: "z" and both bytes of "é".
      {{2, 3, 2, 5}, {{1, 2}, {1, 4}}},
      // A last column on the first byte of "é" still takes the whole of it.
      {{2, 3, 2, 4}, {{1, 2}, {1, 4}}},
      // One byte, "x".
      {{2, 1, 2, 1}, {{1, 0}, {1, 1}}},
      // A last column of 0, or past the end: to the end of the line.
      {{2, 2, 2, 0}, {{1, 1}, {1, 6}}},
      {{1, 1, 1, 40}, {{0, 0}, {0, 2}}},
      // Across lines.
      {{1, 2, 3, 2}, {{0, 1}, {2, 2}}},
      // No place: the start of the document.
      {{0, 0, 0, 0}, {{0, 0}, {0, 0}}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text.range_of(r.span), r.range)
        << r.span.first_line << ":" << r.span.first_column << "-" << r.span.last_column;
  }
  EXPECT_EQ(text.byte_in_line({1, 4}), 5u);
}

TEST(LspVocabulary, KeywordsAreKnownAtTheStartOfALineOnly) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"[ICM Pin Map] pm1", "[ICM Pin Map]"},
      {"[icm  pin_map]", "[ICM Pin Map]"},
      {"[ICM_Model_List]", "[ICM Model List]"},
      {"[Row] 1", "[Row]"},
      {"[Comment Char] #_char", "[Comment Char]"},
      {" [ICM Ver] 1.1", ""},
      {"[ICM Pin", ""},
      {"[No Such Keyword]", ""},
      {"Pin_order Row_ordered", ""},
  };
  for (const auto& [line, keyword] : rows) {
    const int k = keyword_at_line_start(line);
    EXPECT_EQ(k < 0 ? std::string() : std::string(keyword_text(k)), keyword) << line;
  }
  for (int k = 0; k < keyword_count(); ++k) EXPECT_FALSE(keyword_description(k).empty()) << k;
}

TEST(LspVocabulary, EverySubparameterIsDescribedUnderEachOfItsKeywords) {
  for (const auto& entry : subparameters) {
    const auto allowed = subparameters_under(entry.context);
    const allowed_subparameter* found = find_subparameter(allowed, entry.name);
    ASSERT_NE(found, nullptr) << entry.name;
    EXPECT_FALSE(found->description.empty()) << entry.name << " under token " << entry.context;
    EXPECT_EQ(found->takes_equals, entry.form != equals_form::none) << entry.name;
  }
  // Each name once under its keyword, though the scanner has a rule with
  // and one without "=".
  EXPECT_EQ(subparameters_under(ICM_PIN_MAP).size(), 4u);
}

std::vector<std::string> labels(const std::vector<completion_entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.label);
  return out;
}

TEST(LspCompletion, OffersWhatTheLineExpects) {
  struct row {
    const char* what;
    std::string text;  // the cursor stands at the end
    std::vector<std::string> offered;
  };
  const std::vector<row> rows = {
      {"subparameters of a pin map", "[ICM Pin Map] pm1\n",
       {"Pin_order", "Num_of_rows=", "Num_of_columns=", "Pin_list"}},
      {"subparameters of a tree path, typed in part", "[Tree Path Description]\nModel_pinmap a\nSec",
       {"Model_pinmap", "Side", "Fork", "Endfork", "Section", "Mult=", "Len="}},
      {"subparameters of a nodal path", "[Nodal Path Description]\n",
       {"Model_nodemap", "Side", "N_section", "Mult=", "Len="}},
      {"a model's subparameters after its description", "[Begin ICM Model] m\n",
       {"ICM_model_type", "SGR", "Ref_impedance="}},
      {"pin orders", "[ICM Pin Map] pm1\nPin_order R", {"Row_ordered", "Column_ordered", "Unordered"}},
      {"model types", "[Begin ICM Model] m\nICM_model_type ",
       {"SLM_general", "SLM_quiescent", "SLM_even_mode", "SLM_odd_mode", "MLM", "S-parameter"}},
      {"matrix forms on the keyword's line", "[Inductance Matrix] ",
       {"Banded_matrix", "Diagonal_matrix", "Full_matrix", "Sparse_matrix"}},
      {"derivation methods", "[Derivation Method]   Dis", {"Lumped", "Distributed"}},
      {"matings in the model list", "[ICM Model List]\nm1 ", {"Mated", "Unmated_side_A", "Unmated_side_B"}},
      {"the extent of a section", "[Tree Path Description]\nSection ", {"Len=", "Mult="}},
      {"nothing after a matrix form", "[Inductance Matrix] Full_matrix ", {}},
      {"nothing inside a keyword's brackets once closed", "[Row] 1\n 0.5 ", {}},
      {"nothing before the first keyword", "| a comment\n", {}},
  };
  for (const auto& r : rows) {
    const source_text text(r.text);
    const auto last_line = static_cast<int64_t>(text.line_count()) - (r.text.back() == '\n' ? 0 : 1);
    const std::string_view line = text.line(static_cast<std::size_t>(last_line));
    EXPECT_EQ(labels(completions(text, nullptr, {last_line, static_cast<int64_t>(line.size())})),
              r.offered)
        << r.what;
  }
}

TEST(LspCompletion, KeywordsAfterABracketReplaceWhatIsTyped) {
  const source_text text("[Begin Header]\n[ICM P");
  const auto entries = completions(text, nullptr, {1, 6});
  ASSERT_EQ(entries.size(), 40u);
  EXPECT_EQ(entries[0].label, "[Begin Header]");
  EXPECT_EQ(entries[0].replace, (text_range{{1, 0}, {1, 6}}));
  // Not in column 1, or with the bracket closed: no keywords.
  EXPECT_TRUE(completions(source_text("[Begin Header]\n [ICM"), nullptr, {1, 5}).empty());
  EXPECT_TRUE(completions(source_text("[Begin Header]\n"), nullptr, {0, 14}).empty());
}

TEST(LspSettings, ChooseTheCheckersOptions) {
  settings chosen;
  check_options o = options_for(chosen, "/models/a b/cable.icm");
  EXPECT_EQ(o.version, version_mode::honour_file);  // the file's [ICM Ver]
  EXPECT_EQ(o.verbosity, 1);
  EXPECT_EQ(o.input_file_name, std::optional<std::string>("cable.icm"));
  EXPECT_EQ(o.model_directory, std::filesystem::path("/models/a b/"));
  chosen.version = "1.1";
  chosen.show_info = true;
  o = options_for(chosen, "");
  EXPECT_EQ(o.version, version_mode::default_rules);
  EXPECT_EQ(o.verbosity, 2);
  EXPECT_EQ(o.input_file_name, std::nullopt);
  chosen.version = "1.0";
  o = options_for(chosen, "");
  EXPECT_EQ(o.version, version_mode::force);
  EXPECT_EQ(o.forced_version_text, "1.0");
  EXPECT_EQ(code_link("file:///doc/diagnostics.md", "ICM3104"), "file:///doc/diagnostics.md#icm3104");
}

std::string example(const char* name) {
  std::ifstream in(std::string(TESSARY_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The `deep` setting turns on the data checks: the 2 x 2 inductance matrix
// [[1.5, 1.8], [1.8, 1.5]] nH has the eigenvalues 3.3 nH and -0.3 nH, so it
// is not positive semidefinite (k = 1.8 / 1.5 = 1.2), at its keyword on line
// 26; without the setting the file is clean.
TEST(LspAnalysis, DeepSettingRunsTheDataChecks) {
  std::ifstream in(std::string(TESSARY_SOURCE_DIR) + "/docs/examples/icm5011.icm", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  settings chosen;
  EXPECT_TRUE(analysis(s.str(), 1, options_for(chosen, ""), chosen).diagnostics().empty());
  chosen.deep = true;
  EXPECT_TRUE(options_for(chosen, "").deep);
  const auto found = analysis(s.str(), 2, options_for(chosen, ""), chosen).diagnostics();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].severity, diagnostic_severity::error);
  EXPECT_EQ(found[0].code, "ICM5011");
  EXPECT_EQ(found[0].range.start, (text_position{25, 0}));
}

TEST(LspAnalysis, FindingsOfABrokenCopy) {
  std::string text = example("cable_assembly.icm");
  const std::string method = "[Derivation Method]     Lumped";
  text.replace(text.find(method), method.size(), "[Derivation Method]     Lumpy");
  settings chosen;
  const analysis a(text, 7, options_for(chosen, "/m/cable_assembly.icm"), chosen);
  EXPECT_EQ(a.version(), 7);
  const auto found = a.diagnostics();
  // Line 55: the refused method (from its column 25 over its five letters)
  // and the Lumped assumed for it (at the keyword).
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].severity, diagnostic_severity::warning);
  EXPECT_EQ(found[0].range.start, (text_position{54, 0}));
  EXPECT_EQ(found[1].severity, diagnostic_severity::error);
  EXPECT_EQ(found[1].code, "ICM2724");
  EXPECT_EQ(found[1].range, (text_range{{54, 24}, {54, 29}}));
  const auto hover = a.hover({54, 26});
  ASSERT_TRUE(hover);
  EXPECT_NE(hover->markdown.find("ICM2724"), std::string::npos);
  EXPECT_NE(hover->markdown.find("#icm2724"), std::string::npos);
}

#ifdef TESSARY_HAVE_MODEL
std::vector<int64_t> lines_of(const std::vector<name_site>& sites) {
  std::vector<int64_t> out;
  for (const auto& s : sites) out.push_back(s.range.start.line);
  return out;
}
#endif

TEST(LspAnalysis, NamesOfTheCableExample) {
#ifndef TESSARY_HAVE_MODEL
  GTEST_SKIP() << "the library has no document model yet";
#else
  settings chosen;
  const analysis a(example("cable_assembly.icm"), 1, options_for(chosen, ""), chosen);
  // The last N_section runs over lines 39 and 40; its name paddle_card
  // stands on line 40 from column 30.
  const auto target = a.definition({39, 30});
  ASSERT_TRUE(target);
  EXPECT_EQ(target->range, (text_range{{53, 24}, {53, 35}}));
  EXPECT_EQ(lines_of(a.references({53, 30}, false)), (std::vector<int64_t>{36, 39}));
  EXPECT_EQ(lines_of(a.references({53, 30}, true)), (std::vector<int64_t>{36, 39, 53}));
  // Both Model_nodemap lines name tw2_end, defined on line 46.
  EXPECT_EQ(lines_of(a.references({34, 16}, true)), (std::vector<int64_t>{34, 40, 45}));
  // The model list line names the model defined on line 29.
  EXPECT_EQ(a.definition({26, 3})->range.start.line, 28);
  // A node name in the parentheses is no section.
  EXPECT_FALSE(a.definition({36, 13}));

  EXPECT_EQ(a.hover({37, 44})->markdown, "Section twinax: Distributed, 2 x 2");
  EXPECT_EQ(a.hover({34, 16})->markdown, "Node map tw2_end: 4 nodes");
  const auto keyword = a.hover({72, 3});
  ASSERT_TRUE(keyword);
  EXPECT_EQ(keyword->markdown.rfind("**[Derivation Method]**", 0), 0u);
  EXPECT_EQ(keyword->range, (text_range{{72, 0}, {72, 19}}));
  const auto side = a.hover({35, 1});
  ASSERT_TRUE(side);
  EXPECT_EQ(side->markdown.rfind("**Side** (under [Nodal Path Description])", 0), 0u);
  EXPECT_FALSE(a.hover({19, 0}));  // an empty line

  const auto outline = a.symbols();
  std::vector<std::string> top;
  for (const auto& s : outline) top.push_back(s.name);
  EXPECT_EQ(top, (std::vector<std::string>{"Header", "TW-2", "paddle_card", "twinax"}));
  const auto& model = outline[1].children.at(0);
  EXPECT_EQ(model.name, "tw2_half_meter");
  std::vector<std::string> path;
  for (const auto& s : model.children) path.push_back(s.name);
  EXPECT_EQ(path, (std::vector<std::string>{"tw2_end", "paddle_card", "twinax", "paddle_card", "tw2_end"}));
  std::vector<std::string> matrices;
  for (const auto& s : outline[3].children) matrices.push_back(s.name);
  EXPECT_EQ(matrices, (std::vector<std::string>{"Resistance Matrix", "Inductance Matrix",
                                                "Capacitance Matrix", "Conductance Matrix"}));
  for (const auto& s : outline) {
    EXPECT_TRUE(s.range.contains(s.selection.start) && s.range.contains(s.selection.end)) << s.name;
  }

  // Folds: the header (lines 7 to 19), the family, the model, the node map,
  // each section and each matrix of more than one line.
  const auto folds = a.folding();
  ASSERT_FALSE(folds.empty());
  EXPECT_EQ(folds[0].start_line, 6);
  EXPECT_EQ(folds[0].end_line, 18);

  // Completion takes the defined names from the analysis.
  const source_text typed("[Tree Path Description]\nSection Len=0.5 ");
  EXPECT_EQ(labels(completions(typed, &a, {1, 16})),
            (std::vector<std::string>{"paddle_card", "twinax"}));
#endif
}

TEST(LspAnalysis, LinksToTheFilesAModelNames) {
#ifndef TESSARY_HAVE_MODEL
  GTEST_SKIP() << "the library has no document model yet";
#else
  // The model list line gains an image: "tw2.png" from column 33.
  std::string text = example("cable_assembly.icm");
  const std::string entry = "tw2_half_meter   Mated    20p";
  text.replace(text.find(entry), entry.size(), entry + "   tw2.png");
  settings chosen;
  const analysis a(text, 1, options_for(chosen, "/m/cable_assembly.icm"), chosen);
  const auto links = a.links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].path, "/m/tw2.png");
  EXPECT_EQ(links[0].range, (text_range{{26, 32}, {26, 39}}));
#endif
}

}  // namespace
}  // namespace tessary::lsp
