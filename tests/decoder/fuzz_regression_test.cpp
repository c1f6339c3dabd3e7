// Every input that ever made the fuzzer crash or hang, decoded again with
// the choices its first byte holds (as the fuzzer reads them).
#include <gtest/gtest.h>

#include <filesystem>

#include "decode_helpers.h"

namespace {

TEST(FuzzRegressions, EveryFindingFailsOrDecodesCleanly)
{
    std::filesystem::path dir = std::filesystem::path(ORVANE_FIXTURE_DIR) / "fuzz";
    int decoded_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Bytes input = read_file_bytes(entry.path().string());
        ASSERT_FALSE(input.empty()) << entry.path();
        static constexpr uint8_t size_modes[] = {SIZE_FULL, SIZE_HALF, SIZE_AUTO, SIZE_AUTO};
        auto state = fresh_state();
        DecodeResult r = decode_bytes(*state, Bytes(input.begin() + 1, input.end()), input[0] & 1,
                                      size_modes[input[0] >> 1 & 3]);
        EXPECT_TRUE(r.dib != nullptr || !r.error.empty()) << entry.path();
        ++decoded_files;
    }
    EXPECT_GT(decoded_files, 0);
}

}  // namespace
