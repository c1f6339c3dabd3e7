// The seam: a baseline file read by libjpeg and drawn from its coefficients
// gives the bytes of the decoder's own decode, every fixture in every mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "kinds_helpers.h"

namespace {

void expect_same_decode(const Decoded& expected, const Decoded& got, const std::string& what)
{
    ASSERT_FALSE(expected.dib.empty()) << what << ": " << expected.result.message;
    ASSERT_FALSE(got.dib.empty()) << what << ": " << got.result.message;
    EXPECT_TRUE(got.dib == expected.dib) << what;
    EXPECT_EQ(got.result.width, expected.result.width) << what;
    EXPECT_EQ(got.result.height, expected.result.height) << what;
    EXPECT_EQ(got.result.image_type, expected.result.image_type) << what;
    EXPECT_EQ(got.result.drawn_size, expected.result.drawn_size) << what;
}

TEST(Seam, LibjpegCoefficientsOfEveryFixtureDrawTheDecodersBytes)
{
    for (const std::string& path : fixture_paths()) {
        Bytes jpeg = file_bytes(path);
        for (const Mode& mode : FIVE_MODES) {
            std::string what = std::filesystem::path(path).filename().string() + ", " + mode.name;
            Decoded faithful = decode(jpeg, Route::FAITHFUL, mode.gray_only, mode.size_mode);
            Decoded libjpeg = decode(jpeg, Route::LIBJPEG, mode.gray_only, mode.size_mode);
            expect_same_decode(faithful, libjpeg, what);
        }
    }
}

}  // namespace
