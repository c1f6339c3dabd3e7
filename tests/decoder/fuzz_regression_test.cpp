// Every input that ever made a fuzzer crash, hang or trap, run again through
// the checks of both fuzz targets: as one file, and as a sequence of files
// decoded in one state.
#include <gtest/gtest.h>

#include <filesystem>

#include "decode_helpers.h"
#include "fuzz/fuzz_checks.h"

namespace {

TEST(FuzzRegressions, EveryFindingPassesBothFuzzChecks)
{
    std::filesystem::path dir = std::filesystem::path(ORVANE_FIXTURE_DIR) / "fuzz";
    int findings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Bytes input = read_file_bytes(entry.path().string());
        ASSERT_FALSE(input.empty()) << entry.path();
        EXPECT_TRUE(check_one_file(input.data(), input.size())) << entry.path();
        EXPECT_TRUE(check_file_sequence(input.data(), input.size())) << entry.path();
        ++findings;
    }
    EXPECT_GT(findings, 0);
}

}  // namespace
