// The data checks (check_options::deep) over whole small model files: each
// case shows one finding, or its absence, in a section whose numbers are
// worked out by hand; the Touchstone cases read files written next to the
// model.  Every fixture is clean under the ordinary checks, so what --deep
// adds is all that differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tessary/tessary.hpp"

namespace tessary {
namespace {

struct seen {
  Severity severity;
  int64_t line;
  std::string code;
  std::string text;
  friend bool operator==(const seen&, const seen&) = default;
};

std::ostream& operator<<(std::ostream& os, const seen& s) {
  return os << severity_text(s.severity) << " line " << s.line << " " << s.code << " " << s.text;
}

// The data findings (codes ICM5xxx) of a check with --deep; the check
// without it must be clean.
std::vector<seen> data_findings(const check_result& deep, const check_result& plain) {
  EXPECT_EQ(plain.errors + plain.warnings, 0);
  for (const check_diagnostic& d : plain.diagnostics) ADD_FAILURE() << d.text;
  std::vector<seen> out;
  for (const check_diagnostic& d : deep.diagnostics) {
    EXPECT_TRUE(d.code.starts_with("ICM5")) << d.code << " " << d.text;
    out.push_back({d.severity, d.line(), d.code, d.text});
  }
  return out;
}

// Lines 1 to 12 of every fixture: the header, the family up to its one
// model, and that model's first line.
std::string model_head(const std::string& file_name) {
  return "[Begin Header]\n"
         "[ICM Ver] 1.1\n"
         "[File Name] " + file_name + "\n"
         "[File Rev] 1.0\n"
         "[Redistribution] Yes\n"
         "[End Header]\n"
         "[Begin ICM Family] demo\n"
         "[Manufacturer] Example Interconnect\n"
         "[ICM Family Description] A connector.\n"
         "[ICM Model List]\n"
         "demo_model Mated 50p\n"
         "[Begin ICM Model] demo_model\n";
}

// A model of `pins` pins through one distributed section whose body (the
// lines after [Derivation Method], from line 30 on) is `body`.
std::string rlgc_model(int pins, const std::string& body, const std::string& length = "Len=0.01") {
  std::string pin_list;
  for (int i = 1; i <= pins; ++i) pin_list += std::to_string(i) + " S" + std::to_string(i) + "\n";
  std::string text =
      model_head("deep.icm") +
      "ICM_model_type MLM\n"
      "[Tree Path Description]\n"
      "Model_pinmap demo_pins\n"
      "Section " + length + " demo_body\n"
      "[End ICM Model]\n"
      "[ICM Pin Map] demo_pins\n"
      "Pin_order Unordered\n"
      "Pin_list\n" +
      pin_list + "[End ICM Family]\n[Begin ICM Section] demo_body\n[Derivation Method] Distributed\n";
  // Pad to line 29 so that the body begins on line 30 whatever the pins.
  int lines = 23 + pins;
  for (; lines < 29; ++lines) text += "| -\n";
  return text + body + "[End ICM Section]\n[End]\n";
}

// The ordinary INFOs (the start and end of the file) left out: what a check
// at verbosity 2 adds to the WARNINGs and ERRORs is only the data INFOs.
check_result without_ordinary_infos(check_result r) {
  std::erase_if(r.diagnostics, [](const check_diagnostic& d) {
    return d.severity == Severity::Info && !d.code.starts_with("ICM5");
  });
  return r;
}

std::vector<seen> run_deep(const std::string& file) {
  check_options options;
  options.input_file_name = "deep.icm";
  options.verbosity = 2;
  const check_result plain = check_buffer(file, options);
  options.deep = true;
  return data_findings(without_ordinary_infos(check_buffer(file, options)),
                       without_ordinary_infos(plain));
}

// A diagonal matrix of two rows with the same value given at each of
// `frequencies`: one [Frequency] line and two value lines per frequency.
std::string diagonal_at(const char* keyword, const std::vector<std::string>& frequencies,
                        const char* value) {
  std::string text = std::string(keyword) + " Diagonal_matrix\n";
  for (const std::string& f : frequencies)
    text += "[Frequency] " + f + "\n" + value + "\n" + value + "\n";
  return text;
}

const char* const diagonal_c =
    "[Capacitance Matrix] Diagonal_matrix\n"
    "1p\n"
    "1p\n";

TEST(DataChecks, RlgcSectionsOneFindingEach) {
  struct rlgc_case {
    const char* name;
    int pins;
    std::string body;
    std::vector<seen> expected;
  };
  const Severity E = Severity::Error, W = Severity::Warning, I = Severity::Info;
  const std::vector<rlgc_case> cases = {
      // k = 5 / 10 = 0.5: eigenvalues 15n and 5n.
      {"inductance with k = 0.5", 2,
       "[Inductance Matrix] Full_matrix\n[Row] 1\n10n 5n\n[Row] 2\n10n\n" + std::string(diagonal_c),
       {}},
      // k = 12 / 10 = 1.2: eigenvalues 22n and -2n.
      {"inductance with k = 1.2", 2,
       "[Inductance Matrix] Full_matrix\n[Row] 1\n10n 12n\n[Row] 2\n10n\n" + std::string(diagonal_c),
       {{E, 30, "ICM5011",
         "Section 'demo_body' [Inductance Matrix] is not positive semidefinite: its smallest "
         "eigenvalue is -2e-09; rows 1 and 2 couple with k = 1.2."}}},
      // 10 I + 9 A with A = [[0,1,1],[1,0,-1],[1,-1,0]], whose eigenvalues
      // are -2, 1, 1: L has -8n, 19n, 19n, though every k is 0.9.
      {"inductance with couplings 0.9 and an eigenvalue -8n", 3,
       "[Inductance Matrix] Full_matrix\n[Row] 1\n10n 9n 9n\n[Row] 2\n10n -9n\n[Row] 3\n10n\n"
       "[Capacitance Matrix] Diagonal_matrix\n1p\n1p\n1p\n",
       {{E, 30, "ICM5011",
         "Section 'demo_body' [Inductance Matrix] is not positive semidefinite: its smallest "
         "eigenvalue is -8e-09."}}},
      // R = [[1, 2], [2, 1]]: eigenvalues 3 and -1; no coupling is named for R.
      {"resistance with a negative eigenvalue", 2,
       "[Resistance Matrix] Full_matrix\n[Row] 1\n1 2\n[Row] 2\n1\n"
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n" + std::string(diagonal_c),
       {{E, 30, "ICM5011",
         "Section 'demo_body' [Resistance Matrix] is not positive semidefinite: its smallest "
         "eigenvalue is -1."}}},
      // A matrix given by its diagonal is judged by its entries: R with -1,
      // and C with a zero, which is singular and not in Maxwell form.
      {"diagonal resistance with a negative entry", 2,
       "[Resistance Matrix] Diagonal_matrix\n-1\n1\n"
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n" + std::string(diagonal_c),
       {{E, 30, "ICM5011",
         "Section 'demo_body' [Resistance Matrix] is not positive semidefinite: its smallest "
         "eigenvalue is -1."}}},
      {"diagonal capacitance with a zero", 2,
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n"
       "[Capacitance Matrix] Diagonal_matrix\n1p\n0\n",
       {{W, 33, "ICM5012",
         "Section 'demo_body' [Capacitance Matrix] is singular: its smallest eigenvalue is 0, "
         "its largest 1e-12."},
        {W, 33, "ICM5013",
         "Section 'demo_body' [Capacitance Matrix] is not in Maxwell form: the diagonal entry "
         "of row 2 is not positive."}}},
      // A positive coupling capacitance: still positive definite (2.1p,
      // 1.9p), but not in Maxwell form.  Its negative twin is clean.
      {"capacitance with a positive off-diagonal entry", 2,
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n"
       "[Capacitance Matrix] Full_matrix\n[Row] 1\n2p 0.1p\n[Row] 2\n2p\n",
       {{W, 33, "ICM5013",
         "Section 'demo_body' [Capacitance Matrix] is not in Maxwell form: the entry at row 1, "
         "column 2 is positive."}}},
      {"capacitance in Maxwell form", 2,
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n"
       "[Capacitance Matrix] Full_matrix\n[Row] 1\n2p -0.1p\n[Row] 2\n2p\n",
       {}},
      // |-1.5p| + |-0.6p| = 2.1p > 2p: positive definite but row 2 not dominant
      // (rows 1 and 3: 1.5p <= 2p, 0.6p <= 2p).
      {"capacitance row not diagonally dominant", 3,
       "[Inductance Matrix] Diagonal_matrix\n1n\n1n\n1n\n"
       "[Capacitance Matrix] Full_matrix\n[Row] 1\n2p -1.5p 0\n[Row] 2\n2p -0.6p\n[Row] 3\n2p\n",
       {{W, 34, "ICM5013",
         "Section 'demo_body' [Capacitance Matrix] is not in Maxwell form: row 2 is not "
         "diagonally dominant."}}},
      // R of row 1: 1, 2, 1.5 over 1, 10, 100 MHz: falls at the third, whose
      // [Frequency] is on line 37.
      {"resistance falling over three frequencies", 2,
       "[Resistance Matrix] Diagonal_matrix\n[Frequency] 1MHz\n1\n1\n[Frequency] 10MHz\n2\n2\n"
       "[Frequency] 100MHz\n1.5\n2\n" +
           diagonal_at("[Inductance Matrix]", {"1MHz", "10MHz", "100MHz"}, "1n") +
           diagonal_at("[Capacitance Matrix]", {"1MHz", "10MHz", "100MHz"}, "1p"),
       {{I, 37, "ICM5014",
         "Section 'demo_body' [Resistance Matrix]: the diagonal entry of row 1 falls from 2 at "
         "10 MHz to 1.5 at 100 MHz."}}},
      // A fall of 5e-4 relative is within the tolerance of 1e-3.
      {"resistance falling within the tolerance", 2,
       "[Resistance Matrix] Diagonal_matrix\n[Frequency] 1MHz\n1\n1\n[Frequency] 10MHz\n0.9995\n1\n" +
           diagonal_at("[Inductance Matrix]", {"1MHz", "10MHz"}, "1n") +
           diagonal_at("[Capacitance Matrix]", {"1MHz", "10MHz"}, "1p"),
       {}},
      // L of row 2 rises from 1n to 1.1n (its 1GHz on line 41); R rising is
      // as it should be.
      {"inductance rising with frequency", 2,
       diagonal_at("[Resistance Matrix]", {"1MHz", "1GHz"}, "1") +
           "[Inductance Matrix] Diagonal_matrix\n[Frequency] 1MHz\n1n\n1n\n[Frequency] 1GHz\n1n\n"
           "1.1n\n" +
           diagonal_at("[Capacitance Matrix]", {"1MHz", "1GHz"}, "1p"),
       {{I, 41, "ICM5014",
         "Section 'demo_body' [Inductance Matrix]: the diagonal entry of row 2 rises from 1e-09 "
         "at 1 MHz to 1.1e-09 at 1 GHz."}}},
      // A value that overflowed, at its matrix's [Frequency].
      {"an entry that is not finite", 2,
       "[Inductance Matrix] Diagonal_matrix\n[Frequency] 2.5GHz\n1n\n1e999999\n" +
           diagonal_at("[Capacitance Matrix]", {"2.5GHz"}, "1p"),
       {{E, 31, "ICM5001",
         "Section 'demo_body' [Inductance Matrix] at 2.5 GHz has an entry that is not finite at "
         "row 2, column 2."}}},
  };
  for (const rlgc_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_deep(rlgc_model(c.pins, c.body)), c.expected);
  }
}

TEST(DataChecks, SingularInductanceIsAWarning) {
  // [[1n, 1n], [1n, 1n]]: eigenvalues 0 and 2n; 0 lies within 1e-6 x 2n.
  const std::vector<seen> got = run_deep(rlgc_model(
      2, "[Inductance Matrix] Full_matrix\n[Row] 1\n1n 1n\n[Row] 2\n1n\n" + std::string(diagonal_c)));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].severity, Severity::Warning);
  EXPECT_EQ(got[0].code, "ICM5012");
  EXPECT_TRUE(got[0].text.starts_with(
      "Section 'demo_body' [Inductance Matrix] is singular: its smallest eigenvalue is "))
      << got[0].text;
  EXPECT_TRUE(got[0].text.ends_with(", its largest 2e-09.")) << got[0].text;
}

TEST(DataChecks, LengthAndFrequencyThatAreNotFinite) {
  // Both matrices at the overflowed frequency, on lines 31 and 35.
  const std::string body = diagonal_at("[Inductance Matrix]", {"1e999999"}, "1n") +
                           diagonal_at("[Capacitance Matrix]", {"1e999999"}, "1p");
  const std::vector<seen> expected = {
      {Severity::Error, 16, "ICM5003",
       "Model 'demo_model' Section 'demo_body' has a Len= value that is not finite."},
      {Severity::Error, 31, "ICM5002",
       "Section 'demo_body' [Inductance Matrix] has a [Frequency] value that is not finite."},
      {Severity::Error, 35, "ICM5002",
       "Section 'demo_body' [Capacitance Matrix] has a [Frequency] value that is not finite."},
  };
  EXPECT_EQ(run_deep(rlgc_model(2, body, "Len=1e999999")), expected);
}

TEST(DataChecks, WithoutDeepNothingChanges) {
  const std::string file = rlgc_model(
      2, "[Inductance Matrix] Full_matrix\n[Row] 1\n10n 12n\n[Row] 2\n10n\n" + std::string(diagonal_c));
  check_options options;
  options.input_file_name = "deep.icm";
  const check_result plain = check_buffer(file, options);
  EXPECT_EQ(plain.errors, 0);
  EXPECT_TRUE(plain.diagnostics.empty());
  options.deep = true;
  const check_result deep = check_buffer(file, options);
  EXPECT_EQ(deep.errors, 1);
  EXPECT_EQ(deep.exit_status, 1);
}

// ---- Touchstone files -------------------------------------------------------------

// A directory of its own, with a model whose one S-parameter section names
// `file_name` and lists `ports` in its Port_assignment.
class TouchstoneData : public ::testing::Test {
 protected:
  TouchstoneData()
      : dir_(std::filesystem::temp_directory_path() /
             ("tessary_data_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir_);
  }
  ~TouchstoneData() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // The File_name is on line 28; the Port_assignment lines begin on line 30.
  std::vector<seen> check(const std::string& file_name, const std::vector<std::string>& ports,
                          bool plain_clean = true) {
    std::string nodes, assignment, node_map;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      nodes += " n" + n;
      assignment += ports[i] + " n" + n + "\n";
      node_map += "A" + n + " n" + n + " S" + n + "\n";
    }
    for (std::size_t i = ports.size(); i < 4; ++i) node_map += "| -\n";
    const std::string model =
        model_head("sp.icm") +
        "ICM_model_type S-parameter\n"
        "[Nodal Path Description]\n"
        "Model_nodemap demo_nodes\n"
        "N_section (" + nodes + " ) Mult=1 demo_body\n"
        "[End ICM Model]\n"
        "[ICM Node Map] demo_nodes\n" +
        node_map + "[End ICM Family]\n"
        "[Begin ICM Section] demo_body\n"
        "[Derivation Method] Lumped\n"
        "[ICM S-parameter]\n"
        "| File\n"
        "File_name " + file_name + "\n"
        "Port_assignment\n" + assignment + "[End ICM Section]\n[End]\n";
    write("sp.icm", model);
    check_options options;
    options.verbosity = 2;
    const std::string path = (dir_ / "sp.icm").string();
    const check_result plain = check_path(path, options);
    options.deep = true;
    deep_ = without_ordinary_infos(check_path(path, options));
    if (!plain_clean) return {};
    return data_findings(deep_, without_ordinary_infos(plain));
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  check_result deep_;
};

const Severity E = Severity::Error, W = Severity::Warning, I = Severity::Info;

// A matched, lossless, reciprocal through line at 1 and 2 GHz.
const char* const through_line =
    "# GHz S MA R 50\n"
    "1 0 0 1 -90 1 -90 0 0\n"
    "2 0 0 1 180 1 180 0 0\n";

TEST_F(TouchstoneData, APassiveReciprocalFileGivesItsWorstValueAsInfo) {
  write("line.s2p", through_line);
  const std::vector<seen> expected = {
      {I, 28, "ICM5122", "line.s2p: the largest singular value of S is 1, at 1 GHz."}};
  EXPECT_EQ(check("line.s2p", {"1", "2"}), expected);
  ASSERT_EQ(deep_.diagnostics.size(), 1u);
  const related_location file{path("line.s2p"), {}};
  EXPECT_EQ(deep_.diagnostics[0].related, file);
}

TEST_F(TouchstoneData, PortAssignmentAgainstTheFile) {
  write("line.s2p", through_line);
  const std::string info = "line.s2p: the largest singular value of S is 1, at 1 GHz.";
  struct port_case {
    const char* name;
    std::vector<std::string> ports;
    std::vector<seen> expected;
  };
  const std::vector<port_case> cases = {
      {"one port too many", {"1", "2", "3"},
       {{E, 30, "ICM5111", "Section 'demo_body' Port_assignment lists 3 ports, but 'line.s2p' has 2."},
        {E, 32, "ICM5112",
         "Section 'demo_body' Port_assignment port '3' is not a whole number from 1 to 2."},
        {I, 28, "ICM5122", info}}},
      {"a port twice", {"2", "2"},
       {{E, 31, "ICM5113", "Section 'demo_body' Port_assignment port '2' is port 2 again."},
        {I, 28, "ICM5122", info}}},
      {"a port that is no number", {"1", "B"},
       {{E, 31, "ICM5112",
         "Section 'demo_body' Port_assignment port 'B' is not a whole number from 1 to 2."},
        {I, 28, "ICM5122", info}}},
      {"ports in another order", {"2", "1"}, {{I, 28, "ICM5122", info}}},
  };
  for (const port_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check("line.s2p", c.ports), c.expected);
  }
}

TEST_F(TouchstoneData, PassivityAndReciprocity) {
  // 1 GHz: S11 = 1.5, the rest 0: sigma 1.5.  2 GHz: S21 = 0.5, S12 = 0.1:
  // |0.1 - 0.5| = 0.4 above 1e-2 x 0.5 + 1e-4 = 0.0051; sigma 0.5.
  write("lossy.s2p",
        "# GHz S RI R 50\n"
        "1 1.5 0 0 0 0 0 0 0\n"
        "2 0 0 0.5 0 0.1 0 0 0\n");
  const std::vector<seen> expected = {
      {W, 28, "ICM5121",
       "lossy.s2p: the network is not passive: the largest singular value of S is 1.5 at 1 GHz "
       "(above 1 + 1e-3 at 1 of 2 frequencies)."},
      {I, 28, "ICM5122", "lossy.s2p: the largest singular value of S is 1.5, at 1 GHz."},
      {W, 28, "ICM5123",
       "lossy.s2p: the network is not reciprocal: |S1,2 - S2,1| is 0.4 at 2 GHz, above its "
       "tolerance 0.0051 (at 1 of 2 frequencies)."},
  };
  EXPECT_EQ(check("lossy.s2p", {"1", "2"}), expected);
}

TEST_F(TouchstoneData, TouchstoneFindingsStandAtTheFileName) {
  // The second frequency lacks a value: the reader's finding, on its line 3,
  // and nothing judged of a file with errors.
  write("short.s2p", "# GHz S MA\n1 0 0 1 0 1 0 0 0\n2 0 0 1 0 1 0 0\n");
  const std::vector<seen> got = check("short.s2p", {"1", "2"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].severity, E);
  EXPECT_EQ(got[0].line, 28);
  EXPECT_EQ(got[0].code, "ICM5101");
  EXPECT_TRUE(got[0].text.starts_with("short.s2p line 3: ")) << got[0].text;
  const related_location line3{path("short.s2p"), {3, 0, 3, 0}};
  EXPECT_EQ(deep_.diagnostics[0].related, line3);
  EXPECT_EQ(deep_.errors, 1);
}

TEST_F(TouchstoneData, UnknownFormAndOtherParameters) {
  write("data.txt", through_line);
  EXPECT_EQ(check("data.txt", {"1", "2"}),
            (std::vector<seen>{{W, 28, "ICM5103",
                                "data.txt: unknown Touchstone form: neither a .sNp file name nor "
                                "[Version] 2.0; the file is not read."}}));
  write("z.s2p", "# GHz Z RI R 50\n1 50 0 0 0 0 0 50 0\n");
  EXPECT_EQ(check("z.s2p", {"1", "2"}),
            (std::vector<seen>{{W, 28, "ICM5104",
                                "z.s2p: the file holds Z parameters, not S parameters; its "
                                "passivity and reciprocity are not judged."}}));
}

// A name that gives a FIFO passes the ordinary check (it opens) but is not
// read: reading it would wait for a writer that never comes.
TEST_F(TouchstoneData, AFifoIsNotRead) {
  ASSERT_EQ(::mkfifo(path("pipe.s2p").c_str(), 0600), 0);
  EXPECT_EQ(check("pipe.s2p", {"1", "2"}), std::vector<seen>{});
}

TEST_F(TouchstoneData, AMissingFileIsReportedOnceByTheOrdinaryChecks) {
  (void)check("absent.s2p", {"1", "2"}, false);
  // The plain check's ERROR is the only one, with --deep too.
  ASSERT_EQ(deep_.diagnostics.size(), 1u);
  EXPECT_EQ(deep_.diagnostics[0].code, "ICM2738");  // not within the model's directory
  EXPECT_EQ(deep_.errors, 1);
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// The shipped examples are physical: --deep adds no ERROR or WARNING to
// them, and each S-parameter file is judged (its worst singular value is
// given).
TEST(DataChecks, TheExamplesAreCleanWithDeep) {
  const std::filesystem::path dir = std::filesystem::path(TESSARY_SOURCE_DIR) / "examples";
  std::size_t judged_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".icm") continue;
    SCOPED_TRACE(entry.path().filename().string());
    check_options options;
    options.verbosity = 2;
    const check_result plain = check_path(entry.path().string(), options);
    options.deep = true;
    const check_result deep = check_path(entry.path().string(), options);
    EXPECT_EQ(deep.errors, plain.errors);
    EXPECT_EQ(deep.warnings, plain.warnings);
    for (const check_diagnostic& d : deep.diagnostics)
      if (d.code.starts_with("ICM5")) {
        EXPECT_EQ(d.code, "ICM5122") << d.text;
        ++judged_files;
      }
  }
  EXPECT_GE(judged_files, 1u);
}

}  // namespace
}  // namespace tessary
