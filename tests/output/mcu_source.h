// Feeds whole pictures through the MCU output routines as the decoder does:
// MCUs in raster order, each filled from sample planes defined over picture
// coordinates, until image_done.
#pragma once

#include <cstdint>
#include <string>

#include "output/pixel_output.h"
#include "test_picture.h"

struct DitherOffsets {
    int16_t red;
    int16_t green;
    int16_t blue;
};

// One MCU output routine with the shape of its MCU.
struct Layout {
    const char* name;
    StoreMcu store;
    StoreMcu gray_store;  // the gray routine of the same output size
    int block;            // samples per block side: 8, or 4 at half size
    int luma_cols;        // luma blocks across an MCU
    int luma_rows;        // luma blocks down an MCU
    int chroma_step_x;    // pixels per chroma sample across; 0 for gray
    int chroma_step_y;    // pixels per chroma sample down
    // Dither offsets of the pixel at picture row p (0 = top) and column q.
    DitherOffsets (*dither)(int p, int q);

    int mcu_width() const { return block * luma_cols; }
    int mcu_height() const { return block * luma_rows; }
    bool colour() const { return chroma_step_x != 0; }
};

extern const Layout GRAY;
extern const Layout GRAY_HALF;
extern const Layout COLOUR_444;
extern const Layout COLOUR_444_HALF;
extern const Layout COLOUR_422;
extern const Layout COLOUR_422_HALF;
extern const Layout COLOUR_420;
extern const Layout COLOUR_420_HALF;
extern const Layout* const COLOUR_LAYOUTS[6];
extern const Layout* const ALL_LAYOUTS[8];

// Sample planes: luma is 2 * gray_level + 0 or 1 - 128, so its gray index is
// gray_level; chroma runs a little beyond -128..127 to reach the limits.
int gray_level(int px, int py);
int16_t luma_sample(int px, int py);
int16_t chroma_sample(int plane, int cx, int cy);

// Fills an MCU at MCU column mx, row my. Values a half-size block does not
// use hold an extreme value. Chroma blocks are filled when with_chroma.
void fill_mcu(int16_t* mcu, const Layout& layout, int mx, int my, bool with_chroma);

// Delivers MCUs until image_done (at most max_mcus); returns how many. With
// gray_output set on a colour layout the MCU buffer holds only the luma
// blocks, so a read of chroma is an out-of-bounds read.
int decode_picture(TestPicture& picture, const Layout& layout, ProgressWindow window = nullptr,
                   int max_mcus = 100000);

// Picture pixels that differ from the sample planes' expected indices; the
// first difference is described in first_difference.
int count_differences(TestPicture& picture, const Layout& layout, std::string& first_difference);
