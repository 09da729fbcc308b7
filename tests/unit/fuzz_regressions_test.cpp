// Replays every committed fuzzer regression input as one whole check, and
// loads it into the document model.  Each of them once crashed, hung or upset
// a sanitizer; each must now finish with an ordinary exit status, and the
// load must report what the check reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_input.hpp"

namespace tessary {
namespace {

TEST(FuzzRegressions, EveryInputFinishes) {
  const std::filesystem::path dir = std::filesystem::path(TESSARY_SOURCE_DIR) / "fuzz/regressions";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    check_result r =
        check_fuzz_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_LE(r.exit_status, 2) << entry.path();
    load_result loaded =
        load_fuzz_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(loaded.check.exit_status, r.exit_status) << entry.path();
    EXPECT_EQ(loaded.check.errors, r.errors) << entry.path();
    EXPECT_EQ(loaded.document.complete, r.exit_status == 0) << entry.path();
  }
}

}  // namespace
}  // namespace tessary
