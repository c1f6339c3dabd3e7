/*
 * Supplies the synthetic pictures for the MCU output tests and the answers they should give. Each
 * sample is a pure function of its coordinates, so nothing is kept: fill_mcu computes the samples
 * in MCU order, and count_differences computes them again in pixel order. Between the two,
 * decode_picture hands the MCUs to a layout's store routine until the picture is done. The layouts
 * tie each routine to its block size, block counts, chroma steps and dither pattern.
 */
#include "mcu_source.h"

#include <vector>

#include "output/colour_conversion.h"

namespace {

// Far outside the luma and chroma ranges used here, so a half-size routine that reads beyond its 4
// x 4 corner is likely to draw wrong pixels.
constexpr int16_t UNUSED_VALUE = 29999;

// Hashes two coordinates and a stream number: 0 for gray levels, 1 for luma low bits, 2 and 3 for
// the chroma planes. The arithmetic is unsigned, so it wraps alike everywhere.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

template <int W, int H>
DitherOffsets cell(const DitherTable<W, H>& table, int row, int column)
{
    return {table.red[row][column], table.green[row][column], table.blue[row][column]};
}

// In these functions p is the pixel row from the top and q the column. Neither may be negative, as
// % would then give a negative index.
DitherOffsets by_8x8(int p, int q)
{
    return cell(dither_8x8, p % 8, q % 8);
}
DitherOffsets by_4x4(int p, int q)
{
    return cell(dither_4x4, p % 4, q % 4);
}
DitherOffsets by_16x8(int p, int q)
{
    return cell(dither_16x8, p % 8, q % 16);
}
DitherOffsets by_8x4(int p, int q)
{
    return cell(dither_8x4, p % 4, q % 8);
}
// Only rows 0 to 3 of the 8x8 table are used, so the pattern repeats every 4 rows: pixel row 5
// takes table row 1.
DitherOffsets by_8x8_upper_rows(int p, int q)
{
    return cell(dither_8x8, p % 4, q % 8);
}

}  // namespace

// The zero chroma steps and null dither are never used, because count_differences divides by the
// steps and calls dither for colour layouts only.
const Layout GRAY = {"gray", store_mcu_gray, store_mcu_gray, 8, 1, 1, 0, 0, nullptr};
const Layout GRAY_HALF = {"gray_half", store_mcu_gray_half, store_mcu_gray_half, 4, 1, 1, 0, 0,
                          nullptr};
const Layout COLOUR_444 = {"444", store_mcu_444, store_mcu_gray, 8, 1, 1, 1, 1, by_8x8};
const Layout COLOUR_444_HALF = {"444_half", store_mcu_444_half, store_mcu_gray_half, 4, 1, 1, 1, 1,
                                by_4x4};
const Layout COLOUR_422 = {"422", store_mcu_422, store_mcu_gray, 8, 2, 1, 2, 1, by_16x8};
const Layout COLOUR_422_HALF = {"422_half", store_mcu_422_half, store_mcu_gray_half, 4, 2, 1, 2, 1,
                                by_8x4};
const Layout COLOUR_420 = {"420", store_mcu_420, store_mcu_gray, 8, 2, 2, 2, 2, by_8x8};
const Layout COLOUR_420_HALF = {"420_half", store_mcu_420_half, store_mcu_gray_half, 4, 2, 2, 2,
                                2,          by_8x8_upper_rows};
const Layout* const COLOUR_LAYOUTS[6] = {&COLOUR_444,      &COLOUR_444_HALF, &COLOUR_422,
                                         &COLOUR_422_HALF, &COLOUR_420,      &COLOUR_420_HALF};
const Layout* const ALL_LAYOUTS[8] = {&GRAY,       &GRAY_HALF,       &COLOUR_444, &COLOUR_444_HALF,
                                      &COLOUR_422, &COLOUR_422_HALF, &COLOUR_420, &COLOUR_420_HALF};

int gray_level(int px, int py)
{
    return static_cast<int>(mix(static_cast<uint32_t>(px), static_cast<uint32_t>(py), 0) % 128);
}

// The low bit must not show in gray output: level 64 gives sample 0 or 1, and (0 + 128) / 2 and (1
// + 128) / 2 are both 64. The result spans -128 to 127.
int16_t luma_sample(int px, int py)
{
    const uint32_t low_bit = mix(static_cast<uint32_t>(px), static_cast<uint32_t>(py), 1) & 1;
    return static_cast<int16_t>(2 * gray_level(px, py) + static_cast<int>(low_bit) - 128);
}

// Gives -160 to 160, beyond the range of an 8-bit sample, so that limiting is exercised too. The
// remainder is taken before the cast to keep it non-negative.
int16_t chroma_sample(int plane, int cx, int cy)
{
    const uint32_t h =
        mix(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), 2 + static_cast<uint32_t>(plane));
    return static_cast<int16_t>(static_cast<int>(h % 321) - 160);
}

// Writes the luma blocks row by row, then one block for each chroma plane. The buffer must have
// room for BLOCK_VALUES values per block.
void fill_mcu(int16_t* mcu, const Layout& layout, int mx, int my, bool with_chroma)
{
    const int b = layout.block;
    const int luma_blocks = layout.luma_cols * layout.luma_rows;
    const int blocks = luma_blocks + (with_chroma ? 2 : 0);
    for (int index = 0; index < blocks; ++index) {
        int16_t* block = mcu + index * BLOCK_VALUES;
        for (int r = 0; r < BLOCK_SIDE; ++r) {
            for (int c = 0; c < BLOCK_SIDE; ++c) {
                int16_t value = UNUSED_VALUE;
                if (r < b && c < b) {
                    if (index < luma_blocks) {
                        const int bx = index % layout.luma_cols;
                        const int by = index / layout.luma_cols;
                        // For COLOUR_420, block 3 of MCU (1, 0) has bx = by = 1, so its value at r
                        // = 2, c = 5 belongs to pixel (16 + 8 + 5, 0 + 8 + 2) = (29, 10).
                        const int px = mx * layout.mcu_width() + bx * b + c;
                        const int py = my * layout.mcu_height() + by * b + r;
                        value = luma_sample(px, py);
                    } else {
                        // Chroma advances one block per MCU. Pixel column 29 at 4:2:0 uses chroma
                        // column 29 / 2 = 14, which is 1 * 8 + 6, so column 6 of MCU 1.
                        value = chroma_sample(index - luma_blocks, mx * b + c, my * b + r);
                    }
                }
                block[BLOCK_SIDE * r + c] = value;
            }
        }
    }
}

// Starts from the cursor the state already holds, so the picture should be new. Returns the number
// of MCUs delivered. The grid must be at least one MCU wide, or the outer loop would never advance
// the count.
int decode_picture(TestPicture& picture, const Layout& layout, ProgressWindow window, int max_mcus)
{
    OutputState& state = picture.state();
    const bool with_chroma = layout.colour() && !state.gray_output;
    const int luma_blocks = layout.luma_cols * layout.luma_rows;
    const int blocks = luma_blocks + (with_chroma ? 2 : 0);
    std::vector<int16_t> mcu(static_cast<size_t>(blocks) * BLOCK_VALUES);
    const int columns = state.grid_width / layout.mcu_width();
    state.window = window;
    state.mcu_buffer = mcu.data();
    int delivered = 0;
    // The store routine places the MCU by its own cursor; mx and my only choose the samples, so
    // they must follow the same order, left to right and top down.
    for (int my = 0; !state.image_done && delivered < max_mcus; ++my) {
        for (int mx = 0; mx < columns && !state.image_done && delivered < max_mcus; ++mx) {
            fill_mcu(mcu.data(), layout, mx, my, with_chroma);
            layout.store(state);
            ++delivered;
        }
    }
    return delivered;
}

// Looks only at pixels inside the picture and describes the first mismatch; first_difference stays
// as it was when there is none. Colour is expected by layout, whatever gray_output says.
int count_differences(TestPicture& picture, const Layout& layout, std::string& first_difference)
{
    const OutputState& state = picture.state();
    int differences = 0;
    for (int py = 0; py < state.out_height; ++py) {
        for (int px = 0; px < state.out_width; ++px) {
            int expected = gray_level(px, py);
            if (layout.colour()) {
                const int cx = px / layout.chroma_step_x;
                const int cy = py / layout.chroma_step_y;
                const DitherOffsets d = layout.dither(py, px);
                // Uses the same conversion function as the output code, so this checks which
                // samples and dither cell reach a pixel, not the colour arithmetic.
                expected = ycc_to_colour_index(state, luma_sample(px, py), chroma_sample(0, cx, cy),
                                               chroma_sample(1, cx, cy), d.red, d.green, d.blue);
            }
            // DIB rows run from the bottom: in a picture 18 high, top row 0 is DIB row 17.
            const int actual = picture.pixel(px, state.out_height - 1 - py);
            if (actual != expected) {
                if (differences == 0) {
                    first_difference = "pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                                       " from top): " + std::to_string(actual) + ", expected " +
                                       std::to_string(expected);
                }
                ++differences;
            }
        }
    }
    return differences;
}
