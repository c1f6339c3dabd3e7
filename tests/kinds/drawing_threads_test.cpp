// The drawing of libjpeg's coefficients on threads: every count of threads,
// more threads than MCU rows too, gives the bytes of the drawing in order on
// one thread, in every mode.
#include <gtest/gtest.h>

#include "kinds_helpers.h"

namespace {

// From one MCU row to 113, edges cut in every layout, and samplings whose
// chroma rows each stand for two MCU rows (2x4) or whose chroma is repeated
// across (4x1).
std::vector<std::pair<std::string, Bytes>> pictures()
{
    std::vector<std::pair<std::string, Bytes>> list;
    for (const char* name :
         {"420_227x149", "420_1101x41", "420_1x1", "422_33x31", "444_227x149", "gray_24x901"})
        list.emplace_back(name, jpegtran(fixture_bytes(name), {"-progressive"}));
    Picture pattern =
        libjpeg_decode(std::string(ORVANE_FIXTURE_DIR) + "/444_227x149.jpg", false, false);
    list.emplace_back("2x4", encode_ycbcr(pattern, {{2, 4}, {1, 1}, {1, 1}}));
    list.emplace_back("4x1", encode_ycbcr(pattern, {{4, 1}, {1, 1}, {1, 1}}));
    return list;
}

TEST(DrawingThreads, EveryCountOfThreadsDrawsTheBytesOfOneThread)
{
    for (const auto& [name, jpeg] : pictures()) {
        for (const Mode& mode : FIVE_MODES) {
            Decoded in_order = decode_on_paths(jpeg, Route::ALL_KINDS, mode.gray_only,
                                               mode.size_mode, fastest_code_paths(1));
            ASSERT_FALSE(in_order.dib.empty()) << name << ": " << in_order.result.message;
            for (unsigned threads : {2u, 3u, 16u}) {
                CodePaths paths = fastest_code_paths(threads);
                paths.mcu_loop = McuLoop::PIPELINED;
                Decoded drawn =
                    decode_on_paths(jpeg, Route::ALL_KINDS, mode.gray_only, mode.size_mode, paths);
                std::string what = name + ", " + mode.name + ", " + std::to_string(threads);
                EXPECT_TRUE(drawn.dib == in_order.dib) << what;
                EXPECT_EQ(drawn.result.width, in_order.result.width) << what;
                EXPECT_EQ(drawn.result.height, in_order.result.height) << what;
            }
        }
    }
}

}  // namespace
