// The output layer: turns each decoded MCU into colour-table indices and
// stores them into the DIB (image/) at the output cursor, and sets the
// picture up for a frame. It knows nothing of the decoder: the decoder hands
// it a frame's layout and one MCU after another in this record.
#pragma once

#include <cstdint>

#include "image/colour_tables.h"
#include "memory/memory.h"

enum ImageType : uint8_t {
    IMAGE_GRAY = 0,
    IMAGE_422 = 1,
    IMAGE_420 = 2,
    IMAGE_444 = 3,
    IMAGE_UNDECIDED = 255,
};

enum SizeMode : uint8_t {
    SIZE_FULL = 0,
    SIZE_HALF = 1,
    SIZE_AUTO = 255,
};

constexpr int BLOCK_VALUES = 64;

// The window that shows a decode's progress: handed back to the progress
// hook and never looked at here.
using ProgressWindow = void*;

// Called after every MCU row but the last: the window, out_y after the row,
// and out_height.
using ProgressHook = void (*)(ProgressWindow window, int32_t y, int32_t height);

struct OutputKernels;

struct OutputState {
    // Set by the decoder.
    ProgressWindow window = nullptr;
    ProgressHook show_progress = nullptr;
    bool gray_output = false;       // store luma only, with the gray colour table
    int16_t* mcu_buffer = nullptr;  // the MCU to store, blocks in scan order
    // The vector kernels of the decode's output path (output_kernels.h), or
    // null for the reference routines alone.
    const OutputKernels* kernels = nullptr;

    // Set when the last MCU row has been stored; cleared by the decoder.
    bool image_done = false;

    // The picture, from setup_image. Grid and cursor fields are 32-bit so
    // that frames up to 65535 x 65535 keep exact positions.
    GlobalHandle dib_handle = nullptr;
    uint8_t* pixel_origin = nullptr;  // DIB row 0, column 0, while locked
    uint16_t out_width = 0;
    uint16_t out_height = 0;
    uint32_t row_stride = 0;
    int32_t grid_width = 0;
    int32_t grid_height = 0;
    int32_t out_x = 0;
    int32_t out_y = 0;
    uint16_t colour_index_table[COLOUR_INDEX_TABLE_SIZE] = {};
    // colour_index_table holds the standard table (fill_colour_index_table),
    // so that the vector kernels may compute its entries instead.
    bool standard_colour_index = false;

    friend bool operator==(const OutputState&, const OutputState&) = default;
};
