// Section data and the enumerated-value match.
#include <cmath>

#include "checks_fixture.hpp"

namespace tessary {
namespace {

using checks_section = checks_test;

TEST_F(checks_section, EnumeratedValues) {
  struct match_case {
    const char* values;
    const char* word;  // null: absent
    // The word that should come back, or null when the list holds no such value. A wrongly cased
    // word still counts as a match: it comes back and an error is recorded beside it.
    const char* result;
    std::vector<finding> expected;
  };
  const char* derivations = "Lumped Distributed";
  const match_case cases[] = {
      {derivations, "Distributed", "Distributed", {}},
      {derivations,
       "lumped",
       "lumped",
       {{Severity::Error, 4, 21, "'lumped' is not correctly cased.  Use 'Lumped'."}}},
      {derivations, "Lump", nullptr, {}},
      {derivations, "Lumpedx", nullptr, {}},
      {derivations, nullptr, nullptr, {}},
      {"Yes  No   Specific",
       "SPECIFIC",
       "SPECIFIC",
       {{Severity::Error, 4, 21, "'SPECIFIC' is not correctly cased.  Use 'Specific'."}}},
      {"SLM_general SLM_quiescent SLM_even_mode SLM_odd_mode MLM S-parameter",
       "s-Parameter",
       "s-Parameter",
       {{Severity::Error, 4, 21, "'s-Parameter' is not correctly cased.  Use 'S-parameter'."}}},
  };
  // The leading TAB, the double blank and the trailing blank would each produce an empty value if
  // the list were cut at single separators; the empty word below must match none of them.
  const char* matings = "\tMated  Unmated_side_A\tUnmated_side_B ";
  const match_case listed[] = {
      // Words between TABs and runs of blanks, the last one before a blank.
      {matings, "Unmated_side_B", "Unmated_side_B", {}},
      {matings, "Mated", "Mated", {}},
      {matings,
       "UNMATED_SIDE_A",
       "UNMATED_SIDE_A",
       {{Severity::Error, 4, 21,
         "'UNMATED_SIDE_A' is not correctly cased.  Use 'Unmated_side_A'."}}},
      // A value that the word begins with, or that begins with the word.
      {matings, "Unmated_side", nullptr, {}},
      {matings, "Mated_", nullptr, {}},
      {matings, "", nullptr, {}},
      {nullptr, "Mated", nullptr, {}},
      {"", "Mated", nullptr, {}},
      {" \t ", "Mated", nullptr, {}},
  };
  // The expected findings take their 4 and 21 from the first two numbers here; the closing 4 and
  // 30 do not show up in them.
  const location loc{4, 21, 4, 30};
  for (const auto& c : listed) {
    Name word = name_or_null(c.word);
    EXPECT_EQ(match_enumerated_value(ctx, c.values, loc, word), name_or_null(c.result)) << c.word;
    EXPECT_EQ(findings(), c.expected) << c.word;
  }
  for (const auto& c : cases) {
    Name word = name_or_null(c.word);
    Name result = match_enumerated_value(ctx, c.values, loc, word);
    // One of these cases has a null word, so the failure message spells it out as "(absent)".
    EXPECT_EQ(result, name_or_null(c.result)) << (c.word ? c.word : "(absent)");
    EXPECT_EQ(findings(), c.expected) << (c.word ? c.word : "(absent)");
  }
  // A miscased word stays the word as written, not the canonical name.
  EXPECT_NE(match_enumerated_value(ctx, derivations, loc, name("LUMPED")), name("Lumped"));
  // This call also takes away the finding that the LUMPED question left behind. Without it, the
  // first shadowed case, which expects no findings, would see that error and fail.
  EXPECT_EQ(findings().size(), 1u);

  // Values that only the letter case tells apart, or written twice: a word
  // written as a later one is wrongly cased against the first; each asked
  // twice, so that each list is asked about both before and after the
  // context keeps its values interned (from the fourth question on).
  const char* twins = "abc ABC Abc";
  const char* repeated = "Yes Yes No";
  // The suggestion can be fixed to 'abc' because that is the first value in twins: "ABC" and "Abc"
  // stand in the list exactly as asked, yet each is corrected to the earlier spelling.
  const auto miscased = [](const char* word) {
    return std::vector<finding>{{Severity::Error, 4, 21,
                                 std::string("'") + word + "' is not correctly cased.  Use 'abc'."}};
  };
  const match_case shadowed[] = {
      {twins, "abc", "abc", {}},           {twins, "ABC", "ABC", miscased("ABC")},
      {twins, "Abc", "Abc", miscased("Abc")}, {twins, "aBC", "aBC", miscased("aBC")},
      {repeated, "Yes", "Yes", {}},        {repeated, "No", "No", {}},
      {repeated, "YES", "YES", {{Severity::Error, 4, 21, "'YES' is not correctly cased.  Use 'Yes'."}}},
  };
  // Both rounds expect identical results and findings, so keeping the values interned must not
  // change which of several equal values wins. For "YES" against "Yes Yes No" that also means one
  // error, not one per copy of "Yes".
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : shadowed) {
      EXPECT_EQ(match_enumerated_value(ctx, c.values, loc, name(c.word)), name(c.result))
          << c.word << " " << round;
      EXPECT_EQ(findings(), c.expected) << c.word << " " << round;
    }
  }
  // A word that is not the interned text is matched by its letters and
  // comes back as given.
  const std::string copy = "Distributed";
  // Both sides are the same pointer into copy, so returning the interned "Distributed" instead of
  // the argument would fail here although the letters agree.
  EXPECT_EQ(match_enumerated_value(ctx, derivations, loc, copy.c_str()), copy.c_str());
  EXPECT_EQ(findings(), std::vector<finding>{});
}

TEST_F(checks_section, EmptySectionGetsThreeErrorsAndTheLumpedDefault) {
  auto* s = make<icm_section>(7);
  s->name = name("S");
  // The name is set but the derivation method is left null. The check fills in Lumped before it
  // applies the method's own rules, which is why the third error already speaks of a Lumped
  // derivation.
  check_section(ctx, s);
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          error(
              7,
              "Missing required [Derivation Method] Keyword.  Assuming '[Derivation Method] Lumped'."),
          error(7, "Section 'S' has no RLGC data."),
          error(7, "Section 'S' Lumped derivation requires at least one RLGC Matrix."),
      }));
  // check_section writes the assumed method back into the section, so code that runs after it sees
  // "Lumped" and not null.
  EXPECT_EQ(s->derivation_method, name("Lumped"));
}

TEST_F(checks_section, DerivationRules) {
  const std::string inductance =
      "Section 'S' must have an [Inductance Matrix] since it's derivation method is distributed.";
  const std::string capacitance =
      "Section 'S' must have a [Capacitance Matrix] since it's derivation method is distributed.";
  struct derivation_case {
    const char* method;
    bool with_inductance, with_capacitance;
    std::vector<std::string> errors;
  };
  // Exactly "Lumped" is satisfied by one matrix of whatever kind. Other spellings need both
  // inductance and capacitance, so "distributed" with capacitance alone misses its inductance, and
  // "lumped" passes because it has both.
  const derivation_case cases[] = {
      {"Distributed", false, false, {inductance, capacitance}},
      {"Distributed", true, true, {}},
      {"Distributed", true, false, {capacitance}},
      // A miscased method is kept as written and is not "Lumped".
      {"distributed", false, true, {inductance}},
      {"lumped", true, true, {}},
      {"Lumped", false, false, {}},
      {"Lumped", false, true, {}},
  };
  for (const auto& c : cases) {
    icm_section* s = rlgc_section("S", 3, c.method, 2);
    s->resistance = nullptr;
    // With neither flag set, a resistance matrix stands in, so that the section still has RLGC
    // data. Otherwise the "has no RLGC data" error would get in the way of the rule under test,
    // and the Lumped row without flags could not come out empty.
    if (!c.with_inductance && !c.with_capacitance)
      s->resistance = matrix("[Resistance Matrix]", "Diagonal_matrix", 4);
    if (c.with_inductance) s->inductance = matrix("[Inductance Matrix]", "Diagonal_matrix", 5);
    if (c.with_capacitance) s->capacitance = matrix("[Capacitance Matrix]", "Diagonal_matrix", 6);
    check_section(ctx, s);
    std::vector<finding> expected;
    for (const auto& text : c.errors) expected.push_back(error(3, text));
    EXPECT_EQ(findings(), expected) << c.method << c.with_inductance << c.with_capacitance;
  }
}

TEST_F(checks_section, SParameterRules) {
  // [ICM S-parameter] alone: no "has no RLGC data".
  auto* alone = make<icm_section>(9);
  alone->name = name("SP");
  alone->derivation_method = name("Lumped");
  // The keyword flag is what makes this an S-parameter section. With no file name and no ports,
  // each missing part gets its own error, followed by one for the data as a whole.
  alone->has_s_parameter = 1;
  check_section(ctx, alone);
  EXPECT_EQ(findings(), (std::vector<finding>{
                            error(9, "Section 'SP' [S-parameter] File_name is missing."),
                            error(9, "Section 'SP' [S-parameter] Port_assignment is missing."),
                            error(9, "Section 'SP' has no S-parameter data."),
                        }));

  // RLGC data kept beside S-parameter data, under the Distributed method.
  icm_section* both = s_parameter_section("SP", 9, {"a", "b"});
  both->resistance = matrix("[Resistance Matrix]", "Diagonal_matrix", 10);
  both->derivation_method = name("Distributed");
  check_section(ctx, both);
  EXPECT_EQ(findings(),
            (std::vector<finding>{
                error(9, "Section 'SP' erroneously uses both RLGC and S-parameter data."),
                error(9, "Section 'SP' S-parameter data must use the Lumped derivation method."),
            }));

  // A Port_assignment stored without entries is present.
  icm_section* empty_ports = s_parameter_section("SP", 9, {});
  // Presence is decided by this flag and not by the length of the port list, which is empty here.
  empty_ports->has_ports = 1;
  check_section(ctx, empty_ports);
  EXPECT_EQ(findings(), std::vector<finding>{});

  // A File_name without the keyword is not looked at further.
  icm_section* file_only = rlgc_section("F", 12, "Distributed", 0);
  file_only->resistance = nullptr;
  // has_s_parameter is not set, so the section is judged as an RLGC section without matrices. That
  // gives one error; the Distributed demands for inductance and capacitance are not added to it.
  file_only->file_name = name("f.s2p");
  check_section(ctx, file_only);
  EXPECT_EQ(findings(), std::vector<finding>{error(12, "Section 'F' has no RLGC data.")});
}

TEST_F(checks_section, FrequencyAgreement) {
  // The arguments follow the order resistance, inductance, conductance, capacitance, and null
  // leaves a matrix out. The Lumped method keeps such gaps from causing errors of their own, so
  // what remains comes from comparing frequencies.
  auto section_with = [&](icm_matrix* r, icm_matrix* l, icm_matrix* g, icm_matrix* c) {
    auto* s = make<icm_section>(2);
    s->name = name("S");
    s->derivation_method = name("Lumped");
    s->resistance = r;
    s->inductance = l;
    s->conductance = g;
    s->capacitance = c;
    return s;
  };
  check_section(ctx,
                section_with(chain_at("[Resistance Matrix]", 10, {0.0, 1e9}),
                             chain_at("[Inductance Matrix]", 20, {0.0, 2e9}), nullptr, nullptr));
  EXPECT_EQ(
      findings(),
      std::vector<finding>{error(
          2,
          "Section 'S' '[Resistance Matrix]' frequency 1.0000e+09 does not match '[Inductance Matrix]' frequency 2.0000e+09.")});

  // The shared positions 0.0 and 1e6 agree, so the extra 1e9 shows up as a difference in count
  // alone.
  check_section(ctx,
                section_with(chain_at("[Resistance Matrix]", 10, {0.0, 1e6, 1e9}),
                             chain_at("[Inductance Matrix]", 20, {0.0, 1e6}), nullptr, nullptr));
  EXPECT_EQ(
      findings(),
      std::vector<finding>{error(
          2,
          "Section 'S' '[Resistance Matrix]' does not have the same number of frequencies as '[Inductance Matrix]'.")});

  // With all four chains the pairs run from the last one back: conductance
  // and capacitance, inductance and conductance, resistance and inductance.
  check_section(ctx, section_with(chain_at("[Resistance Matrix]", 10, {0.0}),
                                  chain_at("[Inductance Matrix]", 20, {5.0}),
                                  chain_at("[Conductance Matrix]", 30, {0.0, 1.0}),
                                  chain_at("[Capacitance Matrix]", 40, {0.0})));
  EXPECT_EQ(
      findings(),
      (std::vector<finding>{
          error(
              2,
              "Section 'S' '[Conductance Matrix]' does not have the same number of frequencies as '[Capacitance Matrix]'."),
          error(
              2,
              "Section 'S' '[Inductance Matrix]' frequency 5.0000 does not match '[Conductance Matrix]' frequency 0.0000."),
          error(
              2,
              "Section 'S' '[Inductance Matrix]' does not have the same number of frequencies as '[Conductance Matrix]'."),
          error(
              2,
              "Section 'S' '[Resistance Matrix]' frequency 0.0000 does not match '[Inductance Matrix]' frequency 5.0000."),
      }));

  // Matrices without [Frequency] all sit at 0.0 and agree.
  check_section(ctx, section_with(chain_at("[Resistance Matrix]", 10, {0.0}), nullptr, nullptr,
                                  chain_at("[Capacitance Matrix]", 40, {0.0})));
  EXPECT_EQ(findings(), std::vector<finding>{});

  // Under ICM 1.0 each keyword holds one matrix and nothing is compared.
  check_section(ctx,
                section_with(chain_at("[Resistance Matrix]", 10, {0.0, 1e9}),
                             chain_at("[Inductance Matrix]", 20, {3.0}), nullptr, nullptr),
                icm_rules::v1_0);
  EXPECT_EQ(findings(), std::vector<finding>{});
}

TEST_F(checks_section, DiagonalByRepresentationOrByValues) {
  const std::vector<icm_matrix_entry> zeros_off = {{1, 1, 2.0}, {1, 2, 0.0}, {2, 2, 2.0}};
  const std::vector<icm_matrix_entry> tiny_off = {{1, 1, 2.0}, {1, 2, 1e-30}, {2, 2, 2.0}};
  // NaN compares unequal to zero, so off the diagonal it must count as data.
  const std::vector<icm_matrix_entry> nan_off = {{1, 1, 2.0}, {1, 2, std::nan("")}, {2, 2, 2.0}};
  // Negative zero compares equal to zero and passes. The NaN lies on the diagonal, where values
  // are not looked at.
  const std::vector<icm_matrix_entry> nan_on = {{1, 1, std::nan("")}, {1, 2, -0.0}, {2, 2, 2.0}};
  EXPECT_TRUE(is_matrix_diagonal_v10(matrix("[Resistance Matrix]", "Full_matrix", 1, zeros_off)));
  EXPECT_TRUE(is_matrix_diagonal_v10(matrix("[Resistance Matrix]", "Sparse_matrix", 1, nan_on)));
  // A matrix without entries has nothing off the diagonal and so counts as diagonal, whatever its
  // representation says.
  EXPECT_TRUE(is_matrix_diagonal_v10(matrix("[Resistance Matrix]", "Full_matrix", 1)));
  // The comparison with zero is exact: there is no tolerance that would let 1e-30 through.
  EXPECT_FALSE(is_matrix_diagonal_v10(matrix("[Resistance Matrix]", "Full_matrix", 1, tiny_off)));
  EXPECT_FALSE(is_matrix_diagonal_v10(matrix("[Resistance Matrix]", "Banded_matrix", 1, nan_off)));

  auto* s = make<icm_section>(5);
  s->name = name("S");
  s->resistance = matrix("[Resistance Matrix]", "Diagonal_matrix", 10);
  s->inductance = matrix("[Inductance Matrix]", "Full_matrix", 20, zeros_off);
  s->conductance = matrix("[Conductance Matrix]", "Sparse_matrix", 30, tiny_off);
  s->capacitance = matrix("[Capacitance Matrix]", "Banded_matrix", 40, zeros_off);
  // By default the representation decides, so the full and the banded matrix are reported although
  // their only entry off the diagonal is 0.0. The search does not stop at the first hit: all three
  // get a line.
  EXPECT_EQ(is_section_diagonal(ctx, s), section_diagonal::not_diagonal);
  EXPECT_EQ(findings(), (std::vector<finding>{
                            info(20, "Section 'S' '[Inductance Matrix]' is non-diagonal."),
                            info(30, "Section 'S' '[Conductance Matrix]' is non-diagonal."),
                            info(40, "Section 'S' '[Capacitance Matrix]' is non-diagonal."),
                        }));
  // Under ICM 1.0 the values decide for the same section, and just the conductance, with its
  // 1e-30, is left.
  EXPECT_EQ(is_section_diagonal(ctx, s, icm_rules::v1_0), section_diagonal::not_diagonal);
  EXPECT_EQ(findings(),
            std::vector<finding>{info(30, "Section 'S' '[Conductance Matrix]' is non-diagonal.")});

  s->conductance = nullptr;
  EXPECT_EQ(is_section_diagonal(ctx, s, icm_rules::v1_0), section_diagonal::diagonal);
  auto* none = make<icm_section>(6);
  // A section without matrices has nothing that speaks against it and counts as diagonal.
  EXPECT_EQ(is_section_diagonal(ctx, none), section_diagonal::diagonal);
  s->file_name = name("x.s2p");
  // The file name settles the answer before the matrices are looked at: the full inductance matrix
  // is still there, yet the last check finds no INFO line for it.
  EXPECT_EQ(is_section_diagonal(ctx, s), section_diagonal::s_parameter);
  EXPECT_EQ(findings(), std::vector<finding>{});
}

}  // namespace
}  // namespace tessary
