// The lookup of the first record of a name in a growing list.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/first_of_name.hpp"
#include "numbered.hpp"
#include "support/name_table.hpp"

namespace tessary {
namespace {

struct named {
  Name name = nullptr;
};

// Every lookup is tried both ways: with a table of its own and with the
// positions kept in the name table's notes.
class FirstOfName : public ::testing::TestWithParam<bool> {
 protected:
  first_of_name fresh_index() { return GetParam() ? first_of_name(&names) : first_of_name(); }
  // A record of `text` appended to `list`.
  void append(std::vector<named*>& list, const std::string& text) {
    kept.push_back(std::make_unique<named>(named{names.intern_name(text)}));
    list.push_back(kept.back().get());
  }
  Name name(const std::string& text) { return names.intern_name(text); }

  name_table names;
  std::vector<std::unique_ptr<named>> kept;
};

TEST_P(FirstOfName, FindsTheFirstOfEachNameWhileTheListGrows) {
  // Questions between appends: a repeated name answers with its first
  // place; a name not in the list (yet) answers none.
  std::vector<named*> list;
  first_of_name index = fresh_index();
  EXPECT_EQ(index.find(list, name("a")), std::nullopt);
  append(list, "a");
  append(list, "b");
  append(list, "a");
  EXPECT_EQ(index.find(list, name("a")), std::optional<std::size_t>(0));
  EXPECT_EQ(index.find(list, name("b")), std::optional<std::size_t>(1));
  EXPECT_EQ(index.find(list, name("c")), std::nullopt);
  append(list, "c");
  EXPECT_EQ(index.find(list, name("c")), std::optional<std::size_t>(3));
  // Past several growths of the index: every name at its first place, the
  // repeats appended after it never answer.
  for (int i = 0; i < 5000; ++i) append(list, numbered("n", i));
  for (int i = 0; i < 5000; ++i) append(list, numbered("n", i));
  for (int i = 0; i < 5000; i += 7)
    EXPECT_EQ(index.find(list, name(numbered("n", i))),
              std::optional<std::size_t>(4 + static_cast<std::size_t>(i)));
  EXPECT_EQ(index.find(list, name("n5000")), std::nullopt);
}

// A list built as the model list is: each name asked for with the promise
// to append it when it is not there yet.  Repeats answer with the first
// place and are not appended; the plain lookup agrees with every claim.
TEST_P(FirstOfName, FindOrAddBuildsAListOfFirstNames) {
  std::vector<named*> list;
  first_of_name index = fresh_index();
  struct step {
    const char* name;
    std::optional<std::size_t> found;
  };
  const step steps[] = {{"a", std::nullopt}, {"b", std::nullopt}, {"a", 0},
                        {"c", std::nullopt}, {"b", 1},            {"c", 2},
                        {"d", std::nullopt}, {"a", 0}};
  for (const step& s : steps) {
    const std::optional<std::size_t> found = index.find_or_add(list, name(s.name));
    EXPECT_EQ(found, s.found) << s.name;
    if (!found) append(list, s.name);
  }
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(index.find(list, name("d")), std::optional<std::size_t>(3));
  EXPECT_EQ(index.find(list, name("e")), std::nullopt);
  // Past several growths of the index, with plain appends in between that
  // the next question catches up with.
  for (int i = 0; i < 3000; ++i) {
    const std::string text = numbered("n", i);
    if (i % 5 == 0) {
      append(list, text);
      continue;
    }
    EXPECT_EQ(index.find_or_add(list, name(text)), std::nullopt) << text;
    append(list, text);
  }
  for (int i = 0; i < 3000; i += 11)
    EXPECT_EQ(index.find_or_add(list, name(numbered("n", i))),
              std::optional<std::size_t>(4 + static_cast<std::size_t>(i)));
  // Past the size where the index stops growing four times over and
  // doubles instead (2^16 slots, half full).
  for (int i = 0; i < 70000; ++i) {
    const std::string text = numbered("m", i);
    EXPECT_EQ(index.find_or_add(list, name(text)), std::nullopt) << text;
    append(list, text);
  }
  for (int i = 0; i < 70000; i += 97)
    EXPECT_EQ(index.find(list, name(numbered("m", i))),
              std::optional<std::size_t>(3004 + static_cast<std::size_t>(i)));
  list.resize(3004);
  // A claim the caller does not keep: the next question indexes afresh and
  // does not answer with the place that was never filled.
  EXPECT_EQ(index.find_or_add(list, name("lost")), std::nullopt);
  EXPECT_EQ(index.find(list, name("lost")), std::nullopt);
  EXPECT_EQ(index.find(list, name("n2999")), std::optional<std::size_t>(3003));
  EXPECT_EQ(index.find_or_add(list, name("lost")), std::nullopt);
  append(list, "lost");
  EXPECT_EQ(index.find(list, name("lost")), std::optional<std::size_t>(3004));
}

TEST_P(FirstOfName, StartsAfreshOnAnotherListOrAShorterOne) {
  std::vector<named*> one;
  std::vector<named*> two;
  append(one, "x");
  append(one, "y");
  append(two, "y");
  first_of_name index = fresh_index();
  EXPECT_EQ(index.find(one, name("y")), std::optional<std::size_t>(1));
  EXPECT_EQ(index.find(two, name("y")), std::optional<std::size_t>(0));
  EXPECT_EQ(index.find(two, name("x")), std::nullopt);
  EXPECT_EQ(index.find(one, name("x")), std::optional<std::size_t>(0));
  // The same list emptied and filled anew.
  one.clear();
  append(one, "z");
  EXPECT_EQ(index.find(one, name("x")), std::nullopt);
  EXPECT_EQ(index.find(one, name("z")), std::optional<std::size_t>(0));
}

TEST_P(FirstOfName, AMovedListTakesItsIndexAlong) {
  std::vector<named*> read;
  first_of_name while_read = fresh_index();
  for (int i = 0; i < 100; ++i) {
    const std::string text = numbered("m", i);
    EXPECT_EQ(while_read.find(read, name(text)), std::nullopt);
    append(read, text);
  }
  // The last entry was appended after the last question: the moved index
  // still has it to catch up with.
  std::vector<named*> kept_list = std::move(read);
  const void* former = &read;
  first_of_name family = fresh_index();
  family.take_over(while_read, former, kept_list);
  EXPECT_EQ(family.find(kept_list, name("m99")), std::optional<std::size_t>(99));
  EXPECT_EQ(family.find(kept_list, name("m0")), std::optional<std::size_t>(0));
  append(kept_list, "late");
  EXPECT_EQ(family.find(kept_list, name("late")), std::optional<std::size_t>(100));
  // The index it came from starts afresh on the next list it is asked about.
  std::vector<named*> next;
  append(next, "m5");
  EXPECT_EQ(while_read.find(next, name("m5")), std::optional<std::size_t>(0));
  EXPECT_EQ(while_read.find(next, name("m6")), std::nullopt);

  // An index that was asked about another list (the same names, the other
  // way round) hands nothing over: the taker builds its own.
  std::vector<named*> reversed;
  for (int i = 99; i >= 0; --i) append(reversed, numbered("m", i));
  first_of_name other = fresh_index();
  EXPECT_EQ(other.find(reversed, name("m5")), std::optional<std::size_t>(94));
  first_of_name taker = fresh_index();
  taker.take_over(other, former, kept_list);
  EXPECT_EQ(taker.find(kept_list, name("m42")), std::optional<std::size_t>(42));
  EXPECT_EQ(taker.find(kept_list, name("m5")), std::optional<std::size_t>(5));
}

TEST_P(FirstOfName, AReleasedIndexAnswersAsAFreshOne) {
  // Released with entries indexed and one appended since: the next questions
  // about the same list answer as before, new entries included.
  std::vector<named*> list;
  first_of_name index = fresh_index();
  append(list, "p");
  append(list, "q");
  EXPECT_EQ(index.find(list, name("q")), std::optional<std::size_t>(1));
  append(list, "p");
  append(list, "r");
  index.release();
  EXPECT_EQ(index.find(list, name("p")), std::optional<std::size_t>(0));
  EXPECT_EQ(index.find(list, name("r")), std::optional<std::size_t>(3));
  EXPECT_EQ(index.find(list, name("s")), std::nullopt);
}

TEST_P(FirstOfName, NullNamesHaveAFirstPlaceToo) {
  std::vector<named*> list;
  first_of_name index = fresh_index();
  append(list, "a");
  kept.push_back(std::make_unique<named>());
  list.push_back(kept.back().get());
  append(list, "b");
  list.push_back(kept.back().get());
  EXPECT_EQ(index.find(list, nullptr), std::optional<std::size_t>(1));
  EXPECT_EQ(index.find(list, name("b")), std::optional<std::size_t>(2));
  EXPECT_EQ(index.find_or_add(list, nullptr), std::optional<std::size_t>(1));
  std::vector<named*> other;
  append(other, "c");
  EXPECT_EQ(index.find(other, nullptr), std::nullopt);
  EXPECT_EQ(index.find_or_add(other, nullptr), std::nullopt);
  kept.push_back(std::make_unique<named>());
  other.push_back(kept.back().get());
  EXPECT_EQ(index.find(other, nullptr), std::optional<std::size_t>(1));
}

INSTANTIATE_TEST_SUITE_P(OwnTableOrNotes, FirstOfName, ::testing::Bool());

class FirstOfNameInNotes : public FirstOfName {};

// Notes that earlier lists left: a name noted at a place past the part
// indexed, at a place where another name stands, or at a place where the
// same name stands in a list that has it earlier too.  None is believed.
TEST_F(FirstOfNameInNotes, NotesOfEarlierListsMisleadNothing) {
  std::vector<named*> one;
  first_of_name first(&names);
  for (const char* text : {"p", "q", "r", "s"}) {
    EXPECT_EQ(first.find_or_add(one, name(text)), std::nullopt) << text;
    append(one, text);
  }
  // "s" is noted at 3, "r" at 2, "q" at 1, "p" at 0.
  std::vector<named*> two;
  append(two, "s");  // "s" noted at 3: past what is indexed
  append(two, "x");
  append(two, "q");  // "q" noted at 1, where "x" stands
  append(two, "r");
  append(two, "s");
  first_of_name second(&names);
  EXPECT_EQ(second.find(two, name("s")), std::optional<std::size_t>(0));
  EXPECT_EQ(second.find(two, name("q")), std::optional<std::size_t>(2));
  EXPECT_EQ(second.find(two, name("r")), std::optional<std::size_t>(3));
  EXPECT_EQ(second.find(two, name("p")), std::nullopt);  // noted at 0, where "s" stands
  // A third list holding "r" at 3, its note, after an earlier "r".
  std::vector<named*> three;
  append(three, "r");
  append(three, "y");
  append(three, "z");
  append(three, "r");
  first_of_name third(&names);
  EXPECT_EQ(third.find(three, name("r")), std::optional<std::size_t>(0));
  EXPECT_EQ(third.find(three, name("z")), std::optional<std::size_t>(2));
}

// A second lookup that claims the notes while the first still answers
// about its list: the first goes on with a table of its own and answers as
// before, also about entries appended later; the second keeps the notes.
TEST_F(FirstOfNameInNotes, ALookupWhoseNotesAreClaimedGoesOnWithATable) {
  std::vector<named*> family_list;
  first_of_name family(&names);
  for (int i = 0; i < 300; ++i) {
    const std::string text = numbered("m", i);
    EXPECT_EQ(family.find_or_add(family_list, name(text)), std::nullopt) << text;
    append(family_list, text);
  }
  // Another list of the same names backwards, noted by another lookup.
  std::vector<named*> later_list;
  first_of_name later(&names);
  for (int i = 299; i >= 0; --i) {
    const std::string text = numbered("m", i);
    EXPECT_EQ(later.find_or_add(later_list, name(text)), std::nullopt) << text;
    append(later_list, text);
  }
  for (int i = 0; i < 300; i += 13) {
    const std::string text = numbered("m", i);
    EXPECT_EQ(family.find(family_list, name(text)),
              std::optional<std::size_t>(static_cast<std::size_t>(i)))
        << text;
    EXPECT_EQ(later.find(later_list, name(text)),
              std::optional<std::size_t>(static_cast<std::size_t>(299 - i)))
        << text;
  }
  append(family_list, "m7");  // a repeat: the first place still answers
  append(family_list, "new");
  EXPECT_EQ(family.find(family_list, name("m7")), std::optional<std::size_t>(7));
  EXPECT_EQ(family.find_or_add(family_list, name("new")), std::optional<std::size_t>(301));
  EXPECT_EQ(family.find_or_add(family_list, name("newer")), std::nullopt);
  append(family_list, "newer");
  EXPECT_EQ(family.find(family_list, name("newer")), std::optional<std::size_t>(302));
  EXPECT_EQ(later.find(later_list, name("new")), std::nullopt);
  EXPECT_EQ(later.find(later_list, name("m0")), std::optional<std::size_t>(299));
}

}  // namespace
}  // namespace tessary
