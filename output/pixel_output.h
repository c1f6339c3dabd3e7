// Pixel output: conversion of one decoded MCU to colour-table indices and its
// storage into the DIB at the output cursor.
#pragma once

#include "decoder/decoder_state.h"

// Samples per block row: value 8 * r + c of a block is row r, column c.
constexpr int BLOCK_SIDE = 8;

// The eight MCU output routines, chosen by image type and output size.
using StoreMcu = void (*)(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                          int16_t* mcu);
void store_mcu_gray(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu);
void store_mcu_gray_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                         int16_t* mcu);
void store_mcu_422(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu);
void store_mcu_422_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu);
void store_mcu_411(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu);
void store_mcu_411_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu);
void store_mcu_444(DecoderState& state, WindowHandle window, uint8_t* pixel_origin, int16_t* mcu);
void store_mcu_444_half(DecoderState& state, WindowHandle window, uint8_t* pixel_origin,
                        int16_t* mcu);

// Shared pieces of the routines.
// Gray indices 0..127 in place: the level-shifted sample limited to 0..255,
// halved. The half form converts only the 4 x 4 corner.
void convert_gray_block(int16_t* block);
void convert_gray_block_half(int16_t* block);
// Writes a block's 8 x 8 indices (4 x 4 corner for the half form) with its
// bottom row on DIB row y and its left column on picture column x, dropping
// whatever falls outside the picture.
void store_block(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                 int32_t y);
void store_block_half(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                      int32_t y);
// 4:1:1: converts a luma block and its right neighbour (the next block of the
// MCU) in place, from chroma row first_chroma_row on (0 for the upper pair, 4
// for the lower; 0 and 2 at half size). The Cr block follows the Cb block.
void convert_411_block_pair(const DecoderState& state, int16_t* left_block, const int16_t* cb_block,
                            int first_chroma_row);
void convert_411_block_pair_half(const DecoderState& state, int16_t* left_block,
                                 const int16_t* cb_block, int first_chroma_row);
// Ends every MCU output routine: moves the cursor on by one MCU of
// mcu_width x mcu_height output pixels, calls show_progress after each MCU
// row but the last and sets image_done after the last.
void advance_output_cursor(DecoderState& state, WindowHandle window, int32_t mcu_width,
                           int32_t mcu_height);
