// Lossless transcodes keep the coefficients: a progressive, arithmetic-coded
// or extended copy of a fixture, shown with the mode on, gives the bytes of
// the fixture's own decode.
#include <gtest/gtest.h>

#include <filesystem>

#include "kinds_helpers.h"

namespace {

struct Transcode {
    const char* name;
    std::vector<std::string> jpegtran_options;  // none: the frame relabelled SOF1
};

const Transcode TRANSCODES[] = {
    {"progressive", {"-progressive"}},
    {"arithmetic", {"-arithmetic"}},
    {"progressive arithmetic", {"-progressive", "-arithmetic"}},
    {"extended (SOF1)", {}},
};

TEST(Transcode, EveryKindOfEveryFixtureDrawsTheBaselineBytes)
{
    for (const std::string& path : fixture_paths()) {
        Bytes baseline = file_bytes(path);
        std::string name = std::filesystem::path(path).filename().string();
        for (const Transcode& transcode : TRANSCODES) {
            Bytes copy = transcode.jpegtran_options.empty()
                             ? relabel_frame(baseline, 0xC1)
                             : jpegtran(baseline, transcode.jpegtran_options);
            ASSERT_NE(copy, baseline) << name;
            for (const Mode& mode : FIVE_MODES) {
                std::string what = name + ", " + transcode.name + ", " + mode.name;
                Decoded expected =
                    decode(baseline, Route::FAITHFUL, mode.gray_only, mode.size_mode);
                Decoded shown = decode(copy, Route::ALL_KINDS, mode.gray_only, mode.size_mode);
                ASSERT_FALSE(shown.dib.empty()) << what << ": " << shown.result.message;
                EXPECT_TRUE(shown.dib == expected.dib) << what;
                EXPECT_EQ(shown.result.image_type, expected.result.image_type) << what;
                // Without the mode the copy is refused for its kind, as before.
                Decoded refused = decode(copy, Route::FAITHFUL, mode.gray_only, mode.size_mode);
                EXPECT_TRUE(refused.dib.empty()) << what;
            }
        }
    }
}

}  // namespace
