// The Touchstone reader on small hand-made files: the 1.x defaults, orders
// and noise, each 2.0 keyword and matrix format, and a broken file for each
// kind of error, with the findings worked out by hand.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "../../fuzz/touchstone_input.hpp"
#include "deep/touchstone.hpp"

namespace tessary::deep {
namespace {

using cd = std::complex<double>;

// Compares matrix k, counted from 0, with values written row by row, whatever order the file used.
// The ASSERT lines end this helper alone: the calling test goes on after a failure here, so later
// checks in that test still run.
void expect_values(const touchstone_data& d, std::size_t k, const std::vector<cd>& row_major) {
  // Must come before d.matrix(k), so that a file that gave too few frequencies fails here instead
  // of asking for a matrix that was not read.
  ASSERT_LT(k, d.frequencies_hz.size());
  const auto m = d.matrix(k);
  // Guards the indexing below: a list with fewer entries than the matrix would be read past its
  // end.
  ASSERT_EQ(static_cast<std::size_t>(m.size()), row_major.size());
  for (Eigen::Index i = 0; i < m.rows(); ++i)
    for (Eigen::Index j = 0; j < m.cols(); ++j) {
      // Row-major index: in a 3-port matrix, i = 1 and j = 2 give 1 * 3 + 2 = 5, the sixth value
      // of the list.
      const cd want = row_major[static_cast<std::size_t>(i * m.cols() + j)];
      // The distance in the complex plane covers the real and imaginary parts in one check, and a
      // NaN fails it. The tolerance is absolute and absorbs the rounding of the MA and DB
      // conversions, where the cosine of 90 degrees is not exactly 0. The entry is printed
      // counting from 1, as in S21.
      EXPECT_NEAR(std::abs(m(i, j) - want), 0, 1e-12) << "entry " << i + 1 << "," << j + 1;
    }
}

}  // namespace

// gtest finds this by argument-dependent lookup in the namespace of touchstone_finding, which does
// not look into the unnamed namespace; that is why the unnamed namespace is closed before it and
// opened again after. Moved inside, it would no longer be used and failures would print raw bytes.
// The issue kind is left out, so two findings that differ only in that print alike.
void PrintTo(const touchstone_finding& f, std::ostream* os) {
  *os << "{" << static_cast<int>(f.severity) << ", line " << f.line << ", \"" << f.text << "\"}";
}

namespace {

// Warnings count as well as errors. There is one failure per finding, with its line and text, and
// none of them stops the test, so the value checks after it still run.
void expect_clean(const touchstone_data& d) {
  for (const auto& f : d.summary.findings) ADD_FAILURE() << "line " << f.line << ": " << f.text;
}

TEST(Touchstone, ExtensionGivesThePorts) {
  // A port count of 0 means that the name does not give one. The number runs from 1 to 1024
  // without a leading zero, the letters may be in either case, and only the last extension counts:
  // k.s2p.txt gives 0, and so does s2p, which has no dot.
  const std::pair<const char*, int> cases[] = {
      {"a.s1p", 1}, {"dir/b.S4P", 4}, {"c.s12p", 12}, {"d.s1024p", 1024}, {"e.s1025p", 0},
      {"f.s0p", 0}, {"g.s01p", 0},    {"h.sp", 0},    {"i.s2", 0},        {"j.ts", 0},
      {"s2p", 0},   {"k.s2p.txt", 0}, {"l.sxp", 0},
  };
  for (auto [name, ports] : cases) EXPECT_EQ(ports_from_extension(name), ports) << name;
}

TEST(Touchstone, Version1Defaults) {
  // No option line: GHz, S, MA, R 50.  0.5 at 90 degrees is 0.5j.
  const touchstone_data d = load_touchstone("1 0.5 90\n2.5 1 180\n", "x.s1p");
  expect_clean(d);
  const touchstone_header& h = d.summary.header;
  EXPECT_EQ(h.form, touchstone_form::v1);
  EXPECT_EQ(h.ports, 1);
  EXPECT_EQ(h.parameter, parameter_kind::S);
  EXPECT_EQ(h.format, number_format::MA);
  // The list holds one resistance per port, so a 1-port file gets a single 50 from the default.
  EXPECT_EQ(h.reference_ohms, std::vector<double>{50});
  // Exact comparison works here because 1 and 2.5 times 1e9 are whole numbers that a double holds
  // exactly.
  EXPECT_EQ(d.frequencies_hz, (std::vector<double>{1e9, 2.5e9}));
  expect_values(d, 0, {cd(0, 0.5)});
  expect_values(d, 1, {cd(-1, 0)});
}

TEST(Touchstone, Version1OptionsAndOrder) {
  // A 2-port file is written N11 N21 N12 N22; the options in any order and
  // case, comments anywhere.
  const touchstone_data two = load_touchstone(
      "! measured\n"
      "# r 75 ri Hz s ! options\n"
      "100 1 2 3 4 5 6 7 8 ! one line\n",
      "x.s2p");
  expect_clean(two);
  // The single R 75 is repeated for each of the two ports.
  EXPECT_EQ(two.summary.header.reference_ohms, (std::vector<double>{75, 75}));
  EXPECT_EQ(two.frequencies_hz, std::vector<double>{100});
  // The second pair in the file, 3 + 4j, is N21 and so belongs in row 2, column 1. Row by row that
  // gives 1 + 2j, 5 + 6j, 3 + 4j, 7 + 8j. Four different values are needed to show a swap of N12
  // and N21.
  expect_values(two, 0, {cd(1, 2), cd(5, 6), cd(3, 4), cd(7, 8)});

  // 3 ports and more: row by row, the lines broken anywhere.
  const touchstone_data three = load_touchstone(
      "# MHz S RI\n"
      "1 1 0 2 0 3 0\n"
      " 4 0 5 0 6 0 7 0\n"
      "  8 0\n"
      " 9 0\n",
      "x.s3p");
  expect_clean(three);
  EXPECT_EQ(three.frequencies_hz, std::vector<double>{1e6});
  // Nine different values in file order show that the 21-before-12 order of 2-port files is not
  // applied to 3 ports, and that line breaks do not end a frequency before its 18 numbers are
  // there.
  expect_values(three, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});

  // DB: -20 dB is 0.1, 6 dB at -90 degrees about -1.995j; kHz.
  const touchstone_data db = load_touchstone("# kHz S DB\n1 -20 0\n2 6 -90\n", "x.s1p");
  expect_clean(db);
  EXPECT_EQ(db.frequencies_hz, (std::vector<double>{1e3, 2e3}));
  expect_values(db, 0, {cd(0.1, 0)});
  // 6 dB is a magnitude of 10^(6/20) = 10^0.3, about 1.995: the divisor is 20, not 10. The angle
  // stays in degrees, as in MA.
  expect_values(db, 1, {cd(0, -std::pow(10.0, 0.3))});
}

TEST(Touchstone, Version1OptionLineAfterTheDataChangesNothing) {
  const touchstone_data d = load_touchstone("1 0 0\n# Hz RI\n2 0.5 0\n", "x.s1p");
  EXPECT_EQ(d.frequencies_hz, (std::vector<double>{1e9, 2e9}));
  EXPECT_EQ(d.summary.header.format, number_format::MA);
  expect_values(d, 1, {cd(0.5, 0)});
}

// A 1.x file has no keyword for noise. In a 2-port file the drop from 2 GHz to 1 GHz starts the
// noise block, whose lines hold five numbers instead of nine. With 4 ports the same drop is an
// error, as BrokenFiles shows.
TEST(Touchstone, Version1NoiseWhereTheFrequencyFalls) {
  const touchstone_data d = load_touchstone(
      "# GHz S MA\n"
      "1 0.1 0 0.9 -10 0.9 -10 0.1 0\n"
      "2 0.1 0 0.8 -20 0.8 -20 0.1 0\n"
      "! noise\n"
      "1 1.5 0.5 45 0.3\n"
      "2 1.6 0.4 50 0.25\n",
      "x.s2p");
  expect_clean(d);
  // The noise frequencies must not be added to the network ones, although they repeat the same two
  // numbers.
  EXPECT_EQ(d.frequencies_hz, (std::vector<double>{1e9, 2e9}));
  ASSERT_EQ(d.noise.size(), 2u);
  // The option line's unit scales noise frequencies too: 1 becomes 1e9. The other four columns are
  // kept as written.
  EXPECT_EQ(d.noise[0].frequency_hz, 1e9);
  EXPECT_EQ(d.noise[0].min_noise_figure_db, 1.5);
  EXPECT_EQ(d.noise[0].reflection_magnitude, 0.5);
  EXPECT_EQ(d.noise[0].reflection_angle_deg, 45);
  EXPECT_EQ(d.noise[1].frequency_hz, 2e9);
  EXPECT_EQ(d.noise[1].noise_resistance, 0.25);
}

// A parameter other than S is a warning, not an error, so the data are still read. With R 1,
// scaling by the reference would leave 50 as it is, so this test does not show whether such
// scaling takes place.
TEST(Touchstone, Version1ParameterOtherThanS) {
  const touchstone_data d = load_touchstone("# Hz Z RI R 1\n1 50 0\n", "x.s1p");
  EXPECT_EQ(d.summary.header.parameter, parameter_kind::Z);
  // Has to be an ASSERT, since the next lines index the first finding.
  ASSERT_EQ(d.summary.findings.size(), 1u);
  EXPECT_EQ(d.summary.findings[0].severity, Severity::Warning);
  EXPECT_EQ(d.summary.findings[0].text, "the file holds Z parameters, not S parameters");
  expect_values(d, 0, {cd(50, 0)});
}

// A printf format for with_order, with one %s for the data order; another percent sign in the text
// would be taken as a conversion. The first frequency is split over two lines and has four
// different values, so that the order shows.
constexpr const char* two_port_v2 =
    "! comment\n"
    "[Version] 2.0\n"
    "# GHz S RI R 50\n"
    "[Number of Ports] 2\n"
    "[Two-Port Data Order] %s\n"
    "[Number of Frequencies] 2\n"
    "[Reference] 50 75\n"
    "[Network Data]\n"
    "1 1 2 3 4\n"
    "  5 6 7 8\n"
    "2 1 0 0 0 0 0 1 0\n"
    "[End]\n";

// The filled text is about 190 characters, well inside the buffer. snprintf would cut a longer one
// without a word, losing [End] first, so enlarge the buffer if the template grows much.
std::string with_order(const char* order) {
  char text[512];
  std::snprintf(text, sizeof text, two_port_v2, order);
  return text;
}

TEST(Touchstone, Version2TwoPortDataOrder) {
  const touchstone_data a = load_touchstone(with_order("12_21"), "x.ts");
  expect_clean(a);
  EXPECT_EQ(a.summary.header.form, touchstone_form::v2);
  // [Reference] replaces the R 50 of the option line, and unlike R it can give each port its own
  // resistance.
  EXPECT_EQ(a.summary.header.reference_ohms, (std::vector<double>{50, 75}));
  EXPECT_EQ(a.frequencies_hz, (std::vector<double>{1e9, 2e9}));
  expect_values(a, 0, {cd(1, 2), cd(3, 4), cd(5, 6), cd(7, 8)});
  // The identity matrix is the same in both data orders, so this checks that the second frequency
  // starts at the right number, not the order.
  expect_values(a, 1, {1, 0, 0, 1});
  const touchstone_data b = load_touchstone(with_order("21_12"), "x.ts");
  expect_clean(b);
  // The same numbers as above: under 21_12 the second pair, 3 + 4j, moves from row 1, column 2 to
  // row 2, column 1.
  expect_values(b, 0, {cd(1, 2), cd(5, 6), cd(3, 4), cd(7, 8)});
}

TEST(Touchstone, Version2MatrixFormats) {
  // The name x has no port extension, so the form comes from [Version] and the port count from its
  // keyword. Three ports avoid the need for [Two-Port Data Order] and give a triangle of 3 * 4 / 2
  // = 6 values against 9 for a full matrix.
  const std::string head =
      "[Version] 2.0\n# Hz Y RI\n[Number of Ports] 3\n[Number of Frequencies] 1\n";
  // Lower: rows (11), (21 22), (31 32 33); Upper: (11 12 13), (22 23), (33).
  const touchstone_data lower = load_touchstone(
      head + "[Matrix Format] Lower\n[Network Data]\n5 1 0\n2 0 3 0\n4 0 5 0 6 0\n[End]\n", "x");
  const touchstone_data upper = load_touchstone(
      head + "[Matrix Format] UPPER\n[Network Data]\n5 1 0 2 0 3 0 4 0 5 0 6 0\n[End]\n", "x");
  const touchstone_data full = load_touchstone(
      head +
          "[Matrix Format] full\n[Network Data]\n5 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0\n"
          "[End]\n",
      "x");
  for (const touchstone_data* d : {&lower, &upper, &full}) {
    ASSERT_EQ(d->summary.findings.size(), 1u);  // Y parameters
    EXPECT_EQ(d->summary.findings[0].severity, Severity::Warning);
    EXPECT_EQ(d->frequencies_hz, std::vector<double>{5});
  }
  EXPECT_EQ(lower.summary.header.matrix, matrix_format::lower);
  // The triangle is mirrored without conjugation. Lower gives rows 1, then 2 3, then 4 5 6, so the
  // value 4 at row 3, column 1 also fills row 1, column 3.
  expect_values(lower, 0, {1, 2, 4, 2, 3, 5, 4, 5, 6});
  EXPECT_EQ(upper.summary.header.matrix, matrix_format::upper);
  // The same six numbers fill other places: Upper gives 1 2 3, then 4 5, then 6, so 4 is now the
  // middle of the diagonal and 3 is in the corner.
  expect_values(upper, 0, {1, 2, 3, 2, 4, 5, 3, 5, 6});
  expect_values(full, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(Touchstone, Version2OtherKeywords) {
  // [Reference] over two lines, [Begin Information] skipped whatever it
  // holds, noise data, a .s2p name that agrees.
  const touchstone_data d = load_touchstone(
      "[Version] 2.0\n"
      "# MHz S MA\n"
      "[Number of Ports] 2\n"
      "[Two-Port Data Order] 12_21\n"
      "[Begin Information]\n"
      "anything 1 2 [Whatever] here\n"
      "[End Information]\n"
      "[Number of Frequencies] 1\n"
      "[Number of Noise Frequencies] 2\n"
      "[Reference] 50\n"
      "  60\n"
      "[Network Data]\n"
      "10 1 0 0 0 0 0 1 180\n"
      "[Noise Data]\n"
      "5 1.5 0.5 45 0.3\n"
      "8 1.6 0.4 50 0.25\n"
      "[End]\n",
      "amp.s2p");
  expect_clean(d);
  EXPECT_EQ(d.summary.header.reference_ohms, (std::vector<double>{50, 60}));
  // 10 MHz. The noise below starts at 5 MHz, under the network data, but here [Noise Data] starts
  // the block, not the falling frequency.
  EXPECT_EQ(d.frequencies_hz, std::vector<double>{1e7});
  expect_values(d, 0, {1, 0, 0, -1});
  ASSERT_EQ(d.noise.size(), 2u);
  EXPECT_EQ(d.noise[1].frequency_hz, 8e6);
  EXPECT_EQ(d.noise[1].reflection_angle_deg, 50);

  // [Mixed-Mode Order] is not read.
  const touchstone_data mixed = load_touchstone(
      "[Version] 2.0\n[Number of Ports] 4\n[Number of Frequencies] 1\n"
      "[Mixed-Mode Order] D2,3 D1,4 C2,3 C1,4\n[Network Data]\n",
      "x.s4p");
  // One finding only: reading stops at the keyword, so the missing data and the missing [End] add
  // nothing to the list.
  ASSERT_EQ(mixed.summary.findings.size(), 1u);
  EXPECT_EQ(mixed.summary.findings[0].severity, Severity::Warning);
  EXPECT_EQ(mixed.summary.findings[0].line, 4);
  EXPECT_TRUE(mixed.frequencies_hz.empty());
}

TEST(Touchstone, UnknownForm) {
  for (auto [text, name] :
       {std::pair{"# GHz S RI\n1 0 0\n", "x.ts"}, std::pair{"[Version] 1.1\n", "x.s1p"},
        std::pair{"[Version] 2.0\n", "x"}}) {
    SCOPED_TRACE(text);
    touchstone_data d = load_touchstone(text, name);
    // text is a const char*, so a plain == would compare addresses; the string_view compares the
    // characters.
    if (std::string_view(text) == "[Version] 2.0\n") {
      // 2.0 whatever the name: read, and found without data.
      EXPECT_EQ(d.summary.header.form, touchstone_form::v2);
      // This file lacks its data, so its findings are not those of an unknown form and the checks
      // below do not apply.
      continue;
    }
    EXPECT_EQ(d.summary.header.form, touchstone_form::unknown);
    ASSERT_EQ(d.summary.findings.size(), 1u);
    EXPECT_EQ(d.summary.findings[0].severity, Severity::Warning);
    EXPECT_NE(d.summary.findings[0].text.find("unknown Touchstone form"), std::string::npos);
    EXPECT_TRUE(d.frequencies_hz.empty());
  }
}

struct broken_case {
  const char* name;
  // Gives the form and the ports when the text has no [Version]: x.s1p is a 1-port 1.x file. A
  // plain x leaves both to the keywords, and x.s4p is there to disagree with [Number of Ports] 1.
  const char* file_name;
  const char* text;
  std::vector<touchstone_finding> findings;
  // A frequency whose values are complete is counted even if it is the one at fault: the case of
  // 1, 2, 2 Hz gives 3. One with a bad or missing value is not counted: overflow at 2 Hz leaves 1.
  std::size_t frequencies;  // read before the error
};

// Shows where reading goes on after an error. A bad option line still lets the data be read. A bad
// value ends the reading, with no further finding. A bad 2.0 header keyword is passed over, so the
// missing [Network Data] is reported as well: [Number of Ports] without its number gives three
// findings, the second for the stray 2 on the next line.
TEST(Touchstone, BrokenFiles) {
  const Severity E = Severity::Error, W = Severity::Warning;
  // Lines count from 1. An error seen at the end of the file carries the last line, as for a
  // missing [End], but an unfinished [Reference] or [Begin Information] carries the line of its
  // keyword. Counts of values leave out the frequency itself: 1 1.5 0.5 45 has 3 of its 4 noise
  // values.
  const broken_case cases[] = {
      // 1.x
      {"unknown option",
       "x.s1p",
       "# GHz S XX\n1 0 0\n",
       {{E, 1, "unknown option 'XX' in the option line"}},
       1},
      {"R without a value",
       "x.s1p",
       "# GHz S RI R\n1 0 0\n",
       {{E, 1, "R in the option line without its resistance"}},
       1},
      {"unit twice",
       "x.s1p",
       "# GHz MHz\n1 0 0\n",
       {{E, 1, "the option line gives the frequency unit twice"}},
       1},
      {"second option line",
       "x.s1p",
       "# Hz S RI\n1 0 0\n# GHz\n2 0 0\n",
       {{W, 3, "a second option line is ignored", touchstone_issue::not_read}},
       2},
      // the data began with the defaults (GHz): 2 stays 2 GHz
      {"option line after the data",
       "x.s1p",
       "1 0 0\n# Hz\n2 0 0\n",
       {{W, 2, "an option line after the data begin is ignored", touchstone_issue::not_read}},
       2},
      {"not a number",
       "x.s1p",
       "# Hz S RI\n1 0.5 abc\n",
       {{E, 2, "a value expected, found 'abc'"}},
       0},
      {"frequency not a number",
       "x.s1p",
       "# Hz S RI\nf1 0.5 0\n",
       {{E, 2, "a frequency expected, found 'f1'"}},
       0},
      {"infinite text",
       "x.s1p",
       "# Hz S RI\n1 inf 0\n",
       {{E, 2, "a value expected, found 'inf'"}},
       0},
      {"overflow",
       "x.s1p",
       "# Hz S RI\n1 0 0\n2 1e999 0\n",
       {{E, 3, "a value '1e999' is out of range"}},
       1},
      {"DB overflow",
       "x.s1p",
       "# Hz S DB\n1 1e300 0\n",
       {{E, 2, "frequency 1 Hz: the value 1e+300 0 is out of range"}},
       0},
      {"missing values",
       "x.s2p",
       "# Hz S RI\n1 1 0 0 0 0 0 0 0\n2 1 0 0 0 0 0\n",
       {{E, 3, "frequency 2 Hz has 6 of its 8 values"}},
       1},
      // one value short on line 2: the 2 of line 3 completes frequency 1
      // and "1" follows on line 3
      {"values across frequencies",
       "x.s2p",
       "# Hz S RI\n1 1 0 0 0 0 0 0\n2 1 0 0 0 0 0 0 0\n",
       {{E, 3, "'1' follows the last value of the frequency that begins on line 2"}},
       1},
      {"too many values on a line",
       "x.s1p",
       "# Hz S RI\n1 0 0 0\n",
       {{E, 2, "'0' follows the last value of the frequency that begins on line 2"}},
       1},
      {"frequency not rising",
       "x.s1p",
       "# Hz S RI\n1 0 0\n2 0 0\n2 0 0\n",
       {{E, 4, "frequency 2 Hz is not above the one before it, 2 Hz"}},
       3},
      {"frequency falling, 4 ports",
       "x.s4p",
       "# Hz S RI\n2 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n"
       "1 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n",
       {{E, 6, "frequency 1 Hz is not above the one before it, 2 Hz"}},
       2},
      {"negative frequency",
       "x.s1p",
       "# Hz S RI\n-1 0 0\n",
       {{E, 2, "frequency -1 Hz is negative"}},
       1},
      {"noise values missing",
       "x.s2p",
       "# Hz S RI\n5 0 0 0 0 0 0 0 0\n1 1.5 0.5 45\n",
       {{E, 3, "noise frequency 1 Hz has 3 of its 4 values"}},
       1},
      {"noise not rising",
       "x.s2p",
       "# Hz S RI\n5 0 0 0 0 0 0 0 0\n2 1 1 1 1\n1 1 1 1 1\n",
       {{E, 4, "noise frequency 1 Hz is not above the one before it, 2 Hz"}},
       1},
      {"keyword in a 1.x file",
       "x.s1p",
       "# Hz S RI\n[Number of Ports] 1\n",
       {{E, 2, "[Number of Ports] in a Touchstone 1.x file"}},
       0},
      {"no data", "x.s1p", "! nothing\n# GHz S RI\n", {{E, 2, "the file has no network data"}}, 0},
      {"token too long",
       "x.s1p",
       "# Hz S RI\n1 0.00000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000001 0\n",
       {{E, 2,
         "a value '0.00000000000000000000000000000000000000...' is longer than 128 characters"}},
       0},
      // 2.0
      {"no [Number of Ports]",
       "x",
       "[Version] 2.0\n[Number of Frequencies] 1\n[Network Data]\n",
       {{E, 3, "[Network Data] without [Number of Ports]"}},
       0},
      {"no [Number of Frequencies]",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[Network Data]\n",
       {{E, 3, "[Network Data] without [Number of Frequencies]"}},
       0},
      {"ports not a whole number",
       "x",
       "[Version] 2.0\n[Number of Ports] 2.5\n",
       {{E, 2, "[Number of Ports] needs a whole number from 1 to 1024, found '2.5'"},
        {E, 2, "the file has no [Network Data]"}},
       0},
      {"ports zero",
       "x",
       "[Version] 2.0\n[Number of Ports] 0\n",
       {{E, 2, "[Number of Ports] needs a whole number from 1 to 1024, found '0'"},
        {E, 2, "the file has no [Network Data]"}},
       0},
      {"ports without a number",
       "x",
       "[Version] 2.0\n[Number of Ports]\n2\n",
       {{E, 2, "[Number of Ports] without its number"},
        {E, 3, "'2' outside any keyword"},
        {E, 3, "the file has no [Network Data]"}},
       0},
      {"text after a keyword's value",
       "x",
       "[Version] 2.0\n[Number of Ports] 1 2\n",
       {{E, 2, "unexpected '2' after [Number of Ports]"}, {E, 2, "the file has no [Network Data]"}},
       0},
      {"2-port without data order",
       "x",
       "[Version] 2.0\n[Number of Ports] 2\n[Number of Frequencies] 1\n[Network Data]\n"
       "1 0 0 0 0 0 0 0 0\n[End]\n",
       {{E, 4, "a 2-port file without [Two-Port Data Order]"}},
       1},
      {"data order for 3 ports",
       "x",
       "[Version] 2.0\n[Number of Ports] 3\n[Two-Port Data Order] 12_21\n"
       "[Number of Frequencies] 1\n[Network Data]\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
       "[End]\n",
       {{E, 5, "[Two-Port Data Order] in a 3-port file"}},
       1},
      {"bad data order",
       "x",
       "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 12-21\n",
       {{E, 3, "[Two-Port Data Order] needs 12_21 or 21_12"},
        {E, 3, "the file has no [Network Data]"}},
       0},
      {"bad matrix format",
       "x",
       "[Version] 2.0\n[Matrix Format] Diagonal\n",
       {{E, 2, "[Matrix Format] needs Full, Lower or Upper"},
        {E, 2, "the file has no [Network Data]"}},
       0},
      {"fewer frequencies",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 3\n"
       "[Network Data]\n1 0 0\n2 0 0\n[End]\n",
       {{E, 7, "[Number of Frequencies] is 3 but the data give 2"}},
       2},
      {"more frequencies",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 1\n"
       "[Network Data]\n1 0 0\n2 0 0\n[End]\n",
       {{E, 6, "more network data than [Number of Frequencies], 1"}},
       1},
      {"no [End]",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 1\n"
       "[Network Data]\n1 0 0\n",
       {{E, 5, "the file ends without [End]"}},
       1},
      {"keyword after the data",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n"
       "[Number of Frequencies] 1\n[Network Data]\n1 0 0\n[Reference] 50\n[End]\n",
       {{E, 6, "[Reference] where [End] belongs"}},
       1},
      {"unknown keyword",
       "x",
       "[Version] 2.0\n[Number of Port] 1\n",
       {{E, 2, "unknown keyword [number of port]"}, {E, 2, "the file has no [Network Data]"}},
       0},
      {"keyword twice",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[Number of Ports] 1\n",
       {{E, 3, "[Number of Ports] given twice"}, {E, 3, "the file has no [Network Data]"}},
       0},
      {"unclosed keyword",
       "x",
       "[Version] 2.0\n[Number of Ports 1\n",
       {{E, 2, "'[number of ports 1' lacks its closing ']'"},
        {E, 2, "the file has no [Network Data]"}},
       0},
      {"value outside a keyword",
       "x",
       "[Version] 2.0\n50\n",
       {{E, 2, "'50' outside any keyword"}, {E, 2, "the file has no [Network Data]"}},
       0},
      {"[Reference] before the ports",
       "x",
       "[Version] 2.0\n[Reference] 50\n",
       {{E, 2, "[Reference] before [Number of Ports]"}, {E, 2, "the file has no [Network Data]"}},
       0},
      {"[Reference] short",
       "x",
       "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50\n"
       "[Number of Frequencies] 1\n",
       {{E, 3, "[Reference] gives 1 of 2 resistances"}, {E, 4, "the file has no [Network Data]"}},
       0},
      {"[End] before the data",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n[End]\n",
       {{E, 3, "[End] before [Network Data]"}},
       0},
      {"information not closed",
       "x",
       "[Version] 2.0\n[Begin Information]\nabc\n",
       {{E, 2, "[Begin Information] without [End Information]"}},
       0},
      {"no [Network Data]",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n",
       {{E, 2, "the file has no [Network Data]"}},
       0},
      {"ports against the name",
       "x.s4p",
       "[Version] 2.0\n[Number of Ports] 1\n"
       "[Number of Frequencies] 1\n[Network Data]\n1 0 0\n[End]\n",
       {{E, 4, "[Number of Ports] is 1 but the file name says 4"}},
       1},
      {"noise data for 1 port",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n"
       "[Number of Frequencies] 1\n[Number of Noise Frequencies] 1\n[Network Data]\n1 0 0\n"
       "[Noise Data]\n1 1 1 1 1\n[End]\n",
       {{E, 7, "[Noise Data] in a 1-port file"}},
       1},
      {"noise count without noise data",
       "x",
       "[Version] 2.0\n[Number of Ports] 1\n"
       "[Number of Frequencies] 1\n[Number of Noise Frequencies] 1\n[Network Data]\n1 0 0\n"
       "[End]\n",
       {{E, 7, "[Number of Noise Frequencies] without [Noise Data]"}},
       1},
      {"version without a number",
       "x.s1p",
       "[Version]\n1 0 0\n",
       {{W, 1, "unknown Touchstone form: [Version] without a number",
         touchstone_issue::unknown_form}},
       0},
  };
  for (const broken_case& c : cases) {
    SCOPED_TRACE(c.name);
    const touchstone_data d = load_touchstone(c.text, c.file_name);
    // Compares the whole list, so an extra finding or another order fails too. A changed message
    // in the reader has to be changed in the table as well.
    EXPECT_EQ(d.summary.findings, c.findings);
    // What was read before the error must stay in the result, not be thrown away with it.
    EXPECT_EQ(d.frequencies_hz.size(), c.frequencies);
  }
}

TEST(Touchstone, FindingsAreBounded) {
  // A million bad keywords give max_findings findings, the rest counted.
  std::string text = "[Version] 2.0\n";
  // The same keyword 1000 times: repeats are not merged, so each line is a finding of its own.
  for (int i = 0; i < 1000; ++i) text += "[Bad]\n";
  const touchstone_data d = load_touchstone(text, "x");
  EXPECT_EQ(d.summary.findings.size(), max_findings);
  // 1000 unknown keywords and the missing [Network Data]
  EXPECT_EQ(d.summary.dropped_findings, 1001 - max_findings);
}

// Uses the handler interface directly, where load_touchstone in the other tests collects a whole
// file. Recording each call as a string puts header, network and noise calls in one list, so their
// order is checked along with their contents.
TEST(Touchstone, StreamsOneFrequencyAtATime) {
  // The handler sees the header before the first frequency, and each
  // frequency as it is read.
  struct recorder final : touchstone_handler {
    void header(const touchstone_header& h) override {
      events.push_back("header " + std::to_string(h.ports));
    }
    void network(double f, const complex_matrix_view& m) override {
      // Entry (0, 1) is row 1, column 2. In the 2-port order the 7 is the third pair, N12, so
      // finding it here shows that the matrix handed over is already in row and column order. The
      // casts to int keep the text short, as to_string of a double would add six decimals.
      events.push_back("network " + std::to_string(static_cast<int>(f)) + " " +
                       std::to_string(static_cast<int>(m(0, 1).real())));
    }
    void noise(const noise_point& p) override {
      events.push_back("noise " + std::to_string(static_cast<int>(p.frequency_hz)));
    }
    std::vector<std::string> events;
  } r;
  // The last line falls from 2 Hz to 1 Hz and so is read as noise, which gives the fourth event.
  read_touchstone("# Hz S RI\n1 0 0 0 0 7 0 0 0\n2 0 0 0 0 8 0 0 0\n1 1 1 1 1\n", "x.s2p", r);
  EXPECT_EQ(r.events,
            (std::vector<std::string>{"header 2", "network 1 7", "network 2 8", "noise 1"}));
}

}  // namespace
}  // namespace tessary::deep
