// Replays every committed Touchstone fuzzer input through the reader and
// the network checks.  Each once crashed, hung or upset a sanitizer, or
// stands for a shape the fuzzer should start from; each must now finish
// with its findings bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/touchstone_input.hpp"

namespace tessary::deep {
namespace {

TEST(TouchstoneFuzzRegressions, EveryInputFinishes) {
  const std::filesystem::path dir =
      std::filesystem::path(TESSARY_SOURCE_DIR) / "fuzz/touchstone_regressions";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const touchstone_summary s =
        read_touchstone_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_LE(s.findings.size(), max_findings) << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace tessary::deep
