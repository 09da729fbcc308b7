// The extended command line: when it is chosen, what it reads, its errors,
// the list of inputs it makes and the order in which parallel checks are
// handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/extended/check_in_order.hpp"
#include "driver/extended/input_list.hpp"
#include "driver/extended/long_options.hpp"

namespace tessary {
namespace {

// Calls the stages of the extended command line directly, without starting a program:
// uses_long_options judges the raw arguments, read_extended_command_line turns them into settings,
// inputs and an outcome, list_inputs expands the inputs into entries, and check_in_order runs one
// callback per index and passes each result to a second one. The parsing tests work on values
// alone. InputList needs real files, so its fixture builds a directory tree for each test and
// removes it afterwards. The CheckInOrder tests use callbacks that block, count or throw to make
// scheduling visible, and carry the index in the result's path.
TEST(LongOptions, ChosenOnlyByTwoDashesAndALetter) {
  struct choice_case {
    std::vector<std::string> args;
    bool extended;
  };
  const choice_case cases[] = {
      {{}, false},
      {{"a.icm"}, false},
      {{"a.icm", "b.icm"}, false},       // two files stay a usage error
      {{"-"}, false},                    // a lone '-' stays ignored
      {{"--"}, false},                   // a lone '--' stays a usage error
      {{"-v", "--", "a.icm"}, false},
      {{"--9", "a.icm"}, false},         // a digit after the dashes is no long option
      {{"---quiet", "a.icm"}, false},
      {{"-vs", "-f1.0", "a.icm"}, false},
      {{"--quiet"}, true},
      {{"a.icm", "--Format=json"}, true},  // even an unknown one: it is reported as such
      {{"-v", "a.icm", "--x"}, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(uses_long_options(c.args), c.extended) << shown;
  }
}

TEST(LongOptions, ValuesShortOptionsAndInputs) {
  // Mixes both ways of giving a value ("--format=gnu", "--color always"), short letters sharing
  // one dash, and options placed after inputs. The two v's, in -vs and -pv, lead to verbosity 3.
  extended_command_line cl =
      read_extended_command_line({"-vs", "--format=gnu", "a.icm", "--color", "always", "-f1.0",
                                  "--jobs", "3", "-", "dir", "--quiet", "-p", "--strict", "-pv"});
  // Stops here if reading failed, since the fields below would mean nothing; the error text is
  // shown instead.
  ASSERT_EQ(cl.what, extended_command_line::outcome::check) << cl.error;
  EXPECT_EQ(cl.verbosity, 3);
  EXPECT_TRUE(cl.sorted);
  EXPECT_EQ(cl.forced_version, "1.0");
  EXPECT_EQ(cl.format, output_format::gnu);
  EXPECT_EQ(cl.color, color_mode::always);
  EXPECT_EQ(cl.jobs, 3u);
  EXPECT_TRUE(cl.quiet);
  EXPECT_TRUE(cl.strict);
  // The lone '-' is ignored; standard input comes once, where -p first stands.
  const std::vector<std::optional<std::string>> inputs = {"a.icm", "dir", std::nullopt};
  // "always" and "3" must be missing here: they were consumed as values of --color and --jobs.
  EXPECT_EQ(cl.inputs, inputs);

  extended_command_line defaults = read_extended_command_line({"--format=text", "a.icm"});
  EXPECT_EQ(defaults.color, color_mode::automatic);
  // 0 marks a job count that was not given. It cannot be mistaken for a request, because --jobs=0
  // is refused as invalid.
  EXPECT_EQ(defaults.jobs, 0u);
  EXPECT_FALSE(defaults.quiet || defaults.strict || defaults.sorted);
  EXPECT_EQ(defaults.forced_version, std::nullopt);
  // A bare -f stands for 1.1 and, unlike a long option that needs a value, does not take the next
  // argument, so "a.icm" is not read as a version.
  EXPECT_EQ(read_extended_command_line({"--quiet", "-f", "a.icm"}).forced_version, "1.1");
}

TEST(LongOptions, OutcomesAndErrorsLeftToRight) {
  using o = extended_command_line::outcome;
  struct outcome_case {
    std::vector<std::string> args;
    o what;
    std::string error;
  };
  // The first argument that settles the outcome ends the reading: -h before --frmat gives help,
  // --frmat before --help gives the error. A missing input is an error only when a check would
  // follow, and -p counts as an input while '-' does not. 99999999999 is refused because it does
  // not fit in 32 bits.
  const outcome_case cases[] = {
      {{"--help"}, o::help, ""},
      {{"--quiet", "-h", "--frmat"}, o::help, ""},
      {{"--version", "--frmat"}, o::version, ""},
      {{"--quiet", "-vc"}, o::banner, ""},
      {{"--frmat", "--help"}, o::error, "tessary: unknown option '--frmat'"},
      {{"--frmat=json", "a.icm"}, o::error, "tessary: unknown option '--frmat'"},
      {{"--quiet", "-vq", "a.icm"}, o::error, "tessary: unknown option '-q'"},
      {{"--quiet", "--", "a.icm"}, o::error, "tessary: unknown option '--'"},
      {{"--format=xml", "a.icm"}, o::error, "tessary: invalid value 'xml' for '--format'"},
      {{"--format=JSON", "a.icm"}, o::error, "tessary: invalid value 'JSON' for '--format'"},
      {{"--format=", "a.icm"}, o::error, "tessary: invalid value '' for '--format'"},
      {{"--color=sometimes", "a.icm"}, o::error,
       "tessary: invalid value 'sometimes' for '--color'"},
      {{"--jobs=0", "a.icm"}, o::error, "tessary: invalid value '0' for '--jobs'"},
      {{"--jobs=-2", "a.icm"}, o::error, "tessary: invalid value '-2' for '--jobs'"},
      {{"--jobs=4x", "a.icm"}, o::error, "tessary: invalid value '4x' for '--jobs'"},
      {{"--jobs=99999999999", "a.icm"}, o::error,
       "tessary: invalid value '99999999999' for '--jobs'"},
      {{"a.icm", "--jobs"}, o::error, "tessary: option '--jobs' needs a value"},
      {{"--quiet=yes", "a.icm"}, o::error, "tessary: option '--quiet' takes no value"},
      {{"--help=me"}, o::error, "tessary: option '--help' takes no value"},
      {{"--quiet"}, o::error, "tessary: no input files"},
      {{"--quiet", "-"}, o::error, "tessary: no input files"},
      {{"--quiet", "-p"}, o::check, ""},
      // A value given apart is taken whatever it looks like.
      {{"--format", "--quiet", "a.icm"}, o::error,
       "tessary: invalid value '--quiet' for '--format'"},
  };
  for (const auto& c : cases) {
    extended_command_line cl = read_extended_command_line(c.args);
    // The first argument labels a failure, so each row needs at least one.
    EXPECT_EQ(cl.what, c.what) << c.args[0];
    EXPECT_EQ(cl.error, c.error) << c.args[0];
  }
}

TEST(LongOptions, DeepTakesNoValueAndIsOffByDefault) {
  extended_command_line cl = read_extended_command_line({"a.icm", "--deep", "-s"});
  ASSERT_EQ(cl.what, extended_command_line::outcome::check) << cl.error;
  EXPECT_TRUE(cl.deep);
  EXPECT_TRUE(cl.sorted);
  EXPECT_FALSE(cl.quiet || cl.strict);
  EXPECT_FALSE(read_extended_command_line({"--strict", "a.icm"}).deep);
  const extended_command_line valued = read_extended_command_line({"--deep=yes", "a.icm"});
  EXPECT_EQ(valued.what, extended_command_line::outcome::error);
  EXPECT_EQ(valued.error, "tessary: option '--deep' takes no value");
  EXPECT_NE(extended_usage_text("tessary").find("--deep"), std::string::npos);
}

TEST(LongOptions, HelpIsTheUsageThenTheLongOptions) {
  const std::string help = extended_usage_text("tessary");
  const std::string usage = usage_text("tessary");
  // The searches below start at the end of the usage text, so they make sense only if the help
  // really begins with it.
  ASSERT_EQ(help.compare(0, usage.size(), usage), 0);
  // Searching from usage.size() keeps a mention inside the short usage from counting.
  for (const char* option : {"--help", "--version", "--format=", "--color=", "--jobs=", "--quiet",
                             "--strict"})
    EXPECT_NE(help.find(option, usage.size()), std::string::npos) << option;
}

class InputList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's tree.
    dir_ = std::filesystem::temp_directory_path() / ("tessary_inputs_" + std::to_string(::getpid()));
    for (const char* file : {"lib/b.icm", "lib/a.ICM", "lib/notes.txt", "lib/sub/c.icm",
                             "lib/sub-x.icm", "lib/a.icm.bak", "lib/sub/deeper/d.icm"}) {
      // An output stream does not create missing directories, so the parents must exist before the
      // file is opened.
      std::filesystem::create_directories((dir_ / file).parent_path());
      std::ofstream(dir_ / file) << "x";
    }
    // Its name matches by extension, so only a look at the kind of entry can exclude it. It stays
    // empty and adds no files of its own.
    std::filesystem::create_directories(dir_ / "lib/folder.icm");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(InputList, DirectoriesGiveTheirModelFilesSortedFilesStayAsNamed) {
  const std::string lib = (dir_ / "lib").string();
  // The trailing "/" must not be doubled in the resulting paths. "missing.icm" does not exist, yet
  // listing it is no failure.
  const std::vector<input_entry> inputs =
      list_inputs({"missing.icm", lib + "/", std::nullopt, "other.txt"});
  std::vector<std::string> paths;
  for (const input_entry& e : inputs) {
    paths.push_back(e.path);
    EXPECT_TRUE(e.failure.empty()) << e.path;
  }
  // Sorted as paths: "sub/..." comes before "sub-x.icm" although '-' < '/'
  // as bytes; a directory named *.icm and other extensions are left out.
  const std::vector<std::string> expected = {
      "missing.icm",      lib + "/a.ICM",           lib + "/b.icm",
      lib + "/sub/c.icm", lib + "/sub/deeper/d.icm", lib + "/sub-x.icm",
      "<stdin>",          "other.txt"};
  EXPECT_EQ(paths, expected);
  // Index 6 follows "missing.icm" and the five files found under lib.
  EXPECT_TRUE(inputs[6].from_stdin);
  EXPECT_FALSE(inputs[0].from_stdin);
}

// Records the order in which inputs finish checking and are delivered.
struct order_log {
  // Guards finished while workers append; the test reads the list without it once check_in_order
  // has returned.
  std::mutex mutex;
  std::vector<std::size_t> finished;
  void finish(std::size_t i) {
    std::lock_guard lock(mutex);
    finished.push_back(i);
  }
};

TEST(CheckInOrder, OthersAreCheckedWhileTheFirstRunsAndTheOrderHolds) {
  constexpr std::size_t count = 12;
  order_log log;
  // Guards done. Both branches take this mutex before the log's own, so the two locks cannot
  // deadlock.
  std::mutex mutex;
  std::condition_variable others_done;
  std::size_t done = 0;
  // Appended to without a lock, so the test relies on deliveries never overlapping.
  std::vector<std::size_t> delivered;
  check_in_order(
      count, 4,
      [&](std::size_t i) {
        if (i == 0) {
          // The first input holds its worker until every other input is
          // checked: only parallel workers let this end.  The bound only
          // keeps a broken runner from hanging the suite.
          std::unique_lock lock(mutex);
          // Waiting releases the mutex so that the others can count themselves. The condition is
          // tested before sleeping, so it returns at once if all 11 are already done.
          bool all = others_done.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return done == count - 1; });
          EXPECT_TRUE(all) << "the other inputs were not checked while the first ran";
          log.finish(i);
        } else {
          // Changing done under the waiter's mutex keeps the notification from slipping in between
          // its test and its sleep.
          std::lock_guard lock(mutex);
          log.finish(i);
          ++done;
          others_done.notify_all();
        }
        checked_input input;
        input.path = std::to_string(i);
        return input;
      },
      [&](checked_input&& input) { delivered.push_back(std::stoul(input.path)); });
  // back() on an empty list is undefined, so a wrong count ends the test here.
  ASSERT_EQ(log.finished.size(), count);
  // Input 0 finishes last yet must be delivered first, which tells input order from completion
  // order.
  EXPECT_EQ(log.finished.back(), 0u);
  std::vector<std::size_t> in_order(count);
  for (std::size_t i = 0; i < count; ++i) in_order[i] = i;
  EXPECT_EQ(delivered, in_order);
}

TEST(CheckInOrder, OneJobChecksOnTheCallingThreadAndFailuresComeBackInOrder) {
  for (unsigned jobs : {1u, 3u}) {
    std::vector<std::string> delivered;
    const std::thread::id caller = std::this_thread::get_id();
    // Atomic because with three jobs several workers may count at once; the total is checked only
    // for one job.
    std::atomic<int> off_thread{0};
    auto check = [&](std::size_t i) {
      if (std::this_thread::get_id() != caller) ++off_thread;
      if (i == 2) throw std::runtime_error("input 2");
      checked_input input;
      input.path = std::to_string(i);
      return input;
    };
    try {
      check_in_order(5, jobs, check, [&](checked_input&& in) { delivered.push_back(in.path); });
      ADD_FAILURE() << "the failure of input 2 was lost";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "input 2");
    }
    // With three jobs inputs 3 and 4 may have been checked already, but nothing after the failed
    // input may be delivered.
    const std::vector<std::string> before = {"0", "1"};
    EXPECT_EQ(delivered, before) << jobs;
    if (jobs == 1) {
      EXPECT_EQ(off_thread.load(), 0);
    }
  }
}

}  // namespace
}  // namespace tessary
