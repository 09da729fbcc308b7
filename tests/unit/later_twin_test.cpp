// Which (name, Side) keys of a path a later key repeats: pairwise for a few
// keys, through a set for many; both ways answer alike.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "checks/check_common.hpp"
#include "numbered.hpp"
#include "support/name_table.hpp"

namespace tessary {
namespace {

TEST(LaterTwin, AKeyIsRepeatedOnlyByALaterIdenticalOne) {
  name_table names;
  const Name a = names.intern_name("A");
  const Name b = names.intern_name("B");
  const Name left = names.intern_name("Left");
  const Name right = names.intern_name("Right");
  using keys = std::vector<std::pair<Name, Name>>;
  struct example {
    keys given;
    std::vector<bool> twin;
  };
  const std::vector<example> examples = {
      {{}, {}},
      {{{a, left}}, {false}},
      {{{a, left}, {a, left}}, {true, false}},
      {{{a, left}, {a, right}, {a, left}}, {true, false, false}},
      {{{a, nullptr}, {b, nullptr}, {a, nullptr}, {a, nullptr}}, {true, false, true, false}},
      {{{a, left}, {b, left}, {a, right}, {b, right}}, {false, false, false, false}},
  };
  for (std::size_t i = 0; i < examples.size(); ++i)
    EXPECT_EQ(has_later_twin(examples[i].given), examples[i].twin) << i;
}

TEST(LaterTwin, ManyKeysAnswerAsAFewDo) {
  // Sixteen keys and fewer go pairwise; these lists are longer.  Ten names
  // twice over: the first ten are repeated, the last ten not.  Forty keys
  // whose first comes back last: only the first is repeated.
  name_table names;
  const Name side = names.intern_name("Left");
  std::vector<std::pair<Name, Name>> twice;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 10; ++i) twice.push_back({names.intern_name(numbered("m", i)), side});
  std::vector<bool> expected(20, false);
  for (int i = 0; i < 10; ++i) expected[static_cast<std::size_t>(i)] = true;
  EXPECT_EQ(has_later_twin(twice), expected);

  std::vector<std::pair<Name, Name>> ends;
  for (int i = 0; i < 39; ++i) ends.push_back({names.intern_name(numbered("k", i)), side});
  ends.push_back(ends.front());
  std::vector<bool> first_only(40, false);
  first_only[0] = true;
  EXPECT_EQ(has_later_twin(ends), first_only);
}

}  // namespace
}  // namespace tessary
