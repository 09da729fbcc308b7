// The library boundary: what a check call does with exceptions.  Its own
// end in the result's status and fatal line; those of the caller's callback
// come back to the caller as the very object thrown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "context/input_stream.hpp"
#include "driver/run_check.hpp"
#include "support/fatal.hpp"
#include "tessary/tessary.hpp"

namespace tessary {
namespace {

// A header that is never closed: the check reports at once.
const std::string unfinished = "[Begin Header]\n[ICM Ver] 1.1\n";

// Something only the caller knows how to catch.
struct caller_signal {
  int id;
};

// Each entry point that takes a callback, run on the unfinished header.
using entry = std::function<check_result(const diagnostic_callback&)>;

std::vector<std::pair<const char*, entry>> entry_points(const std::filesystem::path& file) {
  return {
      {"check_buffer",
       [](const diagnostic_callback& cb) { return check_buffer(unfinished, {}, cb); }},
      {"check_path",
       [file](const diagnostic_callback& cb) { return check_path(file.string(), {}, cb); }},
      // The driver's forms, whose callback sees the sink's own view.
      {"check_input_reported",
       [](const diagnostic_callback& cb) {
         memory_input input(unfinished);
         return check_input_reported(input, {}, [&](const diagnostic&) { cb({}); });
       }},
      {"check_input_noted",
       [](const diagnostic_callback& cb) {
         memory_input input(unfinished);
         std::exception_ptr thrown;
         return check_input_noted(
             input, {},
             [&](const diagnostic&) {
               try {
                 cb({});
               } catch (...) {
                 thrown = std::current_exception();
                 throw;
               }
             },
             thrown);
       }},
  };
}

class LibraryBoundary : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() /
            ("tessary_boundary_" + std::to_string(::getpid()) + ".icm");
    std::ofstream(file_, std::ios::binary) << unfinished;
  }
  void TearDown() override { std::filesystem::remove(file_); }
  std::filesystem::path file_;
};

TEST_F(LibraryBoundary, WhatTheCallbackThrowsComesBackUnchanged) {
  // Among them the kinds the boundary turns into a status when they are the
  // check's own: a fatal stop and exhausted memory.
  const std::exception_ptr thrown[] = {
      std::make_exception_ptr(caller_signal{7}),
      std::make_exception_ptr(fatal_stop(2, "the caller's own stop")),
      std::make_exception_ptr(std::bad_alloc()),
      std::make_exception_ptr(std::runtime_error("the caller's fault")),
  };
  for (const auto& [name, check] : entry_points(file_)) {
    for (std::size_t i = 0; i < std::size(thrown); ++i) {
      int calls = 0;
      std::exception_ptr came_back;
      try {
        check([&](const check_diagnostic&) {
          ++calls;
          std::rethrow_exception(thrown[i]);
        });
        ADD_FAILURE() << name << " #" << i << ": no exception left the call";
      } catch (...) {
        came_back = std::current_exception();
      }
      EXPECT_EQ(calls, 1) << name << " #" << i << ": the check went on after the throw";
      EXPECT_EQ(came_back, thrown[i]) << name << " #" << i << ": not the object thrown";
    }
  }
  // The run state left nothing behind: the next call checks as usual.
  check_result again = check_buffer(unfinished, {});
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_TRUE(again.fatal_message.empty());
  EXPECT_FALSE(again.diagnostics.empty());
}

// An input whose reading fails in a way no input should.
class throwing_input final : public input_stream {
 public:
  explicit throwing_input(std::function<void()> fail) : fail_(std::move(fail)) {}
  std::size_t read(char*, std::size_t) override {
    fail_();
    return 0;
  }
  bool error() const override { return false; }

 private:
  std::function<void()> fail_;
};

TEST(LibraryBoundaryFaults, TheChecksOwnExceptionsBecomeAStatusAndALine) {
  struct fault_case {
    std::function<void()> fail;
    int status;
    const char* line;
  };
  const fault_case cases[] = {
      {[] { throw std::logic_error("reader broke"); }, 3, "internal error: reader broke"},
      {[] { throw 42; }, 3, "internal error: unknown exception"},
      {[] { throw std::bad_alloc(); }, 3, "fatal system error: Cannot allocate memory"},
      {[] { throw fatal_stop(2, "scanner gave up"); }, 2, "scanner gave up"},
  };
  for (const auto& c : cases) {
    throwing_input input(c.fail);
    int calls = 0;
    check_result result;
    EXPECT_NO_THROW(result = check_input(input, {}, [&](const check_diagnostic&) { ++calls; }))
        << c.line;
    EXPECT_EQ(result.exit_status, c.status) << c.line;
    EXPECT_EQ(result.fatal_message, c.line);
    EXPECT_EQ(calls, 0) << c.line;
    // The same through the form whose callback notes its own exceptions:
    // nothing noted, so each is the check's own.
    throwing_input again(c.fail);
    std::exception_ptr thrown;
    EXPECT_NO_THROW(result = check_input_noted(
                        again, {}, [&](const diagnostic&) { ++calls; }, thrown))
        << c.line;
    EXPECT_EQ(result.exit_status, c.status) << c.line;
    EXPECT_EQ(result.fatal_message, c.line);
    EXPECT_EQ(calls, 0) << c.line;
  }
}

}  // namespace
}  // namespace tessary
