// The tables the build derived from the rules and compiled in must be the
// ones the rules give now: a rule changed without its tables following it
// would be tried at the wrong bytes, or parsed by the wrong automaton.
#include <gtest/gtest.h>

#include "grammar/built_tables.hpp"
#include "grammar/icm_grammar.hpp"
#include "scanner/rule_dispatch.hpp"

namespace tessary {
namespace {

TEST(BuiltTables, TheDispatchTableIsTheOneTheRulesGive) {
  const rule_dispatch derived = build_rule_dispatch();
  const rule_dispatch built = built_rule_dispatch();
  EXPECT_EQ(built.rules.size(), derived.rules.size());
  EXPECT_EQ(built.by_second.size(), derived.by_second.size());
  EXPECT_TRUE(built == derived);
  // The blank of Number mode is a plain skip, and "[" in Fundamental mode
  // is narrowed by the keyword's second byte: both as the rules say.
  EXPECT_TRUE(built.skips_blanks[static_cast<std::size_t>(scan_mode::Number)]);
  EXPECT_GE(built.narrowed[static_cast<std::size_t>(scan_mode::Fundamental) * 256 + '['], 0);
}

TEST(BuiltTables, TheGrammarTablesAreTheOnesTheRulesGive) {
  struct grammar_case {
    const char* name;
    const grammar<icm_host>& g;
    std::optional<engine_tables> built;
    std::size_t states;
  };
  const grammar_case cases[] = {{"ICM 1.1", icm11_grammar(), built_icm11_tables(), 415},
                                {"ICM 1.0", icm10_grammar(), built_icm10_tables(), 360}};
  for (const grammar_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.built.has_value());
    // Derived now, from the rule list, by the full construction.
    const engine_tables derived = make_engine_tables(c.g.tables());
    EXPECT_EQ(derived.default_reduction.size(), c.states);
    EXPECT_TRUE(*c.built == derived);
    EXPECT_TRUE(c.g.run_tables() == derived);
  }
}

}  // namespace
}  // namespace tessary
