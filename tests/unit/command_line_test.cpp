// Reading the command line, the summary line and the parse context's file
// lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "context/parse_context.hpp"
#include "driver/command_line.hpp"

namespace tessary {
namespace {

// Drives read_command_line with argument lists and checks the command_line it returns, then tests
// summary_line and the file lookups of parse_context. The command-line tests go through this
// helper, whose callback takes the place of opening a file: it notes the path if a list is given
// and returns an error number, so no model file has to exist. The FileExists tests do use the
// disk: a fixture makes a real directory, begin_parse hands it to the context, and
// check_file_exists is then asked for names in it.
command_line read(const std::vector<std::string>& args, std::vector<std::string>* opened = nullptr) {
  return read_command_line(args, [&](const std::string& path) {
    if (opened) opened->push_back(path);
    // Zero means the file opened; any path containing "missing" fails with 2, the number later
    // expected in open_errno.
    return path.find("missing") == std::string::npos ? 0 : 2;
  });
}

TEST(CommandLine, VerbosityIsCappedAtThree) {
  // Verbosity starts at 1 and each v adds one, so four would give 5 without the cap; the two
  // separate -v on the next line reach exactly 3.
  EXPECT_EQ(read({"-vvvv", "a.icm"}).verbosity, 3);
  EXPECT_EQ(read({"-v", "-v", "a.icm"}).verbosity, 3);
  EXPECT_EQ(read({"a.icm"}).verbosity, 1);
}

TEST(CommandLine, ForcedVersionForms) {
  struct force_case {
    std::vector<std::string> args;
    std::optional<std::string> forced;
    int verbosity;
    version_mode rules;
  };
  using m = version_mode;
  // The rules follow from the version text alone: no text gives default_rules, "1.1" gives
  // honour_file and other text gives force. In "-vf" the v still counts, so verbosity is 2, while
  // in "-fv" it is taken as the version and verbosity stays 1.
  const force_case cases[] = {
      {{"a.icm"}, std::nullopt, 1, m::default_rules},
      {{"-f", "a.icm"}, "1.1", 1, m::honour_file},
      {{"-f1.1", "a.icm"}, "1.1", 1, m::honour_file},  // the same as a bare -f
      {{"-f1.0", "a.icm"}, "1.0", 1, m::force},
      {{"-f1.10", "a.icm"}, "1.10", 1, m::force},    // not the bare -f text
      {{"-fv", "a.icm"}, "v", 1, m::force},          // the rest of the group is the version
      {{"-vf", "a.icm"}, "1.1", 2, m::honour_file},  // f last in its group
      {{"-sf1.0", "a.icm"}, "1.0", 1, m::force},
      {{"-f1.0", "-f", "a.icm"}, "1.1", 1, m::honour_file},  // the last -f counts
  };
  for (const auto& c : cases) {
    command_line cl = read(c.args);
    EXPECT_EQ(cl.what, command_line::outcome::check);
    EXPECT_EQ(cl.forced_version, c.forced) << c.args[0];
    EXPECT_EQ(cl.verbosity, c.verbosity) << c.args[0];
    EXPECT_EQ(version_rules_of(cl.forced_version), c.rules) << c.args[0];
  }
}

TEST(CommandLine, OutcomesAndWhereTheFileOpens) {
  using o = command_line::outcome;
  struct outcome_case {
    std::vector<std::string> args;
    o what;
    bool opened;
  };
  // Arguments take effect in order, which is why the same two can end differently: "a.icm -p" is a
  // check, "-p a.icm" a usage error. The file is opened as soon as it is reached, so "a.icm -h"
  // has opened it, whereas "-c a.icm" stops before it.
  const outcome_case cases[] = {
      {{}, o::usage_error, false},
      {{"-h"}, o::usage, false},
      {{"a.icm", "-h"}, o::usage, true},
      {{"-c", "a.icm"}, o::banner, false},
      {{"a.icm", "b.icm"}, o::usage_error, true},
      {{"-p", "a.icm"}, o::usage_error, false},
      {{"a.icm", "-p"}, o::check, true},
      {{"-p"}, o::check, false},
      {{"-"}, o::usage_error, false},
      {{"-s"}, o::usage_error, false},
      {{"-Z", "a.icm"}, o::usage_error, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> opened;
    command_line cl = read(c.args, &opened);
    EXPECT_EQ(cl.what, c.what) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(!opened.empty(), c.opened) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  // A failed open ends the reading: the -h after it no longer turns the outcome into usage. The
  // outcome stays check, and open_errno carries the failure.
  command_line failed = read({"missing.icm", "-h"});
  EXPECT_EQ(failed.open_errno, 2);
  EXPECT_EQ(failed.what, command_line::outcome::check);
}

TEST(CommandLine, APipedInputHasNoNameAndNoDirectory) {
  // With -p the input is standard input, also when a file named before the
  // -p is what it reads: no file name and an empty directory, wherever the
  // -p stands after the file.
  struct pipe_case {
    std::vector<std::string> args;
    std::optional<std::string> name;
    std::string directory;
  };
  const pipe_case cases[] = {
      {{"models/a.icm"}, "a.icm", "models/"},
      {{"models/a.icm", "-p"}, std::nullopt, ""},
      {{"-s", "x\\y\\z.icm", "-vp"}, std::nullopt, ""},
      {{"x\\y\\z.icm", "-p", "-s"}, std::nullopt, ""},
      {{"-p"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    command_line cl = read(c.args);
    // A wrong outcome ends the whole test here, so the cases after it are not run.
    ASSERT_EQ(cl.what, command_line::outcome::check) << c.args.back();
    EXPECT_EQ(cl.input_file_name, c.name) << c.args.back();
    EXPECT_EQ(cl.model_directory, c.directory) << c.args.back();
  }
  // The file is still opened where it stands and closed at the end.
  EXPECT_TRUE(read({"models/a.icm", "-p"}).file_argument.has_value());
}

TEST(CommandLine, SplitsTheFileArgumentAtItsLastSeparator) {
  struct split_case {
    const char* argument;
    const char* directory;
    const char* name;
  };
  // The cut comes after the last separator of either kind, and the directory keeps that separator,
  // so directory plus name gives the argument back. Without a separator the directory is empty.
  const split_case cases[] = {
      {"a.icm", "", "a.icm"},
      {"x\\y\\z.icm", "x\\y\\", "z.icm"},
      {"C:\\models\\a.icm", "C:\\models\\", "a.icm"},
      {"models/a.icm", "models/", "a.icm"},
      {"/abs/dir/b.icm", "/abs/dir/", "b.icm"},
      {"mixed\\dir/c.icm", "mixed\\dir/", "c.icm"},
      {"mixed/dir\\c.icm", "mixed/dir\\", "c.icm"},
  };
  for (const auto& c : cases) {
    std::string directory, name;
    split_file_argument(c.argument, directory, name);
    EXPECT_EQ(directory, c.directory) << c.argument;
    EXPECT_EQ(name, c.name) << c.argument;
  }
}

TEST(SummaryLine, CountsShownByVerbosity) {
  // The counts differ from one another so that two swapped arguments would show in the text.
  EXPECT_EQ(summary_line(1, 2, 3, 4, 5), "Finished. ERRORS: 2 WARNINGS: 3\n");
  EXPECT_EQ(summary_line(2, 2, 3, 4, 5), "Finished. ERRORS: 2 WARNINGS: 3 INFORMATIONAL: 4\n");
  // Counts of zero are still printed once the verbosity reaches their level.
  EXPECT_EQ(summary_line(3, 0, 0, 0, 9),
            "Finished. ERRORS: 0 WARNINGS: 0 INFORMATIONAL: 0 DEBUG: 9\n");
}

class FileExists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // reuse the name, which works because TearDown removes the directory before the next SetUp.
    dir_ = std::filesystem::temp_directory_path() / ("tessary_exists_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::FILE* f = std::fopen((dir_ / "touch.s2p").c_str(), "w");
    // A fatal failure here skips the test body and keeps fclose from being given a null pointer.
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FileExists, NextToANamedInputOrStandardInput) {
  parse_context ctx;
  // The directory is passed with its trailing slash, the form split_file_argument produces.
  std::string directory = dir_.string() + "/";
  ctx.begin_parse(nullptr, {}, directory.c_str(), "a.icm", nullptr);
  EXPECT_EQ(ctx.check_file_exists("touch.s2p"), file_presence::exists);
  EXPECT_EQ(ctx.check_file_exists("absent.s2p"), file_presence::missing_in_model_directory);
  // An empty or null name counts as existing, so neither is reported as a missing file.
  EXPECT_EQ(ctx.check_file_exists(""), file_presence::exists);
  EXPECT_EQ(ctx.check_file_exists(nullptr), file_presence::exists);
  EXPECT_STREQ(ctx.model_directory(), directory.c_str());

  // Standard input: an empty directory, and the working directory is searched.
  parse_context piped;
  piped.begin_parse(nullptr, {}, "", nullptr, nullptr);
  EXPECT_EQ(piped.check_file_exists("surely_absent_file.s2p"), file_presence::missing_in_working_directory);
  EXPECT_STREQ(piped.model_directory(), "");
}

TEST_F(FileExists, AFifoIsFoundWithoutWaitingForAWriter) {
  // Opening a FIFO for reading would wait for a writer; the test must not.
  const std::filesystem::path fifo = dir_ / "pipe.s2p";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  parse_context ctx;
  std::string directory = dir_.string() + "/";
  ctx.begin_parse(nullptr, {}, directory.c_str(), "a.icm", nullptr);
  EXPECT_EQ(ctx.check_file_exists("pipe.s2p"), file_presence::exists);
}

TEST_F(FileExists, ADirectoryKeptFromAnEarlierParse) {
  parse_context ctx;
  std::string directory = dir_.string() + "/";
  ctx.begin_parse(nullptr, {}, directory.c_str(), "a.icm", nullptr);
  // A null directory leaves the earlier one in place, unlike the empty string, which selects the
  // working directory. touch.s2p lies only in the fixture's directory, so finding it shows that
  // the first call's directory is still used.
  ctx.begin_parse(nullptr, {}, nullptr, "b.icm", nullptr);
  EXPECT_EQ(ctx.check_file_exists("touch.s2p"), file_presence::exists);
}

}  // namespace
}  // namespace tessary
