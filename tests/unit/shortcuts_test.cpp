// The shortcuts (blank runs, plain numbers, the numbers of a matrix row and
// the line ends between them taken by the row action, word and text runs,
// subparameters left untried out of their context, the blanks before a
// value, the parser's tables passing through states and its steps in place
// of actions, the words of fixed lists) against the general path, on whole
// checks: the files of the cases and examples, generated matrix sections
// with every kind of row line, and mutations of them and of the examples,
// at every verbosity, sorted and not.  Any difference in counts, status or
// diagnostics fails (see fuzz_shortcuts.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_shortcuts.hpp"

namespace tessary {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every verbosity, sorted and not, with the file's own version honoured and
// with ICM 1.0 forced.
std::vector<check_options> every_option_set() {
  std::vector<check_options> sets;
  for (int verbosity = 1; verbosity <= 3; ++verbosity)
    for (bool sorted : {false, true})
      for (bool forced : {false, true}) {
        check_options o;
        o.verbosity = verbosity;
        o.sorted = sorted;
        if (forced) {
          o.version = version_mode::force;
          o.forced_version_text = "1.0";
        }
        o.input_file_name = "shortcuts.icm";
        sets.push_back(o);
      }
  return sets;
}

void expect_agreement(const std::string& model, const std::string& what) {
  for (const check_options& o : every_option_set()) {
    const std::string difference = shortcut_difference(model, o);
    EXPECT_EQ(difference, "") << what << " at verbosity " << o.verbosity
                              << (o.sorted ? " sorted" : "")
                              << (o.version == version_mode::force ? " 1.0" : "");
  }
}

TEST(Shortcuts, CaseFilesExamplesAndFuzzRegressionsAgree) {
  const std::filesystem::path root(TESSARY_SOURCE_DIR);
  std::size_t files = 0;
  for (const char* dir : {"tests/cases", "examples"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / dir))
      if (e.is_regular_file() && e.path().extension() == ".icm") {
        expect_agreement(read_file(e.path()), e.path().string());
        ++files;
      }
  for (const auto& e : std::filesystem::directory_iterator(root / "fuzz/regressions"))
    if (e.is_regular_file() && e.path().filename() != "README") {
      const std::string bytes = read_file(e.path());
      if (!bytes.empty()) expect_agreement(bytes.substr(1), e.path().string());
    }
  EXPECT_GT(files, 50u);
}

// A complete file with one section holding `keyword` in Full_matrix form
// for `pins` pins at `frequencies` frequencies, each row's values written by
// `row_line(frequency, row)`.
template <class RowLine>
std::string matrix_file(int pins, int frequencies, const std::string& version, RowLine row_line) {
  std::string text =
      "[Begin Header]\n[ICM Ver] " + version +
      "\n[File Name] shortcuts.icm\n[File Rev] 1\n[Date] today\n[Source] here\n"
      "[Notes] none\n[Disclaimer] none\n[Copyright] none\n[End Header]\n"
      "[Begin ICM Family] fam\n[Manufacturer] us\n[ICM Family Description] a family\n"
      "[ICM Model List]\nconn Mated 1.0\n[Begin ICM Model] conn\nICM_model_type MLM\n"
      "[Tree Path Description]\nModel_pinmap top\nSection Mult=1 body\nModel_pinmap bottom\n"
      "[End ICM Model]\n";
  for (const char* side : {"top", "bottom"}) {
    text += std::string("[ICM Pin Map] ") + side + "\nPin_order Unordered\nPin_list\n";
    for (int p = 1; p <= pins; ++p) text += std::to_string(p) + " s" + std::to_string(p) + "\n";
  }
  text += "[End ICM Family]\n[Begin ICM Section] body\n[Derivation Method] Lumped\n";
  for (const char* keyword : {"[Inductance Matrix]", "[Capacitance Matrix]"}) {
    text += std::string(keyword) + " Full_matrix\n";
    for (int f = 0; f < frequencies; ++f) {
      if (version != "1.0" || f == 0) text += "[Frequency] " + std::to_string(f * 1000) + "\n";
      for (int r = 1; r <= pins; ++r)
        text += "[Row] " + std::to_string(r) + "\n" + row_line(f, r, pins);
    }
  }
  return text + "[End ICM Section]\n[End]\n";
}

// A row line of `count` numbers, "1e+-5" at the places `unreal` and a
// number of 22 digits at the places `long_ones`.
std::string many_numbers(int count, const std::vector<int>& unreal,
                         const std::vector<int>& long_ones) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    const auto is_at = [i](const std::vector<int>& places) {
      return std::find(places.begin(), places.end(), i) != places.end();
    };
    line += is_at(unreal) ? "1e+-5" : is_at(long_ones) ? "1234567890.123456789012" : "{}";
    line += i + 1 < count ? " " : "\n";
  }
  return line;
}

// Row lines of every kind: the shortcut's own (blanks and plain numbers) and
// everything it must leave to the general path at each place of the line.
const std::vector<std::string> row_forms = {
    "{} {} {}\n",             // plain
    "   {}    {}\n",          // runs of blanks
    "{}\t{}\n",               // a TAB between numbers
    "{} {} | a comment\n",    // a comment after the numbers
    "{} 2.5n {}\n",           // a scaled number between plain ones
    "{} 1e {}\n",             // half an exponent
    "{} abc {}\n",            // a word among the numbers
    "{} {}\r\n",              // CR LF
    "{}-{}\n",                // numbers without a blank between them
    "{} +.5 -.5e-3 {}\n",     // signs and points
    "{} 1e999999 {}\n",       // a number out of range
    "{} 12345678901234567890123 {}\n",  // more digits than fit
    "{} {}                                                                         "
    "                                                                 {}\n",  // a long line
    "{} {} \n",               // a trailing blank
    "{}\n{}\n{}\n",           // one number to a line
    "{} [Row] {}\n",          // a keyword out of its place
    "{} ( {}\n",              // a character no value rule takes
    "{}\xe9{}\n",             // a byte outside ASCII
    // Line ends inside a row: the shortcut's own (blanks around the newline,
    // a number next) and what it must leave to the parser.
    "{} {}\n  {} {}\n",       // a continuation line led by blanks
    "{} {}   \n{}\n",          // trailing blanks before the line end
    "{} {}\n\n{}\n",           // an empty line inside the row
    "{} {}\n| a comment\n{}\n",  // a comment line inside the row
    "{} {}\r\n{}\r\n",         // CR LF between the row's lines
    "{}\n+{}\n",               // a plus sign after the line end
    "{}\n1e+-5 {}\n",          // not a real number after the line end
    "{}\n2.5n {}\n",           // a scaled number after the line end
    "{}\n\t{}\n",              // a TAB leading the next line
    "{}\n{}.{}\n",             // two numbers joined on the next line
    // Numbers too long for the short copy of their text, on a line and
    // after a line end, and a row number with a point or an exponent.
    "{} -0.000000000000000000000000000012e+3 {}\n",
    "{}\n1.00000000000000000000000000001 {}\n",
    "{}\n[Row] 7.0\n{}\n",
    "{}\n[Row] 7e0\n{}\n",
    // Exponents of one to four digits, two signs before two digits, and a
    // NUL byte after a number, which ends its runs as the end of the bytes
    // held does not.
    "{} 5.5E+1 -1e12 1e123 7e1234 {}\n",
    "{} 1e-+12 {}\n{}\n",
    std::string("{}\0{}\n", 6),
    std::string("{} 2.5e-10\0 {}\n", 15),
    "{} {}                                                                         "
    "                                                                 {}\n{} {}\n",  // a long line before a line end
    // More numbers on a line than the row action is handed at once, with
    // numbers it must read from their text (not real numbers, too many
    // digits) among them in both handfuls, and the line's length reported
    // after them; then a line of them after a line end.
    many_numbers(70, {3, 66}, {10, 67}),
    "{}\n" + many_numbers(65, {64}, {}),
    // What may open a row's first line, where the [Row] line's action takes
    // the numbers: a scaled number, a sign, a TAB, not a real number, an
    // empty line, a comment line, nothing before the next [Row].
    "2.5n {} {}\n",
    "+{} {}\n",
    "-{} {}\n",
    "\t{} {}\n",
    "1e+-5 {}\n",
    "\n{} {}\n",
    "| a comment\n{}\n",
    "",
};

std::string fill(const std::string& form, int f, int r) {
  std::string out;
  int n = 0;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form.compare(i, 2, "{}") == 0) {
      out += std::to_string(1 + f + r) + "." + std::to_string(n++) + "e-9";
      ++i;
    } else {
      out += form[i];
    }
  }
  return out;
}

TEST(Shortcuts, EveryKindOfRowLineAgrees) {
  for (const std::string version : {"1.1", "1.0"})
    for (std::size_t k = 0; k < row_forms.size(); ++k) {
      // The form on every fifth row among plain rows, in sections large
      // enough that rows lie across the scan buffer's refills.
      const std::string model = matrix_file(30, 12, version, [&](int f, int r, int) {
        return fill((f * 30 + r) % 5 == 0 ? row_forms[k] : row_forms[0], f, r);
      });
      ASSERT_GT(model.size(), 20000u);
      expect_agreement(model, "row form " + std::to_string(k) + " in " + version);
    }
}

TEST(Shortcuts, MutatedMatrixFilesAgree) {
  // Bytes that matter to rows: blanks, line ends, number characters, scale
  // letters, keyword brackets, the comment character and a TAB.
  const std::string alphabet = " \n\r\t|.eE+-0123456789nKx[]R";
  const std::string base = matrix_file(6, 3, "1.1", [](int f, int r, int pins) {
    std::string line;
    for (int c = r; c <= pins; ++c) line += std::to_string(f + r) + ".5e-" + std::to_string(c) + " ";
    return line + "\n";
  });
  std::mt19937 random(20);
  const std::vector<check_options> sets = every_option_set();
  for (int round = 0; round < 600; ++round) {
    std::string model = base;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Edits fall in the matrix data, past the header and the pin maps.
      const std::size_t at = model.size() / 3 + random() % (model.size() * 2 / 3);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: model.insert(at, 1, c); break;
        case 1: model.erase(at, 1); break;
        default: model[at] = c; break;
      }
    }
    const check_options& o = sets[random() % sets.size()];
    const std::string difference = shortcut_difference(model, o);
    ASSERT_EQ(difference, "") << "round " << round << " at verbosity " << o.verbosity << "\n"
                              << model;
  }
}

// The blanks before strings and words (the leading-blank shortcut) and what
// ends them: each form at each place of a small file where a string or a
// word follows, one place at a time and at every place at once.
TEST(Shortcuts, LeadingBlanksBeforeValuesAgree) {
  const std::vector<std::string> places = {
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n[Date]",
      "today\n[Source]",
      "here\n[Notes] none\n[Disclaimer] none\n[Copyright] none\n[End Header]\n"
      "[Begin ICM Family]",
      "fam\n[Manufacturer] us\n[ICM Family Description] a family\n[ICM Model List]\nconn",
      "Mated 1.0\n[Begin ICM Model] conn\nICM_model_type",
      "MLM\n[Tree Path Description]\nModel_pinmap",
      "top\nSection Mult=1",
      "body\nModel_pinmap bottom\n[End ICM Model]\n[ICM Pin Map]",
      "top\nPin_order",
      "Unordered\nPin_list\n1 s1\n[ICM Pin Map] bottom\nPin_order Unordered\nPin_list\n1 s1\n"
      "[End ICM Family]\n[End]\n"};
  const std::vector<std::string> forms = {
      "",      " ",     "     ", "\t",    "   \t", "  |c ", "  \r",  "   \n",
      "  \xe9", "  [x] ", "  ( ", "  !",   std::string("  \0", 3)};
  auto file = [&](std::size_t only, const std::string& form) {
    std::string text = places[0];
    for (std::size_t p = 1; p < places.size(); ++p)
      text += (only == 0 || only == p ? form : std::string(" ")) + places[p];
    return text;
  };
  for (const std::string& form : forms)
    for (std::size_t only = 0; only < places.size(); ++only)
      expect_agreement(file(only, form), "form '" + form + "' at place " + std::to_string(only));
}

// Every byte inside a word and at its end (the word-run shortcut reads a
// table of the characters that the word-character rule wins), in a model
// name: after one word character and after several of every kind.
TEST(Shortcuts, EveryByteInAWordAgrees) {
  auto file = [](const std::string& model) {
    return "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n"
           "[Date] today\n[Source] here\n[Notes] none\n[Disclaimer] none\n"
           "[Copyright] none\n[End Header]\n[Begin ICM Family] fam\n[Manufacturer] us\n"
           "[ICM Family Description] a family\n[ICM Model List]\n" +
           model + " Mated 1.0\n[End ICM Family]\n[End]\n";
  };
  for (int b = 0; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    expect_agreement(file("c" + c + "onn"), "byte " + std::to_string(b) + " after one");
    expect_agreement(file("conn_A-1.x/Z+=]" + c), "byte " + std::to_string(b) + " after several");
  }
}

// Words from a fixed list, taken at once when they are one of its values as
// written: exact, wrongly cased, cut short, run on; both ways give the
// reports worked out here.
TEST(Shortcuts, ListedWordsAgree) {
  const std::string model =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n"
      "[Date] today\n[Source] here\n[Notes] none\n[Disclaimer] none\n"
      "[Copyright] none\n[End Header]\n[Begin ICM Family] fam\n[Manufacturer] us\n"
      "[ICM Family Description] a family\n[ICM Model List]\n"
      "m1 Mated 1.0\nm2 mated 1.0\nm3 MATED 1.0\nm4 Mate 1.0\nm5 Unmated_side_B 1.0\n"
      "m6 unmated_side_a 1.0\nm7 Matedx 1.0\n[End ICM Family]\n[End]\n";
  expect_agreement(model, "mating words");
  const std::string not_one_of = " is not one of: 'Mated', 'Unmated_side_A', or 'Unmated_side_B'.";
  const std::vector<std::string> expected = {
      "16: 'mated' is not correctly cased.  Use 'Mated'.",
      "17: 'MATED' is not correctly cased.  Use 'Mated'.",
      "18: 'Mate'" + not_one_of,
      "20: 'unmated_side_a' is not correctly cased.  Use 'Unmated_side_A'.",
      "21: 'Matedx'" + not_one_of,
  };
  check_options o;
  o.input_file_name = "shortcuts.icm";
  for (const bool shortcuts : {true, false}) {
    std::vector<std::string> found;
    for (const check_diagnostic& d : check_with_shortcuts(model, o, shortcuts).diagnostics)
      if (d.severity == Severity::Error && d.span.first_column == 4)
        found.push_back(std::to_string(d.span.first_line) + ": " + d.text);
    EXPECT_EQ(found, expected) << (shortcuts ? "with shortcuts" : "without");
  }
}

// `rounds` mutations of the bases, taken in turn: 1 to `most_edits` edits
// each (a piece put in or over the text, or 1 to 3 bytes taken out) at
// places drawn from `seed`, each mutated file checked at an option set
// drawn too.
void expect_mutations_agree(const std::vector<std::string>& bases,
                            const std::vector<std::string>& pieces, uint32_t seed, int rounds,
                            int most_edits) {
  std::mt19937 random(seed);
  const std::vector<check_options> sets = every_option_set();
  for (int round = 0; round < rounds; ++round) {
    std::string model = bases[static_cast<std::size_t>(round) % bases.size()];
    const int edits = 1 + static_cast<int>(random() % static_cast<uint32_t>(most_edits));
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % model.size();
      const std::string& piece = pieces[random() % pieces.size()];
      switch (random() % 3) {
        case 0: model.insert(at, piece); break;
        case 1: model.erase(at, 1 + random() % 3); break;
        default: model.replace(at, piece.size(), piece); break;
      }
    }
    const check_options& o = sets[random() % sets.size()];
    const std::string difference = shortcut_difference(model, o);
    ASSERT_EQ(difference, "") << "round " << round << " at verbosity " << o.verbosity << "\n"
                              << model;
  }
}

// Mutations anywhere in the example files, which hold every kind of value:
// strings and blocks of text with punctuation, subparameters in and out of
// their keyword's context, keywords, node names, words.  The edits put in
// the characters and pieces that steer the text, keyword and subparameter
// shortcuts: blanks, line ends, TABs, the comment characters, punctuation,
// brackets, "_" and "=", letters of either case, a byte outside ASCII, and
// whole keywords and subparameter names out of their place.
TEST(Shortcuts, MutatedExampleFilesAgree) {
  const std::vector<std::string> pieces = {
      " ", "\n", "\t", "\r", "|", "#", ",", "(", ")", "[", "]", "_", "=", "a", "Z", "\xe9",
      "[Notes] ", "[Comment Char] #_char\n", "Mult=", "N_section ( a b )", "[End]",
      "Model_pinmap", "SECTION", "[begin_icm_model] m"};
  const std::filesystem::path root(TESSARY_SOURCE_DIR);
  std::vector<std::string> bases;
  for (const auto& e : std::filesystem::directory_iterator(root / "examples"))
    if (e.path().extension() == ".icm") bases.push_back(read_file(e.path()));
  ASSERT_GE(bases.size(), 3u);
  expect_mutations_agree(bases, pieces, 2020, 800, 4);
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// Model names and their "Mated" words (the whole-word shortcut) lying across
// the end of the first blocks the scanner reads, at each offset around
// 8192 and 16384 bytes: the name, the blank after it, the word or its line
// end cut there.  Each offset is a file of its own, checked at every option
// set.
TEST(Shortcuts, WordsAcrossTheEndOfABlockAgree) {
  const std::string head =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n"
      "[Date] today\n[Source] here\n[Notes] none\n[Disclaimer] none\n"
      "[Copyright] none\n[End Header]\n[Begin ICM Family] fam\n[Manufacturer] us\n"
      "[ICM Family Description] a family\n[ICM Model List]\n";
  for (std::size_t block : {std::size_t{8192}, std::size_t{16384}})
    for (std::size_t shift = 0; shift < 24; ++shift) {
      std::string model = head;
      // Lines of 20 bytes up to near the block's end, then one that moves
      // the rest by `shift`.
      for (int n = 0; model.size() + 40 < block; ++n) {
        std::string name = "model_" + std::to_string(100000 + n);
        model += name + " Mated 1.0\n";
      }
      model += std::string(shift, 'x') + " Mated 1.0\n";
      for (int n = 0; n < 4; ++n) model += "tail_" + std::to_string(n) + "  Mated   1.0  \n";
      model += "[End ICM Family]\n[End]\n";
      expect_agreement(model, "block " + std::to_string(block) + " shift " + std::to_string(shift));
    }
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// Keywords and subparameters (the word keys) where fewer bytes are held than
// a key reads: lying across the end of the first block at each offset, and
// at the end of the input, cut at every byte of the last lines.  Those
// lines hold words that are prefixes of each other or share their first
// bytes ("[End]" and "[End ICM Model]", "Len" and "Left_edge", "Mult=" and
// "Mult"), miscased words and a keyword written with "_".
TEST(Shortcuts, KeywordsAndSubparametersNearTheEndOfTheHoldAgree) {
  const std::string head =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n"
      "[Date] today\n[Source] here\n[Notes] none\n[Disclaimer] none\n"
      "[Copyright] none\n[End Header]\n[Begin ICM Family] fam\n[Manufacturer] us\n"
      "[ICM Family Description] a family\n[ICM Model List]\nm1 Mated 1.0\n"
      "[End ICM Family]\n[Begin ICM Model] m1\nICM_model_type MLM\n";
  const std::string path =
      "[Tree Path Description]\nModel_pinmap pa\nSection Mult=1 s1\nsection mult 2 s1\n"
      "Section Len=1 s1\nFork\nSection Left_edge=1 s1\nEndfork\n";
  const std::string tail =
      "[end icm model]\n[ICM_Pin_Map] pm\nPin_order Row_wise\nNum_of_rows =1\nnum_of_columns 1\n"
      "Pin_list\n1 n1 n2\n[End ICM Model]\n[End]\n";
  for (std::size_t shift = 0; shift < 40; ++shift) {
    std::string model = head;
    while (model.size() + 60 < 8192) model += "| filler comment line of the first block\n";
    model += std::string(shift, 'x') + "\n" + path + tail;
    expect_agreement(model, "block end shift " + std::to_string(shift));
  }
  const std::string whole = head + path + tail;
  for (std::size_t cut = whole.size() - tail.size(); cut <= whole.size(); ++cut)
    expect_agreement(whole.substr(0, cut), "cut at " + std::to_string(cut));
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// Paths of sections, the values that hints make due one after another:
// node names between "(" and ")", "Mult=" with its number, section and
// model names at the line's end, model list lines.  Mutations put in blanks,
// line ends, TABs, parentheses, "=", numbers, words and comment characters
// where those values and their ends lie, checked at a random option set
// each.
TEST(Shortcuts, MutatedPathFilesAgree) {
  std::string base =
      "[Begin Header]\n[ICM Ver] 1.1\n[File Name] shortcuts.icm\n[File Rev] 1\n"
      "[Date] today\n[Source] here\n[Notes] none\n[Disclaimer] none\n"
      "[Copyright] none\n[End Header]\n[Begin ICM Family] fam\n[Manufacturer] us\n"
      "[ICM Family Description] a family\n[ICM Model List]\n";
  for (int m = 1; m <= 4; ++m) base += "m" + std::to_string(m) + " Mated 1.5\n";
  for (int m = 1; m <= 4; m += 2) {
    base += "[Begin ICM Model] m" + std::to_string(m) +
            "\nICM_model_type MLM\n[Tree Path Description]\nModel_pinmap pa\n";
    for (int s = 0; s < 4; ++s) base += "Section Mult=" + std::to_string(s + 1) + " s1\n";
    base += "Fork\nSection Len=0.5 s1\nModel_pinmap pc\nEndfork\nModel_pinmap pb\n"
            "[End ICM Model]\n[Begin ICM Model] m" + std::to_string(m + 1) +
            "\nICM_model_type MLM\n[Nodal Path Description]\nModel_nodemap na\n";
    for (int s = 0; s < 4; ++s) {
      const std::string a = "n" + std::to_string(s) + "_", b = "n" + std::to_string(s + 1) + "_";
      base += "N_section ( " + a + "1 " + a + "2 " + b + "1 " + b + "2 ) Mult=1 s2\n";
    }
    base += "Model_nodemap nb\n[End ICM Model]\n";
  }
  base += "[End ICM Family]\n[End]\n";
  const std::vector<std::string> pieces = {" ",  "\n", "\t", "(",   ")",  "=",     "Mult=",
                                           "-2", "1.5", "_",  "|",   "  ", "x",     "( a b )",
                                           "\r", "[",  "Len=", "e5", ") ", "Mult=1 "};
  EXPECT_EQ(shortcut_difference(base, every_option_set()[0]), "");
  expect_mutations_agree({base}, pieces, 2222, 600, 3);
}

}  // namespace
}  // namespace tessary
