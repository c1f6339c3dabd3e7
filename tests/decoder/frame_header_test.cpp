#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decode_helpers.h"
#include "decoder/decoder_state.h"

namespace {

// A 17 x 17 frame is 3 x 3 blocks; each type rounds its grid up to whole
// MCUs of its own: 4:2:0 both ways to even, 4:2:2 the columns only.
TEST(FrameHeader, BlockGridIsRoundedUpToWholeMcusOfTheType)
{
    struct Case {
        const char* name;
        uint8_t luma_h, luma_v;
        bool colour;
        uint16_t block_cols, block_rows;
        uint32_t mcus;
        int blocks_per_mcu;
    };
    const Case cases[] = {
        {"gray", 1, 1, false, 3, 3, 9, 1},
        {"444", 1, 1, true, 3, 3, 9, 3},
        {"422", 2, 1, true, 4, 3, 6, 4},
        {"420", 2, 2, true, 4, 4, 4, 6},
    };
    for (const Case& c : cases) {
        JpegBuilder jpeg;
        jpeg.soi().dqt(0, 8).standard_tables();
        if (c.colour) {
            jpeg.sof0(17, 17, {{1, c.luma_h, c.luma_v, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
            jpeg.sos({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        } else {
            jpeg.sof0(17, 17, {{1, 1, 1, 0}});
            jpeg.sos({{1, 0, 0}});
        }
        jpeg.raw(zero_blocks(static_cast<int>(c.mcus) * c.blocks_per_mcu)).eoi();
        auto state = fresh_state();
        DecodedFile r = decode_bytes(*state, jpeg.bytes());
        ASSERT_NE(r.dib, nullptr) << c.name << ": " << r.error;
        EXPECT_EQ(state->block_cols, c.block_cols) << c.name;
        EXPECT_EQ(state->block_rows, c.block_rows) << c.name;
        EXPECT_EQ(state->mcu_count, c.mcus) << c.name;
    }
}

// A one-component frame is one block per MCU over ceil(X / 8) x ceil(Y / 8)
// blocks whatever its sampling factors: the 2x2 file holds the coefficients
// of its 1x1 twin, 29 x 19 blocks, and draws its every row.
TEST(FrameHeader, GrayFrameSampled2x2DecodesAsItsTwinSampled1x1)
{
    const std::string dir = ORVANE_FIXTURE_DIR;
    for (SizeMode size : {SIZE_FULL, SIZE_HALF}) {
        auto state = fresh_state();
        DecodeResult twin =
            load_jpeg(state.get(), file_request(dir + "/gray_227x149.jpg", false, size));
        DecodeResult sampled =
            load_jpeg(state.get(), file_request(dir + "/gray_227x149_sampled2x2.jpg", false, size));
        ASSERT_NE(twin.dib, nullptr) << twin.message;
        ASSERT_NE(sampled.dib, nullptr) << sampled.message;
        EXPECT_EQ(state->mcu_count, 29u * 19u);
        ASSERT_EQ(global_size(twin.dib), global_size(sampled.dib));
        EXPECT_EQ(
            std::memcmp(global_lock(twin.dib), global_lock(sampled.dib), global_size(twin.dib)), 0)
            << "size mode " << int{size};
        global_free(twin.dib);
        global_free(sampled.dib);
    }
}

}  // namespace
