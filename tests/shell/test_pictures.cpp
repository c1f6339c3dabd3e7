/*
 * Writes a JPEG stream block by block, coding each block as a DC level alone, with the level
 * worked out from its position and component.
 */
#include "tests/shell/test_pictures.h"

namespace {

// A level from -96 to 96 that differs between neighbouring blocks.
int16_t block_level(int column, int row, int component)
{
    // Block (0, 0) of component 0 gets -6 * 16 = -96, and the one to its right (5 - 6) * 16 = -16.
    return static_cast<int16_t>(((column * 5 + row * 3 + component * 7) % 13 - 6) * 16);
}

}  // namespace

Bytes blocky_jpeg(uint16_t width, uint16_t height, bool colour)
{
    JpegBuilder jpeg;
    jpeg.soi().dqt(0, 8).standard_tables();
    if (colour) {
        jpeg.sof0(width, height, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
        jpeg.sos({{1, 0, 0}, {2, 1, 1}, {3, 1, 1}});
    } else {
        jpeg.sof0(width, height, {{1, 1, 1, 0}});
        jpeg.sos({{1, 0, 0}});
    }
    int components = colour ? 3 : 1;
    // DC levels are coded as differences within each component: -96 followed by -16 is written as
    // -96, then 80.
    int16_t predictors[3] = {};
    BitWriter bits;
    for (int row = 0; row < (height + 7) / 8; ++row) {
        for (int column = 0; column < (width + 7) / 8; ++column) {
            for (int c = 0; c < components; ++c) {
                // With every quantiser 8, a DC of v gives samples of 128 + v.
                int16_t level = block_level(column, row, c);
                bits.block(c == 0 ? luminance_dc : chrominance_dc,
                           c == 0 ? luminance_ac : chrominance_ac,
                           static_cast<int16_t>(level - predictors[c]));
                predictors[c] = level;
            }
        }
    }
    jpeg.raw(bits.finish());
    return jpeg.eoi().bytes();
}
