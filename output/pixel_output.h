// Pixel output: conversion of one decoded MCU to colour-table indices and its
// storage into the DIB at the output cursor.
#pragma once

#include "output/output_state.h"

// Samples per block row: value 8 * r + c of a block is row r, column c.
constexpr int BLOCK_SIDE = 8;

// The eight MCU output routines, chosen by image type and output size. Each
// stores output.mcu_buffer at the cursor and moves the cursor on.
using StoreMcu = void (*)(OutputState& output);
void store_mcu_gray(OutputState& output);
void store_mcu_gray_half(OutputState& output);
void store_mcu_422(OutputState& output);
void store_mcu_422_half(OutputState& output);
void store_mcu_420(OutputState& output);
void store_mcu_420_half(OutputState& output);
void store_mcu_444(OutputState& output);
void store_mcu_444_half(OutputState& output);

// Shared pieces of the routines.
// Gray indices 0..127 in place: the level-shifted sample limited to 0..255,
// halved. The half form converts only the 4 x 4 corner.
void convert_gray_block(int16_t* block);
void convert_gray_block_half(int16_t* block);
// Writes a block's 8 x 8 indices (4 x 4 corner for the half form) with its
// bottom row on DIB row y and its left column on picture column x, dropping
// whatever falls outside the picture.
void store_block(const OutputState& output, uint8_t* pixels, const int16_t* block, int32_t x,
                 int32_t y);
void store_block_half(const OutputState& output, uint8_t* pixels, const int16_t* block, int32_t x,
                      int32_t y);
// The output size in pixels of one MCU of `image_type`, full or half size:
// the step by which its routine moves the cursor.
struct McuExtent {
    int32_t width;
    int32_t height;
};
McuExtent mcu_extent(ImageType image_type, SizeMode size_mode);
// Ends every MCU output routine: moves the cursor on by one MCU of
// mcu_width x mcu_height output pixels, calls show_progress after each MCU
// row but the last and sets image_done after the last.
void advance_output_cursor(OutputState& output, int32_t mcu_width, int32_t mcu_height);
