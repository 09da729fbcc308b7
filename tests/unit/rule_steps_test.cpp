// The steps the parse loop takes itself in the ICM grammars: exactly the
// value hints announce, the value rules whose action takes the token, the
// rules whose action takes $2 or clears the value; every other rule with an
// action runs it.  The plain grammars (the general path) run every action.
// And the words of a fixed list that the actions take as matched at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "grammar/built_tables.hpp"
#include "grammar/icm_actions.hpp"
#include "grammar/icm_grammar.hpp"
#include "grammar/rule_steps.hpp"
#include "grammar/scanner_tokens.hpp"
#include "scanner/scanner.hpp"

namespace tessary {
namespace {

using kind = engine_step::kind;

// A rule as "lhs -> rhs ..." and its step.
std::string rule_text(const grammar_rule<icm_host>& rule) {
  std::string text(rule.lhs);
  text += " ->";
  for (auto symbol : rule.rhs) {
    text += ' ';
    text += symbol;
  }
  return text;
}

// The rules with a step other than keep_first or run_action, with it.
std::map<std::string, engine_step> taken_steps(const grammar<icm_host>& g) {
  std::map<std::string, engine_step> taken;
  const auto& rules = g.rules();
  const auto steps = g.steps();
  EXPECT_EQ(steps.size(), rules.size() + 1);
  EXPECT_EQ(steps[0].what, kind::keep_first);
  for (std::size_t r = 1; r < steps.size() && r <= rules.size(); ++r) {
    const grammar_rule<icm_host>& rule = rules[r - 1];
    const engine_step step = steps[r];
    if (step.what == kind::keep_first || step.what == kind::run_action) {
      // Without an action, $1 is kept; with one, it runs.
      EXPECT_EQ(step.what == kind::run_action, rule.action != nullptr) << rule_text(rule);
      continue;
    }
    taken[rule_text(rule)] = step;
  }
  return taken;
}

TEST(RuleSteps, TheIcmGrammarsStepOnlyWhereTheActionDoesNoMore) {
  // The hint numbers: text string 1, text block 2, filename 3, word 4, node
  // name 5, number 6, SGR ratio 7.
  const std::map<std::string, engine_step> common = {
      {"node_name_hint ->", {kind::announce, 5}},
      {"word_hint ->", {kind::announce, 4}},
      {"sgr_ratio_hint ->", {kind::announce, 7}},
      {"text_string_hint ->", {kind::announce, 1}},
      {"text_block_hint ->", {kind::announce, 2}},
      {"filename_hint ->", {kind::announce, 3}},
      {"real_number_hint ->", {kind::announce, 6}},
      {"integer_hint ->", {kind::announce, 6}},
      {"node_name -> node_name_hint NODE_NAME", {kind::take_symbol, 2}},
      {"word -> word_hint WORD", {kind::take_symbol, 2}},
      {"filename -> filename_hint FILENAME", {kind::take_symbol, 2}},
      {"image ->", {kind::clear_value}},
      {"node_list -> '(' list_of_names ')'", {kind::take_value, 2}},
      {"list_of_names -> newline node_name_hint", {kind::clear_value}},
  };
  std::map<std::string, engine_step> icm11 = common;
  icm11["optional_text_string -> text_string_hint TEXT_STRING"] = {kind::take_symbol, 2};
  icm11["section_end -> END_ICM_SECTION optional_text_string newline"] = {kind::take_value, 2};
  // ICM 1.0 has no optional text string: [End ICM Section] names its
  // section by a text string.
  std::map<std::string, engine_step> icm10 = common;
  icm10["section_end -> END_ICM_SECTION text_string newline"] = {kind::take_value, 2};
  EXPECT_EQ(taken_steps(icm11_grammar()), icm11);
  EXPECT_EQ(taken_steps(icm10_grammar()), icm10);
  EXPECT_TRUE(taken_steps(icm11_plain_grammar()).empty());
  EXPECT_TRUE(taken_steps(icm10_plain_grammar()).empty());
}

// The steps the build wrote with the tables are those read off the actions
// now (a changed action whose built step stayed behind would take the old
// step).
TEST(RuleSteps, TheBuiltStepsAreTheActionsOwn) {
  struct built_case {
    const grammar<icm_host>& g;
    built_rule_steps built;
  };
  const built_case cases[] = {{icm11_grammar(), built_icm11_steps()},
                              {icm10_grammar(), built_icm10_steps()}};
  for (const built_case& c : cases) {
    const std::vector<engine_step> now = icm_rule_steps(c.g.actions(), c.g.run_tables().rule_length);
    ASSERT_EQ(c.built.steps.size(), now.size());
    EXPECT_TRUE(std::equal(now.begin(), now.end(), c.built.steps.begin()));
    EXPECT_TRUE(std::equal(now.begin(), now.end(), c.g.steps().begin(), c.g.steps().end()));
    const std::vector<rule_reduction> made = make_reductions(c.g.run_tables(), now);
    ASSERT_EQ(c.built.reductions.size(), made.size());
    EXPECT_TRUE(std::equal(made.begin(), made.end(), c.built.reductions.begin()));
    EXPECT_EQ(c.g.reductions().data(), c.built.reductions.data());
  }
  // A taking action on a rule too short for it is refused.
  const grammar<icm_host>::action_type take[] = {nullptr, take_value_token};
  const uint8_t one[] = {2, 1};
  EXPECT_THROW(icm_rule_steps(take, one), std::logic_error);
}

// A word is taken as matched at once only when it is one of the values as
// written and no earlier value equals it ignoring case (the general match
// would report that earlier one's casing); the lists are kept apart.
TEST(RuleSteps, ListedWordsAreThoseMatchedWithoutAReport) {
  parse_context ctx;
  Scanner scanner(ctx, scan_options{});
  scanner_tokens tokens(scanner);
  icm_host h(ctx, tokens);
  const char* answers = "Yes YES\tNo  yes\t No";
  const char* other = "Maybe";
  struct listed_case {
    const char* values;
    const char* word;
    bool listed;
  };
  const listed_case cases[] = {
      {answers, "Yes", true},    {answers, "YES", false},    {answers, "yes", false},
      {answers, "No", true},     {answers, "no", false},     {answers, "Ye", false},
      {answers, "Yes No", false}, {answers, "", false},       {answers, "Maybe", false},
      {other, "Maybe", true},    {other, "Yes", false},      {nullptr, "Yes", false},
      {answers, "Yes", true},    {other, "Maybe", true},
  };
  for (const listed_case& c : cases)
    EXPECT_EQ(h.listed_exactly(c.values, h.intern(c.word)), c.listed)
        << (c.values ? c.values : "(none)") << ": " << c.word;
  EXPECT_EQ(h.listed_count, 3u);
  // A list of more values than are kept is left to the general match, as
  // is every list past the lists kept; the first lists stay.
  const char* nine = "a b c d e f g h i";
  EXPECT_FALSE(h.listed_exactly(nine, h.intern("a")));
  const std::vector<std::string> more = {"p", "q", "r", "s"};
  for (const std::string& list : more) EXPECT_TRUE(h.listed_exactly(list.c_str(), h.intern(list)));
  const char* past = "u";
  EXPECT_FALSE(h.listed_exactly(past, h.intern("u")));
  EXPECT_TRUE(h.listed_exactly(other, h.intern("Maybe")));
  EXPECT_EQ(h.listed_count, h.listed_values.size());
}

}  // namespace
}  // namespace tessary
