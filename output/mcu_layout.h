// The MCU layouts that the output draws, each described once, by image type.
// An MCU holds luma_columns x luma_rows luma blocks (left to right, then top
// to bottom) and then chroma_blocks blocks, Cb before Cr, each covering the
// whole MCU: one chroma sample serves luma_columns x luma_rows pixels. The
// MCU's extent and cursor step, the frame's block grid, the first band, the
// dither cells, the store routines and the title tag all come from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "output/dither_tables.h"
#include "output/pixel_output.h"

// The dither cells of one output size of a layout: pixel (R, X) of the MCU,
// row R counted from its top, takes the cell at row R mod rows_used, column
// X mod columns of the table of columns x rows cells.
struct DitherCells {
    uint8_t columns;
    uint8_t rows;
    uint8_t rows_used;
};

// One output size of a layout: its dither cells (none for gray) and the
// routine that stores its MCUs.
struct McuOutputSize {
    DitherCells dither;
    StoreMcu store;
};

struct McuLayout {
    ImageType image_type;
    uint8_t luma_columns;
    uint8_t luma_rows;
    uint8_t chroma_blocks;
    McuOutputSize full;
    McuOutputSize half;
    const char* title_tag;  // the image type as the picture title names it
};

inline constexpr McuLayout MCU_LAYOUTS[] = {
    {
        .image_type = IMAGE_GRAY,
        .luma_columns = 1,
        .luma_rows = 1,
        .chroma_blocks = 0,
        .full = {.dither = {}, .store = store_mcu_gray},
        .half = {.dither = {}, .store = store_mcu_gray_half},
        .title_tag = " Y ",
    },
    {
        .image_type = IMAGE_422,
        .luma_columns = 2,
        .luma_rows = 1,
        .chroma_blocks = 2,
        .full = {.dither = {16, 8, 8}, .store = store_mcu_422},
        .half = {.dither = {8, 4, 4}, .store = store_mcu_422_half},
        .title_tag = "422",
    },
    {
        .image_type = IMAGE_420,
        .luma_columns = 2,
        .luma_rows = 2,
        .chroma_blocks = 2,
        .full = {.dither = {8, 8, 8}, .store = store_mcu_420},
        .half = {.dither = {8, 8, 4}, .store = store_mcu_420_half},
        // The tag that the title of this layout has always shown.
        .title_tag = "411",
    },
    {
        .image_type = IMAGE_444,
        .luma_columns = 1,
        .luma_rows = 1,
        .chroma_blocks = 2,
        .full = {.dither = {8, 8, 8}, .store = store_mcu_444},
        .half = {.dither = {4, 4, 4}, .store = store_mcu_444_half},
        .title_tag = "444",
    },
};

constexpr bool layouts_in_image_type_order()
{
    for (size_t i = 0; i < std::size(MCU_LAYOUTS); ++i) {
        if (MCU_LAYOUTS[i].image_type != i)
            return false;
    }
    return std::size(MCU_LAYOUTS) == IMAGE_444 + 1;
}
static_assert(layouts_in_image_type_order(), "MCU_LAYOUTS is indexed by ImageType");

// The layout of a decided image type (not IMAGE_UNDECIDED).
constexpr const McuLayout& mcu_layout(ImageType image_type)
{
    return MCU_LAYOUTS[image_type];
}

// The output size of a resolved size mode: SIZE_HALF, or else full size.
constexpr const McuOutputSize& mcu_output_size(const McuLayout& layout, SizeMode size_mode)
{
    return size_mode == SIZE_HALF ? layout.half : layout.full;
}

// The output size whose blocks are `block_side` samples across: 8 at full
// size, the 4 x 4 corner at half size.
constexpr SizeMode size_mode_of_side(int block_side)
{
    return block_side == BLOCK_SIDE ? SIZE_FULL : SIZE_HALF;
}

constexpr int luma_blocks(const McuLayout& layout)
{
    return layout.luma_columns * layout.luma_rows;
}

// The 8 x 8 blocks across `samples` of the frame.
constexpr uint16_t blocks_for(uint32_t samples)
{
    return static_cast<uint16_t>((samples + BLOCK_SIDE - 1) / BLOCK_SIDE);
}

// `blocks` rounded up to whole MCUs of `mcu_blocks` blocks: the frame's
// block grid in one direction.
constexpr uint16_t whole_mcu_blocks(uint16_t blocks, int mcu_blocks)
{
    return static_cast<uint16_t>((blocks + mcu_blocks - 1) / mcu_blocks * mcu_blocks);
}

// The dither table of a layout's output size whose blocks are SIZE samples
// across.
template <ImageType TYPE, int SIZE>
constexpr const auto& layout_dither_table()
{
    constexpr DitherCells cells = mcu_output_size(mcu_layout(TYPE), size_mode_of_side(SIZE)).dither;
    return dither_table<cells.columns, cells.rows>();
}
