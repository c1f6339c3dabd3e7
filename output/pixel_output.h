// Pixel output: conversion of one decoded MCU to colour-table indices and its
// storage into the DIB at the output cursor.
#pragma once

#include "decoder/decoder_state.h"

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
void convert_gray_block(int16_t* block);
void convert_gray_block_half(int16_t* block);
void store_block(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                 int32_t y);
void store_block_half(const DecoderState& state, uint8_t* pixels, const int16_t* block, int32_t x,
                      int32_t y);
void advance_output_cursor(DecoderState& state, WindowHandle window, int32_t mcu_width,
                           int32_t mcu_height);
